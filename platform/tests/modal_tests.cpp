// Modal things driven without a person: through the hooks, and by finding the live Qt dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <thread>

#include "internal.h"
#include "support.h"

using namespace platformtest;

namespace {

// Modal calls block until their box, menu or dialog ends, so each test sets up the answer before
// it makes the call. A hook answers in place of the interface, while an action queued with later()
// runs inside the modal loop, finds the live Qt widget, reads it and closes it. Results come back
// through locals captured by reference or, for captureless hooks, through statics and the user
// pointer. Hooks belong to no window or test, so TearDown clears them.
class PlatformModal : public ::testing::Test {
protected:
    void SetUp() override {
        bringUp();
        // The journal is one static list for the whole process, so entries from an earlier test
        // would otherwise be counted by recordedOf().
        journal().clear();
        owner = recordingWindow(u"owner", 200, 200);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        hookMessageBox(nullptr, nullptr);
        hookMenu(nullptr, nullptr);
        hookFileDialog(nullptr, nullptr);
        hookDialog(nullptr, nullptr);
        windowDestroy(owner);
        // Lets messages still queued after the destruction be handled here and not during the next
        // test.
        messagePump();
    }
    // Runs action on the next turn of whatever modal loop is running then.
    static void later(std::function<void()> action) {
        // The zero timer fires only when an event loop runs, so later() must come before the
        // blocking call. That call keeps the test's frame alive, which is what makes capturing its
        // locals by reference valid. An ASSERT inside an action leaves only the lambda, not the
        // test.
        QTimer::singleShot(0, qApp, std::move(action));
    }
    PlatformWindow* owner = nullptr;
};

TEST_F(PlatformModal, MessageBoxHookSeesTheRequestAndAnswers) {
    // The hook is a plain function pointer, so its lambda can't capture. It reaches statics
    // directly, and the answer goes through the user pointer to show that it is handed on.
    static int cancel = buttonIdCancel;
    static PlatformMessageBoxRequest seen;
    static std::u16string text, caption;
    hookMessageBox(
        [](void* user, const PlatformMessageBoxRequest* r) {
            seen = *r;
            // Copied while the request is live, so that the checks below don't depend on how long
            // its strings stay valid.
            text = r->text;
            caption = r->caption;
            return *static_cast<int*>(user);
        },
        &cancel);
    const unsigned flags = messageBoxOkCancel | messageBoxDefaultButton2 | messageBoxIconQuestion;
    EXPECT_EQ(
        messageBoxShow(owner, u"Do you really like to delete the item?", u"Confirm Delete", flags),
        buttonIdCancel);
    EXPECT_EQ(seen.owner, owner);
    EXPECT_EQ(seen.flags, flags);
    EXPECT_EQ(text, u"Do you really like to delete the item?");
    EXPECT_EQ(caption, u"Confirm Delete");
}

TEST_F(PlatformModal, LiveMessageBoxHasItsCaptionButtonsAndDefault) {
    struct Case {
        unsigned flags;
        int buttons;
        // With messageBoxDefaultButton2 the second of OK and Cancel is the default, so pressing it
        // answers buttonIdCancel; without the flag the same box answers buttonIdOk.
        int answer; // of pressing the default button
    } cases[] = {{messageBoxOk, 1, buttonIdOk},
                 {messageBoxOkCancel, 2, buttonIdOk},
                 {messageBoxOkCancel | messageBoxDefaultButton2, 2, buttonIdCancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        QString title;
        int buttons = 0;
        later([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            buttons = static_cast<int>(box->buttons().size());
            // The click ends the modal loop and lets messageBoxShow return, so the title and the
            // button count are read before it.
            box->defaultButton()->click();
        });
        EXPECT_EQ(messageBoxShow(owner, u"At least one value is not valid", u"Error", c.flags),
                  c.answer);
        EXPECT_EQ(title, QStringLiteral("Error"));
        EXPECT_EQ(buttons, c.buttons);
    }
}

TEST_F(PlatformModal, ChooserShowsItsButtonsInOrderDefaultsToTheFirstAndClosesAsTheLast) {
    const char16_t* const buttons[] = {u"Retry", u"Save As...", u"Quit"};
    struct Case {
        bool closed; // else the default button is pressed
        // The answer is the button's position counted from 1: the default, Retry, gives 1, and
        // closing the box without a press gives 3, the position of Quit.
        int answer;
    } cases[] = {{false, 1}, {true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed);
        QStringList shown;
        later([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) shown << button->text();
            if (c.closed) box->close();
            else box->defaultButton()->click();
        });
        EXPECT_EQ(messageBoxChoose(owner, u"Can't save", u"Orvik", messageBoxIconError, buttons, 3),
                  c.answer);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Retry"), QStringLiteral("Save As..."),
                                      QStringLiteral("Quit")}));
    }
}

TEST_F(PlatformModal, PostedMessagesAreHandledWhileABoxIsOpen) {
    std::size_t seenInside = 0;
    later([&] {
        messagePost(owner, messageUser + 7, 0, 0);
        // Queued from inside the first action, so it runs on a later turn and the box's loop can
        // deliver the posted message in between. The count is taken before the click; a message
        // handled only after the box closed would leave it at 0.
        later([&] {
            seenInside = recordedOf(messageUser + 7).size();
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->defaultButton()->click();
        });
    });
    EXPECT_EQ(messageBoxShow(owner, u"wait", u"Orvik", messageBoxOk), buttonIdOk);
    EXPECT_EQ(seenInside, 1u);
}

// A worker's call reaches the user-interface thread while a box is open, and it is the call
// itself that ends the box: a call left waiting behind the box would never end the test.
TEST_F(PlatformModal, ACallPostedFromAnotherThreadRunsWhileABoxIsOpen) {
    struct Seen {
        std::thread::id thread;
        bool boxWasOpen = false;
    } seen;
    later([&] {
        std::thread worker([&] {
            // Captureless again, to serve as a function pointer; seen travels as the user pointer
            // and stays alive because messageBoxShow hasn't returned yet.
            messagePostCall(
                [](void* user) {
                    auto* s = static_cast<Seen*>(user);
                    s->thread = std::this_thread::get_id();
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    s->boxWasOpen = box != nullptr;
                    if (box != nullptr) box->defaultButton()->click();
                },
                &seen);
        });
        // This blocks the user-interface thread until the worker ends, so messagePostCall must
        // return without waiting for its call to run. If it waited, each thread would be held up
        // by the other.
        worker.join();
    });
    EXPECT_EQ(messageBoxShow(owner, u"wait", u"Orvik", messageBoxOk), buttonIdOk);
    // The test body itself runs on the user-interface thread, so its own id is the one to expect.
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_TRUE(seen.boxWasOpen);
}

TEST_F(PlatformModal, ACallPostedOutsideAnyBoxRunsAtTheNextLoopStep) {
    int runs = 0;
    ASSERT_EQ(messagePostCall([](void* user) { ++*static_cast<int*>(user); }, &runs), 1);
    EXPECT_EQ(runs, 0) << "run at once, inside the poster";
    messagePump();
    EXPECT_EQ(runs, 1);
    // A second pump shows that the call left the queue when it ran and isn't repeated.
    messagePump();
    EXPECT_EQ(runs, 1);
}

TEST_F(PlatformModal, BeepsAreCountedWithTheirKind) {
    unsigned kind = 0;
    // The count runs on across tests, so only the difference is checked. The kind read afterwards
    // is that of the latest beep, the question.
    const int before = beepCount(nullptr);
    messageBeep(beepExclamation);
    messageBeep(beepQuestion);
    EXPECT_EQ(beepCount(&kind), before + 2);
    EXPECT_EQ(kind, static_cast<unsigned>(beepQuestion));
}

// The tests rely on this layout, with positions counted from 0: 100 at 0, the greyed 101 at 1, the
// submenu with 105 and 106 at 2, and the checked 109 at 3. Callers destroy only the menu returned
// here.
PlatformMenu* mapMenu() {
    PlatformMenu* menu = menuCreatePopup();
    menuAppendItem(menu, 0, 100, u"Full View of Map");
    menuAppendItem(menu, menuItemGreyed, 101, u"Show All Maps");
    PlatformMenu* visibility = menuCreatePopup();
    menuAppendItem(visibility, 0, 105, u"Background");
    menuAppendItem(visibility, 0, 106, u"Foreground");
    menuAppendSubMenu(menu, visibility, u"Visibility");
    menuAppendItem(menu, menuItemChecked, 109, u"Follow Avatar");
    return menu;
}

TEST_F(PlatformModal, MenuHookAnswersWithACommandAndNoMessageIsSent) {
    PlatformMenu* menu = mapMenu();
    static int greyed = 0, checked = 0, subItems = 0, atX = 0;
    hookMenu(
        [](void*, PlatformMenu* m, unsigned, int x, int) {
            atX = x;
            // Flags are looked up by position, here 1 for the item with command 101, while
            // menuGetItemState on the next line takes the command, 109.
            greyed = menuGetItemFlags(m, 1) & menuItemGreyed;
            checked = menuGetItemState(m, 109) & menuItemChecked;
            subItems = menuGetItemCount(menuGetSubMenu(m, 2));
            return 106;
        },
        nullptr);
    EXPECT_EQ(menuTrack(menu, trackLeftAlign, 40, 50, owner), 106);
    EXPECT_EQ(atX, 40);
    EXPECT_NE(greyed, 0);
    EXPECT_NE(checked, 0);
    EXPECT_EQ(subItems, 2);
    // Gives a command message that had been posted the chance to reach the journal; without the
    // pump the check below could pass too early.
    messagePump();
    EXPECT_TRUE(recordedOf(messageCommand).empty());
    EXPECT_EQ(menuCheckItem(menu, 109, 0), 1);
    EXPECT_EQ(menuGetItemState(menu, 109) & menuItemChecked, 0);
    EXPECT_EQ(menuEnableItem(menu, 101, 1), 0);
    // Commands are found in nested menus too: 105 is removed through the top menu, the submenu
    // drops from 2 items to 1, and asking for the state of 105 then gives -1.
    EXPECT_EQ(menuRemoveItem(menu, 105), 1);
    EXPECT_EQ(menuGetItemCount(menuGetSubMenu(menu, 2)), 1);
    EXPECT_EQ(menuGetItemState(menu, 105), -1);
    menuDestroy(menu);
}

TEST_F(PlatformModal, LiveMenuShowsItsItemsAndReturnsTheChosenCommand) {
    PlatformMenu* menu = mapMenu();
    struct Case {
        // No item has an empty text, so an empty pick leaves target null and the menu is just
        // closed, giving command 0.
        QString pick; // empty: dismissed
        int command;
    } cases[] = {{QStringLiteral("Foreground"), 106},
                 {QStringLiteral("Full View of Map"), 100},
                 {QString(), 0}};
    for (const Case& c : cases) {
        bool greyedDisabled = false, followChecked = false;
        later([&] {
            auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(shown, nullptr);
            QAction* target = nullptr;
            // Foreground sits in the submenu, which is a child QMenu of the one shown, so the
            // shown menu's own actions don't include it.
            for (QMenu* m : shown->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
                for (QAction* a : m->actions())
                    if (a->text() == c.pick) target = a;
            }
            for (QAction* a : shown->actions()) {
                if (a->text() == c.pick) target = a;
                if (a->text() == QStringLiteral("Show All Maps")) greyedDisabled = !a->isEnabled();
                if (a->text() == QStringLiteral("Follow Avatar")) followChecked = a->isChecked();
            }
            // Triggering an action from code doesn't close the popup, so close() follows to end
            // the tracking. The order matters: the choice has to be made before the menu goes
            // away.
            if (target != nullptr) target->trigger();
            shown->close();
        });
        EXPECT_EQ(menuTrack(menu, trackRightAlign, 100, 100, owner), c.command);
        EXPECT_TRUE(greyedDisabled);
        EXPECT_TRUE(followChecked);
    }
    menuDestroy(menu);
}

// A dialog of two radio buttons, a digits field and OK/Cancel, whose procedure keeps one
// sample shown and refuses to switch while the field is empty.
const PlatformDialogItem sampleItems[] = {
    {dialogItemRadio, 215, u"1", 10, 10, 20, 10, 0},
    {dialogItemRadio, 216, u"2", 40, 10, 20, 10, 0},
    {dialogItemEdit, 203, u"", 10, 30, 50, 12, controlDigitsOnly},
    {dialogItemStatic, -1, u"X:", 0, 30, 10, 12, 0},
    {dialogItemButton, 1, u"OK", 10, 110, 40, 14, controlDefault},
    {dialogItemButton, 2, u"Cancel", 70, 110, 40, 14, 0},
};
// The final 6 is the number of entries in sampleItems and must change with them.
const PlatformDialogTemplate sampleTemplate{
    u"Change Calibration Sample", 134, 137, u"System", 8, sampleItems, 6};

// Returns 1 for what it handled and 0 to leave the message to the default handling. At
// messageInitDialog the second word is the last argument of dialogRun, here a pointer to the text
// first shown in the field.
PlatformWord sampleProcedure(PlatformWindow* d, unsigned m, PlatformWord a, PlatformWord b) {
    if (m == messageInitDialog) {
        dialogCheckRadio(d, 215, 216, 215);
        dialogSetItemText(d, 203, reinterpret_cast<const char16_t*>(b));
        return 1;
    }
    if (m != messageCommand) return 0;
    char16_t text[16];
    const int length = dialogGetItemText(d, 203, text, 16);
    // The control's id is in the low 16 bits of the first word, so the rest is masked off.
    switch (a & 0xFFFF) {
    case 216:
        // With an empty field the click still counts as handled, but 215 stays checked.
        if (length > 0) dialogCheckRadio(d, 215, 216, 216);
        return 1;
    // The result carries the text's length: "1234" ends the dialog with 100 + 4 = 104, an empty
    // field with -2.
    case 1: dialogEnd(d, length > 0 ? 100 + length : -2); return 1;
    default: return 0; // Cancel: the default handling ends the dialog with its id
    }
}

TEST_F(PlatformModal, TemplateDialogDrivenThroughItsHook) {
    struct Case {
        const char16_t* typed;
        bool switched;
        PlatformWord result;
    } cases[] = {{u"1234", true, 104}, {u"", false, -2}};
    for (const Case& c : cases) {
        // Statics because the captureless hook can't see the loop's variables; current is set anew
        // on each pass before the dialog runs.
        static const Case* current;
        static bool switched;
        current = &c;
        hookDialog(
            [](void*, PlatformWindow* d) {
                // Replaces the "7" that sampleProcedure put in the field, so the hook has to run
                // after messageInitDialog.
                dialogSetItemText(d, 203, current->typed);
                controlClick(dialogGetItem(d, 216));
                // Read before OK is clicked, while the dialog and its controls still exist.
                switched = dialogIsChecked(d, 216) && !dialogIsChecked(d, 215);
                controlClick(dialogGetItem(d, 1));
            },
            nullptr);
        EXPECT_EQ(dialogRun(&sampleTemplate, owner, &sampleProcedure,
                            reinterpret_cast<PlatformWord>(u"7")),
                  c.result);
        EXPECT_EQ(switched, c.switched);
    }
}

TEST_F(PlatformModal, LiveTemplateDialogEndsByItsCancelButton) {
    QString title;
    QString shownText;
    later([&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // The template has a single edit field, so the loop leaves its text in shownText.
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) shownText = e->text();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Cancel")) b->click();
    });
    EXPECT_EQ(
        dialogRun(&sampleTemplate, owner, &sampleProcedure, reinterpret_cast<PlatformWord>(u"42")),
        buttonIdCancel);
    EXPECT_EQ(title, QStringLiteral("Change Calibration Sample"));
    EXPECT_EQ(shownText, QStringLiteral("42"));
}

// Pairs of label and patterns, each ended by a null. The literal's own terminator adds the second
// null that closes the list.
const char16_t mapFilter[] = u"Raster Maps\0*.jpg *.bmp\0All\0*.*\0";

TEST_F(PlatformModal, LiveFileDialogOffersTheFiltersAndFolderAndFillsTheBuffer) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty file is enough: the request only accepts a file that exists.
    QFile(folder.filePath(QStringLiteral("harbour.jpg"))).open(QIODevice::WriteOnly);
    const QString path = folder.path();
    const std::u16string start(reinterpret_cast<const char16_t*>(path.utf16()),
                               static_cast<std::size_t>(path.size()));
    struct Case {
        // A capacity of 8 can't hold the path, as harbour.jpg alone has 11 characters. The dialog
        // is accepted, yet the result is 0 and the buffer stays as it was.
        int capacity;
        bool accept;
        int result;
    } cases[] = {{1024, true, 1}, {1024, false, 0}, {8, true, 0}};
    for (const Case& c : cases) {
        std::vector<char16_t> file(static_cast<std::size_t>(c.capacity), 0);
        PlatformOpenFile request{
            owner,      mapFilter,     1,           file.data(),
            c.capacity, start.c_str(), u"Open Map", openFilePathMustExist | openFileFileMustExist};
        QString title;
        QStringList filters;
        QString directory;
        later([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            if (!c.accept) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QStringLiteral("harbour.jpg"));
            // QFileDialog declares accept() protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_EQ(fileDialogOpen(&request), c.result);
        EXPECT_EQ(title, QStringLiteral("Open Map"));
        EXPECT_EQ(filters, (QStringList{QStringLiteral("Raster Maps (*.jpg *.bmp)"),
                                        QStringLiteral("All (*.*)")}));
        EXPECT_EQ(directory, QDir(folder.path()).absolutePath());
        if (c.result == 1)
            EXPECT_EQ(QString::fromUtf16(file.data()),
                      QDir(folder.path()).absoluteFilePath(QStringLiteral("harbour.jpg")));
        else EXPECT_EQ(file[0], 0); // nothing written for a cancelled or too long choice
    }
}

TEST_F(PlatformModal, LiveFileDialogForSavingTakesANameNotYetThere) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path();
    const std::u16string start(reinterpret_cast<const char16_t*>(path.utf16()),
                               static_cast<std::size_t>(path.size()));
    char16_t file[1024] = {0};
    PlatformOpenFile request{owner,
                             nullptr,
                             1,
                             file,
                             1024,
                             start.c_str(),
                             u"Save Profile As",
                             openFileForSaving | openFilePathMustExist};
    bool saving = false;
    later([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        // The folder is empty, so this name matches no file. Saving asks only that the path
        // exists, and the test expects the full name back.
        dialog->selectFile(QStringLiteral("orvik.txt"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(fileDialogOpen(&request), 1);
    EXPECT_TRUE(saving);
    EXPECT_EQ(QString::fromUtf16(file), QDir(path).absoluteFilePath(QStringLiteral("orvik.txt")));
}

TEST_F(PlatformModal, FileDialogHookFillsTheRequest) {
    hookFileDialog(
        [](void*, PlatformOpenFile* r) {
            // 17 characters and the terminator fit the test's buffer of 64; the hook writes
            // straight into it through the request.
            const std::u16string chosen = u"/maps/harbour.jpg";
            std::copy(chosen.begin(), chosen.end(), r->file);
            r->file[chosen.size()] = 0;
            // The answer doubles as the check of the title: a different one would give 0 and fail
            // the expectation on fileDialogOpen.
            return std::u16string(r->title) == u"Open Map" ? 1 : 0;
        },
        nullptr);
    char16_t file[64] = {0};
    PlatformOpenFile request{owner, mapFilter, 1,           file,
                             64,    nullptr,   u"Open Map", openFileFileMustExist};
    EXPECT_EQ(fileDialogOpen(&request), 1);
    EXPECT_EQ(std::u16string(file), u"/maps/harbour.jpg");
}

} // namespace
