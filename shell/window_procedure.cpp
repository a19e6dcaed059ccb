// The main window's procedure: window messages become draw requests and events.
#include <string>

#include "orvik/text.h"
#include "receiver_watch.h"
#include "shell.h"
#include "shell_records.h"

namespace orvik {
namespace {

// Turns the main window's messages into settings, draw calls and events for the rest of the shell.
// windowProcedure picks the handler, and what the handler returns becomes the message's result.
// Mouse moves and left button presses and releases are first offered to the handlers for the
// desktop pointer or the Maps list's edge, and only what these decline reaches onStylus. Whether
// the mouse is captured is kept in the shared state between messages.
constexpr int htmlViewId = 10;

PlatformWord onSize() {
    ShellState& s = shell();
    // Size messages can come before the map view exists; there is nothing to resize then.
    if (s.components[componentMapView] == nullptr) return 0;
    // The setting holds the address of a record, which is changed in place and then put back.
    auto* size = reinterpret_cast<GeometryObject*>(getConfig(componentMapView, config::viewerSize));
    if (size == nullptr || size->type == nullptr) return 1;
    PlatformRect client{};
    windowGetClientRect(s.window, &client);
    geometrySetScalar(size, 0, client.right - client.left);
    geometrySetScalar(size, 1, client.bottom - client.top);
    putConfig(componentMapView, config::viewerSize, reinterpret_cast<KalmoWord>(size));
    // The list's width is capped at half the client area, so it has to be worked out again after
    // each resize: a list set to 400 in a client area 600 wide gets 300, unless smallestMapsList
    // is larger.
    placeMapsList();
    return 0;
}

PlatformWord onPaint() {
    PlatformRect client{};
    windowGetClientRect(shell().window, &client);
    GeometryRecord area{};
    geometryInitObject(&area.header, geometryKindRectangle, geometryTypeScreen);
    geometrySetScalar(&area.header, 0, client.left);
    geometrySetScalar(&area.header, 1, client.top);
    // The area names its last pixels: a client area from 0 to 640 is drawn as 0 to 639.
    geometrySetScalar(&area.header, 2, client.right - 1);
    geometrySetScalar(&area.header, 3, client.bottom - 1);
    if (tables().host.draw != nullptr) tables().host.draw(shell().drawingPerformer, &area.header);
    return 0;
}

void onInlineImage(const PlatformHtmlImageRequest* request) {
    ShellState& s = shell();
    if (s.htmlView == nullptr) return;
    const std::string path = s.programDirectory + "/" + orvik::text::toUtf8(request->name);
    // A path that is too long and an image that cannot be produced both end as null, so the view
    // gets an answer for its cookie either way.
    Image* image = path.size() > 1024 ? nullptr : produceImage(s.window, path.c_str());
    if (image == nullptr) {
        htmlViewImageFailed(s.htmlView, request->cookie);
        return;
    }
    htmlViewSetImage(s.htmlView, request->cookie, image->bitmap,
                     static_cast<int>(image->size.scalars.wide[0]),
                     static_cast<int>(image->size.scalars.wide[1]));
    releaseImage(image);
}

PlatformWord onNotify(PlatformWord first, PlatformWord second) {
    // toggleIntroduction creates its view with this same number. Notifications from that view are
    // dealt with here and are not sent on as events.
    if (first == htmlViewId) {
        const auto* header = reinterpret_cast<const PlatformNotifyHeader*>(second);
        if (header != nullptr && header->code == notifyHtmlInlineImage)
            onInlineImage(reinterpret_cast<const PlatformHtmlImageRequest*>(second));
        return 0;
    }
    // The record lives on this stack and the event carries its address, so the function must wait
    // for the signal before it returns or reads the result.
    NotificationRequest request{messageNotify, first, second, 0, createSyncSignal(0, 0)};
    if (request.signal == nullptr) return 0;
    sendEvent(eventControlNotification, reinterpret_cast<KalmoWord>(&request));
    receiveSyncSignal(-1, request.signal);
    deleteSyncSignal(request.signal);
    return request.result;
}

bool isChildOfMain(PlatformWindow* window) {
    return window != nullptr && windowGetParent(window) == shell().window;
}

PlatformWord onStylus(unsigned message, PlatformWord first, PlatformWord second) {
    ShellState& s = shell();
    KalmoWord action = stylusDownOrMoving;
    if (message == messageMouseMove || message == messageLeftButtonDown) {
        // A desktop pointer also moves with no button held; a pen never does.
        if (message == messageMouseMove && !s.mouseCaptured &&
            (static_cast<unsigned>(first) & keyStateLeftButton) == 0)
            return 0;
        // Capture is taken once, at the first press or dragging move, and held until the button's
        // release or a double click.
        if (!s.mouseCaptured) {
            windowSetCapture(s.window);
            s.mouseCaptured = true;
        }
    } else {
        action = message == messageLeftButtonUp ? stylusUp : stylusDoubleTap;
        if (s.mouseCaptured) {
            windowReleaseCapture();
            s.mouseCaptured = false;
        }
    }
    StylusRecord record{};
    geometryInitObject(&record.point, geometryKindPoint, geometryTypeScreen);
    // The position is packed in one word, x in the low 16 bits and y in the next 16: 0x00F00140
    // gives x 320 and y 240.
    record.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(second) & 0xFFFFu);
    record.y = static_cast<std::int32_t>((static_cast<std::uint32_t>(second) >> 16) & 0xFFFFu);
    record.action = action;
    sendEvent(eventStylus, reinterpret_cast<KalmoWord>(&record));
    return 0;
}

} // namespace

PlatformWord windowProcedure(PlatformWindow* window, unsigned message, PlatformWord first,
                             PlatformWord second) {
    ShellState& s = shell();
    if (s.window == nullptr) s.window = window; // messages sent while the window is being made
    switch (message) {
    case messageCreate: return 0;
    case messageDestroy: messagePostQuit(0); return 0;
    case messageSize: return onSize();
    case messageActivate: windowAssignAppButtons(first != 0 ? window : nullptr); return 0;
    case messageKillFocus: {
        auto* gaining = reinterpret_cast<PlatformWindow*>(first);
        // When one of the window's own children takes the focus, it is fetched back, so that keys
        // keep coming to this procedure. Focus that goes elsewhere is let go.
        if (gaining != nullptr && isChildOfMain(gaining)) windowSetFocus(window);
        return 0;
    }
    case messagePaint: return onPaint();
    // Closing only raises the flag; the window is not destroyed here.
    case messageClose: s.quit = true; return 0;
    case messageSettingChange: return 0;
    case messageTimer:
        if (static_cast<int>(first) == receiverWatchTimer) receiverWatchTick();
        return 0;
    case messageNotify: return onNotify(first, second);
    case messageHelp: sendEvent(eventHelpRequest, 0); return 1;
    case messageNonClientActivate: return 1;
    case messageKeyDown:
    case messageKeyUp:
    case messageChar: {
        KalmoWord code = 0;
        KalmoWord payload = 0;
        if (translateKey(message, first, second, &code, &payload)) sendEvent(code, payload);
        return 0;
    }
    case messageCommand: {
        // Only the low 16 bits are the command: 0x00010005 is command 5.
        const int id = static_cast<int>(static_cast<std::uint32_t>(first) & 0xFFFFu);
        if (id == commandTitleOk) {
            sendEvent(eventTitleOk, 0);
        } else if (id == commandQuit) {
            // Sent as a close message, so that quitting by command and by the title bar take one
            // path.
            messageSend(window, messageClose, 0, 0);
        } else if (id == commandMarkPositionKey && shell().mode == Mode::map) {
            markPosition();
        } else {
            desktopCommand(id);
        }
        return 1;
    }
    case messageMouseWheel:
    case messageRightButtonDown:
    case messageRightButtonUp:
    case messageMiddleButtonDown:
    case messageMiddleButtonUp: onDesktopPointer(message, first, second); return 0;
    case messageMouseMove:
        // The order counts: the list's edge is asked only about moves that onDesktopPointer has
        // declined.
        if (onDesktopPointer(message, first, second) || onMapsListEdge(message, second)) return 0;
        return onStylus(message, first, second);
    case messageLeftButtonDown:
    case messageLeftButtonUp:
        if (onMapsListEdge(message, second)) return 0;
        return onStylus(message, first, second);
    case messageLeftButtonDoubleClick: return onStylus(message, first, second);
    default: return windowDefaultProcedure(window, message, first, second);
    }
}

} // namespace orvik
