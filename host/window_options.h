// The one window the host opens: its size, frame and colours.
#pragma once

#include <span>

#include "webshell/application.h"

namespace virelant {

[[nodiscard]] webshell::WindowOptions mainWindowOptions(std::span<const unsigned char> iconPng);

}  // namespace virelant
