// The bottom tool strip and the OK button in the title area of a top-level window.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "controls_internal.h"

namespace platform {
namespace {

// Adds two optional parts to a top-level window: a tool strip that is a window of its own, and a
// plain widget with a title and an OK button. Each is made on first request, kept in the top-level
// window and reused. After adding the strip, or on each call to show or hide the button, the frame
// is laid out again. A press of the button reaches the window as a command message.
bool isTopLevel(PlatformWindow* w) {
    // A control has one widget as both frame and client, so two different widgets mark a window
    // with a frame around its client area.
    return isLive(w) && w->kind == WindowKind::custom && w->frame != nullptr &&
           w->frame != w->client;
}

} // namespace
} // namespace platform

using namespace platform;

PLATFORM_API PlatformWindow* toolStripCreate(PlatformWindow* topLevel) {
    if (!onUiThread() || !isTopLevel(topLevel)) return nullptr;
    // Asking again gives the existing strip, so a window has at most one.
    if (topLevel->toolStrip != nullptr) return topLevel->toolStrip;
    PlatformWindow* w =
        makeWindow(WindowKind::toolStrip, topLevel, 0, windowStyleChild | windowStyleVisible);
    if (w == nullptr) return nullptr;
    w->className = u"toolstrip";
    w->background = platformRgb(0xC0, 0xC0, 0xC0);
    w->hasBackground = true;
    w->classStyle = classStyleRedrawOnResize;
    w->client = makeClientWidget(topLevel->frame, w);
    w->client->setFocusPolicy(Qt::NoFocus);
    w->frame = w->client;
    topLevel->toolStrip = w;
    w->frame->show();
    layoutFrame(topLevel);
    return w;
}

PLATFORM_API PlatformWindow* toolStripGet(PlatformWindow* topLevel) {
    return isTopLevel(topLevel) ? topLevel->toolStrip : nullptr;
}

PLATFORM_API int windowShowOkButton(PlatformWindow* topLevel, int show) {
    if (!onUiThread() || !isTopLevel(topLevel)) return 0;
    if (topLevel->okStrip == nullptr) {
        auto* strip = new QWidget(topLevel->frame);
        auto* layout = new QHBoxLayout(strip);
        layout->setContentsMargins(4, 0, 2, 0);
        auto* title = new QLabel(topLevel->frame->windowTitle(), strip);
        auto* ok = new QPushButton(QStringLiteral("OK"), strip);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(title, 1);
        layout->addWidget(ok, 0);
        // The button is the connection's context, so the connection ends with it. The window is
        // held as a bare pointer and tested before use.
        QObject::connect(ok, &QPushButton::clicked, ok, [topLevel] {
            if (!isLive(topLevel)) return;
            HandlerScope scope;
            messageSend(topLevel, messageCommand, buttonIdOk, 0);
        });
        strip->setAutoFillBackground(true);
        topLevel->okStrip = strip;
    }
    topLevel->okStrip->setVisible(show != 0);
    layoutFrame(topLevel);
    return 1;
}

PLATFORM_API int windowClickOkButton(PlatformWindow* topLevel) {
    // isHidden looks at the strip's own setting, so the click works even while the top-level
    // window is not on screen.
    if (!onUiThread() || !isTopLevel(topLevel) || topLevel->okStrip == nullptr ||
        topLevel->okStrip->isHidden())
        return 0;
    auto* ok = topLevel->okStrip->findChild<QPushButton*>(QStringLiteral("ok"));
    if (ok == nullptr) return 0;
    ok->click();
    return 1;
}
