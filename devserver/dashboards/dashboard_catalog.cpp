/*
 * Builds a fixed list of dashboard templates in code and hands it out read-only. A template pairs
 * a list of data roles with widgets that point at those roles by index, so the order of the roles
 * fixes the meaning of the numbers in its widgets. The role helpers say what a column must look
 * like, and kpi() and chart() turn short positional rows into full WidgetDefinitions. catalog()
 * builds the list on its first call and keeps it, find_template() searches it by slug, and the
 * JSON methods give out the parts that clients list. roles() tells which roles a widget depends
 * on.
 */
#include "devserver/dashboards/dashboard_catalog.h"

#include <algorithm>

#include "devserver/analysis/vega_lite.h"

namespace devserver::dashboards {

namespace {

using analysis::Aggregate;
using analysis::Mark;

// --- Roles ----------------------------------------------------------------------------

Role amount() {
    // With no hint words, a field is accepted by its money rank alone. When none ranks, fill() in
    // the matching code looks for a quantity measure and a unit price measure and fills the role
    // with the pair, which is why the text names both ways out.
    return {RoleKind::kMoney,
            {},
            "un importe para sumar (importe, total, monto), o la cantidad y el precio unitario"};
}
// Looser than amount(): a field with the measure role will do, taken headline first, so a table
// without money can still fill it. The templates that use it format their figures as plain
// numbers, not currency.
Role measure() {
    return {RoleKind::kMeasure, {}, "un valor numérico para sumar"};
}
Role dates() {
    return {RoleKind::kDate, {}, "una columna de fechas"};
}
// Without hints only fields profiled as dimensions fit, and category_rank() decides between
// several of them.
Role category() {
    return {RoleKind::kCategory, {}, "una columna de categorías para agrupar (tipo, región, producto)"};
}
// Hints change two things for a category: the field's name must hold one of the words, and a field
// whose role is kOther fits as well. A product column with too many distinct values to be a
// dimension can therefore still fill this role. The words are written folded, without accents, as
// the field's name words are compared with them.
Role product() {
    return {RoleKind::kCategory,
            {"producto", "articulo", "item", "product", "sku", "modelo", "descripcion", "servicio"},
            "una columna de productos o artículos"};
}
// A key accepts a field of another kind than a date, be it text or a number, so the hint words do
// the real selecting. If several fields match, the first one in the entity is taken.
Role customer() {
    return {RoleKind::kKey,
            {"cliente", "customer", "comprador", "socio", "razon"},
            "una columna que identifique al cliente"};
}
Role region() {
    return {RoleKind::kCategory,
            {"region", "zona", "ciudad", "pais", "departamento", "provincia", "sucursal", "tienda", "sede",
             "territorio", "distrito"},
            "una columna de regiones, zonas o sucursales"};
}
// The field must be a measure and also be named like stock. A table with only sales amounts leaves
// this role empty, and `missing` then goes into the match's list of what is lacking.
Role stock() {
    return {RoleKind::kMeasure,
            {"stock", "existencia", "inventario", "unidades", "saldo", "disponible"},
            "una columna numérica de stock o existencias"};
}

// --- Widgets --------------------------------------------------------------------------

struct Kpi {
    // Ids are unique within one template only: "total" and "participacion" come back in several.
    const char* id;
    const char* title;
    Figure figure;
    const char* format;
    // These three are indexes into the template's roles. `{}` means the figure does not use one,
    // whereas 0 is a real index, the first role.
    std::optional<std::size_t> measure = {};
    std::optional<std::size_t> key = {};
    std::optional<std::size_t> group = {};
    // Comes after three optionals in a positional row, so the `{}` placeholders must be counted.
    // With one too few, kMonthly would land in `group`, convert to role 1 and still compile,
    // leaving `monthly` false.
    bool monthly = false;
    int width = 3;
};

// Expands a row such as {"principal", ..., kTopShare, "percent", 0, {}, 1, false, 4}: measure is
// role 0, there is no key, the shares are taken by role 1, the figure is not monthly and the width
// is 4. The chart members keep their defaults.
WidgetDefinition kpi(const Kpi& k) {
    WidgetDefinition w;
    w.id = k.id;
    w.type = "kpi";
    w.title = k.title;
    w.figure = k.figure;
    w.format = k.format;
    w.measure = k.measure;
    w.key = k.key;
    w.group = k.group;
    // No date role is copied along, so roles() does not report one for a monthly figure. An
    // unfilled date role therefore does not count against the widget, which can fall back to the
    // figure of the whole data.
    w.monthly = k.monthly;
    w.width = k.width;
    // Key figures share one height, so those placed side by side line up.
    w.height = 2;
    return w;
}

// A positional row like Kpi. In this catalog a chart has either a date with its grain or a group
// as its axis, never both, and `series` is used only on top of a date.
struct Chart {
    const char* id;
    Mark mark;
    Aggregate aggregate;
    std::optional<std::size_t> measure;  // none: counting rows
    std::optional<std::size_t> date = {};
    // Goes with `date`: the rows below set both or neither.
    std::optional<Grain> grain = {};
    std::optional<std::size_t> group = {};
    std::optional<std::size_t> series = {};
    // Without a limit no cap on the categories is asked for. "ventas-categoria" passes 10 here,
    // while "total-region" leaves it out.
    std::optional<std::size_t> limit = {};
    // Matters together with `limit`: "menos-stock" passes 10 and true to keep the ten products
    // with the least stock, where false would keep the ten with the most.
    bool lowest = false;
    int width = 6;
    int height = 8;
};

// Leaves `title` unset, since a chart's title is made from what it shows, and leaves the key
// figure members at their defaults.
WidgetDefinition chart(const Chart& c) {
    WidgetDefinition w;
    w.id = c.id;
    // Taking the type from the mark keeps the two from disagreeing: the outline shows `type`,
    // while `mark` stays in the definition.
    w.type = analysis::mark_name(c.mark);
    w.mark = c.mark;
    w.aggregate = c.aggregate;
    w.measure = c.measure;
    w.date = c.date;
    w.grain = c.grain;
    w.group = c.group;
    w.series = c.series;
    w.limit = c.limit;
    w.lowest = c.lowest;
    w.width = c.width;
    w.height = c.height;
    return w;
}

// Short names that keep the positional rows below readable.
constexpr auto kSum = Aggregate::kSum;
constexpr auto kMean = Aggregate::kMean;
constexpr auto kCount = Aggregate::kCount;
// Asks for the coarse grain, not strictly for months: over a span of many years the axis reads
// years instead.
constexpr auto kMonth = Grain::kCoarse;
constexpr auto kFine = Grain::kFine;
// Names the bare `true` in a Kpi row, where its position alone would not tell what it switches on.
constexpr bool kMonthly = true;

// The numbers in the widget rows follow the order of the roles in the same template. "clientes"
// lists the customer first, so its sums read measure 1 and its distinct count reads key 0, the
// reverse of "productos-top". Nothing checks the indexes: when a role is added or moved, the
// widgets of that template must be renumbered with it.
std::vector<DashboardTemplate> build_catalog() {
    // The last value of a template, where given, is its rows noun. Templates that end after their
    // widgets keep the default "Registros".
    std::vector<DashboardTemplate> all;

    // Roles: 0 amount, 1 date, 2 category.
    all.push_back({"resumen-ventas",
                   "Resumen de ventas",
                   "layout-dashboard",
                   "Ventas",
                   "Totales, ticket promedio, evolución mensual y reparto por categoría de tus ventas.",
                   {amount(), dates(), category()},
                   {
                       kpi({"total", "Ventas totales", Figure::kSum, "currency", 0, {}, {}, kMonthly}),
                       kpi({"operaciones", "Operaciones", Figure::kCount, "number", {}, {}, {}, kMonthly}),
                       kpi({"ticket", "Ticket promedio", Figure::kMean, "currency", 0, {}, {}, kMonthly}),
                       kpi({"maximo", "Venta más alta", Figure::kMax, "currency", 0, {}, {}, kMonthly}),
                       chart({"ventas-mes", Mark::kLine, kSum, 0, 1, kMonth, {}, {}, {}, false, 12, 8}),
                       chart({"ventas-categoria", Mark::kBar, kSum, 0, {}, {}, 2, {}, 10}),
                       chart({"participacion", Mark::kArc, kSum, 0, {}, {}, 2}),
                       chart({"operaciones-mes", Mark::kBar, kCount, {}, 1, kMonth, {}, {}, {}, false, 6, 7}),
                       chart({"promedio-categoria", Mark::kBar, kMean, 0, {}, {}, 2, {}, 10, false, 6, 7}),
                       chart({"categoria-mes", Mark::kBar, kSum, 0, 1, kMonth, {}, 2, {}, false, 12, 8}),
                       chart({"mapa-calor", Mark::kRect, kSum, 0, 1, kMonth, {}, 2}),
                       chart({"operaciones-categoria", Mark::kBar, kCount, {}, {}, {}, 2, {}, 10}),
                   },
                   "Operaciones"});

    // Roles: 0 amount, 1 date.
    all.push_back(
        {"tendencia-mensual",
         "Tendencia mensual",
         "line-chart",
         "Tendencias",
         "Cómo evolucionan mes a mes el total, la cantidad de operaciones y el promedio.",
         {amount(), dates()},
         {
             kpi({"total", "Total acumulado", Figure::kSum, "currency", 0, {}, {}, false, 4}),
             kpi({"operaciones", "Operaciones", Figure::kCount, "number", {}, {}, {}, kMonthly, 4}),
             kpi({"promedio", "Promedio por operación", Figure::kMean, "currency", 0, {}, {}, kMonthly, 4}),
             chart({"total-mes", Mark::kLine, kSum, 0, 1, kMonth, {}, {}, {}, false, 12, 8}),
             chart({"operaciones-mes", Mark::kBar, kCount, {}, 1, kMonth, {}, {}, {}, false, 6, 7}),
             chart({"promedio-mes", Mark::kLine, kMean, 0, 1, kMonth, {}, {}, {}, false, 6, 7}),
         },
         "Operaciones"});

    // Roles: 0 amount, 1 product.
    all.push_back(
        {"productos-top",
         "Productos más vendidos",
         "list-ordered",
         "Ventas",
         "Ranking de productos por importe y por operaciones, y cuánto pesa el principal.",
         {amount(), product()},
         {
             kpi({"productos", "Productos distintos", Figure::kDistinct, "number", {}, 1, {}, false, 4}),
             kpi({"total", "Ventas totales", Figure::kSum, "currency", 0, {}, {}, false, 4}),
             kpi({"principal",
                  "Participación del principal",
                  Figure::kTopShare,
                  "percent",
                  0,
                  {},
                  1,
                  false,
                  4}),
             chart({"ranking", Mark::kBar, kSum, 0, {}, {}, 1, {}, 10, false, 12, 8}),
             chart({"participacion", Mark::kArc, kSum, 0, {}, {}, 1}),
             chart({"operaciones", Mark::kBar, kCount, {}, {}, {}, 1, {}, 10}),
         },
         "Operaciones"});

    // Roles: 0 customer, 1 amount.
    all.push_back({"clientes",
                   "Clientes",
                   "bar-chart-3",
                   "Clientes",
                   "Cuántos clientes compran, quiénes compran más y cuánto gasta cada uno en promedio.",
                   {customer(), amount()},
                   {
                       kpi({"clientes", "Clientes", Figure::kDistinct, "number", {}, 0, {}, false, 4}),
                       kpi({"total", "Ventas totales", Figure::kSum, "currency", 1, {}, {}, false, 4}),
                       kpi({"ticket", "Ticket promedio", Figure::kMean, "currency", 1, {}, {}, false, 4}),
                       chart({"mejores", Mark::kBar, kSum, 1, {}, {}, 0, {}, 10, false, 12, 8}),
                       chart({"frecuencia", Mark::kBar, kCount, {}, {}, {}, 0, {}, 10}),
                       chart({"participacion", Mark::kArc, kSum, 1, {}, {}, 0}),
                   },
                   "Compras"});

    // Roles: 0 stock, 1 product.
    all.push_back({"inventario",
                   "Inventario",
                   "layers",
                   "Operaciones",
                   "Existencias por producto y los artículos con menos stock.",
                   {stock(), product()},
                   {
                       kpi({"unidades", "Unidades en stock", Figure::kSum, "number", 0, {}, {}, false, 4}),
                       kpi({"productos", "Productos", Figure::kDistinct, "number", {}, 1, {}, false, 4}),
                       kpi({"promedio", "Stock promedio", Figure::kMean, "number", 0, {}, {}, false, 4}),
                       chart({"stock-producto", Mark::kBar, kSum, 0, {}, {}, 1, {}, {}, false, 12, 8}),
                       chart({"menos-stock", Mark::kBar, kSum, 0, {}, {}, 1, {}, 10, true}),
                       chart({"participacion", Mark::kArc, kSum, 0, {}, {}, 1}),
                   }});

    // Roles: 0 amount, 1 region.
    all.push_back(
        {"comparacion-regional",
         "Comparación regional",
         "bar-chart-2",
         "Ventas",
         "Compara regiones, zonas o sucursales por total, promedio y operaciones.",
         {amount(), region()},
         {
             kpi({"total", "Ventas totales", Figure::kSum, "currency", 0}),
             kpi({"regiones", "Regiones", Figure::kDistinct, "number", {}, 1}),
             kpi({"principal", "Participación de la principal", Figure::kTopShare, "percent", 0, {}, 1}),
             kpi({"promedio", "Promedio por operación", Figure::kMean, "currency", 0}),
             chart({"total-region", Mark::kBar, kSum, 0, {}, {}, 1}),
             chart({"participacion", Mark::kArc, kSum, 0, {}, {}, 1}),
             chart({"promedio-region", Mark::kBar, kMean, 0, {}, {}, 1, {}, {}, false, 6, 7}),
             chart({"operaciones-region", Mark::kBar, kCount, {}, {}, {}, 1, {}, {}, false, 6, 7}),
         },
         "Operaciones"});

    // Roles: 0 date.
    all.push_back({"actividad",
                   "Actividad de registros",
                   "activity",
                   "Operaciones",
                   "Cuántos registros se generan por mes y en detalle (por día o por semana).",
                   {dates()},
                   {
                       kpi({"registros", "Registros", Figure::kCount, "number", {}, {}, {}, kMonthly}),
                       chart({"registros-mes", Mark::kBar, kCount, {}, 0, kMonth, {}, {}, {}, false, 12, 7}),
                       chart({"registros-dia", Mark::kLine, kCount, {}, 0, kFine, {}, {}, {}, false, 12, 7}),
                   }});

    // Roles: 0 amount.
    all.push_back({"indicadores-clave",
                   "Indicadores clave",
                   "gauge",
                   "General",
                   "Las cifras principales de tu tabla más grande: total, promedio, máximo y registros.",
                   {measure()},
                   {
                       kpi({"total", "Total", Figure::kSum, "number", 0}),
                       kpi({"promedio", "Promedio", Figure::kMean, "number", 0}),
                       kpi({"maximo", "Máximo", Figure::kMax, "number", 0}),
                       kpi({"registros", "Registros", Figure::kCount, "number"}),
                   }});

    // Roles: 0 category.
    all.push_back({"distribucion-categorias",
                   "Distribución por categoría",
                   "bar-chart",
                   "General",
                   "Cuántos registros hay en cada categoría y qué parte del total representan.",
                   {category()},
                   {
                       kpi({"registros", "Registros", Figure::kCount, "number", {}, {}, {}, false, 6}),
                       kpi({"categorias", "Categorías", Figure::kDistinct, "number", {}, 0, {}, false, 6}),
                       chart({"registros-categoria", Mark::kBar, kCount, {}, {}, {}, 0}),
                       chart({"participacion", Mark::kArc, kCount, {}, {}, {}, 0}),
                   }});

    // Roles: 0 amount, 1 date, 2 category.
    all.push_back({"evolucion-categorias",
                   "Evolución por categoría",
                   "trending-up",
                   "Tendencias",
                   "La evolución mensual de cada categoría, en líneas y en un mapa de calor.",
                   {amount(), dates(), category()},
                   {
                       kpi({"total", "Total", Figure::kSum, "currency", 0, {}, {}, false, 6}),
                       kpi({"categorias", "Categorías", Figure::kDistinct, "number", {}, 2, {}, false, 6}),
                       chart({"lineas", Mark::kLine, kSum, 0, 1, kMonth, {}, 2, {}, false, 12, 8}),
                       chart({"mapa-calor", Mark::kRect, kSum, 0, 1, kMonth, {}, 2, {}, false, 12, 8}),
                   }});
    // The order of the pushes above is the order in which catalog() lists the templates.
    return all;
}

}  // namespace

// Collects the roles in a fixed order, not sorted and with repeats kept if two members name the
// same role. "categoria-mes" gives 0, 1, 2 from its measure, date and series. A plain row count
// such as "registros" gives an empty list, so it depends on no role at all.
std::vector<std::size_t> WidgetDefinition::roles() const {
    std::vector<std::size_t> out;
    for (const auto& role : {measure, date, key, group, series}) {
        // Tests whether a role is set, not whether it differs from zero, so role 0 is kept.
        if (role) {
            out.push_back(*role);
        }
    }
    return out;
}

// Only the descriptive texts go out. The roles and the rows noun stay internal, and the widgets
// are given by outline_json().
nlohmann::json DashboardTemplate::to_json() const {
    return {
        {"slug", slug}, {"name", name}, {"icon", icon}, {"category", category}, {"description", description}};
}

nlohmann::json DashboardTemplate::outline_json() const {
    // Starting from an explicit array makes a template without widgets give [] and not null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& widget : widgets) {
        // Charts have an empty title here because chart() sets none.
        out.push_back({{"id", widget.id},
                       {"type", widget.type},
                       {"title", widget.title},
                       {"width", widget.width},
                       {"height", widget.height}});
    }
    return out;
}

// The static local is built once, on the first call, and C++ guarantees this even when several
// threads arrive together. The list is const afterwards, so references and pointers into it stay
// valid while the program runs.
const std::vector<DashboardTemplate>& catalog() {
    static const std::vector<DashboardTemplate> templates = build_catalog();
    return templates;
}

// Compares the slug exactly, case included, and gives null for an unknown one, which callers must
// check. Stored dashboards keep only this slug, so renaming one in the catalog cuts them off from
// their template. The pointer is into the catalog and must not be freed.
const DashboardTemplate* find_template(const std::string& slug) {
    for (const auto& dashboard : catalog()) {
        if (dashboard.slug == slug) {
            return &dashboard;
        }
    }
    return nullptr;
}

}  // namespace devserver::dashboards
