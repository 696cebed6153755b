#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "devserver/analysis/field_roles.h"

namespace devserver::analysis {

using Words = std::vector<std::string>;

// Where a request names a field, the entity itself, or a value of a field.
struct Mention {
    enum class Kind { kField, kEntity, kValue };
    Kind kind = Kind::kField;
    const FieldProfile* field = nullptr;  // the field, or the field the value is of
    std::string value;                    // a value as the data writes it
    std::size_t position = 0;
    std::size_t length = 0;
    // 3: the name as written (case, accents and plurals aside); 2: by synonyms
    // ("peso" for "weight"); 1: one word of a longer name ("precio" for "Precio unitario").
    int strength = 0;
};

// The mentions of a request's folded words, longest and surest first, never two on the
// same word; in request order.
std::vector<Mention> mentions_of(const Words& tokens, const EntityProfile& entity);

// How much of the request an entity's mentions read: what picks the entity meant.
std::size_t coverage(const std::vector<Mention>& mentions);

}  // namespace devserver::analysis
