#pragma once

#include <variant>

#include <nlohmann/json.hpp>

#include "devserver/http/errors.h"
#include "devserver/schemas/schemas.h"

namespace devserver {

// Reads the body of a schema save, { name, definition, layout }. The definition must
// have the wire shape the designer reads back (tables of named, typed columns with an
// optional formula; relations of four names), since a record that cannot be read
// back would break every client that lists it. Its content (duplicate names, formula
// rules) is the designer's check, not repeated here. The layout is the canvas's own
// business: an object with `nodes` and `edges` lists when present, null when absent.
// A bad body answers 422 naming the first offending field by its path
// ("definition.tables[1].columns[0].type").
Result<SchemaInput, ApiError> read_schema_body(const nlohmann::json& body);

}  // namespace devserver
