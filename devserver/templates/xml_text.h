#pragma once

#include <string>
#include <string_view>

namespace devserver {

// The text as XML 1.0 can hold it: every character the XML Char production leaves out
// (control characters but tab, line feed and carriage return; U+FFFE and U+FFFF;
// anything that is not well-formed UTF-8) becomes `replacement`. Names from a schema
// reach a workbook's parts through this, so the file stays well formed.
std::string xml_text(std::string_view text, char replacement = '_');

}  // namespace devserver
