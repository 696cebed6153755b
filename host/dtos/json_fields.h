// Reading the records the page sends: a key that is missing or null leaves the
// field at its empty value, so the page may omit what it does not use.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace virelant::dtos::detail {

template <typename T>
void readField(const nlohmann::json& j, std::string_view key, T& field) {
    const auto it = j.find(key);
    if (it != j.end() && !it->is_null()) {
        it->get_to(field);
    }
}

}  // namespace virelant::dtos::detail
