/*
 * Checks which entries of WebKit's right-click menu survive: one test asks
 * keepsContextMenuAction() about single actions, the other passes whole menus through
 * trimContextMenu(). Menus are built from lists of actions and read back as such lists, so a case
 * can be written as what was offered and what is kept. The menus are real WebKit objects, changed
 * in place.
 */
#include "webshell/gtk/context_menu_gtk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using webshell::gtk::keepsContextMenuAction;
using webshell::gtk::trimContextMenu;

// A menu as WebKit builds it for a right click, from stock actions and separators.
WebKitContextMenu* menuOf(const std::vector<WebKitContextMenuAction>& actions) {
    // The caller owns the returned menu and must unref it. The items are handed over to the menu
    // by the append.
    WebKitContextMenu* menu = webkit_context_menu_new();
    for (const auto action : actions) {
        // NO_ACTION in the list stands for a separator, which has no stock action to be created
        // from.
        webkit_context_menu_append(menu, action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                             ? webkit_context_menu_item_new_separator()
                                             : webkit_context_menu_item_new_from_stock_action(action));
    }
    return menu;
}

// The reverse of menuOf(): WebKit reports NO_ACTION for a separator, so separators keep their
// place in the result and can be compared too.
std::vector<WebKitContextMenuAction> actionsOf(WebKitContextMenu* menu) {
    std::vector<WebKitContextMenuAction> actions;
    for (guint i = 0; i < webkit_context_menu_get_n_items(menu); ++i) {
        actions.push_back(
            webkit_context_menu_item_get_stock_action(webkit_context_menu_get_item_at_position(menu, i)));
    }
    return actions;
}

constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// Navigation, link, download and custom actions are tried with the inspector enabled, the more
// permissive setting, to show that it lets in nothing but its own entry.
TEST(ContextMenu, KeepsEditingOnlyAndInspectWhenEnabled) {
    for (const auto action : {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
                              WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
                              WEBKIT_CONTEXT_MENU_ACTION_DELETE, WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS}) {
        EXPECT_TRUE(keepsContextMenuAction(action, false)) << action;
    }
    for (const auto action :
         {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
          WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
          WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
          WEBKIT_CONTEXT_MENU_ACTION_CUSTOM}) {
        EXPECT_FALSE(keepsContextMenuAction(action, true)) << action;
    }
    EXPECT_FALSE(keepsContextMenuAction(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, false));
    EXPECT_TRUE(keepsContextMenuAction(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, true));
}

// One menu before and after trimming; the separators in kept matter as much as the actions.
struct MenuCase {
    std::string name;
    std::vector<WebKitContextMenuAction> offered;
    bool inspector;
    std::vector<WebKitContextMenuAction> kept;
    gboolean handled;  // nothing left: the signal answers that no menu is shown
};

// Removing entries can leave separators with nothing to separate. In the text field, dropping Back
// leaves two in a row, which become one, and dropping Inspect leaves one at the end, which goes. A
// menu that starts with a separator after trimming loses that as well.
TEST(ContextMenu, TrimsWhatWebKitOffers) {
    const std::vector<MenuCase> cases = {
        {"the page outside a field",
         {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
          WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
         false,
         {},
         TRUE},
        {"the page with the inspector",
         {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_RELOAD, kSeparator,
          WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         true,
         {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         FALSE},
        {"a text field",
         {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
          kSeparator, WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
          kSeparator, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         false,
         {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
          kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
         FALSE},
        {"a selected link",
         {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, kSeparator,
          WEBKIT_CONTEXT_MENU_ACTION_COPY},
         false,
         {WEBKIT_CONTEXT_MENU_ACTION_COPY},
         FALSE},
    };
    for (const auto& c : cases) {
        WebKitContextMenu* menu = menuOf(c.offered);
        // Trimming changes the menu itself, so it must come before actionsOf() reads the list.
        EXPECT_EQ(trimContextMenu(menu, c.inspector), c.handled) << c.name;
        EXPECT_EQ(actionsOf(menu), c.kept) << c.name;
        // Releases the reference from menuOf(); each case has a menu of its own.
        g_object_unref(menu);
    }
}

}  // namespace
