// Windows and messages: input translation, the queue, posting from threads, paint, close.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "internal.h"
#include "support.h"

using namespace platformtest;

namespace {

// Sends synthetic Qt key, mouse and close events to live windows and checks which platform
// messages come out. Events go to a window's client widget and end up as queued messages;
// messagePump hands those to the window procedure, which writes them to the journal, and
// recordedOf picks out the entries of one kind. The journal is one list shared by the whole
// process, so tests clear it just before the step they measure. Where a message must be seen
// before it is dispatched, a test takes it by hand with messagePeek or messageGet instead of
// pumping.
class PlatformMessages : public ::testing::Test {
protected:
    void SetUp() override {
        bringUp();
        journal().clear();
        window = recordingWindow(u"test", 320, 240);
        ASSERT_NE(window, nullptr);
        // Showing a new window can bring messages of its own; they are pumped and then wiped so
        // that a test's counts start from nothing.
        messagePump();
        journal().clear();
    }
    void TearDown() override {
        // Assigned buttons and the capture are undone here even when a test stopped at a failed
        // assertion, so neither carries over into the next test.
        windowAssignAppButtons(nullptr);
        windowReleaseCapture();
        if (windowIsValid(window)) windowDestroy(window);
        // Drains what the destruction left queued, which would otherwise turn up in the next
        // test's pump.
        messagePump();
    }
    void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text = {},
             bool repeat = false) {
        // sendEvent delivers at once, so the event has been handled by the time this returns; the
        // resulting messages still wait for a pump.
        QKeyEvent e(type, qtKey, mods, text, repeat);
        QApplication::sendEvent(window->client, &e);
    }
    static void mouse(PlatformWindow* target, QEvent::Type type, int x, int y,
                      Qt::MouseButtons held) {
        const QPointF local(x, y);
        // The global position is derived from the local one so that the two agree. By Qt's
        // convention a move names no changed button, and held is the state after the event, which
        // is why callers pass NoButton for a release.
        QMouseEvent e(type, local, target->client->mapToGlobal(local),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(target->client, &e);
    }
    PlatformWindow* window = nullptr;
};

// One key and the virtual key expected for it. buttonsAssigned matters for the function keys: F9
// gives 0xC1 while the window has the app buttons and 0x78 otherwise.
struct KeyCase {
    int qtKey;
    Qt::KeyboardModifiers mods;
    bool buttonsAssigned;
    unsigned virtualKey;
};

TEST_F(PlatformMessages, KeysBecomeVirtualKeysWithDownAndReleaseWords) {
    const KeyCase cases[] = {
        {Qt::Key_Left, Qt::NoModifier, false, 0x25},
        {Qt::Key_Up, Qt::NoModifier, false, 0x26},
        {Qt::Key_Right, Qt::NoModifier, false, 0x27},
        {Qt::Key_Down, Qt::NoModifier, false, 0x28},
        {Qt::Key_Plus, Qt::KeypadModifier, false, 0x6B},
        {Qt::Key_Minus, Qt::KeypadModifier, false, 0x6D},
        {Qt::Key_F9, Qt::NoModifier, true, 0xC1},
        {Qt::Key_F10, Qt::NoModifier, true, 0xC2},
        {Qt::Key_F9, Qt::NoModifier, false, 0x78},
        {Qt::Key_Q, Qt::NoModifier, false, 'Q'},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        journal().clear();
        // Set anew for each case: the last F9 case follows two with assigned buttons, so nullptr
        // has to take the assignment back for 0x78 to appear.
        windowAssignAppButtons(c.buttonsAssigned ? window : nullptr);
        key(QEvent::KeyPress, c.qtKey, c.mods);
        key(QEvent::KeyRelease, c.qtKey, c.mods);
        messagePump();
        const auto downs = recordedOf(messageKeyDown);
        const auto ups = recordedOf(messageKeyUp);
        ASSERT_EQ(downs.size(), 1u);
        ASSERT_EQ(ups.size(), 1u);
        // Only the low 16 bits hold the virtual key, so anything above them is left out of the
        // comparison.
        EXPECT_EQ(downs[0].first & 0xFFFF, static_cast<PlatformWord>(c.virtualKey));
        EXPECT_EQ(ups[0].first & 0xFFFF, static_cast<PlatformWord>(c.virtualKey));
        const auto downWord = static_cast<std::uint32_t>(downs[0].second);
        const auto upWord = static_cast<std::uint32_t>(ups[0].second);
        // A first press carries neither flag. The release carries both, since the key was down
        // before it and is now up.
        EXPECT_EQ(downWord & (keyFlagPreviousDown | keyFlagReleased), 0u);
        EXPECT_EQ(upWord & (keyFlagPreviousDown | keyFlagReleased),
                  keyFlagPreviousDown | keyFlagReleased);
    }
}

TEST_F(PlatformMessages, HeldKeyRepeatsKeyDownAndReleasesOnce) {
    key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Qt reports a held key as release and press pairs marked as repeats. The three pairs must add
    // three key-downs to the first one, making 4, while their releases vanish and only the real
    // one gives a key-up.
    for (int i = 0; i < 3; ++i) {
        key(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, {}, true);
        key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, {}, true);
    }
    key(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    messagePump();
    const auto downs = recordedOf(messageKeyDown);
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(static_cast<std::uint32_t>(downs[0].second) & keyFlagPreviousDown, 0u);
    // From the second key-down on, the previous-down flag is what tells a repeat from a fresh
    // press.
    for (std::size_t i = 1; i < downs.size(); ++i)
        EXPECT_NE(static_cast<std::uint32_t>(downs[i].second) & keyFlagPreviousDown, 0u);
    EXPECT_EQ(recordedOf(messageKeyUp).size(), 1u);
}

TEST_F(PlatformMessages, TranslateTypesTheKeysCharacterAndF1AsksForHelp) {
    key(QEvent::KeyPress, Qt::Key_5, Qt::ShiftModifier, QStringLiteral("%"));
    key(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    PlatformMessage m;
    int chars = 0;
    // Peeking with 1 removes the message, so the loop ends once the queue is empty. Translation
    // comes before dispatch, and its results are added up: 1 for the key that types '%', 0 for F1.
    while (messagePeek(&m, 1) == 1) {
        if (m.message == messageKeyDown) chars += messageTranslate(&m);
        messageDispatch(&m);
    }
    EXPECT_EQ(chars, 1);
    const auto typed = recordedOf(messageChar);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].first, 0x25); // '%' shares its code with the left arrow's key
    EXPECT_EQ(recordedOf(messageHelp).size(), 1u);
}

TEST_F(PlatformMessages, ControlQGivesTheAcceleratorsCommandOnly) {
    const PlatformAccelerator entries[] = {{acceleratorControl, 'Q', 100}};
    PlatformAccelerators* table = acceleratorsCreate(entries, 1);
    ASSERT_NE(table, nullptr);
    struct Case {
        Qt::KeyboardModifiers mods;
        int translated;
    } cases[] = {{Qt::ControlModifier, 1},
                 {Qt::NoModifier, 0},
                 {Qt::ControlModifier | Qt::ShiftModifier, 0}};
    for (const Case& c : cases) {
        journal().clear();
        // The message is built by hand and never queued, so the modifiers come from its own field
        // and not from a keyboard state. They must match the entry exactly: Control with Q
        // translates, while Q alone and Control with Shift do not.
        PlatformMessage m{};
        m.window = window;
        m.message = messageKeyDown;
        m.first = 'Q';
        m.modifiers = ((c.mods & Qt::ControlModifier) ? acceleratorControl : 0u) |
                      ((c.mods & Qt::ShiftModifier) ? acceleratorShift : 0u);
        EXPECT_EQ(acceleratorsTranslate(window, table, &m), c.translated);
        // Nothing is pumped before this, so the command must have reached the window procedure
        // during acceleratorsTranslate itself.
        const auto commands = recordedOf(messageCommand);
        // translated doubles as the expected number of commands, 1 or 0.
        ASSERT_EQ(commands.size(), static_cast<std::size_t>(c.translated));
        if (c.translated) {
            EXPECT_EQ(commands[0].first & 0xFFFF, 100);
        }
    }
    acceleratorsDelete(table);
}

TEST_F(PlatformMessages, PointerPositionPackedAndCaptureFollowsTheDrag) {
    // A child placed at (200, 10) inside window; that offset is what separates the two coordinate
    // systems below.
    PlatformWindow* other =
        windowCreate(recordingClass(), nullptr, windowStyleChild | windowStyleVisible, 200, 10, 100,
                     100, window, 5, 0);
    ASSERT_NE(other, nullptr);
    messagePump();
    journal().clear();
    mouse(window, QEvent::MouseButtonPress, 30, 7, Qt::LeftButton);
    windowSetCapture(window);
    mouse(other, QEvent::MouseMove, 10, 20, Qt::LeftButton);
    mouse(other, QEvent::MouseButtonRelease, 10, 20, Qt::NoButton);
    // The capture ends before anything is pumped, yet the earlier move and release must still
    // belong to window. Their target and coordinates are therefore settled when the event arrives,
    // not when the message is dispatched.
    windowReleaseCapture();
    mouse(other, QEvent::MouseMove, 1, 2, Qt::NoButton);
    messagePump();
    const auto downs = recordedOf(messageLeftButtonDown);
    ASSERT_EQ(downs.size(), 1u);
    // x sits in the low 16 bits and y in the next 16: 30 + 7 * 65536 = 458782.
    EXPECT_EQ(downs[0].second, 30 | (7 << 16));
    EXPECT_EQ(downs[0].first & keyStateLeftButton, static_cast<PlatformWord>(keyStateLeftButton));
    const auto moves = recordedOf(messageMouseMove);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].window, window); // captured: in the capturing window's coordinates
    // The child's offset plus the position within it: 200 + 10 = 210 across and 10 + 20 = 30 down.
    EXPECT_EQ(platformPointX(moves[0].second), 210);
    EXPECT_EQ(platformPointY(moves[0].second), 30);
    EXPECT_EQ(moves[1].window, other);
    EXPECT_EQ(moves[1].second, 1 | (2 << 16));
    const auto ups = recordedOf(messageLeftButtonUp);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].window, window);
}

TEST_F(PlatformMessages, NegativePositionsKeepTheirSignInTheirHalf) {
    const PlatformWord packed = platformPackPoint(-3, -40);
    EXPECT_EQ(platformPointX(packed), -3);
    EXPECT_EQ(platformPointY(packed), -40);
    // As 16-bit halves, -40 is 0xFFD8 and goes on top, -3 is 0xFFFD and goes below; the negative x
    // must not spill into the half of y.
    EXPECT_EQ(static_cast<std::uint32_t>(packed), 0xFFD8FFFDu);
}

TEST_F(PlatformMessages, DoubleClickNeedsTheClassStyle) {
    // Static because the window procedure is a plain function pointer, so the lambda cannot
    // capture; cleared because it would keep its entries if the test ran again in the same
    // process.
    static std::vector<unsigned> seen;
    seen.clear();
    PlatformWindowClass plain{u"PlatformTestNoDouble",
                              [](PlatformWindow* w, unsigned m, PlatformWord a, PlatformWord b) {
                                  // Keeps just the messages numbered from the mouse move to the
                                  // left double click, so creation and paint traffic stays out of
                                  // the exact comparison below.
                                  if (m >= messageMouseMove && m <= messageLeftButtonDoubleClick)
                                      seen.push_back(m);
                                  return windowDefaultProcedure(w, m, a, b);
                              },
                              0, 0xFFFFFF, 1};
    windowClassRegister(&plain);
    PlatformWindow* single = windowCreate(u"PlatformTestNoDouble", nullptr, windowStyleVisible, 0,
                                          0, 50, 50, nullptr, 0, 0);
    ASSERT_NE(single, nullptr);
    // The same Qt event goes to both windows. The recording class has classStyleDoubleClicks and
    // gets the double click; the plain class was registered with style 0 and gets an ordinary
    // button-down in its place.
    mouse(window, QEvent::MouseButtonDblClick, 4, 4, Qt::LeftButton);
    mouse(single, QEvent::MouseButtonDblClick, 4, 4, Qt::LeftButton);
    messagePump();
    EXPECT_EQ(recordedOf(messageLeftButtonDoubleClick).size(), 1u);
    EXPECT_EQ(seen, std::vector<unsigned>{messageLeftButtonDown});
    windowDestroy(single);
}

TEST_F(PlatformMessages, InvalidAreaBecomesOnePaintClippedToIt) {
    messagePump();
    journal().clear();
    const PlatformRect part{10, 20, 30, 40};
    windowInvalidate(window, &part, 0);
    PlatformMessage m;
    // The paint is taken from the queue but not dispatched, so the test itself does the painting
    // between begin and end.
    ASSERT_EQ(messagePeek(&m, 1), 1);
    EXPECT_EQ(m.message, static_cast<unsigned>(messagePaint));
    PlatformPaint paint;
    PlatformDc* dc = windowBeginPaint(window, &paint);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(paint.area.left, 10);
    EXPECT_EQ(paint.area.bottom, 40);
    const PlatformRect all{0, 0, 320, 240};
    // Fills the whole client area on purpose: only the invalid part may change. Pixel (15, 25)
    // lies inside it and turns black, while (5, 25) is left of 10 and keeps the white class
    // background.
    dcFillColour(dc, &all, 0x000000);
    windowEndPaint(window, &paint);
    EXPECT_EQ(window->backing.pixel(15, 25) & 0xFFFFFFu, 0x000000u);
    EXPECT_EQ(window->backing.pixel(5, 25) & 0xFFFFFFu, 0xFFFFFFu);
    // Peeking with 0 leaves the queue as it is. Nothing may be left, as ending the paint has to
    // settle the invalid area; otherwise paints would keep coming.
    EXPECT_EQ(messagePeek(&m, 0), 0);
}

TEST_F(PlatformMessages, CloseLeavesTheWindowToItsProcedure) {
    static bool keep = true;
    PlatformWindowClass closing{
        u"PlatformTestClose",
        [](PlatformWindow* w, unsigned m, PlatformWord a, PlatformWord b) -> PlatformWord {
            journal().push_back({w, m, a, b});
            // Returning here keeps the close from the default handling, which is what destroys the
            // window.
            if (m == messageClose && keep) return 0;
            return windowDefaultProcedure(w, m, a, b);
        },
        0, 0, 0};
    windowClassRegister(&closing);
    PlatformWindow* w = windowCreate(u"PlatformTestClose", nullptr, windowStyleVisible, 0, 0, 40,
                                     40, nullptr, 0, 0);
    ASSERT_NE(w, nullptr);
    // Set again because the static holds false after a first run.
    keep = true;
    w->frame->close();
    EXPECT_EQ(windowIsValid(w), 1);
    keep = false;
    messagePost(w, messageClose, 0, 0);
    messagePump();
    EXPECT_EQ(windowIsValid(w), 0);
    // Both closes are recorded, the refused one from the frame and the posted one, but only the
    // second leads to a destroy message.
    EXPECT_EQ(recordedOf(messageClose).size(), 2u);
    EXPECT_EQ(recordedOf(messageDestroy).size(), 1u);
}

TEST_F(PlatformMessages, DestroyReachesParentThenChildrenAndDropsTheirQueuedMessages) {
    PlatformWindow* parent =
        windowCreate(recordingClass(), nullptr, windowStyleVisible, 0, 0, 80, 80, nullptr, 0, 0);
    PlatformWindow* child =
        windowCreate(recordingClass(), nullptr, windowStyleChild | windowStyleVisible, 0, 0, 20, 20,
                     parent, 7, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(windowGetChild(parent, 7), child);
    messagePump();
    journal().clear();
    // Leaves a posted message and an invalid area pending for the child, both of which must vanish
    // along with it.
    messagePost(child, messageUser + 3, 0, 0);
    windowInvalidate(child, nullptr, 1);
    parent->frame->close(); // the default handling destroys it from inside Qt's close event
    const auto destroyed = recordedOf(messageDestroy);
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0].window, parent);
    EXPECT_EQ(destroyed[1].window, child);
    EXPECT_EQ(windowIsValid(parent), 0);
    EXPECT_EQ(windowIsValid(child), 0);
    journal().clear();
    messagePump();
    // The pump must find nothing for either window, as a message delivered now would name one that
    // no longer exists.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(messagePost(child, messageUser, 0, 0), 0);
}

TEST_F(PlatformMessages, MoveReportsTheNewClientSize) {
    windowMove(window, 5, 6, 200, 150);
    // Read without a pump, so the size message has to arrive while windowMove runs. The last entry
    // counts because a move may report more than one size.
    const auto sizes = recordedOf(messageSize);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().second, 200 | (150 << 16));
    PlatformRect client;
    ASSERT_EQ(windowGetClientRect(window, &client), 1);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 150);
}

TEST_F(PlatformMessages, FullScreenOnAndOffRestoresTheRectangle) {
    // Moves away from the origin where SetUp put the window, so that a position lost on the way
    // back would show.
    windowMove(window, 10, 20, 200, 100);
    PlatformRect before, during, after;
    windowGetRect(window, &before);
    ASSERT_EQ(windowSetFullScreen(window, 1), 1);
    windowGetRect(window, &during);
    PlatformSize screen;
    screenGetSize(&screen);
    EXPECT_EQ(during.right - during.left, screen.width);
    EXPECT_EQ(during.bottom - during.top, screen.height);
    ASSERT_EQ(windowSetFullScreen(window, 0), 1);
    windowGetRect(window, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(PlatformMessages, FocusMovesAndTheLoserHearsWhoGainedIt) {
    PlatformWindow* a =
        windowCreate(recordingClass(), nullptr, windowStyleChild | windowStyleVisible, 0, 0, 50, 50,
                     window, 1, 0);
    PlatformWindow* b =
        windowCreate(recordingClass(), nullptr, windowStyleChild | windowStyleVisible, 60, 0, 50,
                     50, window, 2, 0);
    // Qt gives keyboard focus only within the active window, so the parent is brought forward
    // before focus is moved between its children.
    windowBringToFront(window, 0);
    messagePump();
    windowSetFocus(a);
    messagePump();
    EXPECT_EQ(windowGetFocus(), a);
    journal().clear();
    // Returns the previous holder, a. The one losing focus is told in first which window gains it.
    EXPECT_EQ(windowSetFocus(b), a);
    messagePump();
    EXPECT_EQ(windowGetFocus(), b);
    const auto lost = recordedOf(messageKillFocus);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].window, a);
    EXPECT_EQ(lost[0].first, reinterpret_cast<PlatformWord>(b));
    const auto gained = recordedOf(messageSetFocus);
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0].window, b);
}

TEST_F(PlatformMessages, QuitEndsTheLoopWithItsCode) {
    messagePost(window, messageUser + 2, 0, 0);
    messagePostQuit(3);
    PlatformMessage m;
    // Quit was posted last and must not overtake the message before it. The first call returns 1
    // with that message; the second returns 0, which ends a loop, with the exit code 3 in first.
    ASSERT_EQ(messageGet(&m), 1);
    EXPECT_EQ(m.message, static_cast<unsigned>(messageUser + 2));
    ASSERT_EQ(messageGet(&m), 0);
    EXPECT_EQ(m.first, 3);
}

} // namespace
