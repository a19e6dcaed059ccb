// Controls: the list control's rows asked for through notify, the tool strip, the OK button,
// static texts, digits-only fields and the HTML view's picture requests.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <map>

#include "internal.h"
#include "support.h"

using namespace platformtest;

namespace {

// One shared record with two uses: a test sets names, pointAtOwnText, refuseEdit and picture to
// steer how parentProcedure answers, and parentProcedure fills the remaining fields for the test
// to check afterwards.
struct ParentState {
    std::vector<std::u16string> names;
    bool pointAtOwnText = false;
    // Handed back unchanged as the answer to a label edit request, so 1 turns the edit down and 0
    // lets it go on.
    PlatformWord refuseEdit = 1;
    std::map<int, int> asked; // row -> requests
    std::vector<int> clicks;
    std::vector<int> rightClicks;
    std::vector<std::u16string> pictures;
    std::vector<std::pair<int, int>> commands; // id, code
    // Only borrowed: the test that sets it also creates and deletes the bitmap.
    PlatformBitmap* picture = nullptr;
};
ParentState parentState;

// Stands in for an application's window procedure. Commands and notifications are recorded in
// parentState, and everything else goes to the default procedure so the window still behaves as a
// normal one.
PlatformWord parentProcedure(PlatformWindow* w, unsigned m, PlatformWord a, PlatformWord b) {
    if (m == messageCommand) {
        // The low 16 bits hold the control's id and the next 16 the code, so 0x00000BBA is stored
        // as the pair 3002, 0.
        parentState.commands.emplace_back(static_cast<int>(a & 0xFFFF),
                                          static_cast<int>((a >> 16) & 0xFFFF));
        return 0;
    }
    if (m != messageNotify) return windowDefaultProcedure(w, m, a, b);
    // b is first read as the plain header, because only its code tells which larger record lies at
    // that same address.
    auto* header = reinterpret_cast<PlatformNotifyHeader*>(b);
    switch (header->code) {
    case notifyListGetDisplayInfo: {
        auto* info = reinterpret_cast<PlatformListDisplayInfo*>(b);
        // Counted before the range check, so a request for a row beyond names still shows up in
        // asked.
        ++parentState.asked[info->item.row];
        if (info->item.row >= static_cast<int>(parentState.names.size())) return 0;
        const std::u16string& name = parentState.names[static_cast<std::size_t>(info->item.row)];
        if (parentState.pointAtOwnText) {
            // The list gets a pointer into parentState.names instead of a copy, so names must stay
            // unchanged while the list may still read it.
            info->item.text = const_cast<char16_t*>(name.c_str());
        } else {
            // One place is kept for the closing zero: with a capacity of 4, "harbour" is cut to
            // "har" and the zero goes to index 3.
            const std::size_t n = std::min<std::size_t>(
                name.size(), static_cast<std::size_t>(info->item.textCapacity - 1));
            std::copy(name.begin(), name.begin() + static_cast<long>(n), info->item.text);
            info->item.text[n] = 0;
        }
        return 0;
    }
    case notifyListClick:
        parentState.clicks.push_back(reinterpret_cast<PlatformListActivate*>(b)->row);
        return 0;
    case notifyListRightClick:
        parentState.rightClicks.push_back(reinterpret_cast<PlatformListActivate*>(b)->row);
        return 0;
    case notifyListBeginLabelEdit: return parentState.refuseEdit;
    case notifyHtmlInlineImage: {
        auto* request = reinterpret_cast<PlatformHtmlImageRequest*>(b);
        parentState.pictures.emplace_back(request->name);
        // Both outcomes are answered at once, from inside the notification. The cookie ties the
        // answer to its request, and any name but a.png is reported as failed so that a test sees
        // both paths.
        if (std::u16string(request->name) == u"a.png")
            htmlViewSetImage(header->from, request->cookie, parentState.picture, 5, 4);
        else htmlViewImageFailed(header->from, request->cookie);
        return 0;
    }
    default: return 0;
    }
}

class PlatformControls : public ::testing::Test {
protected:
    void SetUp() override {
        bringUp();
        // Reset before the window is created, so whatever the procedure records belongs to this
        // test alone.
        parentState = ParentState{};
        // SetUp runs before each test, while the class is to be registered once in the process,
        // hence the static flag.
        static bool registered = false;
        if (!registered) {
            PlatformWindowClass c{u"PlatformTestParent", &parentProcedure, 0, 0xFFFFFF, 1};
            windowClassRegister(&c);
            registered = true;
        }
        top = windowCreate(u"PlatformTestParent", u"Orvik BE", windowStyleVisible, 0, 0, 240, 300,
                           nullptr, 0, 0);
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override {
        windowDestroy(top);
        messagePump();
    }
    PlatformWindow* top = nullptr;
};

// Runs the same checks twice, first with the parent copying each text into the list's buffer, then
// with it pointing the list at its own string. The texts read back must be the same either way.
TEST_F(PlatformControls, ListRowsAreAskedOfTheParentWhenShown) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own);
        parentState.names = {u"harbour", u"island", u"bay"};
        parentState.pointAtOwnText = own;
        // Without this the counts of the first pass would break the check below that nothing has
        // been asked yet.
        parentState.asked.clear();
        const PlatformRect r{140, 0, 240, 200};
        PlatformWindow* list = listViewCreate(top, 20000, &r, listSingleSelection | listBorder);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(listViewInsertColumn(list, 0, u"Maps", alignLeft, 60), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(listViewInsertRow(list, i), i);
        EXPECT_EQ(listViewGetRowCount(list), 3);
        EXPECT_TRUE(parentState.asked.empty()); // nothing asked before it is needed
        // QWidget::grab renders the widget at once, so the requests have been made when it
        // returns, with no wait for a paint event. The picture itself isn't needed.
        list->frame->grab();                    // painting the list needs the texts
        // Indexing the map gives 0 for a row that was never asked for, so a missing request fails
        // the check cleanly.
        EXPECT_GT(parentState.asked[0], 0);
        EXPECT_GT(parentState.asked[2], 0);
        char16_t text[32];
        for (int i = 0; i < 3; ++i) {
            // The returned length leaves out the closing zero: 7 for "harbour", 6 for "island", 3
            // for "bay".
            ASSERT_EQ(listViewGetCellText(list, i, 0, text, 32),
                      static_cast<int>(parentState.names[static_cast<std::size_t>(i)].size()));
            EXPECT_EQ(std::u16string(text), parentState.names[static_cast<std::size_t>(i)]);
        }
        // Starting from -1 keeps a value that was never written from passing as a real answer.
        int alignment = -1, width = -1;
        ASSERT_EQ(listViewGetColumn(list, 0, text, 32, &alignment, &width), 4);
        EXPECT_EQ(std::u16string(text), u"Maps");
        EXPECT_EQ(alignment, alignLeft);
        EXPECT_EQ(width, 60);
        windowDestroy(list);
    }
}

TEST_F(PlatformControls, ListClicksAndLabelEditsAreNotified) {
    parentState.names = {u"a", u"b"};
    const PlatformRect r{0, 0, 200, 200};
    PlatformWindow* list = listViewCreate(top, 20000, &r, listSingleSelection);
    listViewInsertColumn(list, 0, u"Maps", alignLeft, 180);
    listViewInsertRow(list, 0);
    listViewInsertRow(list, 1);
    ASSERT_EQ(listViewClickRow(list, 1), 1);
    // Row -1 stands for a click that hits no row; it is accepted and told to the parent like the
    // others.
    ASSERT_EQ(listViewClickRow(list, -1), 1);
    EXPECT_EQ(parentState.clicks, (std::vector<int>{1, -1}));
    PlatformRect row0, row1;
    ASSERT_EQ(listViewGetRowRect(list, 0, &row0), 1);
    ASSERT_EQ(listViewGetRowRect(list, 1, &row1), 1);
    EXPECT_GT(row1.top, row0.top);
    listViewSetRowState(list, 1, listStateSelected | listStateFocused,
                        listStateSelected | listStateFocused);
    EXPECT_EQ(listViewGetRowState(list, 1),
              static_cast<unsigned>(listStateSelected | listStateFocused));
    // The last argument picks which states to change and the one before it gives their new values,
    // so 0 under this mask clears both.
    listViewSetRowState(list, 1, 0, listStateSelected | listStateFocused);
    EXPECT_EQ(listViewGetRowState(list, 1), 0u);
    // The parent's answer and the result are opposites: a refusal of 1 makes the call return 0,
    // and 0 makes it return 1.
    parentState.refuseEdit = 1;
    EXPECT_EQ(listViewEditLabel(list, 0), 0);
    parentState.refuseEdit = 0;
    EXPECT_EQ(listViewEditLabel(list, 0), 1);
    EXPECT_EQ(listViewDeleteRow(list, 0), 1);
    EXPECT_EQ(listViewGetRowCount(list), 1);
    EXPECT_EQ(listViewDeleteColumn(list, 0), 1);
    EXPECT_EQ(listViewGetColumnCount(list), 0);
}

// Each button tells of its own click on release, the row under the pointer with it; the
// middle button tells of none.
TEST_F(PlatformControls, ListClicksOfEachButtonAreTold) {
    parentState.names = {u"a", u"b"};
    const PlatformRect r{0, 0, 200, 200};
    PlatformWindow* list = listViewCreate(top, 20000, &r, listSingleSelection);
    listViewInsertColumn(list, 0, u"Maps", alignLeft, 180);
    listViewInsertRow(list, 0);
    listViewInsertRow(list, 1);
    auto* view = static_cast<QTableView*>(list->frame);
    // visualRect gives viewport coordinates, which is why the events below are sent to the
    // viewport and not to the view itself.
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    // Near the foot of the 200 high list, past its two rows, so the row told should be -1.
    const QPoint below(5, 190);
    const auto release = [&](Qt::MouseButton button, QPoint at) {
        QWidget* viewport = view->viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, {});
        QApplication::sendEvent(viewport, &press);
        // The set of held buttons is empty here, since Qt leaves the button just released out of
        // it.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, {});
        QApplication::sendEvent(viewport, &up);
    };
    release(Qt::RightButton, second);
    release(Qt::LeftButton, second);
    release(Qt::RightButton, below);
    release(Qt::MiddleButton, second);
    EXPECT_EQ(parentState.rightClicks, (std::vector<int>{1, -1}));
    EXPECT_EQ(parentState.clicks, (std::vector<int>{1}));
    windowDestroy(list);
}

TEST_F(PlatformControls, ToolStripTakesTheBottomAndPassesItsCommandsOn) {
    PlatformRect client;
    windowGetClientRect(top, &client);
    const int fullHeight = client.bottom;
    PlatformWindow* strip = toolStripCreate(top);
    ASSERT_NE(strip, nullptr);
    // Asking again for a strip on the same window must return the existing one.
    EXPECT_EQ(toolStripCreate(top), strip);
    windowGetClientRect(top, &client);
    EXPECT_EQ(client.bottom, fullHeight - toolStripHeight);
    PlatformRect stripRect, topRect;
    windowGetRect(strip, &stripRect);
    windowGetRect(top, &topRect);
    EXPECT_EQ(stripRect.bottom - stripRect.top, toolStripHeight);
    const PlatformRect b{0, 4, 24, 22};
    PlatformWindow* plus = controlCreateButton(strip, 3002, u"+", &b, 0);
    ASSERT_NE(plus, nullptr);
    // The strip has no procedure of its own yet, so the button's command travels through it to the
    // parent.
    ASSERT_EQ(controlClick(plus), 1);
    ASSERT_EQ(parentState.commands.size(), 1u);
    EXPECT_EQ(parentState.commands[0], std::make_pair(3002, 0));
    static std::vector<int> seenByStrip;
    seenByStrip.clear();
    // The lambda must turn into a plain function pointer and so can't capture anything; statics
    // let it reach the old procedure and the list of ids.
    static PlatformWindowProcedure previous;
    previous = windowSetProcedure(
        strip, [](PlatformWindow* w, unsigned m, PlatformWord a, PlatformWord b2) {
            if (m == messageCommand) {
                seenByStrip.push_back(static_cast<int>(a & 0xFFFF));
                // Returning here without calling the previous procedure stops the command at the
                // strip, so the parent's count stays at 1 below.
                return PlatformWord{0};
            }
            return windowCallProcedure(previous, w, m, a, b2);
        });
    controlClick(plus);
    EXPECT_EQ(seenByStrip, std::vector<int>{3002});
    EXPECT_EQ(parentState.commands.size(), 1u);
    // Hiding the strip is enough to give its height back to the client area.
    windowShow(strip, 0);
    windowGetClientRect(top, &client);
    EXPECT_EQ(client.bottom, fullHeight);
}

TEST_F(PlatformControls, OkButtonSendsCommandOneAndTakesTitleSpace) {
    PlatformRect client;
    windowGetClientRect(top, &client);
    const int fullHeight = client.bottom;
    // With no button shown there is nothing to click, so the call returns 0 and sends no command;
    // the same holds after it is hidden again.
    EXPECT_EQ(windowClickOkButton(top), 0);
    ASSERT_EQ(windowShowOkButton(top, 1), 1);
    windowGetClientRect(top, &client);
    EXPECT_LT(client.bottom, fullHeight);
    ASSERT_EQ(windowClickOkButton(top), 1);
    ASSERT_EQ(parentState.commands.size(), 1u);
    EXPECT_EQ(parentState.commands[0].first, buttonIdOk);
    windowShowOkButton(top, 0);
    windowGetClientRect(top, &client);
    EXPECT_EQ(client.bottom, fullHeight);
    EXPECT_EQ(windowClickOkButton(top), 0);
}

TEST_F(PlatformControls, StaticTextReportsClicksOnlyWhenClickable) {
    const PlatformRect r{0, 0, 60, 20};
    PlatformWindow* clickable =
        controlCreateStatic(top, 3001, u"Menu", &r, controlClickable | controlCentred);
    PlatformWindow* plain = controlCreateStatic(top, 3007, u"status", &r, controlNoWrap);
    ASSERT_EQ(controlClick(clickable), 1);
    // The refused click must also leave no trace, which the count of one command below confirms.
    EXPECT_EQ(controlClick(plain), 0);
    ASSERT_EQ(parentState.commands.size(), 1u);
    EXPECT_EQ(parentState.commands[0], std::make_pair(3001, static_cast<int>(commandClicked)));
    windowSetText(plain, u"1:25000");
    char16_t text[16];
    EXPECT_EQ(windowGetText(plain, text, 16), 7);
    EXPECT_EQ(std::u16string(text), u"1:25000");
    EXPECT_EQ(windowGetChild(top, 3007), plain);
}

TEST_F(PlatformControls, DigitsOnlyFieldRefusesOtherCharacters) {
    const PlatformRect r{0, 0, 80, 20};
    PlatformWindow* digits = controlCreateEdit(top, 203, u"", &r, controlDigitsOnly);
    PlatformWindow* free = controlCreateEdit(top, 204, u"", &r, 0);
    for (PlatformWindow* field : {digits, free}) {
        for (QChar c : QStringLiteral("1a-2")) {
            // The key code is 0 and only the text carries the character, so the field has to judge
            // by the text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field->frame, &press);
        }
    }
    char16_t text[16];
    windowGetText(digits, text, 16);
    EXPECT_EQ(std::u16string(text), u"12");
    windowGetText(free, text, 16);
    EXPECT_EQ(std::u16string(text), u"1a-2");
    EXPECT_FALSE(parentState.commands.empty());
    // Commands are kept in order of arrival, so the front one comes from the digits field, which
    // is typed into first.
    EXPECT_EQ(parentState.commands.front().second, static_cast<int>(commandEditChanged));
}

TEST_F(PlatformControls, HtmlViewAsksItsParentForEachPicture) {
    // Must exist before the source is ended, as the parent hands it over while answering the
    // request for a.png.
    parentState.picture = bitmapCreate(5, 4);
    const PlatformRect r{0, 0, 240, 200};
    PlatformWindow* view = htmlViewCreate(top, 10, &r);
    ASSERT_NE(view, nullptr);
    const char page[] =
        "<html><body><p>Welcome aboard</p><img src=\"a.png\"><img src=\"b.png\"></body></html>";
    htmlViewClear(view);
    // sizeof counts the closing zero of the array, so one is taken off to pass only the page's
    // characters.
    ASSERT_EQ(htmlViewAddText(view, page, static_cast<int>(sizeof page - 1)), 1);
    ASSERT_EQ(htmlViewEndOfSource(view), 1);
    // The pictures are asked for in page order, once each, and all requests are in by the time the
    // source has been ended.
    EXPECT_EQ(parentState.pictures, (std::vector<std::u16string>{u"a.png", u"b.png"}));
    char16_t text[64];
    ASSERT_GT(htmlViewGetPlainText(view, text, 64), 0);
    EXPECT_NE(std::u16string(text).find(u"Welcome aboard"), std::u16string::npos);
    const QVariant loaded =
        static_cast<QTextBrowser*>(view->frame)
            ->document()
            ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("a.png")));
    // A size of 5 by 4 shows that the parent's bitmap reached the document under the name used in
    // the page; an empty resource would give a null image of size 0 by 0.
    EXPECT_EQ(loaded.value<QImage>().size(), QSize(5, 4));
    bitmapDelete(parentState.picture);
}

} // namespace
