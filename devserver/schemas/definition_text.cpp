/*
 * Reads JSON members and normalises names for the schema code, giving an empty value instead of an
 * error when the shape is wrong.
 */
#include "devserver/schemas/definition_text.h"

#include "devserver/common/text.h"

namespace devserver {

const nlohmann::json& list_of(const nlohmann::json& object, const char* key) {
    // Static because a reference is returned, so the fallback has to outlive the call.
    static const nlohmann::json empty = nlohmann::json::array();
    if (!object.is_object()) {
        return empty;
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

std::string text_of(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? std::string(text::trim(it->get<std::string>()))
                                                 : std::string();
}

std::string lower_trimmed(std::string_view text) {
    return text::lower(text::trim(text));
}

}  // namespace devserver

namespace devserver {

std::string singular_of(std::string_view plural) {
    std::string word(plural);
    const auto n = word.size();
    // "-res", "-les", "-nes", "-des", "-jes" plurals add "es" to a consonant.
    if (n > 4 && word.compare(n - 2, 2, "es") == 0 &&
        std::string_view("rlndj").find(word[n - 3]) != std::string_view::npos) {
        // "proveedores" has an "r" before "es" and loses both letters.
        return word.substr(0, n - 2);
    }
    // "clientes" fails the consonant test on its "t" and loses only the "s".
    if (n > 1 && word.back() == 's') {
        return word.substr(0, n - 1);
    }
    return word;
}

}  // namespace devserver
