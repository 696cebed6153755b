#pragma once

#include <webkit2/webkit2.h>

namespace webshell::gtk {

// The program is not a browser: its web view's own menu offers no navigation (back,
// forward, stop, reload), no links, images or media to open or save. What a right click
// keeps is what a text field needs (undo, cut, copy, paste, delete, select all, the
// spelling guesses and the input methods) and, when the inspector is enabled, "Inspect
// Element".
bool keepsContextMenuAction(WebKitContextMenuAction action, bool inspector);

// Takes every item the rule refuses out of `menu`, and the separators left at either end
// or doubled. Answers TRUE, the "context-menu" signal's "handled, show nothing", when
// nothing is left, so a right click outside a text field opens no menu at all.
gboolean trimContextMenu(WebKitContextMenu* menu, bool inspector);

}  // namespace webshell::gtk
