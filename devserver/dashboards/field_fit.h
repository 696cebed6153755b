#pragma once

#include <optional>
#include <string>

#include "devserver/analysis/field_roles.h"

namespace devserver::dashboards {

// What a field's name says it holds, as far as the templates' roles care: whether it is
// money, a count of units, a unit price, a code, and how well it groups as a category.

// Money to add up ("Importe", "Total", "Monto de venta"): never units, prices or shares.
// Lower ranks are what a table's headline amount is more often called; none: not money.
std::optional<int> money_rank(const analysis::FieldProfile& field);
// Units counted ("Cantidad", "Unidades vendidas", "qty").
bool says_quantity(const analysis::FieldProfile& field);
// The price of one unit ("Precio unitario", "Precio", "unit price").
bool says_unit_price(const analysis::FieldProfile& field);
// An identifier rather than a name ("Código cliente", "SKU", "ID producto").
bool says_code(const analysis::FieldProfile& field);

// How well a field groups as a plain category: kinds first (categoría, tipo, línea...),
// then products, then places, then any other grouping, customers last.
int category_rank(const analysis::FieldProfile& field);
// Whether the field's name says it holds kinds: "Categoría", "Tipo de cliente", "Línea".
bool says_category(const analysis::FieldProfile& field);

// The field of the same entity holding the readable name of what `key` identifies:
// "Cliente" beside "Código cliente", "Nombre" in a table keyed by "Cliente". None when
// the entity has no such field.
const analysis::FieldProfile* name_field_for(const analysis::FieldProfile& key,
                                             const analysis::EntityProfile& entity);

}  // namespace devserver::dashboards
