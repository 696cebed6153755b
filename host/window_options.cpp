/*
 * Fills in the fixed look of the main window; only the icon bytes come from the caller, as a span
 * that does not own them.
 */
#include "host/window_options.h"

namespace virelant {

webshell::WindowOptions mainWindowOptions(std::span<const unsigned char> iconPng) {
    webshell::WindowOptions w;
    w.title = "Virelant";
    w.width = 1024;
    w.height = 768;
    w.startUrl = "/";
    w.frameless = true;
    w.background = {27, 38, 54, 255};
    w.darkTheme = true;
    w.iconPng = iconPng;
    return w;
}

}  // namespace virelant
