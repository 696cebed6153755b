/*
 * Builds the tables and the expected answers for the chart reader's tests. Fixture tables come
 * from arithmetic on a row index, so they are the same on every run, and each is kept both as a
 * Table to load and as rows looked up by field name. A Reference describes a chart through chained
 * modifiers, and compute works out its figures straight from those rows, independently of the
 * store and the reader. Key and filter helpers supply the functions it applies to a row. The
 * request table pairs Spanish requests with such References and with texts the reply must hold.
 */
#include "devserver/tests/chart_request_cases.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace devserver::testing {

namespace {

using nlohmann::json;

// Days as text and back, with the standard library's calendar.
std::chrono::sys_days day_of(const std::string& iso) {
    // Reads fixed positions of YYYY-MM-DD and ignores anything after the tenth character. An empty
    // text makes std::stoi throw, so callers need a row that has the date.
    const int y = std::stoi(iso.substr(0, 4));
    const auto m = static_cast<unsigned>(std::stoi(iso.substr(5, 2)));
    const auto d = static_cast<unsigned>(std::stoi(iso.substr(8, 2)));
    return std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
}

// Writes zero-padded, fixed-width dates. The rest of the code depends on that: dates and period
// keys are compared and sorted as plain text, which matches the calendar only when every part has
// the same width.
std::string iso_of(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// Going through sys_days carries over the ends of months and years: "2025-12-30" plus 11 days
// gives "2026-01-10".
std::string add_days(const std::string& iso, int days) {
    return iso_of(day_of(iso) + std::chrono::days{days});
}

// Turns a cell into the label a chart shows for it. Filters compare with the same labels, so a
// case writes "Sí" for true and "6" for the number 6.
std::string label_of(const json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? "Sí" : "No";
    }
    // Integers are tested before numbers in general, since is_number() accepts them too and "%g"
    // keeps six significant digits: 1234567 would come out as 1.23457e+06.
    if (value.is_number_integer()) {
        return std::to_string(value.get<long long>());
    }
    if (value.is_number()) {
        char text[48];
        std::snprintf(text, sizeof text, "%g", value.get<double>());
        return text;
    }
    // Null and any other kind of value give an empty label, the same result text_of gives for a
    // missing field.
    return value.is_string() ? value.get<std::string>() : std::string();
}

Fixture make(const char* tenant, const char* name, std::vector<std::string> fields,
             std::vector<FixtureRow> rows) {
    // The rows move into the fixture first and the table's cells are then copied from them, so the
    // loaded table and the rows that compute reads hold the same values.
    Fixture fixture{tenant, Table{name, fields, {}, {}}, std::move(rows)};
    for (const auto& row : fixture.rows) {
        std::vector<json> cells;
        // Cells follow the order of the field list, because a FixtureRow is looked up by name and
        // has no column order of its own. A field the row lacks becomes null, which keeps every
        // row as wide as the header.
        for (const auto& field : fields) {
            const auto it = row.find(field);
            cells.push_back(it == row.end() ? json() : it->second);
        }
        fixture.table.rows.push_back(std::move(cells));
    }
    return fixture;
}

// 48 sales over a year and a half, ten regions and six products; no sale falls in August
// 2025, so a month without rows must still be drawn.
Fixture sales() {
    const char* regions[] = {"Lima",  "Cusco", "Arequipa", "Piura", "Trujillo",
                             "Tacna", "Puno",  "Ica",      "Junín", "Loreto"};
    const char* products[] = {"Café", "Té", "Yerba", "Cacao", "Mate", "Chicha"};
    const char* clients[] = {"Ana", "Beto", "Carla", "Dani", "Eva", "Fabio", "Gina", "Hugo"};
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 52; ++i) {
        // The dates run in steps of 11 days from 2025-01-06 to 2026-07-21, when i is 51. The cases
        // for "este año" and "últimos 6 meses" are counted from that last day.
        const auto date = add_days("2025-01-06", i * 11);
        // Drops i = 19, 20 and 21, which fall on 3, 14 and 25 August. The index still advances, so
        // the other rows do not depend on this gap.
        if (date.substr(0, 7) == "2025-08") {
            continue;
        }
        // Quantities lie between 1 and 9.
        const int quantity = 1 + (i * 13) % 9;
        // Prices lie between 10 and 49, with half a unit more on every third row. Halves are exact
        // in binary, so the amounts carry no rounding error.
        const double price = 10 + (i * 29) % 40 + (i % 3 == 0 ? 0.5 : 0);
        // For i = 1 this gives 2025-01-17, Piura, Chicha, Hugo, 5 units at 39 and an Importe of
        // 195.
        rows.push_back({{"Fecha", date},
                        {"Región", regions[(i * 3 + i / 10) % 10]},
                        {"Producto", products[(i * 5) % 6]},
                        {"Cliente", clients[(i * 7) % 8]},
                        {"Cantidad", quantity},
                        {"Precio", price},
                        {"Importe", quantity * price}});
    }
    return make("ventas", "Ventas",
                {"Fecha", "Región", "Producto", "Cliente", "Cantidad", "Precio", "Importe"}, std::move(rows));
}

// Chicks weighed by the feed they had: English, lower-case names, one with a dot.
Fixture chicks() {
    const char* feeds[] = {"horsebean", "linseed", "soybean", "sunflower", "meatmeal", "casein"};
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 36; ++i) {
        // Weights are whole numbers from 100 to 449. For i = 1 the sum is 100 + 53 + 10, so a
        // linseed chick weighs 163.
        rows.push_back({{"weight", 100 + (i * 53) % 300 + (i % 6) * 10},
                        {"feed", feeds[i % 6]},
                        {"age_days", 20 + i},
                        {"pen", 1 + (i / 2) % 3},
                        {"feed_cost.usd", 0.5 + (i % 7) * 0.25}});
    }
    return make("pollitos", "chickwts", {"weight", "feed", "age_days", "pen", "feed_cost.usd"},
                std::move(rows));
}

// Cars: cylinders and model years are numbers with few values, to group by.
Fixture cars() {
    const char* brands[] = {"Toyota", "Ford", "Fiat", "Kia"};
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 30; ++i) {
        // Of every five cars two have 4 cylinders, two have 6 and one has 8, so the 30 rows split
        // into 12, 12 and 6 and the counts have a tie to order.
        const int cylinders = i % 5 < 2 ? 4 : (i % 5 < 4 ? 6 : 8);
        // The model differs in every row. A grouping by it would give 30 groups of one car, and
        // its case expects a single figure and a remark in place of a chart.
        rows.push_back({{"modelo", "M-" + std::to_string(100 + i)},
                        {"marca", brands[i % 4]},
                        {"cilindros", cylinders},
                        {"consumo", 35 - cylinders * 2 - (i % 4) * 0.5},
                        {"potencia", 80 + cylinders * 20 + (i * 7) % 30},
                        {"año", 2018 + i % 5}});
    }
    return make("autos", "Autos", {"modelo", "marca", "cilindros", "consumo", "potencia", "año"},
                std::move(rows));
}

// Orders with two dates and two yes/no fields, in a table whose name carries a note.
Fixture orders() {
    const char* channels[] = {"Web", "Tienda", "Teléfono"};
    std::vector<FixtureRow> rows;
    for (int i = 0; i < 32; ++i) {
        // Order dates run every five days from 2026-01-03 to 2026-06-07.
        const auto ordered = add_days("2026-01-03", i * 5);
        rows.push_back({{"Fecha de pedido", ordered},
                        {"Fecha de entrega", add_days(ordered, 2 + i % 6)},
                        {"Canal", channels[(i / 2) % 3]},
                        {"Pagado", i % 3 != 0},
                        {"Urgente", i % 4 == 0},
                        {"Total", 20 + (i * 41) % 150 + 0.25 * (i % 4)}});
    }
    return make("pedidos", "Pedidos (web)",
                {"Fecha de pedido", "Fecha de entrega", "Canal", "Pagado", "Urgente", "Total"},
                std::move(rows));
}

// Gathers every aggregate of one group at once, so compute can fill it without looking at which
// one the Reference asks for.
struct Cell {
    double sum = 0;
    // The starting bounds lie outside any fixture value, so the first add replaces both.
    double min = 1e300;
    double max = -1e300;
    std::size_t count = 0;
    void add(double v) {
        sum += v;
        min = std::min(min, v);
        max = std::max(max, v);
        ++count;
    }
    // An empty cell gives 0 for each aggregate, so the starting bounds of min and max never reach
    // a chart.
    double of(Agg agg) const {
        switch (agg) {
            case Agg::kMean:
                return count > 0 ? sum / static_cast<double>(count) : 0;
            case Agg::kMin:
                return count > 0 ? min : 0;
            case Agg::kMax:
                return count > 0 ? max : 0;
            case Agg::kSum:
            // A count is read from the sum as well, because compute adds 1 for each row when there
            // is no measure.
            case Agg::kCount:
                return sum;
        }
        return sum;
    }
};

// Steps a period key to the one after it, in the exact text form that the day, week, month,
// quarter and year keys produce. The result must compare greater than the key, since the loop in
// compute that fills gaps stops on that comparison.
std::string next_key(const std::string& key, Grain grain) {
    char text[48];
    switch (grain) {
        case Grain::kDay:
            return add_days(key, 1);
        case Grain::kWeek:
            // Week keys are Mondays, so seven days on is again a key.
            return add_days(key, 7);
        case Grain::kMonth: {
            int y = std::stoi(key.substr(0, 4));
            int m = std::stoi(key.substr(5, 2)) + 1;
            // December rolls over: "2025-12" gives month 13, which becomes "2026-01".
            if (m > 12) {
                m = 1;
                ++y;
            }
            std::snprintf(text, sizeof text, "%04d-%02d", y, m);
            return text;
        }
        case Grain::kQuarter: {
            int y = std::stoi(key.substr(0, 4));
            // In "2025-T4" the digit of the quarter stands at index 6. It becomes 5 here and rolls
            // over to "2026-T1".
            int q = key[6] - '0' + 1;
            if (q > 4) {
                q = 1;
                ++y;
            }
            std::snprintf(text, sizeof text, "%04d-T%d", y, q);
            return text;
        }
        case Grain::kYear:
            return std::to_string(std::stoi(key) + 1);
        // Returns the key unchanged, which would keep the filling loop going for ever. compute
        // therefore steps through keys only when a grain is set.
        case Grain::kNone:
            break;
    }
    return key;
}

}  // namespace

// Like the other modifiers this returns a changed copy and leaves the object as it was, so one
// base such as importe can start many cases. The grain must fit the key, because compute uses it
// to step from one key to the next.
Reference Reference::by(Key k, Grain g) const {
    auto out = *this;
    out.key = std::move(k);
    out.grain = g;
    return out;
}
Reference Reference::colour(Key k) const {
    auto out = *this;
    out.series = std::move(k);
    return out;
}
// Filters add up: a second where keeps the rows that pass both, and does not replace the first.
Reference Reference::where(Keep k) const {
    auto out = *this;
    if (out.keep) {
        // The earlier filter is copied into the lambda before out.keep is overwritten, so the new
        // function does not call itself.
        out.keep = [a = out.keep, b = std::move(k)](const FixtureRow& row) { return a(row) && b(row); };
    } else {
        out.keep = std::move(k);
    }
    return out;
}
// Sets just the cut. The groups it keeps are the largest because compute sorts from high to low
// unless low_first is set.
Reference Reference::top(std::size_t n) const {
    auto out = *this;
    out.limit = n;
    return out;
}
// Needs the ascending order as well as the limit; with the limit alone the largest groups would
// remain.
Reference Reference::bottom(std::size_t n) const {
    auto out = ascending();
    out.limit = n;
    return out;
}
Reference Reference::ascending() const {
    auto out = *this;
    out.low_first = true;
    return out;
}
// Builds on pie, so shares gather their small groups into "Otros" too, even when the case asks for
// bars.
Reference Reference::as_share() const {
    auto out = pie();
    out.share = true;
    return out;
}
// Allows the gathering into "Otros". compute does it only for sums and counts without a series or
// a limit, and with more than eight groups.
Reference Reference::pie() const {
    auto out = *this;
    out.others = true;
    return out;
}
// With a key, every group gets one entry for each label in this order. With an empty key there is
// no series, and the order applies to the groups themselves, as in "compara 2025 y 2026".
Reference Reference::compared(Key k, std::vector<std::string> order) const {
    auto out = *this;
    out.series = std::move(k);
    out.series_order = std::move(order);
    return out;
}
// For keys whose text order is the wanted one although they have no grain, such as "01" to "12"
// for the months of a year.
Reference Reference::in_key_order() const {
    auto out = *this;
    out.key_order = true;
    return out;
}
// Applied when results are written out, after ordering. Months sort by "01" and "04" and then
// become "enero" and "abril", which by name would be the other way round.
Reference Reference::renamed(std::function<std::string(const std::string&)> how) const {
    auto out = *this;
    out.rename = std::move(how);
    return out;
}

Groups Reference::compute(const std::vector<FixtureRow>& rows) const {
    // Holds group, then colour, then figures. The totals beside it cover each group over all its
    // colours and decide the order, since a mean over the group cannot be had from the means of
    // its colours.
    std::map<std::string, std::map<std::string, Cell>> cells;
    std::map<std::string, Cell> totals;
    for (const auto& row : rows) {
        if (keep && !keep(row)) {
            continue;
        }
        // Without a measure each row counts as 1.
        double value = 1;
        if (!measure.empty()) {
            const auto it = row.find(measure);
            // A row without a number in the measure is skipped before its group is made, so a
            // group with no usable rows does not appear at all.
            if (it == row.end() || !it->second.is_number()) {
                continue;
            }
            value = it->second.get<double>();
        }
        // Without a key all rows fall into one group, which gives the single entry that a figure
        // case expects.
        const auto group = key ? key(row) : std::string("Total");
        const auto colour = series ? series(row) : std::string();
        cells[group][colour].add(value);
        totals[group].add(value);
    }
    std::vector<std::string> order;
    // The map hands out its keys in ascending text order, which the period and key_order branches
    // below keep.
    for (const auto& entry : totals) {
        order.push_back(entry.first);
    }
    // Sums and counts can be added together, and for them no rows means 0. Neither is true of a
    // mean, minimum or maximum.
    const bool additive = agg == Agg::kSum || agg == Agg::kCount;
    if (grain != Grain::kNone) {
        // std::map keeps the periods in order; gaps are zero for sums and counts alone.
        if (additive && !series && !order.empty()) {
            // Starts at the first period with rows and steps to the last: with sales in "2025-07"
            // and "2025-09", "2025-08" is put between them. Periods outside that span are not
            // added.
            std::vector<std::string> every{order.front()};
            // Text comparison is enough because keys of one grain have equal width and sort by
            // calendar.
            while (every.back() < order.back()) {
                every.push_back(next_key(every.back(), grain));
            }
            // The added periods have no entry in totals yet. The lookup that writes the result
            // creates an empty Cell for them, whose sum is 0.
            order = every;
        }
    } else if (key_order) {
        // std::map already holds them in order.
    } else if (!series_order.empty() && !series) {
        // Groups come in the order the comparison names them, not by size. Labels without rows are
        // left out.
        std::vector<std::string> named;
        for (const auto& label : series_order) {
            if (totals.count(label) > 0) {
                named.push_back(label);
            }
        }
        order = named;
    } else {
        // The order depends on whole groups, even when the chart splits them by colour.
        std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
            const double va = totals[a].of(agg);
            const double vb = totals[b].of(agg);
            if (va != vb) {
                return low_first ? va < vb : va > vb;
            }
            // Equal values fall back to the label. Without this the expected order of ties, such
            // as the 12 cars with 4 and the 12 with 6 cylinders, would rest on how they arrived.
            return a < b;
        });
    }
    // Taken over all groups before any limit, so a share is a part of everything the filters kept
    // and not of the bars that are drawn.
    double whole = 0;
    for (const auto& entry : totals) {
        whole += entry.second.sum;
    }
    Groups out;
    const auto named = [&](const std::string& group) { return rename ? rename(group) : group; };
    // Shares are percentages: a group with 30 of a whole of 120 is drawn as 25.
    const auto drawn = [&](double value) { return share ? value / whole * 100 : value; };
    // Eight groups are left alone, as with the eight clients. The ten regions become seven and
    // "Otros", which sums the last three, so a gathered chart has eight entries.
    if (others && additive && !series && limit == 0 && order.size() > 8) {
        double rest = 0;
        // Reads the tail of the order, so it has to come before the resize that drops it.
        for (std::size_t i = 7; i < order.size(); ++i) {
            rest += totals[order[i]].of(agg);
        }
        order.resize(7);
        for (const auto& group : order) {
            out.emplace_back(named(group), drawn(totals[group].of(agg)));
        }
        // Goes last whatever its size, even when it is larger than some groups before it.
        out.emplace_back("Otros", drawn(rest));
        return out;
    }
    // A limit above the number of groups changes nothing: "top 10 clientes" expects all eight.
    if (limit > 0 && order.size() > limit) {
        order.resize(limit);
    }
    for (const auto& group : order) {
        if (!series) {
            out.emplace_back(named(group), drawn(totals[group].of(agg)));
            continue;
        }
        const auto& by_series = cells[group];
        // A comparison needs both sides in every group, so a missing one is written as 0. In the
        // case of this year against the previous one, September to December have sales in 2025
        // alone and get 0 for 2026.
        if (!series_order.empty()) {
            for (const auto& label : series_order) {
                const auto it = by_series.find(label);
                out.emplace_back(named(group) + "|" + label,
                                 it == by_series.end() ? 0 : drawn(it->second.of(agg)));
            }
            continue;
        }
        // Without a given order a group lists just the colours it has rows for, in text order, and
        // no zeros are added.
        for (const auto& [label, cell] : by_series) {
            out.emplace_back(named(group) + "|" + label, drawn(cell.of(agg)));
        }
    }
    return out;
}

// Sets the measure alone and leaves the aggregation a new Reference starts with. mean, maximum and
// minimum begin here and then replace the aggregation.
Reference sum(const std::string& measure) {
    Reference r;
    r.measure = measure;
    return r;
}
Reference mean(const std::string& measure) {
    auto r = sum(measure);
    r.agg = Agg::kMean;
    return r;
}
Reference maximum(const std::string& measure) {
    auto r = sum(measure);
    r.agg = Agg::kMax;
    return r;
}
Reference minimum(const std::string& measure) {
    auto r = sum(measure);
    r.agg = Agg::kMin;
    return r;
}
// Leaves the measure empty, which makes compute add 1 for each row.
Reference count() {
    Reference r;
    r.agg = Agg::kCount;
    return r;
}

// The order of this list must match the constants S, C, A and P, since a case refers to its table
// by position. Building it inside the function means it is ready whenever another function first
// asks, without depending on the start-up order of source files.
const std::vector<Fixture>& chart_fixtures() {
    static const std::vector<Fixture> fixtures{sales(), chicks(), cars(), orders()};
    return fixtures;
}

namespace {

// Positions in the list that chart_fixtures() returns; they change together with it.
constexpr std::size_t S = 0;  // sales
constexpr std::size_t C = 1;  // chicks
constexpr std::size_t A = 2;  // cars
constexpr std::size_t P = 3;  // orders

// Gives an empty text for a field the row lacks. Keys that cut from position 0 then return an
// empty label, while week, quarter and month_of_year throw on it.
std::string text_of(const FixtureRow& row, const std::string& field) {
    const auto it = row.find(field);
    return it == row.end() ? std::string() : label_of(it->second);
}

// The name is captured by value, because the key outlives this call inside a Reference. The
// helpers below do the same.
Key field(std::string name) {
    return [name](const FixtureRow& row) { return text_of(row, name); };
}
Key day(std::string name) {
    return [name](const FixtureRow& row) { return text_of(row, name).substr(0, 10); };
}
Key week(std::string name) {
    return [name](const FixtureRow& row) {
        const auto days = day_of(text_of(row, name));
        // c_encoding counts from Sunday as 0, so adding 6 modulo 7 gives the days since Monday: 0
        // for a Monday, 6 for a Sunday. Saturday 2026-01-03 goes back 5 days to 2025-12-29, so the
        // first week of a year may carry a key from the year before.
        const auto monday = (std::chrono::weekday{days}.c_encoding() + 6) % 7;
        return iso_of(days - std::chrono::days{monday});
    };
}
Key month(std::string name) {
    return [name](const FixtureRow& row) { return text_of(row, name).substr(0, 7); };
}
Key quarter(std::string name) {
    return [name](const FixtureRow& row) {
        const auto date = text_of(row, name);
        // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2, hence
        // "2025-T2". next_key reads this same form.
        return date.substr(0, 4) + "-T" + std::to_string((std::stoi(date.substr(5, 2)) - 1) / 3 + 1);
    };
}
Key year(std::string name) {
    return [name](const FixtureRow& row) { return text_of(row, name).substr(0, 4); };
}
// Drops the year, so March 2025 and March 2026 share the group "03" and the year can serve as the
// series that is compared.
Key month_of_year(std::string name) {
    return [name](const FixtureRow& row) { return text_of(row, name).substr(5, 2); };
}
// Expects "01" to "12"; the number less one is used as an index without a check.
std::string month_name(const std::string& mm) {
    static const char* names[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                  "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    return names[std::stoi(mm) - 1];
}

// Keeps a row when its label equals any of the values, letter for letter. Case and accents count,
// so the values are written as in the table even when the request is not.
Keep is(std::string name, std::vector<std::string> values) {
    return [name, values](const FixtureRow& row) {
        return std::find(values.begin(), values.end(), text_of(row, name)) != values.end();
    };
}
// The exact opposite of is, so a row that lacks the field passes this filter.
Keep is_not(std::string name, std::vector<std::string> values) {
    return [keep = is(std::move(name), std::move(values))](const FixtureRow& row) { return !keep(row); };
}
// Days from `first` to `last`, both included, as ISO text compares.
Keep between(std::string name, std::string first, std::string last) {
    // A row without the date has an empty text, which sorts before any first day and is left out.
    return [name, first, last](const FixtureRow& row) {
        const auto date = text_of(row, name).substr(0, 10);
        return date >= first && date <= last;
    };
}
// The bounds are the first and last day of the year, so this is the same test a case with explicit
// dates makes.
Keep in_year(std::string name, int y) {
    return between(std::move(name), std::to_string(y) + "-01-01", std::to_string(y) + "-12-31");
}

// The last day of a fixture's date field, and the first day of the month `back` months
// before the last one: what "últimos N meses" starts from.
std::string last_day(std::size_t fixture, const std::string& name) {
    // Starts from an empty text, which is smaller than any date. The result is 2026-07-21 for the
    // sales and 2026-06-07 for the order dates.
    std::string last;
    for (const auto& row : chart_fixtures()[fixture].rows) {
        last = std::max(last, text_of(row, name).substr(0, 10));
    }
    return last;
}
std::string month_start_back(const std::string& iso, int back) {
    int y = std::stoi(iso.substr(0, 4));
    int m = std::stoi(iso.substr(5, 2)) - back;
    // Going back past January borrows from the year: February less 5 is -3, which becomes
    // September of the previous year. A loop is used so that more than twelve months back also
    // works.
    while (m < 1) {
        m += 12;
        --y;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-01", y, m);
    return text;
}
std::string month_end(const std::string& iso) {
    // Forty days after the first of a month always lies in the next month, whatever the length of
    // either. From 2026-07-21 the steps are 07-01, 08-10, 08-01 and, one day back, 07-31.
    return add_days(month_start_back(add_days(month_start_back(iso, 0), 40), 0), -1);
}

// Writes down the expected chart for each request by hand, through a Reference. Relative periods
// are worked out from the last date in the table and not from today's date, so the cases give the
// same result whenever they run.
std::vector<RequestCase> make_cases() {
    const auto fecha = std::string("Fecha");
    const auto last = last_day(S, fecha);
    // This is 2026, the year "este año" stands for; "el año pasado" is the one before.
    const auto last_year = std::stoi(last.substr(0, 4));
    // Six calendar months including the last, partly filled one: going back 5 from July 2026 gives
    // 2026-02-01 to 2026-07-21.
    const auto six_months = between(fecha, month_start_back(last, 5), last);
    // Covers the whole calendar month of the last sale, 2026-07-01 to 2026-07-31, and not the 30
    // days before it.
    const auto last_month = between(fecha, month_start_back(last, 0), month_end(last));
    const auto pedido = std::string("Fecha de pedido");
    const auto entrega = std::string("Fecha de entrega");
    // The order table has its own last day, so "los últimos 2 meses" there starts on 2026-05-01.
    const auto order_last = last_day(P, pedido);
    const auto region = field("Región");
    const auto product = field("Producto");
    // The base for most sales cases, because "ventas", "facturación" and requests without a
    // measure are expected to mean the sum of Importe.
    const auto importe = sum("Importe");
    using O = Outcome;
    // A row gives the table, the request, the outcome and the Reference, then the opening of the
    // reply, a text found in it and the mark. Refused and scatter cases carry an empty Reference,
    // since check returns before computing it. Some expectations are defaults of the reader: "los
    // mejores clientes" has no number and expects five, "evolución" expects months, and an unknown
    // word such as «xyzzy» still expects a chart, with a remark.
    return {
        // Sales: what to measure, and how.
        {S, "importe por región", O::kChart, importe.by(region), "Suma de Importe por Región.", "", "bar"},
        {S, "IMPORTES POR REGIONES", O::kChart, importe.by(region)},
        {S, "ventas por region", O::kChart, importe.by(region)},
        {S, "facturación por región", O::kChart, importe.by(region)},
        {S, "monto por región en barras", O::kChart, importe.by(region), "", "", "bar"},
        {S, "promedio de precio", O::kFigure, mean("Precio"), "Promedio de Precio.", "", "text"},
        {S, "precio medio", O::kFigure, mean("Precio")},
        {S, "promedio de importe", O::kFigure, mean("Importe")},
        {S, "¿Cuánto vendimos en total en 2026?", O::kFigure, importe.where(in_year(fecha, 2026)),
         "Suma de Importe, solo 2026."},
        {S, "total de importe en 2025", O::kFigure, importe.where(in_year(fecha, 2025))},
        {S, "ventas de Lima", O::kFigure, importe.where(is("Región", {"Lima"})),
         "Suma de Importe, solo Lima."},
        {S, "cuánto vendimos en Cusco el año pasado", O::kFigure,
         importe.where(is("Región", {"Cusco"})).where(in_year(fecha, last_year - 1))},
        {S, "cuántas ventas hubo en 2026", O::kFigure, count().where(in_year(fecha, 2026))},
        {S, "máximo de precio por producto", O::kChart, maximum("Precio").by(product),
         "Máximo de Precio por Producto."},
        {S, "mínimo de precio por producto", O::kChart, minimum("Precio").by(product)},
        {S, "máximo de importe por región", O::kChart, maximum("Importe").by(region)},
        {S, "el precio máximo por cliente", O::kChart, maximum("Precio").by(field("Cliente"))},
        {S, "promedio de precio por cliente", O::kChart, mean("Precio").by(field("Cliente"))},
        {S, "precio por producto", O::kChart, mean("Precio").by(product), "Promedio de Precio por Producto."},
        {S, "media de importe por producto", O::kChart, mean("Importe").by(product)},
        {S, "total de cantidad por producto", O::kChart, sum("Cantidad").by(product)},
        {S, "unidades por producto", O::kChart, sum("Cantidad").by(product)},
        {S, "cantidad por cliente en 2025", O::kChart,
         sum("Cantidad").by(field("Cliente")).where(in_year(fecha, 2025))},
        {S, "cuántas ventas hay por región", O::kChart, count().by(region),
         "Número de registros de Ventas por Región."},
        {S, "número de ventas por producto", O::kChart, count().by(product)},
        {S, "cantidad de ventas por cliente", O::kChart, count().by(field("Cliente"))},
        // Order and limits, wherever the number stands.
        {S, "los 3 productos con más cantidad", O::kChart, sum("Cantidad").by(product).top(3),
         "Suma de Cantidad por Producto, los 3 mayores."},
        {S, "¿Cuáles son los 5 productos con más ventas en 2026?", O::kChart,
         importe.by(product).where(in_year(fecha, 2026)).top(5),
         "Suma de Importe por Producto, solo 2026, los 5 mayores."},
        {S, "los 3 productos con menos ventas", O::kChart, importe.by(product).bottom(3),
         "Suma de Importe por Producto, los 3 menores."},
        {S, "top 5 clientes por importe", O::kChart, importe.by(field("Cliente")).top(5)},
        {S, "top 10 clientes por importe", O::kChart, importe.by(field("Cliente")).top(10)},
        {S, "top 3 regiones", O::kChart, importe.by(region).top(3)},
        {S, "los 2 mejores productos por importe", O::kChart, importe.by(product).top(2)},
        {S, "las 3 peores regiones", O::kChart, importe.by(region).bottom(3)},
        {S, "las tres regiones con más ventas", O::kChart, importe.by(region).top(3)},
        {S, "el mejor producto", O::kChart, importe.by(product).top(1)},
        {S, "la región con más ventas", O::kChart, importe.by(region).top(1)},
        {S, "los mejores clientes", O::kChart, importe.by(field("Cliente")).top(5)},
        {S, "productos más vendidos", O::kChart, sum("Cantidad").by(product),
         "Suma de Cantidad por Producto."},
        {S, "los 3 productos más vendidos", O::kChart, sum("Cantidad").by(product).top(3)},
        {S, "los más vendidos", O::kChart, sum("Cantidad").by(product), "Suma de Cantidad por Producto."},
        {S, "los 5 clientes con más cantidad en 2025", O::kChart,
         sum("Cantidad").by(field("Cliente")).where(in_year(fecha, 2025)).top(5)},
        {S, "importe por región de mayor a menor", O::kChart, importe.by(region)},
        {S, "importe por región de menor a mayor", O::kChart, importe.by(region).ascending()},
        // Which rows: values, negations.
        {S, "ventas mensuales de Lima en 2026", O::kChart,
         importe.by(month(fecha), Grain::kMonth).where(is("Región", {"Lima"})).where(in_year(fecha, 2026)),
         "Suma de Importe por mes, solo Lima, solo 2026."},
        {S, "ventas de Café por mes", O::kChart,
         importe.by(month(fecha), Grain::kMonth).where(is("Producto", {"Café"}))},
        {S, "importe por región solo Café", O::kChart, importe.by(region).where(is("Producto", {"Café"}))},
        {S, "importe en la región Cusco por producto", O::kChart,
         importe.by(product).where(is("Región", {"Cusco"}))},
        {S, "importe por producto sin Lima", O::kChart, importe.by(product).where(is_not("Región", {"Lima"})),
         "Suma de Importe por Producto, sin Lima."},
        {S, "importe por región excepto Lima y Cusco", O::kChart,
         importe.by(region).where(is_not("Región", {"Lima", "Cusco"}))},
        {S, "importe de Café y Té por región", O::kChart,
         importe.by(region).where(is("Producto", {"Café", "Té"}))},
        {S, "cantidad de Junín por producto", O::kChart,
         sum("Cantidad").by(product).where(is("Región", {"Junín"}))},
        {S, "importe por cliente de la región Ica", O::kChart,
         importe.by(field("Cliente")).where(is("Región", {"Ica"}))},
        {S, "ventas de yerba por región", O::kChart, importe.by(region).where(is("Producto", {"Yerba"}))},
        {S, "ventas mensuales de Quito", O::kChart, importe.by(month(fecha), Grain::kMonth), "",
         "No encontré «Quito» en Región; muestro todas las regiones."},
        {S, "importe por producto en la región Tumbes", O::kChart, importe.by(product), "",
         "No encontré «Tumbes» en Región"},
        // Time: grains and filters.
        {S, "importe por mes", O::kChart, importe.by(month(fecha), Grain::kMonth), "Suma de Importe por mes.",
         "", "line"},
        {S, "ventas por trimestre", O::kChart, importe.by(quarter(fecha), Grain::kQuarter),
         "Suma de Importe por trimestre."},
        {S, "ventas trimestrales", O::kChart, importe.by(quarter(fecha), Grain::kQuarter)},
        {S, "ventas por semana en 2026", O::kChart,
         importe.by(week(fecha), Grain::kWeek).where(in_year(fecha, 2026))},
        {S, "ventas semanales", O::kChart, importe.by(week(fecha), Grain::kWeek)},
        {S, "importe por día en marzo de 2026", O::kChart,
         importe.by(day(fecha), Grain::kDay).where(between(fecha, "2026-03-01", "2026-03-31"))},
        {S, "importe por año", O::kChart, importe.by(year(fecha), Grain::kYear)},
        {S, "importe anual", O::kChart, importe.by(year(fecha), Grain::kYear)},
        {S, "evolución del importe", O::kChart, importe.by(month(fecha), Grain::kMonth)},
        {S, "tendencia de la cantidad", O::kChart, sum("Cantidad").by(month(fecha), Grain::kMonth)},
        {S, "importe por fecha", O::kChart, importe.by(month(fecha), Grain::kMonth)},
        {S, "cuántas ventas por mes", O::kChart, count().by(month(fecha), Grain::kMonth)},
        {S, "promedio de precio por mes", O::kChart, mean("Precio").by(month(fecha), Grain::kMonth)},
        {S, "ventas de los últimos 6 meses por mes", O::kChart,
         importe.by(month(fecha), Grain::kMonth).where(six_months)},
        {S, "importe por región en los últimos 6 meses", O::kChart, importe.by(region).where(six_months)},
        {S, "importe por región este año", O::kChart, importe.by(region).where(in_year(fecha, last_year))},
        {S, "importe por región el año pasado", O::kChart,
         importe.by(region).where(in_year(fecha, last_year - 1))},
        {S, "importe del último mes por producto", O::kChart, importe.by(product).where(last_month)},
        {S, "importe por mes de enero a junio de 2026", O::kChart,
         importe.by(month(fecha), Grain::kMonth).where(between(fecha, "2026-01-01", "2026-06-30")),
         "Suma de Importe por mes, solo de enero a junio de 2026."},
        {S, "importe por producto en el primer trimestre de 2026", O::kChart,
         importe.by(product).where(between(fecha, "2026-01-01", "2026-03-31"))},
        {S, "importe por producto en el T2 2025", O::kChart,
         importe.by(product).where(between(fecha, "2025-04-01", "2025-06-30"))},
        {S, "importe por región entre marzo y mayo de 2025", O::kChart,
         importe.by(region).where(between(fecha, "2025-03-01", "2025-05-31"))},
        {S, "importe por región desde noviembre de 2025 hasta febrero de 2026", O::kChart,
         importe.by(region).where(between(fecha, "2025-11-01", "2026-02-28"))},
        {S, "importe por región de 2025 a 2026", O::kChart,
         importe.by(region).where(between(fecha, "2025-01-01", "2026-12-31"))},
        {S, "importe por región en marzo", O::kChart,
         importe.by(region).where(
             between(fecha, std::to_string(last_year) + "-03-01", std::to_string(last_year) + "-03-31"))},
        {S, "importe por producto en mayo de 2025", O::kChart,
         importe.by(product).where(between(fecha, "2025-05-01", "2025-05-31"))},
        // Second groupings as colours.
        {S, "cantidad por mes y región", O::kChart,
         sum("Cantidad").by(month(fecha), Grain::kMonth).colour(region),
         "Suma de Cantidad por mes y Región."},
        {S, "importe por región y producto", O::kChart, importe.by(region).colour(product)},
        {S, "ventas por región y mes", O::kChart, importe.by(month(fecha), Grain::kMonth).colour(region)},
        {S, "importe mensual por producto", O::kChart,
         importe.by(month(fecha), Grain::kMonth).colour(product)},
        {S, "mapa de calor de importe por región y producto", O::kChart, importe.by(region).colour(product),
         "", "", "rect"},
        // Comparisons.
        {S, "compara 2025 contra 2026 por región", O::kChart,
         importe.by(region)
             .compared(year(fecha), {"2025", "2026"})
             .where(between(fecha, "2025-01-01", "2026-12-31")),
         "Suma de Importe por Región, 2025 frente a 2026.", "Diferencia"},
        {S, "2025 vs 2026 por producto", O::kChart,
         importe.by(product)
             .compared(year(fecha), {"2025", "2026"})
             .where(between(fecha, "2025-01-01", "2026-12-31"))},
        {S, "compara 2025 y 2026", O::kChart,
         importe.by(year(fecha))
             .compared({}, {"2025", "2026"})
             .where(between(fecha, "2025-01-01", "2026-12-31")),
         "", "Diferencia"},
        {S, "este año frente al anterior por mes", O::kChart,
         importe.by(month_of_year(fecha))
             .in_key_order()
             .compared(year(fecha), {std::to_string(last_year), std::to_string(last_year - 1)})
             .where(between(fecha, std::to_string(last_year - 1) + "-01-01",
                            std::to_string(last_year) + "-12-31"))
             .renamed(month_name),
         "", "Diferencia"},
        {S, "Lima vs Cusco por mes", O::kChart,
         importe.by(month(fecha), Grain::kMonth).colour(region).where(is("Región", {"Lima", "Cusco"})),
         "Suma de Importe por mes y Región, Lima frente a Cusco.", "Lima supera a Cusco en"},
        {S, "Lima contra Cusco", O::kChart, importe.by(region).where(is("Región", {"Lima", "Cusco"})), "",
         "supera a"},
        {S, "compara Café y Té por región", O::kChart,
         importe.by(region).colour(product).where(is("Producto", {"Café", "Té"}))},
        // Shares.
        {S, "porcentaje de ventas por región", O::kChart, importe.by(region).as_share(), "", "«Otros»",
         "arc"},
        {S, "participación de cada producto en las ventas", O::kChart, importe.by(product).as_share(), "", "",
         "arc"},
        {S, "importe por región en torta", O::kChart, importe.by(region).pie(), "", "«Otros»", "arc"},
        {S, "importe por producto en pastel", O::kChart, importe.by(product).pie(), "", "", "arc"},
        {S, "porcentaje de cantidad por cliente en barras", O::kChart,
         sum("Cantidad").by(field("Cliente")).as_share(), "", "", "bar"},
        // Scatter, marks, defaults.
        {S,
         "dispersión de precio y cantidad",
         O::kScatter,
         {},
         "Relación entre Precio y Cantidad.",
         "",
         "point"},
        {S, "relación entre importe y cantidad", O::kScatter, {}},
        {S, "gráfico de barras", O::kChart, importe.by(region), "", "", "bar"},
        {S, "ventas en líneas", O::kChart, importe.by(month(fecha), Grain::kMonth), "", "", "line"},
        {S, "importe por mes en área", O::kChart, importe.by(month(fecha), Grain::kMonth), "", "", "area"},
        {S, "importe por mes en barras", O::kChart, importe.by(month(fecha), Grain::kMonth), "", "", "bar"},
        // Flagged and refused.
        {S, "importe por sucursal", O::kChart, importe.by(region), "", "No encontré «sucursal» en Ventas"},
        {S, "promedio de edad", O::kRefused, {}, "", "(«edad»)"},
        {S, "ventas por hora", O::kRefused, {}, "", "No sé agrupar por «hora»"},
        {S, "ventas por semestre", O::kRefused, {}, "", "No sé agrupar por «semestre»"},
        {S, "hola", O::kRefused, {}, "", "Puedes preguntar"},
        {S, "¿qué tiempo hará mañana?", O::kRefused, {}, "", "«mañana»"},
        {S, "importe por región en 2030", O::kRefused, {}, "", "No hay filas de Ventas con Fecha en 2030"},
        {S, "importe por región con xyzzy", O::kChart, importe.by(region), "", "No tuve en cuenta «xyzzy»."},

        // Chicks: English column names.
        {C, "peso promedio por alimento", O::kChart, mean("weight").by(field("feed")),
         "Promedio de weight por feed."},
        {C, "promedio de peso por alimento", O::kChart, mean("weight").by(field("feed"))},
        {C, "peso por alimento", O::kChart, mean("weight").by(field("feed"))},
        {C, "peso total por alimento", O::kChart, sum("weight").by(field("feed"))},
        {C, "peso máximo por alimento", O::kChart, maximum("weight").by(field("feed"))},
        {C, "peso mínimo por alimento", O::kChart, minimum("weight").by(field("feed"))},
        {C, "peso promedio", O::kFigure, mean("weight")},
        {C, "cuántos registros hay por alimento", O::kChart, count().by(field("feed"))},
        {C, "los 3 alimentos con mayor peso promedio", O::kChart, mean("weight").by(field("feed")).top(3)},
        {C, "el alimento con menor peso promedio", O::kChart, mean("weight").by(field("feed")).bottom(1)},
        {C, "peso promedio por alimento solo soybean", O::kChart,
         mean("weight").by(field("feed")).where(is("feed", {"soybean"}))},
        {C, "peso promedio por alimento sin casein", O::kChart,
         mean("weight").by(field("feed")).where(is_not("feed", {"casein"}))},
        {C, "peso promedio de horsebean y linseed por alimento", O::kChart,
         mean("weight").by(field("feed")).where(is("feed", {"horsebean", "linseed"}))},
        {C, "costo promedio por alimento", O::kChart, mean("feed_cost.usd").by(field("feed"))},
        {C, "peso promedio por pen", O::kChart, mean("weight").by(field("pen"))},
        {C, "cuántos registros hay por pen", O::kChart, count().by(field("pen"))},
        {C, "peso promedio por alimento en torta", O::kChart, mean("weight").by(field("feed")), "", "",
         "arc"},
        {C, "porcentaje de registros por alimento", O::kChart, count().by(field("feed")).as_share(), "", "",
         "arc"},
        {C, "dispersión de peso y edad", O::kScatter, {}, "Relación entre weight y age_days."},
        {C, "peso promedio por raza", O::kChart, mean("weight").by(field("feed")), "", "No encontré «raza»"},
        {C, "peso promedio por alimento por mes", O::kRefused, {}, "", "No encontré fechas en Chickwts"},

        // Cars: numbers with few values group.
        {A, "promedio de consumo por cilindros", O::kChart, mean("consumo").by(field("cilindros")),
         "Promedio de consumo por cilindros."},
        {A, "consumo promedio por cilindros", O::kChart, mean("consumo").by(field("cilindros"))},
        {A, "consumo por cilindros", O::kChart, mean("consumo").by(field("cilindros"))},
        {A, "cuántos autos hay por cilindros", O::kChart, count().by(field("cilindros"))},
        {A, "potencia máxima por cilindros", O::kChart, maximum("potencia").by(field("cilindros"))},
        {A, "potencia promedio por cilindros de mayor a menor", O::kChart,
         mean("potencia").by(field("cilindros"))},
        {A, "promedio de potencia por marca", O::kChart, mean("potencia").by(field("marca"))},
        {A, "consumo mínimo por marca", O::kChart, minimum("consumo").by(field("marca"))},
        {A, "promedio de consumo por año", O::kChart, mean("consumo").by(field("año"))},
        {A, "cuántos autos por marca y cilindros", O::kChart,
         count().by(field("marca")).colour(field("cilindros"))},
        {A, "las 2 marcas con más potencia promedio", O::kChart, mean("potencia").by(field("marca")).top(2)},
        {A, "consumo promedio de los autos de 6 cilindros", O::kFigure,
         mean("consumo").where(is("cilindros", {"6"})), "Promedio de consumo, solo cilindros 6."},
        {A, "consumo promedio por marca con 8 cilindros", O::kChart,
         mean("consumo").by(field("marca")).where(is("cilindros", {"8"}))},
        {A, "consumo promedio", O::kFigure, mean("consumo")},
        {A, "consumo promedio por marca sin Fiat", O::kChart,
         mean("consumo").by(field("marca")).where(is_not("marca", {"Fiat"}))},
        {A, "consumo promedio por marca solo Toyota y Kia", O::kChart,
         mean("consumo").by(field("marca")).where(is("marca", {"Toyota", "Kia"}))},
        {A, "porcentaje de autos por cilindros", O::kChart, count().by(field("cilindros")).as_share(), "", "",
         "arc"},
        {A, "autos por cilindros en barras", O::kChart, count().by(field("cilindros")), "", "", "bar"},
        {A, "dispersión de potencia y consumo", O::kScatter, {}},
        {A, "consumo promedio en 2020", O::kFigure, mean("consumo").where(is("año", {"2020"}))},
        {A, "consumo por mes", O::kRefused, {}, "", "No encontré fechas en Autos"},
        {A, "promedio de consumo por modelo", O::kFigure, mean("consumo"), "", "No puedo agrupar por modelo"},
        {A, "potencia promedio de Ford por cilindros", O::kChart,
         mean("potencia").by(field("cilindros")).where(is("marca", {"Ford"}))},

        // Orders: yes/no fields and a second date.
        {P, "total por canal", O::kChart, sum("Total").by(field("Canal")), "Suma de Total por Canal."},
        {P, "cuántos pedidos pagados hay por canal", O::kChart,
         count().by(field("Canal")).where(is("Pagado", {"Sí"})),
         "Número de registros de Pedidos (web) por Canal, solo con Pagado."},
        {P, "cuántos pedidos no pagados hay por canal", O::kChart,
         count().by(field("Canal")).where(is("Pagado", {"No"}))},
        {P, "total por pagado", O::kChart, sum("Total").by(field("Pagado"))},
        {P, "cantidad de pedidos por canal", O::kChart, count().by(field("Canal"))},
        {P, "total por urgente y canal", O::kChart, sum("Total").by(field("Urgente")).colour(field("Canal"))},
        {P, "cuántos pedidos urgentes hay", O::kFigure, count().where(is("Urgente", {"Sí"}))},
        {P, "total de pedidos urgentes por canal", O::kChart,
         sum("Total").by(field("Canal")).where(is("Urgente", {"Sí"}))},
        {P, "total por canal solo pagados", O::kChart,
         sum("Total").by(field("Canal")).where(is("Pagado", {"Sí"}))},
        {P, "cuántos pedidos por canal y pagado", O::kChart,
         count().by(field("Canal")).colour(field("Pagado"))},
        {P, "promedio de total por urgente", O::kChart, mean("Total").by(field("Urgente"))},
        {P, "total por mes", O::kChart, sum("Total").by(month(pedido), Grain::kMonth)},
        {P, "total por fecha de entrega", O::kChart, sum("Total").by(month(entrega), Grain::kMonth)},
        {P, "total por mes de la fecha de entrega", O::kChart, sum("Total").by(month(entrega), Grain::kMonth),
         "Suma de Total por mes de Fecha de entrega."},
        {P, "cuántos pedidos hay por mes de entrega", O::kChart, count().by(month(entrega), Grain::kMonth)},
        {P, "total por semana", O::kChart, sum("Total").by(week(pedido), Grain::kWeek)},
        {P, "total trimestral", O::kChart, sum("Total").by(quarter(pedido), Grain::kQuarter)},
        {P, "total diario en enero de 2026", O::kChart,
         sum("Total").by(day(pedido), Grain::kDay).where(between(pedido, "2026-01-01", "2026-01-31"))},
        {P, "total por canal sin Web", O::kChart,
         sum("Total").by(field("Canal")).where(is_not("Canal", {"Web"}))},
        {P, "total de pedidos en febrero de 2026", O::kFigure,
         sum("Total").where(between(pedido, "2026-02-01", "2026-02-28"))},
        {P, "total por canal en el primer trimestre de 2026", O::kChart,
         sum("Total").by(field("Canal")).where(between(pedido, "2026-01-01", "2026-03-31"))},
        {P, "porcentaje de total por canal", O::kChart, sum("Total").by(field("Canal")).as_share(), "", "",
         "arc"},
        {P, "total por canal los últimos 2 meses", O::kChart,
         sum("Total").by(field("Canal")).where(between(pedido, month_start_back(order_last, 1), order_last))},
        {P, "pedidos pagados por canal en torta", O::kChart,
         sum("Total").by(field("Canal")).where(is("Pagado", {"Sí"})), "", "", "arc"},
        {P, "Web vs Tienda por mes", O::kChart,
         sum("Total")
             .by(month(pedido), Grain::kMonth)
             .colour(field("Canal"))
             .where(is("Canal", {"Web", "Tienda"}))},
        {P, "total de teléfono por mes", O::kChart,
         sum("Total").by(month(pedido), Grain::kMonth).where(is("Canal", {"Teléfono"}))},
        {P, "cuántos pedidos por semana de entrega", O::kChart, count().by(week(entrega), Grain::kWeek)},
    };
}

}  // namespace

// Built on the first call and kept, so callers may hold references to the cases. Building them
// calls chart_fixtures(), which creates the tables first if nothing has done so yet.
const std::vector<RequestCase>& chart_request_cases() {
    static const std::vector<RequestCase> cases = make_cases();
    return cases;
}

}  // namespace devserver::testing
