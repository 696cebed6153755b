#pragma once

#include <string>
#include <string_view>

namespace devserver {

// The key an entity is found by: its name as field_key() reads it, folded as every
// name is (text::fold: case and accents off, "ñ" kept), so a sheet named "categorias"
// or "CATEGORÍAS" lands in the entity "Categorías" that a generated data model made,
// and "año" is not "ano".
std::string entity_key(std::string_view name);

}  // namespace devserver
