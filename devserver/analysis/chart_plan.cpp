/*
 * Turns the words of a Spanish request into a ChartPlan for one entity. read_chart_request()
 * splits the text, finds for each entity which words name it or its fields, and picks the entity
 * that explains the most words; RequestReader then reads the remaining words as instructions. Both
 * steps share the list of mentions, in which no two claim the same word, so a word taken by a
 * field name is kept from acting as a chart keyword. The reader's passes run in a fixed order,
 * because each leaves marks or partial choices that later passes use. A request that names no data
 * still gets a plan if it consists of chart vocabulary, and otherwise yields nullopt.
 */
#include "devserver/analysis/chart_plan.h"

#include <algorithm>
#include <set>

#include "devserver/analysis/spanish_text.h"

namespace devserver::analysis {

namespace {

using Words = std::vector<std::string>;

// Where a field (or the entity) is named in the request.
struct Mention {
    const FieldProfile* field = nullptr;  // none for the entity's own name
    // The mention owns the tokens from position up to, but not including, position + length. For
    // "ventas por tipo cliente", a two-word field "Tipo cliente" has position 2 and length 2.
    std::size_t position = 0;
    std::size_t length = 0;
};

// The size test comes before the loop, so a name that would run past the last token fails without
// reading beyond it. An empty name is refused too; it would otherwise match at every position with
// a length of zero.
bool matches_at(const Words& tokens, std::size_t position, const Words& name) {
    if (name.empty() || position + name.size() > tokens.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!same_word(tokens[position + i], name[i])) {
            return false;
        }
    }
    return true;
}

bool all_digits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Ventas 2024 03" is named by "ventas": the sheet's date suffix is not said aloud.
std::size_t entity_named_at(const Words& tokens, std::size_t position, const Words& name) {
    // The full name is tried first so that it claims as many words as it can. With the name
    // "ventas 2024 03", the request "ventas 2024 03" gives 3, while "ventas por mes" falls through
    // to the short form and gives 1.
    if (matches_at(tokens, position, name)) {
        return name.size();
    }
    // Every word after the first must be digits, so "ventas 2024 03" may be shortened but "ventas
    // perdidas" may not. The size test keeps one-word names out, since all_of over an empty range
    // would be true.
    if (name.size() > 1 &&
        std::all_of(name.begin() + 1, name.end(), [](const std::string& w) { return all_digits(w); }) &&
        matches_at(tokens, position, Words{name[0]})) {
        return 1;
    }
    return 0;
}

// The fields and the entity name the request holds, longest names first, never two on
// the same word; in request order.
std::vector<Mention> mentions_of(const Words& tokens, const EntityProfile& entity) {
    // Collects every possible reading first, overlaps included; the sort and the taken marks below
    // then decide which survive.
    std::vector<Mention> found;
    for (std::size_t p = 0; p < tokens.size(); ++p) {
        for (const auto& field : entity.fields) {
            if (matches_at(tokens, p, field.name_words)) {
                found.push_back({&field, p, field.name_words.size()});
            }
        }
        if (const auto length = entity_named_at(tokens, p, entity.name_words); length > 0) {
            found.push_back({nullptr, p, length});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Mention& a, const Mention& b) {
        if (a.length != b.length) {
            return a.length > b.length;
        }
        // A field and the entity on the same word: the field is the more precise reading.
        return a.field != nullptr && b.field == nullptr;
    });
    // Greedy choice over the sorted readings: each one is kept only if all its words are still
    // free. With fields "Importe total" and "Total", the words "importe total" go to the two-word
    // field, and "Total" is dropped at that spot because its word is already taken.
    std::vector<bool> taken(tokens.size(), false);
    std::vector<Mention> kept;
    for (const auto& mention : found) {
        bool free = true;
        for (std::size_t i = mention.position; i < mention.position + mention.length; ++i) {
            free = free && !taken[i];
        }
        if (!free) {
            continue;
        }
        for (std::size_t i = mention.position; i < mention.position + mention.length; ++i) {
            taken[i] = true;
        }
        kept.push_back(mention);
    }
    // Back to request order, which later code relies on: first_named() returns the earliest field,
    // and measures are listed as the user said them.
    std::sort(kept.begin(), kept.end(),
              [](const Mention& a, const Mention& b) { return a.position < b.position; });
    return kept;
}

// Kept mentions share no word, so this sum counts each token at most once. It measures words, not
// mentions: a two-word field weighs as much as two one-word fields.
std::size_t covered_words(const std::vector<Mention>& mentions) {
    std::size_t count = 0;
    for (const auto& mention : mentions) {
        count += mention.length;
    }
    return count;
}

bool names_entity(const std::vector<Mention>& mentions) {
    return std::any_of(mentions.begin(), mentions.end(), [](const Mention& m) { return m.field == nullptr; });
}

// At namespace scope the array behind an initializer_list lives as long as the list itself, so
// these lists can be passed around by value.
const std::initializer_list<std::string_view> kTimeWords{"evolucion", "tendencia", "historico",
                                                         "historia",  "temporal",  "cronologico"};
const std::initializer_list<std::string_view> kHighWords{"mejor", "mayor",     "primero",
                                                         "top",   "principal", "maximo"};
const std::initializer_list<std::string_view> kLowWords{"peor", "menor", "ultimo", "minimo"};
const std::initializer_list<std::string_view> kGroupMarkers{"por", "cada", "segun"};
// "cada" is here as well as among the group markers, so that "por cada región" steps over it and
// reaches the field.
const std::initializer_list<std::string_view> kArticles{"el", "la",   "los", "las", "lo",
                                                        "su", "cada", "un",  "una"};

// Words that ask for a chart without naming any data: with only these (and the fields
// and entities of the tenant) a request is answered by defaults.
const std::initializer_list<std::string_view> kChartTalk{
    "grafico",    "grafica",   "graficar", "graficame", "chart",     "visualizacion", "visualizar",
    "muestra",    "muestrame", "mostrar",  "ver",       "quiero",    "dame",          "haz",
    "hazme",      "genera",    "generar",  "crea",      "crear",     "necesito",      "dibuja",
    "un",         "una",       "el",       "la",        "lo",        "los",           "las",
    "de",         "del",       "en",       "por",       "y",         "con",           "que",
    "para",       "mi",        "mis",      "dato",      "datos",     "informacion",   "resumen",
    "me",         "a",         "al",       "como",      "cual",      "hay",           "tengo",
    "sobre",      "total",     "suma",     "promedio",  "media",     "conteo",        "cuanto",
    "cuantos",    "cuantas",   "cuanta",   "numero",    "registro",  "fila",          "barra",
    "columna",    "linea",     "torta",    "pastel",    "circular",  "dona",          "area",
    "dispersion", "punto",     "calor",    "mapa",      "mes",       "año",           "ano",
    "dia",        "mensual",   "anual",    "diario",    "evolucion", "tendencia",     "historico",
    "tiempo",     "mejor",     "peor",     "mayor",     "menor",     "top",           "primero",
    "ultimo",     "principal", "cada",     "segun",     "general"};

// Reads a quantity from 1 to 100, in digits or as one of the listed words. Numbers longer than
// three digits are not converted, which keeps std::stoul within range and leaves "2024" to be read
// as a year. "0" and "101" give nullopt.
std::optional<std::size_t> count_word(std::string_view word) {
    static const std::pair<std::string_view, std::size_t> numbers[] = {
        {"uno", 1},   {"un", 1},   {"dos", 2},   {"tres", 3},  {"cuatro", 4}, {"cinco", 5},   {"seis", 6},
        {"siete", 7}, {"ocho", 8}, {"nueve", 9}, {"diez", 10}, {"doce", 12},  {"quince", 15}, {"veinte", 20}};
    if (all_digits(word) && word.size() <= 3) {
        const auto n = static_cast<std::size_t>(std::stoul(std::string(word)));
        return n >= 1 && n <= 100 ? std::optional(n) : std::nullopt;
    }
    for (const auto& [name, n] : numbers) {
        if (word == name) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<TimeUnit> unit_word(std::string_view word) {
    if (is_one_of(word, {"mes", "mensual", "mensualmente"})) {
        return TimeUnit::kMonth;
    }
    // "ano" too: a request typed without the tilde still means the year.
    if (is_one_of(word, {"año", "ano", "anual", "anualmente"})) {
        return TimeUnit::kYear;
    }
    if (is_one_of(word, {"dia", "diario", "diaria", "diariamente"})) {
        return TimeUnit::kDay;
    }
    return std::nullopt;
}

class RequestReader {
public:
    // Members are initialised in declaration order, so tokens_ is already filled when used_ takes
    // its size from it. The parameter `tokens` has been moved from by then and must not be used
    // for that.
    RequestReader(Words tokens, const EntityProfile& entity, std::vector<Mention> mentions)
        : tokens_(std::move(tokens)),
          entity_(entity),
          mentions_(std::move(mentions)),
          used_(tokens_.size(), false) {
        for (const auto& mention : mentions_) {
            for (std::size_t i = mention.position; i < mention.position + mention.length; ++i) {
                used_[i] = true;
            }
        }
    }

    // The order of the calls matters. Count phrases come first because they can release a word
    // that a field had claimed; groupings come before measures because a grouped field must not
    // also be summed; defaults come last because they fill only what the request left open. The
    // plan keeps a pointer to the entity, so the caller's entity list must outlive it.
    ChartPlan read() {
        plan_.entity = &entity_;
        read_count_phrases();
        read_groupings();
        read_measures();
        read_mark();
        read_limit();
        read_year();
        apply_defaults();
        return plan_;
    }

private:
    // A keyword counts only where no field was named: "Área" may be a field.
    bool keyword(std::size_t p, std::initializer_list<std::string_view> choices) const {
        // The bounds test lets callers ask about the word after the last one and simply get false.
        return p < tokens_.size() && !used_[p] && is_one_of(tokens_[p], choices);
    }
    bool any_keyword(std::initializer_list<std::string_view> choices) const {
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (keyword(p, choices)) {
                return true;
            }
        }
        return false;
    }
    // Finds a mention by its first word only; a position in the middle of a longer name gives
    // nullptr.
    const Mention* mention_at(std::size_t p) const {
        for (const auto& mention : mentions_) {
            if (mention.position == p) {
                return &mention;
            }
        }
        return nullptr;
    }
    // Stops at a word owned by a mention, so a field name that begins with an article is not cut.
    // The result may equal tokens_.size(), which callers have to check.
    std::size_t skip_articles(std::size_t p) const {
        while (p < tokens_.size() && !used_[p] && is_one_of(tokens_[p], kArticles)) {
            ++p;
        }
        return p;
    }
    const FieldProfile* first_named(FieldRole role) const {
        for (const auto& mention : mentions_) {
            if (mention.field != nullptr && mention.field->role == role) {
                return mention.field;
            }
        }
        return nullptr;
    }
    // A date field named in the request wins over the entity's first one. The result is nullptr
    // when the entity has none, and the time readings are then given up.
    const FieldProfile* date_field() const {
        const auto* named = first_named(FieldRole::kDate);
        return named != nullptr ? named : entity_.first(FieldRole::kDate);
    }

    // "cantidad de ventas", "número de clientes", "total de cantidad": the first word is
    // the aggregation even when a field carries its name.
    void read_count_phrases() {
        for (auto it = mentions_.begin(); it != mentions_.end();) {
            const auto p = it->position;
            const bool op_word = it->field != nullptr && it->length == 1 &&
                                 is_one_of(tokens_[p], {"cantidad", "numero", "total", "suma", "promedio"});
            const auto* next = mention_at(p + 2);
            if (op_word && p + 2 < tokens_.size() && (tokens_[p + 1] == "de" || tokens_[p + 1] == "del") &&
                next != nullptr) {
                // Releases the word so that the loop below can read it as an operation. In
                // "promedio de importe", with a field called "Promedio", the word stops being a
                // measure and asks for the mean of "Importe".
                used_[p] = false;
                it = mentions_.erase(it);
                if (is_one_of(tokens_[p], {"cantidad", "numero"}) && next->field == nullptr) {
                    counting_ = true;
                }
                continue;
            }
            ++it;
        }
        // Only sets flags and extremes, since the measures are not known yet; read_measures()
        // settles what they mean together. Words still owned by a mention are passed over, so a
        // field called "Cuenta" does not start a count.
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (used_[p]) {
                continue;
            }
            const auto& word = tokens_[p];
            if (word == "cuantos" || word == "cuantas" || is_one_of(word, {"conteo", "contar", "cuenta"}) ||
                (is_one_of(word, {"numero", "cantidad"}) && p + 1 < tokens_.size() &&
                 tokens_[p + 1] == "de")) {
                counting_ = true;
            } else if (is_one_of(word, {"promedio", "media", "medio", "average"})) {
                averaging_ = true;
            } else if (is_one_of(word, {"maximo"}) && !limit_context(p)) {
                plan_.aggregate = Aggregate::kMax;
                extreme_ = true;
            } else if (is_one_of(word, {"minimo"}) && !limit_context(p)) {
                plan_.aggregate = Aggregate::kMin;
                extreme_ = true;
            }
        }
    }
    // Tells "máximo 5", where a quantity stands beside the word and it speaks of how many to show,
    // from "importe máximo", where it asks for the largest value.
    bool limit_context(std::size_t p) const {
        return (p > 0 && count_word(tokens_[p - 1])) ||
               (p + 1 < tokens_.size() && count_word(tokens_[p + 1]));
    }

    // What stands after "por": a field, or a unit of time. `end` is the word after it.
    std::optional<Grouping> grouping_at(std::size_t p, std::size_t& end) {
        // Moves past articles, so "por la región" and "por región" are read alike. `end` is
        // written only when a grouping is returned, and the caller's value stays as it was
        // otherwise.
        p = skip_articles(p);
        if (p >= tokens_.size()) {
            return std::nullopt;
        }
        if (const auto* mention = mention_at(p); mention != nullptr && mention->field != nullptr) {
            // "los 3 mejores productos por importe": a measure after "por" ranks, it
            // does not group.
            if (mention->field->role == FieldRole::kMeasure) {
                return std::nullopt;
            }
            // Remembered so that read_measures() leaves the field out: a numeric field may serve
            // as a category, and should not be added up while it also forms the groups.
            grouped_.insert(mention->field->name);
            end = p + mention->length;
            return Grouping{mention->field->name, mention->field->role == FieldRole::kDate, std::nullopt};
        }
        // A field whose name is itself a unit word, such as "Mes", has been handled as a mention
        // above. This branch is for units said on their own, which need a date field to cut into
        // periods.
        if (const auto unit = unit_word(tokens_[p]); unit && !used_[p]) {
            if (const auto* date = date_field()) {
                end = p + 1;
                return Grouping{date->name, true, unit};
            }
        }
        // A word the entity does not know; one the reader uses otherwise ("por ejemplo"
        // aside, a chart word or a limit) is not a grouping asked for.
        if (!used_[p] && !is_one_of(tokens_[p], kChartTalk) && !count_word(tokens_[p]) &&
            !all_digits(tokens_[p]) && !is_one_of(tokens_[p], {"ejemplo", "favor"})) {
            plan_.unknown_groups.push_back(tokens_[p]);
        }
        return std::nullopt;
    }

    // Gathers the groupings in request order, adds time when it is only implied, and then moves
    // time to the front. The first result becomes the axis and the second the series.
    void read_groupings() {
        std::vector<Grouping> found;
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (!keyword(p, kGroupMarkers)) {
                continue;
            }
            std::size_t end = p + 1;
            auto group = grouping_at(p + 1, end);
            if (!group) {
                continue;
            }
            found.push_back(*group);
            // "por región y producto"; "por región y por mes" is read by this loop.
            while (end < tokens_.size() && (tokens_[end] == "y" || tokens_[end] == "e") &&
                   !keyword(end + 1, kGroupMarkers)) {
                auto more = grouping_at(end + 1, end);
                if (!more) {
                    break;
                }
                found.push_back(*more);
            }
        }
        // "los 3 mejores productos": a category named without "por" groups too.
        if (found.empty()) {
            // Only the first category named is taken. This runs just when no marker produced a
            // grouping, so "región" in "ventas región" still becomes the axis.
            for (const auto& mention : mentions_) {
                if (mention.field != nullptr && mention.field->role == FieldRole::kDimension) {
                    grouped_.insert(mention.field->name);
                    found.push_back(Grouping{mention.field->name, false, std::nullopt});
                    break;
                }
            }
        }
        // "ventas mensuales", "evolución del total": time without "por".
        std::optional<TimeUnit> adjective;
        bool evolution = false;
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (keyword(p, {"mensual", "mensualmente", "anual", "anualmente", "diario", "diaria",
                            "diariamente"})) {
                adjective = unit_word(tokens_[p]);
            }
            // "tiempo" counts only after "el", as in "en el tiempo"; the other words ask for an
            // evolution by themselves.
            if (keyword(p, kTimeWords) || (keyword(p, {"tiempo"}) && p > 0 && tokens_[p - 1] == "el")) {
                evolution = true;
            }
        }
        const bool has_time =
            std::any_of(found.begin(), found.end(), [](const Grouping& g) { return g.time; });
        // Without an explicit period the unit is months. "evolución de ventas por región" starts
        // with Región alone; the date goes in front of it, so the axis is the date by month and
        // Región becomes the series.
        if (!has_time && (adjective || evolution)) {
            if (const auto* date = date_field()) {
                // Time reads best along the axis: the category becomes the colour.
                found.insert(found.begin(), Grouping{date->name, true, adjective.value_or(TimeUnit::kMonth)});
            }
        }
        // A date named as such has no unit yet. "por fecha" alone keeps it empty, whereas
        // "evolución por fecha" sets it to months here.
        for (auto& group : found) {
            if (group.time && !group.unit && (adjective || evolution)) {
                group.unit = adjective.value_or(TimeUnit::kMonth);
            }
        }
        // A time grouping goes first whatever the word order: it is the axis.
        std::stable_partition(found.begin(), found.end(), [](const Grouping& g) { return g.time; });
        if (!found.empty()) {
            plan_.group = found[0];
        }
        // The same field can be found twice: in "por cada región" both "por" and "cada" are
        // markers and lead to Región. The name test keeps it from being axis and series at once.
        // Groupings beyond the second are not used.
        if (found.size() > 1 && found[1].field != found[0].field) {
            plan_.series = found[1];
        }
    }

    void read_measures() {
        for (const auto& mention : mentions_) {
            const auto* field = mention.field;
            // Skips the entity's own name, fields already used to group, text fields and dates. A
            // numeric field need not have the measure role to be accepted, because the user named
            // it.
            if (field == nullptr || grouped_.count(field->name) > 0 || !field->numeric ||
                field->role == FieldRole::kDate) {
                continue;
            }
            // A field said twice is listed once, since each entry is a measure to draw.
            if (std::find(plan_.measures.begin(), plan_.measures.end(), field->name) ==
                plan_.measures.end()) {
                plan_.measures.push_back(field->name);
            }
        }
        // At most three measures, the first three in request order.
        if (plan_.measures.size() > 3) {
            plan_.measures.resize(3);
        }
        // An average wins over an extreme when both were asked. Without either the measures are
        // summed, and when only an extreme was found, the kMin or kMax set by read_count_phrases()
        // stays.
        if (averaging_) {
            plan_.aggregate = Aggregate::kMean;
        } else if (!extreme_) {
            plan_.aggregate = Aggregate::kSum;
        }
        // "cuántos" counts rows unless the request also names what to add up.
        if (counting_ && plan_.measures.empty()) {
            plan_.aggregate = Aggregate::kCount;
        }
    }

    void read_mark() {
        // The first chart word found decides; the lists are checked in this order.
        const auto ask = [this](std::initializer_list<std::string_view> choices, Mark mark) {
            if (!plan_.mark_asked && any_keyword(choices)) {
                plan_.mark = mark;
                plan_.mark_asked = true;
            }
        };
        ask({"barra", "columna", "histograma"}, Mark::kBar);
        ask({"linea", "lineal"}, Mark::kLine);
        ask({"torta", "pastel", "circular", "dona", "pie", "queso", "porcentaje", "proporcion"}, Mark::kArc);
        ask({"area"}, Mark::kArea);
        ask({"dispersion", "scatter", "punto", "correlacion", "relacion"}, Mark::kPoint);
        ask({"calor", "heatmap"}, Mark::kRect);
    }

    void read_limit() {
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            const bool high = keyword(p, kHighWords);
            const bool low = !high && keyword(p, kLowWords);
            // "de mayor a menor" orders; it does not limit.
            if ((!high && !low) || (p + 1 < tokens_.size() && tokens_[p + 1] == "a")) {
                continue;
            }
            std::optional<std::size_t> n;
            // The quantity is looked for after the word and then before it: "top 10" gives 10, and
            // "los 3 mejores productos" finds nothing in "productos" and takes the 3.
            if (p + 1 < tokens_.size()) {
                n = count_word(tokens_[p + 1]);
            }
            if (!n && p > 0) {
                n = count_word(tokens_[p - 1]);
            }
            // "el mejor producto" is one; "los mejores productos" are five.
            const bool plural = tokens_[p].back() == 's' && tokens_[p] != "mas";
            // "top" without a number is not plural in form, so it needs its own default of five.
            if (!n && tokens_[p] == "top") {
                n = 5;
            }
            plan_.limit = n.value_or(plural ? 5 : 1);
            plan_.lowest = low;
            return;
        }
    }

    void read_year() {
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            // Four digits exactly, so std::stoi cannot overflow and small quantities are left to
            // count_word(). Words owned by a mention are examined too, and the scan ends at the
            // first number from 1900 to 2100.
            if (tokens_[p].size() != 4 || !all_digits(tokens_[p])) {
                continue;
            }
            const int year = std::stoi(tokens_[p]);
            if (year < 1900 || year > 2100) {
                continue;
            }
            if (const auto* date = date_field()) {
                plan_.year = year;
                plan_.year_field = date->name;
            }
            return;
        }
    }

    void apply_defaults() {
        // Done before the other defaults because a failed scatter changes the mark and clears
        // mark_asked, which the choices below depend on.
        if (plan_.mark == Mark::kPoint) {
            plan_.scatter = read_scatter();
        }
        // With nothing named to aggregate, the entity's headline measure is used; if it has none,
        // the chart counts rows, which needs no numeric field.
        if (plan_.aggregate != Aggregate::kCount && plan_.measures.empty()) {
            if (const auto* measure = default_measure()) {
                plan_.measures.push_back(measure->name);
            } else {
                plan_.aggregate = Aggregate::kCount;
            }
        }
        // With the axis already settled, only the mark may be missing: a line along time, bars for
        // categories. A scatter arrives here with its mark asked for, so its points are kept.
        if (plan_.group || plan_.scatter) {
            if (!plan_.mark_asked) {
                plan_.mark = plan_.group && plan_.group->time ? Mark::kLine : Mark::kBar;
            }
            return;
        }
        const auto* date = date_field();
        const auto* dimension = entity_.first(FieldRole::kDimension);
        // Asking for a line or an area suggests time. For an entity with both a date and a
        // category, "ventas" alone gives bars by category, while "línea de ventas" gives months.
        // An entity with neither keeps no grouping.
        const bool along_time = plan_.mark_asked && (plan_.mark == Mark::kLine || plan_.mark == Mark::kArea);
        if (date != nullptr && (along_time || dimension == nullptr)) {
            plan_.group = Grouping{date->name, true, TimeUnit::kMonth};
        } else if (dimension != nullptr) {
            plan_.group = Grouping{dimension->name, false, std::nullopt};
        }
        if (!plan_.mark_asked) {
            plan_.mark = plan_.group && plan_.group->time ? Mark::kLine : Mark::kBar;
        }
    }

    // Two numeric fields: the ones named, else the entity's first measures.
    bool read_scatter() {
        // Starts from the measures named and tops up from the entity's own. With "Importe" named
        // and measures Importe and Cantidad available, the axes become Importe and Cantidad.
        std::vector<std::string> axes = plan_.measures;
        for (const auto* measure : entity_.with_role(FieldRole::kMeasure)) {
            if (axes.size() >= 2) {
                break;
            }
            if (std::find(axes.begin(), axes.end(), measure->name) == axes.end()) {
                axes.push_back(measure->name);
            }
        }
        // Two axes cannot be filled, so the request is treated as if no mark had been asked for,
        // and apply_defaults() may still turn the bar into a line along time. The measures found
        // so far are left untouched.
        if (axes.size() < 2) {
            plan_.mark = Mark::kBar;
            plan_.mark_asked = false;
            return false;
        }
        // Up to three measures may have been named; a scatter keeps the first two.
        axes.resize(2);
        plan_.measures = axes;
        // Counting would ignore the two fields that were just chosen as axes, so the aggregate
        // goes back to a sum.
        if (plan_.aggregate == Aggregate::kCount) {
            plan_.aggregate = Aggregate::kSum;
        }
        return true;
    }

    // The first of the ordered measures is accepted only if it really is a headline one. Otherwise
    // the result is nullptr and apply_defaults() counts rows.
    const FieldProfile* default_measure() const {
        const auto measures = entity_.measures_headline_first();
        return !measures.empty() && is_headline_measure(*measures.front()) ? measures.front() : nullptr;
    }

    Words tokens_;
    // Held by reference: the mentions and the finished plan point into the same object, so it must
    // not be copied or moved while they are in use.
    const EntityProfile& entity_;
    std::vector<Mention> mentions_;
    // One flag per token, true while a mention owns it. Any change to mentions_ has to be matched
    // here, or keywords would be missed or read twice.
    std::vector<bool> used_;
    std::set<std::string> grouped_;
    ChartPlan plan_;
    bool counting_ = false;
    bool averaging_ = false;
    bool extreme_ = false;
};

// True when each word is chart vocabulary, a quantity or a four-digit number. One unfamiliar word
// is enough to fail, so a request about something the data does not hold is not answered with an
// unrelated chart.
bool only_chart_talk(const Words& tokens) {
    return !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [](const std::string& word) {
        return is_one_of(word, kChartTalk) || count_word(word) || (word.size() == 4 && all_digits(word));
    });
}

// Filters out requests made of filler alone: "quiero ver" gives false, while "hazme un gráfico"
// passes because of its last word.
bool asks_for_something(const Words& tokens) {
    return std::any_of(tokens.begin(), tokens.end(), [](const std::string& word) {
        return !is_one_of(word,
                          {"un",     "una", "el",   "la",      "los",       "las", "de",   "del", "en",
                           "y",      "me",  "mi",   "mis",     "a",         "al",  "que",  "con", "para",
                           "quiero", "ver", "dame", "muestra", "muestrame", "haz", "hazme"});
    });
}

}  // namespace

std::optional<ChartPlan> read_chart_request(std::string_view request,
                                            const std::vector<EntityProfile>& entities) {
    const auto tokens = words(request);
    const EntityProfile* best = nullptr;
    std::vector<Mention> best_mentions;
    std::size_t best_cover = 0;
    for (const auto& entity : entities) {
        auto mentions = mentions_of(tokens, entity);
        // For "ventas por región", an entity "Ventas" with a field "Región" covers two words and
        // one called "Clientes" with the same field covers one, so the first is chosen.
        const auto cover = covered_words(mentions);
        if (cover == 0) {
            continue;
        }
        // More of the request read wins; then the entity the request names; then the
        // larger one (entities come largest first).
        if (best == nullptr || cover > best_cover ||
            (cover == best_cover && names_entity(mentions) && !names_entity(best_mentions))) {
            best = &entity;
            best_cover = cover;
            best_mentions = std::move(mentions);
        }
    }
    if (best == nullptr) {
        // Nothing of the data named: only a request made of chart words is answered, by
        // the largest entity.
        if (entities.empty() || !only_chart_talk(tokens) || !asks_for_something(tokens)) {
            return std::nullopt;
        }
        best = &entities.front();
    }
    // When nothing was named the mentions are empty, so the plan comes from the keywords and the
    // defaults of the largest entity. `best` points into `entities`, and so does the returned
    // plan.
    return RequestReader(tokens, *best, std::move(best_mentions)).read();
}

}  // namespace devserver::analysis
