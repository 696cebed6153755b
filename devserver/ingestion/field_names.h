#pragma once

#include <string>
#include <string_view>

namespace devserver {

// Field names as a person compares them: folded (text::fold: case and accents off, "ñ"
// kept), letters and digits only.
std::string loose_name(std::string_view name);

// How much two column names look like the same field: 1 equal, 0.8 one inside the
// other, else by edit distance of their loose names.
double name_similarity(std::string_view a, std::string_view b);

}  // namespace devserver
