#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "devserver/analysis/field_roles.h"
#include "devserver/dashboards/dashboard_catalog.h"
#include "devserver/dashboards/date_grain.h"

namespace devserver::dashboards {

// The Spanish words a dashboard's widgets are titled with, from what each one shows.

// What a chart shows, in words: the measure (empty when it counts rows), the noun of a
// counted row, the axis's grouping or period, the colours' grouping.
struct ChartWords {
    std::string measure;
    std::string rows_noun;
    std::string group;               // the grouping's label, when the axis is not time
    std::optional<Period> period;    // the axis's periods, when it is
    std::string series;              // empty without a second grouping
    std::optional<std::size_t> top;  // groups shown when the rest were left out
};

// "Importe por Categoría", "Participación de Importe por Categoría", "Operaciones por
// semana", "Importe promedio por Región", "Mapa de calor de Importe por mes y
// Categoría", "Importe por Producto (los 10 mayores)".
std::string chart_title(const WidgetDefinition& widget, const ChartWords& words);

// A key figure of one month: "Ventas totales · marzo 2026".
std::string monthly_title(const std::string& title, const std::string& month);

// A key figure of money worked out from units and price: "Ventas totales (cantidad × precio)".
std::string worked_out_title(const std::string& title, const analysis::FieldProfile& quantity,
                             const analysis::FieldProfile& price);

// A field's name as a label, the words saying it is a code left out: "Código cliente"
// -> "Cliente", "precio_unitario" -> "Precio unitario".
std::string field_label(const analysis::FieldProfile& field);

// The measure of money worked out from units and their price: "Cantidad × Precio unitario".
std::string product_label(const analysis::FieldProfile& quantity, const analysis::FieldProfile& price);

}  // namespace devserver::dashboards
