/*
 * Scores how alike two column names are, from 0 to 1. name_similarity reduces both names with
 * loose_name, then takes the first rule that applies: equality, containment, and last the edit
 * distance from edit_similarity.
 */
#include "devserver/ingestion/field_names.h"

#include <algorithm>
#include <vector>

#include "devserver/common/text.h"

namespace devserver {

namespace {

double edit_similarity(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return 0;
    }
    // Two rows of the Levenshtein table are enough, as a cell needs only its left, upper and
    // diagonal neighbours. After the last swap the result is in `previous`: "fecha" against
    // "fecho" has distance 1 over length 5, so 0.8.
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0U : 1U);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    const auto longest = static_cast<double>(std::max(a.size(), b.size()));
    return 1.0 - static_cast<double>(previous[b.size()]) / longest;
}

}  // namespace

std::string loose_name(std::string_view name) {
    std::string out;
    const auto folded = text::fold(name);
    for (std::size_t at = 0; at < folded.size();) {
        const auto cp = text::decode(folded, at);
        const char32_t c = cp.value;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == U'ñ') {
            out.append(folded, at, cp.size);
        }
        at += cp.size;
    }
    return out;
}

double name_similarity(std::string_view a, std::string_view b) {
    const auto x = loose_name(a);
    const auto y = loose_name(b);
    if (x.empty() || y.empty()) {
        return 0;
    }
    if (x == y) {
        return 1;
    }
    // Under 3 bytes containment says little: "id" lies inside "unidad", yet scores by distance, 1
    // - 4/6, about 0.33.
    if (std::min(x.size(), y.size()) >= 3 &&
        (x.find(y) != std::string::npos || y.find(x) != std::string::npos)) {
        return 0.8;
    }
    return edit_similarity(x, y);
}

}  // namespace devserver
