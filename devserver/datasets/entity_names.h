#pragma once

#include <string>
#include <string_view>

namespace devserver {

// The key an entity is found by: its name as field_key() reads it, with the accents
// of Spanish names dropped and accented capitals lowered too, so a sheet named
// "categorias" or "CATEGORÍAS" lands in the entity "Categorías" that a generated data
// model made. "ñ" stays a letter of its own ("Ñ" becomes "ñ"): "año" is not "ano".
std::string entity_key(std::string_view name);

// The same folding without the spacing rules of field_key(): lower case, no accents.
std::string fold_accents(std::string_view text);

}  // namespace devserver
