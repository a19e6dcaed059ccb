// The list control's requests, forwarded by the shell: row texts, clicks of either button with
// their menu and the confirmation of a delete, and label editing, which is never allowed.
#include <cstdlib>

#include "orvik/records.h"
#include "orvik/text.h"
#include "quillan_state.h"
#include "wide_text.h"

namespace quillan {
namespace {

// Answers what the list control asks or reports, starting from answerNotification, which chooses
// by the header's code. A request for display data is answered in place, inside the control's own
// record, from the entries of the column asked for. A click opens a menu at the row, and the
// choice becomes either a delete request to the provider or an event to other components. Since
// the menu and the question come in between, the click works with the item's handle and looks up
// its row again afterwards.
enum : int { deleteCommand = 1, configuredCommandBase = 100 };

ListDataEntry* entryAt(Column* column, int i) {
    return reinterpret_cast<ListDataEntry*>(vectorAt(column->entries, i));
}

void giveRowText(QuillanState& state, PlatformListItem& item) {
    if (item.text == nullptr || item.textCapacity < 1) return;
    item.text[0] = 0;
    Column* column = columnAt(state, item.column);
    if (column == nullptr || item.row < 0) return;
    if (column->listData) {
        int start = 0;
        for (int i = 0; i < vectorSize(column->entries); ++i) {
            ListDataEntry* entry = entryAt(column, i);
            if (item.row < start + entry->count) {
                orvik_bars::copyWideText(entry->texts[item.row - start], 0x7FFFFFFF, item.text,
                                         item.textCapacity);
                return;
            }
            start += entry->count;
        }
        return;
    }
    KalmoWord shown = 0;
    if (item.row < vectorSize(column->entries)) shown = vectorAt(column->entries, item.row);
    // Rows of the second kind have their text in the first column only.
    else if (item.column == 0) shown = itemOfRow(state, item.row);
    if (shown == 0) return;
    void* data = nullptr;
    int size = 0;
    ReleaseRoutine release = nullptr;
    if (componentDataTransportBySharingAccess(
            state.component, shown, 0, reinterpret_cast<KalmoWord>(&data),
            reinterpret_cast<KalmoWord>(&size), reinterpret_cast<KalmoWord>(&release)) < 0)
        return;
    orvik_bars::copyWideText(static_cast<const char16_t*>(data), size, item.text,
                             item.textCapacity);
    if (release != nullptr) release(data);
}

KalmoWord answerDisplayInfo(QuillanState& state, PlatformListDisplayInfo& info) {
    info.item.image = 0;
    info.item.parameter = 0;
    info.item.state = 0;
    info.item.stateMask = 0;
    if (info.item.mask & listItemText) giveRowText(state, info.item);
    // Done after the text bit is tested. Dropping the other three bits leaves the answer claiming
    // none of the fields zeroed above.
    info.item.mask &= ~static_cast<unsigned>(listItemImage | listItemParameter | listItemState);
    return 0;
}

// The command chosen in the row's menu, 0 for none; only what the menu offered counts.
int trackRowMenu(QuillanState& state, const PlatformPoint& at, bool moreRow) {
    PlatformMenu* menu = menuCreatePopup();
    if (menu == nullptr) return 0;
    const auto* configured = reinterpret_cast<const orvik::MenuDescription*>(componentGetConfig(
        state.component, 0, moreRow ? config::quillanMoreRowsMenu : config::quillanMenu));
    const int count = orvik::usableItemCount(configured);
    for (int i = 0; i < count; ++i) {
        char16_t* label =
            orvik::text::newWideText(configured->labels[i] != nullptr ? configured->labels[i] : "");
        if (label == nullptr) continue;
        menuAppendItem(menu, 0, configured->commands[i] + configuredCommandBase, label);
        std::free(label);
    }
    if (componentGetConfig(state.component, 0, config::quillanDisableDelete) == 0)
        menuAppendItem(menu, 0, deleteCommand, u"Delete");
    int command = 0;
    // An empty menu offers nothing to choose.
    if (menuGetItemCount(menu) > 0)
        command = menuTrack(menu, trackRightAlign | trackTopAlign, at.x - 3, at.y, state.list);
    bool offered = false;
    for (int i = 0; i < menuGetItemCount(menu) && !offered; ++i)
        offered = menuGetItemCommand(menu, i) == command;
    menuDestroy(menu);
    return offered ? command : 0;
}

KalmoWord answerClick(QuillanState& state, const PlatformListActivate& click) {
    const int row = click.row;
    if (row < 0 || row >= rowCount(state)) return 0;
    // The tapped item, not whatever sits at the row once the menu is gone.
    const KalmoWord item = itemOfRow(state, row);
    PlatformRect rect{};
    listViewGetRowRect(state.list, row, &rect);
    PlatformPoint at{rect.left, rect.top};
    windowClientToScreen(state.list, &at);
    const int command = trackRowMenu(state, at, row >= firstColumnRowCount(state));
    const int rowNow = rowOfItem(state, item);
    if (rowNow >= 0)
        listViewSetRowState(state.list, rowNow, 0, listStateSelected | listStateFocused);
    if (rowNow < 0) return 0;

    if (command == deleteCommand) {
        messageBeep(beepQuestion);
        const int answer =
            messageBoxShow(state.list, u"Do you really like to delete the item?", u"Confirm Delete",
                           messageBoxOkCancel | messageBoxIconQuestion | messageBoxDefaultButton2 |
                               messageBoxForeground);
        if (answer == buttonIdOk && rowOfItem(state, item) >= 0)
            componentDataTransportBySharingDelete(state.component, item);
    } else if (command > configuredCommandBase) {
        // A row has no tapped point of its own; the point is the screen origin.
        orvik::ItemCommandRecord payload{item, command - configuredCommandBase, {}, 0, 0};
        geometryInitObject(&payload.point, geometryKindPoint, geometryTypeScreen);
        const Event event{reinterpret_cast<KalmoWord>(state.component), eventClassOrvik,
                          eventItemMenuEntry, reinterpret_cast<KalmoWord>(&payload)};
        componentDistribute(state.component, &event);
    }
    return 0;
}

} // namespace

KalmoWord answerNotification(QuillanState& state, const PlatformNotifyHeader* header) {
    if (header == nullptr) return 0;
    switch (header->code) {
    case notifyListGetDisplayInfo:
        return answerDisplayInfo(state, *reinterpret_cast<PlatformListDisplayInfo*>(
                                            const_cast<PlatformNotifyHeader*>(header)));
    // A desktop user opens a row's menu with either button; it opens beside the row alike.
    case notifyListClick:
    case notifyListRightClick:
        return answerClick(state, *reinterpret_cast<const PlatformListActivate*>(header));
    case notifyListBeginLabelEdit: return -1;
    case notifyListEndLabelEdit: return 1;
    default: return 0;
    }
}

} // namespace quillan
