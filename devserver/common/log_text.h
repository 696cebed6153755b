#pragma once

#include <string>
#include <string_view>

namespace devserver {

// A log message as one line of plain text: control characters (C0, DEL and the C1
// range, line and paragraph separators) written as escapes ("\n", "\x1b", "\u2028") and
// backslashes doubled, so that nothing a request carried can start a line of its own
// or pass for an escape.
std::string escape_log_text(std::string_view text);

}  // namespace devserver
