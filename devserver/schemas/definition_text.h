#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace devserver {

// Readers of a schema definition that tolerate any shape: definitions come from
// clients and from stored records alike, and a malformed part reads as empty.

// The member `key` of an object when it is a list; an empty list otherwise.
const nlohmann::json& list_of(const nlohmann::json& object, const char* key);
// The member `key` of an object, trimmed, when it is a text; "" otherwise.
std::string text_of(const nlohmann::json& object, const char* key);

// Trimmed and in lower case (text::lower, accents kept): how type words and names
// compare.
std::string lower_trimmed(std::string_view text);

}  // namespace devserver

namespace devserver {

// The Spanish singular of a lower-case plural, as foreign-key names use it: "clientes"
// -> "cliente", "proveedores" -> "proveedor"; a word without a final "s" stays.
std::string singular_of(std::string_view plural);

}  // namespace devserver
