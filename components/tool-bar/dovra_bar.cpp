// The strip's controls: building and rebuilding them, the bar's window procedure, the menu.
#include <cstdlib>
#include <mutex>

#include "dovra_state.h"
#include "orvik/records.h"
#include "orvik/text.h"
#include "strip_layout.h"

namespace dovra {
namespace {

using orvik::MenuDescription;
using orvik::ScaleRecord;

// A configuration value is a plain word that here carries a pointer; zero turns into null, which
// buildControls takes as no menu.
const MenuDescription* menuOf(Performer* component) {
    return reinterpret_cast<const MenuDescription*>(
        componentGetConfig(component, 0, config::dovraMenu));
}
// The record is read where the configuring party keeps it, not copied, so a denominator written by
// announceScale is seen here.
const ScaleRecord* scaleOf(Performer* component) {
    return reinterpret_cast<const ScaleRecord*>(
        componentGetConfig(component, 0, config::dovraScale));
}
// The shell's status text, or where it has none, the receiver's status line.
const char* statusOf(Performer* component) {
    const auto* status =
        reinterpret_cast<const char*>(componentGetConfig(component, 0, config::dovraStatus));
    if (status != nullptr) return status;
    return reinterpret_cast<const char*>(
        componentGetConfig(component, 0, config::dovraReceiverText));
}

// Copies the description's texts; false when memory ran out (what was copied stays).
bool copyMenu(DovraState& state, const MenuDescription* menu) {
    // Expects the text fields to be empty, as releaseTexts leaves them, since whatever they
    // pointed to is overwritten. A missing title becomes an empty text, so null can only mean that
    // memory ran out.
    state.title = orvik::text::newWideText(menu->title != nullptr ? menu->title : "");
    if (state.title == nullptr) return false;
    const int count = orvik::usableItemCount(menu);
    if (count == 0) return true;
    state.itemTexts =
        static_cast<char16_t**>(std::calloc(static_cast<std::size_t>(count), sizeof(char16_t*)));
    state.itemCommands =
        static_cast<int*>(std::calloc(static_cast<std::size_t>(count), sizeof(int)));
    // If only one of the arrays could be had, it stays in the state with itemCount at zero, and
    // releaseTexts frees it later.
    if (state.itemTexts == nullptr || state.itemCommands == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        state.itemTexts[i] =
            orvik::text::newWideText(menu->labels[i] != nullptr ? menu->labels[i] : "");
        if (state.itemTexts[i] == nullptr) return false;
        state.itemCommands[i] = menu->commands[i];
        // Raised after each item and not once at the end, so that after a failure releaseTexts
        // visits exactly the texts that were made.
        state.itemCount = i + 1;
    }
    return true;
}

bool measureTitle(DovraState& state, int* width) {
    PlatformDc* dc = windowGetDc(state.bar);
    if (dc == nullptr) return false;
    PlatformSize size{};
    const int measured = dcMeasureText(dc, state.title, -1, &size);
    // Released before the result is looked at, so a failed measurement does not keep the device
    // context.
    windowReleaseDc(state.bar, dc);
    if (!measured) return false;
    *width = size.width;
    return true;
}

PlatformWindow* makeStatic(DovraState& state, int id, const char16_t* text,
                           const PlatformRect& rect, unsigned flags) {
    // May be null; the callers check for that and stop building.
    PlatformWindow* control = controlCreateStatic(state.bar, id, text, &rect, flags);
    if (control != nullptr)
        controlSetColours(control, platformRgb(0, 0, 0), platformRgb(0xC0, 0xC0, 0xC0), 1);
    return control;
}

// Runs when the menu title is clicked. The popup is made anew each time from the item copies in
// the state, so it follows the latest rebuild.
void openMenu(DovraState& state) {
    PlatformMenu* menu = menuCreatePopup();
    if (menu == nullptr) return;
    for (int i = 0; i < state.itemCount; ++i)
        menuAppendItem(menu, 0, state.itemCommands[i], state.itemTexts[i]);
    PlatformRect rect{};
    windowGetRect(state.bar, &rect);
    const int command =
        menuTrack(menu, trackLeftAlign | trackBottomAlign, rect.left, rect.top, state.bar);
    // The popup is gone before the receivers of the event run.
    menuDestroy(menu);
    // A result below 1 sends nothing, so an item whose command is zero or negative can be picked
    // without any effect.
    if (command >= 1) sendEvent(state.component, eventMenuCommand, command);
}

} // namespace

// Setting each pointer to null matters as much as destroying the window: showScale, showStatus and
// putConfig take a null pointer to mean that there is no such control.
void destroyControls(DovraState& state) {
    PlatformWindow** controls[] = {
        &state.menuTitle,      &state.stepButtons[0], &state.stepButtons[1], &state.stepButtons[2],
        &state.stepButtons[3], &state.scaleText,      &state.statusText};
    for (PlatformWindow** control : controls) {
        // A control may already have gone with its parent window, so its handle is checked before
        // it is destroyed.
        if (*control != nullptr && windowIsValid(*control)) windowDestroy(*control);
        *control = nullptr;
    }
}

// Can be called again, or after a copy that stopped halfway: itemCount covers just the finished
// items, and the fields are left null, which std::free accepts.
void releaseTexts(DovraState& state) {
    std::free(state.title);
    state.title = nullptr;
    for (int i = 0; i < state.itemCount; ++i) std::free(state.itemTexts[i]);
    std::free(state.itemTexts);
    std::free(state.itemCommands);
    state.itemTexts = nullptr;
    state.itemCommands = nullptr;
    state.itemCount = 0;
    std::free(state.status);
    state.status = nullptr;
}

namespace {

// The caller must hold scaleLock, which guards both the denominator and scaleBuffer.
void showScaleLocked(DovraState& state) {
    const ScaleRecord* scale = scaleOf(state.component);
    if (scale == nullptr) return;
    orvik_bars::formatScaleText(scale->values[orvik::scaleDenominatorIndex], state.scaleBuffer,
                                orvik_bars::scaleTextCapacity);
    // Safe from any thread: from another one the text is handed to the window thread.
    if (state.scaleText != nullptr) windowSetText(state.scaleText, state.scaleBuffer);
}

} // namespace

void showScale(DovraState& state) {
    // std::mutex cannot be locked twice by one thread, so the work sits in showScaleLocked, which
    // announceScale calls while it already holds the lock.
    std::lock_guard<std::mutex> hold(state.scaleLock);
    showScaleLocked(state);
}

// Without a record the announcement is dropped, as there is nowhere to keep it. Without a state
// there is no bar to refresh, so just the record is updated, and the next buildControls picks the
// number up from there.
void announceScale(Performer* component, DovraState* state, int denominator) {
    auto* scale =
        reinterpret_cast<ScaleRecord*>(componentGetConfig(component, 0, config::dovraScale));
    if (scale == nullptr) return;
    if (state == nullptr) {
        scale->values[orvik::scaleDenominatorIndex] = denominator;
        return;
    }
    std::lock_guard<std::mutex> hold(state->scaleLock);
    // Writing the number and formatting it happen under one lock, so two announcements at once
    // cannot mix one's record with the other's text.
    scale->values[orvik::scaleDenominatorIndex] = denominator;
    showScaleLocked(*state);
}

void showStatus(DovraState& state) {
    const char* status = statusOf(state.component);
    // The new text is made before the old one is freed, so when memory runs out the bar keeps
    // showing what it had.
    char16_t* wide = orvik::text::newWideText(status != nullptr ? status : "");
    if (wide == nullptr) return;
    std::free(state.status);
    state.status = wide;
    if (state.statusText != nullptr) windowSetText(state.statusText, state.status);
}

void applyInputButton(DovraState& state) {
    state.inputButtonShown = componentGetConfig(state.component, 0, config::dovraEnableInput) != 0;
}

void applyHide(DovraState& state) {
    if (componentGetConfig(state.component, 0, config::viewerHide) != 0) {
        windowShow(state.bar, 0);
        state.inputButtonShown = false;
    } else {
        // The flag was cleared while hidden, so it is read again from its own key when the bar
        // comes back.
        applyInputButton(state);
        windowShow(state.bar, 1);
    }
}

// Works in a fixed order: drop the old controls and texts, read the configuration, copy and
// measure the title, lay out the strip, then create the controls from left to right. An early
// return leaves the fields not yet reached null, so the next call can start over from any such
// point.
int buildControls(DovraState& state) {
    // The controls go first, so that none is left on the bar when the texts they were made from
    // are freed.
    destroyControls(state);
    releaseTexts(state);

    const MenuDescription* menu = menuOf(state.component);
    const ScaleRecord* scale = scaleOf(state.component);
    const char* status = statusOf(state.component);

    orvik_bars::StripContents contents;
    windowGetClientRect(state.bar, &contents.client);
    contents.menu = menu != nullptr;
    contents.scale = scale != nullptr;
    contents.status = status != nullptr;

    if (menu != nullptr) {
        if (!copyMenu(state, menu)) return kalmoFailed;
        // The layout needs this width before any control is made, because the scale and the status
        // start to the right of the title.
        if (!measureTitle(state, &contents.titleWidth)) return kalmoNotFound;
    }
    const orvik_bars::StripLayout layout = orvik_bars::layOutStrip(contents);

    if (menu != nullptr) {
        // With no items the title gets id 0, which barProcedure does not match, so a click on it
        // does not open an empty menu.
        const int id = state.itemCount >= 1 ? menuTitleId : 0;
        state.menuTitle =
            makeStatic(state, id, state.title, layout.title, controlCentred | controlClickable);
        if (state.menuTitle == nullptr) return kalmoFailed;
    }
    if (scale != nullptr) {
        struct Step {
            int id;
            const char16_t* caption;
            const PlatformRect* rect;
        };
        // In order from left to right, with the same index as stepButtons. The rectangles are
        // pointers into layout, which lives until the end of buildControls.
        const Step steps[4] = {{stepUpCoarseId, u"++", &layout.stepUpCoarse},
                               {stepUpFineId, u"+", &layout.stepUpFine},
                               {stepDownFineId, u"-", &layout.stepDownFine},
                               {stepDownCoarseId, u"--", &layout.stepDownCoarse}};
        // The two buttons left of the scale text; the other two follow after it, so the controls
        // are created in the order in which they stand on the strip.
        for (int i = 0; i < 2; ++i) {
            state.stepButtons[i] =
                controlCreateButton(state.bar, steps[i].id, steps[i].caption, steps[i].rect, 0);
            if (state.stepButtons[i] == nullptr) return kalmoFailed;
        }
        orvik_bars::formatScaleText(scale->values[orvik::scaleDenominatorIndex], state.scaleBuffer,
                                    orvik_bars::scaleTextCapacity);
        // One token in a narrow field: wrapped, "1:200000" would show as "1:" alone.
        state.scaleText = makeStatic(state, 0, state.scaleBuffer, layout.scaleText,
                                     controlCentred | controlNoWrap);
        if (state.scaleText == nullptr) return kalmoFailed;
        for (int i = 2; i < 4; ++i) {
            state.stepButtons[i] =
                controlCreateButton(state.bar, steps[i].id, steps[i].caption, steps[i].rect, 0);
            if (state.stepButtons[i] == nullptr) return kalmoFailed;
        }
    }
    // An empty status text still gets a control; only a null one leaves it out.
    if (status != nullptr) {
        state.status = orvik::text::newWideText(status);
        if (state.status == nullptr) return kalmoFailed;
        state.statusText = makeStatic(state, 0, state.status, layout.status, controlNoWrap);
        if (state.statusText == nullptr) return kalmoFailed;
    }
    applyInputButton(state);
    return kalmoOk;
}

PlatformWord barProcedure(PlatformWindow* bar, unsigned message, PlatformWord first,
                          PlatformWord second) {
    // The component is found through the bar's user data, which start sets and stop clears.
    // Without a component, without a state, or for a window other than the state's bar, the
    // message gets the default treatment.
    auto* component = reinterpret_cast<Performer*>(windowGetUserData(bar));
    DovraState* state = component != nullptr ? stateOf(component) : nullptr;
    if (state == nullptr || state->bar != bar)
        return windowDefaultProcedure(bar, message, first, second);
    switch (message) {
    case messageEraseBackground: return windowDefaultProcedure(bar, message, first, second);
    case messageCommand: {
        // The control's id is in the low 16 bits; the rest must be masked off. A word of 0x10BB9
        // gives 0xBB9, which is 3001, the menu title.
        const int id = static_cast<int>(static_cast<std::uint32_t>(first) & 0xFFFFu);
        switch (id) {
        case menuTitleId: openMenu(*state); break;
        // The coarse buttons send the plain step events and the fine ones those ending in 100; the
        // bar changes no scale itself and waits for it to be announced.
        case stepUpCoarseId: sendEvent(component, eventScaleStepUp, 0); break;
        case stepUpFineId: sendEvent(component, eventScaleStepUp100, 0); break;
        case stepDownFineId: sendEvent(component, eventScaleStepDown100, 0); break;
        case stepDownCoarseId: sendEvent(component, eventScaleStepDown, 0); break;
        default: break;
        }
        // Commands end here, those with an unknown id too, and do not reach the previous
        // procedure.
        return 0;
    }
    case messageHorizontalScroll: return 0;
    case messageControlColourButton:
        return reinterpret_cast<PlatformWord>(brushStock(stockWhiteBrush));
    case messageControlColourStatic: {
        auto* dc = reinterpret_cast<PlatformDc*>(first);
        // Without this the text would be drawn on a box of its own background colour instead of on
        // the brush returned below.
        if (dc != nullptr) dcSetBackMode(dc, backTransparent);
        return reinterpret_cast<PlatformWord>(brushStock(stockLightGrayBrush));
    }
    // Whatever is not handled above goes to the procedure that the bar had before start replaced
    // it, so the strip keeps its own behaviour.
    default: return windowCallProcedure(state->previousProcedure, bar, message, first, second);
    }
}

} // namespace dovra
