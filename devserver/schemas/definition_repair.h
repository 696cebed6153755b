#pragma once

#include <string>
#include <vector>

#include "devserver/schemas/definition.h"

namespace devserver {

// Adds the relation of each "<singular>_id" or "<table>_id" column that points at
// another table's key and has none yet, describing each in `added`.
void add_foreign_key_relations(Definition& definition, std::vector<std::string>& added);

// Adjusts a definition until the designer accepts it, describing each adjustment in
// Spanish in `fixes`: nameless tables and columns dropped, reserved and repeated names
// renamed, unknown types read as the designer's three, a missing integer key added,
// relations to nowhere dropped and missing ones of foreign-key columns added, and
// formulas dropped where the designer refuses one (the key, relation columns,
// references to missing columns or to the column itself, unknown functions, and the
// first formula of each circle of formulas that use each other).
void repair_definition(Definition& definition, std::vector<std::string>& fixes);

}  // namespace devserver
