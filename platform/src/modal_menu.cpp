// Pop-up menus kept by the layer and shown with Qt when tracked.
#include <QAction>
#include <QMenu>

#include <memory>

#include "internal.h"

// Keeps pop-up menus as a tree of plain items and turns the tree into a Qt menu each time one is
// tracked. The editing and query functions work on the tree alone and need no running Qt
// application. Commands are looked up through the whole tree, while positions refer to one level.
// A parent owns its sub-menus, so destroying the top menu frees those below it. menuTrack blocks
// until the user chooses or dismisses, unless a hook in the shared State answers first.
struct PlatformMenu {
    struct Item {
        unsigned flags = 0;
        int command = 0;
        QString text;
        // Set for sub-menu entries and null for the rest; the code tells the two apart by this
        // pointer.
        std::unique_ptr<PlatformMenu> subMenu;
    };
    std::vector<Item> items;
};

namespace platform {
namespace {

// Searches depth first, in item order, so with duplicate commands the earliest one wins.
// Separators and sub-menu entries never match, whatever command they carry. The returned pointer
// goes stale once items are added to or removed from its menu.
PlatformMenu::Item* findItem(PlatformMenu* menu, int command) {
    for (auto& item : menu->items) {
        if (item.subMenu) {
            if (auto* found = findItem(item.subMenu.get(), command)) return found;
        } else if (!(item.flags & menuItemSeparator) && item.command == command) {
            return &item;
        }
    }
    return nullptr;
}

// Follows the same order as findItem, so it removes the item that a lookup would have found. A
// sub-menu that becomes empty stays in its parent.
bool removeItem(PlatformMenu* menu, int command) {
    for (auto it = menu->items.begin(); it != menu->items.end(); ++it) {
        if (it->subMenu) {
            if (removeItem(it->subMenu.get(), command)) return true;
        } else if (!(it->flags & menuItemSeparator) && it->command == command) {
            // erase invalidates the iterator, so the loop must be left at once.
            menu->items.erase(it);
            return true;
        }
    }
    return false;
}

// Copies the tree into Qt objects owned by target. Later changes to the PlatformMenu do not show
// in a menu already built.
void build(QMenu* target, PlatformMenu* menu) {
    for (auto& item : menu->items) {
        if (item.flags & menuItemSeparator) {
            target->addSeparator();
        } else if (item.subMenu) {
            QMenu* sub = target->addMenu(item.text);
            sub->setEnabled(!(item.flags & menuItemGreyed));
            build(sub, item.subMenu.get());
        } else {
            QAction* action = target->addAction(item.text);
            // The command travels with the action, and menuTrack reads it back from there.
            action->setData(item.command);
            action->setEnabled(!(item.flags & menuItemGreyed));
            if (item.flags & menuItemChecked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

// Positions count from 0 and include separators and sub-menu entries.
PlatformMenu::Item* itemAt(PlatformMenu* menu, int position) {
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size()))
        return nullptr;
    return &menu->items[static_cast<std::size_t>(position)];
}

// Changes a flag on the first item with this command and returns its earlier state as 1 or 0, or
// -1 if there is no such item.
int setFlag(PlatformMenu* menu, int command, unsigned flag, bool set) {
    if (menu == nullptr) return -1;
    PlatformMenu::Item* item = findItem(menu, command);
    if (item == nullptr) return -1;
    const int previous = (item->flags & flag) ? 1 : 0;
    if (set) item->flags |= flag;
    else item->flags &= ~flag;
    return previous;
}

} // namespace
} // namespace platform

using namespace platform;

PLATFORM_API PlatformMenu* menuCreatePopup() { return new (std::nothrow) PlatformMenu; }

// Meant for top-level menus. A menu that was attached with menuAppendSubMenu belongs to its parent
// and would be freed twice if passed here.
PLATFORM_API void menuDestroy(PlatformMenu* menu) { delete menu; }

PLATFORM_API int menuAppendItem(PlatformMenu* menu, unsigned flags, int command,
                                const char16_t* text) {
    // Pop-up entries are refused because this call has no menu to attach; they go through
    // menuAppendSubMenu.
    if (menu == nullptr || (flags & menuItemPopup)) return 0;
    PlatformMenu::Item item;
    item.flags = flags;
    item.command = command;
    item.text = toQString(text);
    menu->items.push_back(std::move(item));
    return 1;
}

// On success the parent takes ownership of subMenu, whose pointer stays usable for further edits.
// On 0 nothing was taken and the caller still owns it.
PLATFORM_API int menuAppendSubMenu(PlatformMenu* menu, PlatformMenu* subMenu,
                                   const char16_t* text) {
    if (menu == nullptr || subMenu == nullptr || subMenu == menu) return 0;
    PlatformMenu::Item item;
    item.flags = menuItemPopup;
    item.command = -1;
    item.text = toQString(text);
    item.subMenu.reset(subMenu);
    menu->items.push_back(std::move(item));
    return 1;
}

PLATFORM_API int menuRemoveItem(PlatformMenu* menu, int command) {
    return menu != nullptr && removeItem(menu, command) ? 1 : 0;
}

PLATFORM_API int menuGetItemCount(PlatformMenu* menu) {
    return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

PLATFORM_API int menuGetItemCommand(PlatformMenu* menu, int position) {
    PlatformMenu::Item* item = itemAt(menu, position);
    // -1 covers a bad position, a sub-menu and a separator alike.
    if (item == nullptr || item->subMenu || (item->flags & menuItemSeparator)) return -1;
    return item->command;
}

// The result is borrowed from the parent and must not be destroyed by the caller.
PLATFORM_API PlatformMenu* menuGetSubMenu(PlatformMenu* menu, int position) {
    PlatformMenu::Item* item = itemAt(menu, position);
    return item != nullptr ? item->subMenu.get() : nullptr;
}

PLATFORM_API int menuGetItemText(PlatformMenu* menu, int position, char16_t* buffer, int capacity) {
    PlatformMenu::Item* item = itemAt(menu, position);
    return item != nullptr ? copyOut(item->text, buffer, capacity) : -1;
}

PLATFORM_API int menuGetItemFlags(PlatformMenu* menu, int position) {
    PlatformMenu::Item* item = itemAt(menu, position);
    return item != nullptr ? static_cast<int>(item->flags) : -1;
}

PLATFORM_API int menuEnableItem(PlatformMenu* menu, int command, int enable) {
    // The stored flag is the opposite of "enabled", so both the input and the answer are turned
    // round. Disabling an item that was enabled sets the flag, gets 0 back from setFlag and
    // returns 1 for "was enabled".
    const int greyed = setFlag(menu, command, menuItemGreyed, enable == 0);
    return greyed < 0 ? -1 : (greyed ? 0 : 1);
}

PLATFORM_API int menuCheckItem(PlatformMenu* menu, int command, int check) {
    return setFlag(menu, command, menuItemChecked, check != 0);
}

PLATFORM_API int menuGetItemState(PlatformMenu* menu, int command) {
    if (menu == nullptr) return -1;
    PlatformMenu::Item* item = findItem(menu, command);
    return item != nullptr ? static_cast<int>(item->flags) : -1;
}

// Returns the chosen command, or 0 when the menu was dismissed or could not be shown. An item
// whose command is 0 cannot be told from a dismissal, so commands should start at 1.
PLATFORM_API int menuTrack(PlatformMenu* menu, unsigned flags, int x, int y,
                           PlatformWindow* owner) {
    if (menu == nullptr || !ensureUp() || !onUiThread()) return 0;
    State& s = state();
    if (s.menu.hook != nullptr) {
        const int answer = s.menu.hook(s.menu.user, menu, flags, x, y);
        if (answer != -1) return answer;
    }
    QMenu shown(isLive(owner) ? owner->frame : nullptr);
    build(&shown, menu);
    // The size depends on the items, so it can be asked for only after build. With right
    // alignment, x = 500 and a width of 120 put the left edge at 380.
    const QSize size = shown.sizeHint();
    QPoint at(x, y);
    if (flags & trackRightAlign) at.rx() -= size.width();
    if (flags & trackBottomAlign) at.ry() -= size.height();
    // Sub-menus report their choice through the top menu's signal, not exec's answer.
    QAction* triggered = nullptr;
    // Must be connected before exec, which does not return until the menu has closed.
    QObject::connect(&shown, &QMenu::triggered, &shown,
                     [&triggered](QAction* a) { triggered = a; });
    ModalScope modal;
    QAction* chosen = shown.exec(at);
    if (chosen == nullptr) chosen = triggered;
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

PLATFORM_API void hookMenu(PlatformMenuHook hook, void* user) { state().menu = {hook, user}; }
