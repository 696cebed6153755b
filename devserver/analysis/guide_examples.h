#pragma once

#include <string>
#include <vector>

#include "devserver/analysis/field_roles.h"

namespace devserver::analysis {

// Requests built from an entity's fields that the chart reader is meant to answer
// ("Total por Producto en barras", "Evolución de Total por mes"), best first; not yet
// checked against the data.
std::vector<std::string> example_candidates(const EntityProfile& entity);

// The same request naming the entity too, for a tenant where another entity has the
// same fields: "Total de Ventas por Producto en barras".
std::string naming_entity(const std::string& example, const EntityProfile& entity);

}  // namespace devserver::analysis
