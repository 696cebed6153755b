/*
 * Trims a web view's right-click menu in place, down to the stock actions a fixed list allows.
 * trimContextMenu asks keepsContextMenuAction about each item and removes the refused ones, then
 * clears separators that no longer divide anything and reports whether the menu ended up empty.
 * The separator pass has to come second, because removing items is what strands separators.
 * Nothing is kept between calls.
 */
#include "webshell/gtk/context_menu_gtk.h"

namespace webshell::gtk {

bool keepsContextMenuAction(WebKitContextMenuAction action, bool inspector) {
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:  // separators, tidied by the caller
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
        case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
            return true;
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            return inspector;
        // Refusing by default means an action not listed above, such as going back, disappears
        // until a case is added for it.
        default:
            return false;
    }
}

namespace {

bool isSeparator(WebKitContextMenuItem* item) {
    return webkit_context_menu_item_is_separator(item) != FALSE;
}

}  // namespace

gboolean trimContextMenu(WebKitContextMenu* menu, bool inspector) {
    // Walked from the end, so removing an item leaves the positions still to visit alone.
    const guint count = webkit_context_menu_get_n_items(menu);
    // The index is unsigned, so it counts from count to 1 and uses i - 1; an empty menu skips the
    // loop.
    for (guint i = count; i > 0; --i) {
        WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i - 1);
        // A custom item (no stock action) is refused too: the page adds none.
        if (!keepsContextMenuAction(webkit_context_menu_item_get_stock_action(item), inspector)) {
            webkit_context_menu_remove(menu, item);
        }
    }
    // Separators only between two kept groups.
    bool previousWasSeparator = true;
    // The flag starts true so that a leading separator counts as doubled. After a removal i stays
    // put, since the next item has moved into its place. For example separator, Copy, separator,
    // separator, Paste, separator becomes Copy, separator, Paste, separator here, and the check
    // after the loop drops the last one.
    for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
        WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
        const bool separator = isSeparator(item);
        if (separator && previousWasSeparator) {
            webkit_context_menu_remove(menu, item);
            continue;
        }
        previousWasSeparator = separator;
        ++i;
    }
    const guint left = webkit_context_menu_get_n_items(menu);
    if (left > 0 && isSeparator(webkit_context_menu_get_item_at_position(menu, left - 1))) {
        webkit_context_menu_remove(menu, webkit_context_menu_get_item_at_position(menu, left - 1));
    }
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

}  // namespace webshell::gtk
