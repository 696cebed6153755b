/*
 * Turns a Spanish request into a ChartPlan. read_chart_request splits it into folded words, picks
 * the entity whose mentions cover the largest part of it, and runs RequestReader on that entity.
 * The reader makes several passes over the same tokens and marks in used_ the words a pass has
 * taken, so later passes can leave them alone; grouped_ and filtered_ do the same for fields. The
 * order of the passes matters for that reason. Words left unread become notes, and apply_defaults
 * then fills the gaps. The plan keeps a pointer into the caller's entities, which must outlive it.
 */
#include "devserver/analysis/request_reader.h"

#include <algorithm>
#include <set>

#include "devserver/analysis/business_words.h"
#include "devserver/analysis/field_match.h"
#include "devserver/analysis/spanish_text.h"
#include "devserver/analysis/time_phrases.h"
#include "devserver/common/text.h"

namespace devserver::analysis {

namespace {

// Compares with ASCII digits directly, so the result does not depend on the locale and the bytes
// of accented letters simply fail. Empty text is not a number.
bool all_digits(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads a group count from 1 to 100, in digits or as one of the listed words. The three-digit
// limit keeps std::stoul from overflowing and leaves years alone: "2026" fails on length, "150" on
// range, and "007" gives 7.
std::optional<std::size_t> count_word(std::string_view word) {
    static const std::pair<std::string_view, std::size_t> kNumbers[] = {
        {"uno", 1},  {"dos", 2},   {"tres", 3},  {"cuatro", 4}, {"cinco", 5},   {"seis", 6},   {"siete", 7},
        {"ocho", 8}, {"nueve", 9}, {"diez", 10}, {"doce", 12},  {"quince", 15}, {"veinte", 20}};
    if (all_digits(word) && word.size() <= 3) {
        const auto n = static_cast<std::size_t>(std::stoul(std::string(word)));
        return n >= 1 && n <= 100 ? std::optional(n) : std::nullopt;
    }
    for (const auto& [name, n] : kNumbers) {
        if (word == name) {
            return n;
        }
    }
    return std::nullopt;
}

const std::initializer_list<std::string_view> kTimeWords{"evolucion", "tendencia", "historico",
                                                         "historia",  "temporal",  "cronologico"};
const std::initializer_list<std::string_view> kGroupMarkers{"por", "cada", "segun"};
// "cada" is here as well as among the group markers, so that "por cada región" skips on to
// "región".
const std::initializer_list<std::string_view> kArticles{"el", "la",   "los", "las", "lo",
                                                        "su", "cada", "un",  "una"};
const std::initializer_list<std::string_view> kCompareWords{
    "contra",   "vs",          "versus",      "frente",     "compara",
    "comparar", "comparacion", "comparativa", "comparando", "compare"};
const std::initializer_list<std::string_view> kExcludeWords{"sin",   "excepto", "salvo",   "excluyendo",
                                                            "menos", "fuera",   "quitando"};
const std::initializer_list<std::string_view> kHighWords{"mejor", "mayor", "top",    "principal",
                                                         "mas",   "alto",  "primero"};
const std::initializer_list<std::string_view> kLowWords{"peor", "menor", "menos", "bajo", "bottom"};

// Changes an ASCII capital only. A name starting with "Á" keeps it, since that letter takes two
// bytes in UTF-8.
std::string lower_first(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// "regiones", "categorías", "clientes": a field's name as the plural of what it holds.
std::string plural_name(const std::string& name) {
    auto words_of = lower_first(display_name(name));
    if (words_of.find(' ') != std::string::npos) {
        return "los valores de " + name;
    }
    const auto ends = [&](std::string_view tail) {
        return words_of.size() >= tail.size() &&
               words_of.compare(words_of.size() - tail.size(), tail.size(), tail) == 0;
    };
    // "ó" takes two bytes in UTF-8, so the ending is three bytes long: "región" loses three and
    // gains "ones", which gives "regiones".
    if (ends("ón")) {
        return words_of.substr(0, words_of.size() - 3) + "ones";
    }
    // A name ending in s is taken as plural already. After that a final vowel adds s and other
    // endings add es: "categoría" gives "categorías", "color" gives "colores".
    if (ends("s")) {
        return words_of;
    }
    if (ends("a") || ends("e") || ends("i") || ends("o") || ends("u") || ends("á") || ends("é") ||
        ends("í") || ends("ó") || ends("ú")) {
        return words_of + "s";
    }
    return words_of + "es";
}

// Guesses the gender from the folded ending: "Categoría" by its a, "Región" by "ion", "Ciudad" by
// "dad". The size checks keep size() - 3 from wrapping around on short names.
bool feminine_name(const std::string& name) {
    const auto folded = text::fold(name);
    return !folded.empty() &&
           (folded.back() == 'a' || (folded.size() > 2 && folded.substr(folded.size() - 3) == "ion") ||
            (folded.size() > 2 && folded.substr(folded.size() - 3) == "dad"));
}

// Reads one request against one entity, and is meant to be used once, since the passes change its
// state. tokens_, typed_ and used_ are addressed by the same word positions. The entity and the
// fields behind the mentions are borrowed, so the caller keeps them alive.
class RequestReader {
public:
    // used_ is sized from the tokens_ member, which is declared first and so already holds the
    // moved words. The words of the mentions start out as taken, which keeps a field's name from
    // being read as a keyword.
    RequestReader(Words tokens, std::vector<std::string> typed, const EntityProfile& entity,
                  std::vector<Mention> mentions)
        : tokens_(std::move(tokens)),
          typed_(std::move(typed)),
          entity_(entity),
          mentions_(std::move(mentions)),
          used_(tokens_.size(), false) {
        for (const auto& mention : mentions_) {
            mark(mention.position, mention.position + mention.length);
        }
    }

    // Aggregate words go first because they may give back a word that a mention had taken.
    // Groupings come before filters, and both before measures, as grouped_ and filtered_ decide
    // which fields remain. Filters also precede the limit, so the 6 of "6 cilindros" and the
    // "menos" of "menos Lima" are gone by then. read_leftovers needs the marks of the passes
    // before it, and the defaults need what those passes found.
    ChartPlan read() {
        plan_.entity = &entity_;
        read_aggregate_words();
        read_time();
        read_groupings();
        read_filters();
        read_measures();
        read_mark();
        read_limit();
        read_leftovers();
        apply_defaults();
        return plan_;
    }

private:
    // The range is half-open and clipped at the last word, so a caller may pass an end beyond the
    // request.
    void mark(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < used_.size(); ++i) {
            used_[i] = true;
        }
    }
    // A keyword counts only where no field was named: "Área" may be a field.
    bool keyword(std::size_t p, std::initializer_list<std::string_view> choices) const {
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
    // Gives an empty view past the end, so callers can look ahead at p + 1 or p + 2 without a
    // bounds check.
    std::string_view at(std::size_t p) const { return p < tokens_.size() ? tokens_[p] : std::string_view(); }
    // Matches the first word of a mention, while mention_covering accepts a position inside one
    // too. Looking ahead for a name uses the first, walking back from a word uses the second.
    const Mention* mention_at(std::size_t p) const {
        for (const auto& mention : mentions_) {
            if (mention.position == p) {
                return &mention;
            }
        }
        return nullptr;
    }
    const Mention* mention_covering(std::size_t p) const {
        for (const auto& mention : mentions_) {
            if (mention.position <= p && p < mention.position + mention.length) {
                return &mention;
            }
        }
        return nullptr;
    }
    std::size_t skip_articles(std::size_t p) const {
        while (p < tokens_.size() && !used_[p] && is_one_of(tokens_[p], kArticles)) {
            ++p;
        }
        return p;
    }
    const FieldProfile* first_named(FieldRole role) const {
        for (const auto& mention : mentions_) {
            if (mention.kind == Mention::Kind::kField && mention.field->role == role) {
                return mention.field;
            }
        }
        return nullptr;
    }
    // A date field named in the request wins over the entity's first one. Null means the entity
    // has no dates, and the callers must handle it.
    const FieldProfile* date_field() const {
        const auto* named = first_named(FieldRole::kDate);
        return named != nullptr ? named : entity_.first(FieldRole::kDate);
    }
    // Stands in for a date where a table stores plain years: a field of whole numbers with a
    // synonym of "año" in its name.
    const FieldProfile* year_field() const {
        for (const auto& field : entity_.fields) {
            if (field.integers && std::any_of(field.name_words.begin(), field.name_words.end(),
                                              [](const std::string& w) { return synonyms(w, "año"); })) {
                return &field;
            }
        }
        return nullptr;
    }
    std::string typed(std::size_t p) const { return p < typed_.size() ? typed_[p] : std::string(at(p)); }
    // The first refusal stays, so the reply gives the earliest problem found, and passes can go on
    // without overwriting it.
    void refuse(std::string why) {
        if (plan_.refusal.empty()) {
            plan_.refusal = std::move(why);
        }
    }

    // "cantidad de ventas", "número de clientes", "total de cantidad": the first word is
    // the aggregation even when a field carries its name.
    void read_aggregate_words() {
        // Take "cantidad de ventas" with a field Cantidad and an entity Ventas: the mention of
        // Cantidad is erased and its word set free, so the loop below can read it as a count. The
        // iterator goes on from the return value of erase, and next must not be used after that
        // call, since it points into the same vector.
        for (auto it = mentions_.begin(); it != mentions_.end();) {
            const auto p = it->position;
            const bool op_word = it->kind == Mention::Kind::kField && it->length == 1 &&
                                 is_one_of(tokens_[p], {"cantidad", "numero", "total", "suma", "promedio"});
            const auto* next = mention_at(p + 2);
            if (op_word && (at(p + 1) == "de" || at(p + 1) == "del") && next != nullptr &&
                next->kind != Mention::Kind::kValue) {
                used_[p] = false;
                if (is_one_of(tokens_[p], {"cantidad", "numero"}) && next->kind == Mention::Kind::kEntity) {
                    counting_ = true;
                }
                it = mentions_.erase(it);
                continue;
            }
            ++it;
        }
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (used_[p]) {
                continue;
            }
            const auto& word = tokens_[p];
            if (word == "cuantos" || word == "cuantas" || is_one_of(word, {"conteo", "contar", "cuenta"}) ||
                (is_one_of(word, {"numero", "cantidad"}) && at(p + 1) == "de")) {
                counting_ = true;
                aggregate_at_ = p;
            } else if (is_one_of(word, {"promedio", "media", "medio", "average", "promedia"})) {
                asked_ = Aggregate::kMean;
                aggregate_at_ = p;
            } else if (is_one_of(word, {"maximo", "maxima", "max"})) {
                asked_ = Aggregate::kMax;
                aggregate_at_ = p;
            } else if (is_one_of(word, {"minimo", "minima", "min"})) {
                asked_ = Aggregate::kMin;
                aggregate_at_ = p;
            } else if (is_one_of(word, {"suma", "sumar", "total"})) {
                // A sum gives way to an aggregate read before it, so "promedio del total" stays an
                // average. A later average, maximum or minimum replaces the sum.
                if (!asked_) {
                    asked_ = Aggregate::kSum;
                }
                aggregate_at_ = p;
            } else if (is_one_of(word, {"porcentaje", "participacion", "proporcion", "share", "distribucion",
                                        "reparto"})) {
                plan_.share = true;
            } else {
                continue;
            }
            used_[p] = true;
        }
    }

    void read_time() {
        auto periods = read_periods(tokens_, used_);
        if (periods.empty()) {
            return;
        }
        const auto* date = date_field();
        if (date == nullptr) {
            // "en 2020" of a table with a field of years and no dates: that field's value.
            const auto* years = year_field();
            // A single period becomes an ordinary filter when its four-character label, such as
            // "2020", is among the values profiled for the field of years. Other periods, or
            // several at once, fall through to the refusal.
            if (periods.size() == 1 && years != nullptr && periods.front().label.size() == 4 &&
                std::find(years->values.begin(), years->values.end(), periods.front().label) !=
                    years->values.end()) {
                add_filter(*years, periods.front().label, false);
                filtered_.insert(years->name);
                return;
            }
            refuse("No encontré fechas en " + display_name(entity_.entity.name) + " para filtrar por «" +
                   periods.front().label + "».");
            return;
        }
        plan_.period_field = date->name;
        if (periods.size() == 1) {
            plan_.period = periods.front();
        } else {
            // Two or more periods are kept apart for comparison. apply_defaults looks at this list
            // to choose bars and to turn off the filling of gaps.
            plan_.compared = std::move(periods);
        }
    }

    // What stands after "por": a field, or a unit of time. `end` is the word after it.
    std::optional<Grouping> grouping_at(std::size_t p, std::size_t& end) {
        // A success records the field in grouped_ (for a named field) and moves end past what was
        // read. A nullopt may still leave something behind: a note, a refusal, or an entry in
        // unknown_groups.
        p = skip_articles(p);
        if (p >= tokens_.size()) {
            return std::nullopt;
        }
        if (const auto* mention = mention_at(p);
            mention != nullptr && mention->kind == Mention::Kind::kField) {
            const auto* field = mention->field;
            if (field->role == FieldRole::kDate) {
                grouped_.insert(field->name);
                end = p + mention->length;
                // "por fecha de pago por mes" is read by the loop; "por fecha" alone by the span.
                return Grouping{field->name, true, std::nullopt};
            }
            // "los 3 mejores productos por importe": a measure after "por" ranks, it
            // does not group; a number of few whole values ("por cilindros") groups.
            if (field->many_values) {
                // Taken before the kOther test below, because a text of many values, such as
                // Cliente, has that role and would be turned down.
                grouped_.insert(field->name);
                end = p + mention->length;
                return Grouping{field->name, false, std::nullopt};
            }
            if (field->role == FieldRole::kOther) {
                mark(p, p + mention->length);
                plan_.notes.push_back("No puedo agrupar por " + field->name +
                                      ": casi cada fila tiene un valor propio.");
                return std::nullopt;
            }
            // Returning without an entry in grouped_ leaves the field to read_measures: in "top 3
            // productos por importe", Importe becomes what is measured.
            if (!field->groupable() || (field->role == FieldRole::kMeasure && !numbers_group(*field))) {
                return std::nullopt;
            }
            grouped_.insert(field->name);
            end = p + mention->length;
            return Grouping{field->name, false, std::nullopt};
        }
        // A unit of time needs a date field to cut up. Without one the request is refused here,
        // and marking the word keeps it out of the leftovers.
        if (const auto unit = unit_word(tokens_[p]); unit && !used_[p]) {
            used_[p] = true;
            end = p + 1;
            if (const auto* date = date_field()) {
                return Grouping{date->name, true, unit};
            }
            refuse("No encontré fechas en " + display_name(entity_.entity.name) + " para agrupar por «" +
                   typed(p) + "».");
            return std::nullopt;
        }
        if (!used_[p] && unknown_unit_word(tokens_[p])) {
            used_[p] = true;
            refuse("No sé agrupar por «" + typed(p) +
                   "»: puedo agrupar por día, semana, mes, trimestre o año.");
            return std::nullopt;
        }
        // A word the entity does not know; one the reader uses otherwise (a chart word,
        // a limit) is not a grouping asked for.
        if (!used_[p] && !filler_word(tokens_[p]) && !count_word(tokens_[p]) && !all_digits(tokens_[p]) &&
            !is_one_of(tokens_[p], {"ejemplo", "favor"})) {
            // Marked so that read_leftovers does not report the word a second time. The entry in
            // unknown_groups also tells apply_defaults that groups were wanted, so it looks for a
            // grouping itself.
            used_[p] = true;
            plan_.unknown_groups.push_back(tokens_[p]);
        }
        return std::nullopt;
    }

    // A number of few whole values groups ("por cilindros") unless it is an amount
    // ("cantidad") or the request names a category to rank by it ("top 3 regiones por
    // cantidad").
    bool numbers_group(const FieldProfile& field) const {
        if (!field.integers || is_headline_measure(field) ||
            std::any_of(field.name_words.begin(), field.name_words.end(),
                        [](const std::string& w) { return synonyms(w, "cantidad"); })) {
            return false;
        }
        // Relies on read_limit not having run yet: that pass marks the ranking words, and
        // any_keyword skips marked ones. Running it earlier would leave ranks false for "top 3
        // regiones por cilindros".
        const bool ranks = any_keyword(kHighWords) || any_keyword(kLowWords);
        return !ranks || std::none_of(mentions_.begin(), mentions_.end(), [](const Mention& m) {
            return m.kind == Mention::Kind::kField && m.field->role == FieldRole::kDimension &&
                   !m.field->boolean;
        });
    }

    // Collects groupings in three ways: after "por" and its like, from a bare category name, and
    // from words about time. Then it keeps two, the axis in group and a second field in series;
    // further ones are dropped.
    void read_groupings() {
        std::vector<Grouping> found;
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (!keyword(p, kGroupMarkers)) {
                continue;
            }
            used_[p] = true;
            std::size_t end = p + 1;
            auto group = grouping_at(p + 1, end);
            if (!group) {
                continue;
            }
            found.push_back(*group);
            // "por región y producto"; "por región y por mes" is read by this loop.
            while (end < tokens_.size() && (tokens_[end] == "y" || tokens_[end] == "e") &&
                   !keyword(end + 1, kGroupMarkers)) {
                // The start position is copied into the call before end is rewritten, so end can
                // serve both as input and as result.
                auto more = grouping_at(end + 1, end);
                if (!more) {
                    break;
                }
                used_[end - 1] = true;
                found.push_back(*more);
            }
        }
        // "los 3 productos con más ventas": a category named without "por" groups too.
        if (std::none_of(found.begin(), found.end(), [](const Grouping& g) { return !g.time; })) {
            // Runs when no category has been found so far and takes one, the first in request
            // order that fits. A field followed by its own value, as in "región Cusco", is left to
            // the filters.
            for (const auto& mention : mentions_) {
                const auto* field = mention.field;
                if (mention.kind == Mention::Kind::kField &&
                    (field->role == FieldRole::kDimension || field->many_values) && !field->boolean &&
                    grouped_.count(field->name) == 0 && !value_follows(mention)) {
                    grouped_.insert(field->name);
                    found.push_back(Grouping{field->name, false, std::nullopt});
                    break;
                }
            }
        }
        // "ventas mensuales", "evolución del total": time without "por".
        std::optional<TimeUnit> adjective;
        bool evolution = false;
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (keyword(p, {"mensual", "mensualmente", "anual", "anualmente", "diario", "diaria",
                            "diariamente", "semanal", "semanalmente", "trimestral", "trimestralmente"})) {
                adjective = unit_word(tokens_[p]);
                used_[p] = true;
            }
            // "tiempo" needs "el" before it, as in "en el tiempo"; other uses of the word do not
            // ask for an evolution.
            if (keyword(p, kTimeWords) || (keyword(p, {"tiempo"}) && p > 0 && tokens_[p - 1] == "el")) {
                evolution = true;
                used_[p] = true;
            }
        }
        const bool has_time =
            std::any_of(found.begin(), found.end(), [](const Grouping& g) { return g.time; });
        if (!has_time && (adjective || evolution)) {
            // Without a date field the words of time are dropped and the other groupings stand as
            // they are. Nothing is refused here, unlike for "por mes".
            if (const auto* date = date_field()) {
                // Time reads best along the axis: the category becomes the colour.
                found.insert(found.begin(), Grouping{date->name, true, adjective.value_or(TimeUnit::kMonth)});
            }
        }
        for (auto& group : found) {
            // A date grouped by name takes the unit of the adjective, so "ventas mensuales por
            // fecha" groups Fecha by month. With an evolution word alone the unit is also the
            // month.
            if (group.time && !group.unit && (adjective || evolution)) {
                group.unit = adjective.value_or(TimeUnit::kMonth);
            }
        }
        // "por fecha por mes": the unit after a date field is that field's.
        for (std::size_t i = 0; i + 1 < found.size(); ++i) {
            if (found[i].time && !found[i].unit && found[i + 1].time && found[i + 1].unit) {
                // A date without a unit and the unit after it merge into one entry: [Fecha, Fecha
                // by month] becomes [Fecha by month]. The first entry's field is kept, which
                // matters in a table with several dates.
                found[i].unit = found[i + 1].unit;
                found.erase(found.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
        }
        // A time grouping goes first whatever the word order: it is the axis.
        std::stable_partition(found.begin(), found.end(), [](const Grouping& g) { return g.time; });
        if (!found.empty()) {
            plan_.group = found[0];
        }
        // "por mes y año" gives two groupings on the same date field. The second is dropped, since
        // a series has to be another field than the axis.
        if (found.size() > 1 && found[1].field != found[0].field) {
            plan_.series = found[1];
        }
    }

    // "región Cusco": the field is named to say which value follows.
    bool value_follows(const Mention& mention) const {
        const auto* next = mention_at(mention.position + mention.length);
        return next != nullptr && next->kind == Mention::Kind::kValue && next->field == mention.field;
    }

    // "sin Lima", "excepto la región Lima", "sin Lima ni Cusco", "no pagados".
    bool negated_before(std::size_t p, const FieldProfile& field) const {
        // Walks left over articles, connectors and words already read as the same field, and
        // decides on the first other word. In "sin Lima ni Cusco", starting from Cusco, it passes
        // "ni" and "Lima" and stops at "sin". Reaching the start means no negation. Fields are
        // compared by address, so the argument must be the entity's own object and not a copy.
        std::size_t q = p;
        while (q > 0) {
            --q;
            const auto* before = mention_covering(q);
            if (is_one_of(tokens_[q], kArticles) ||
                is_one_of(tokens_[q], {"ni", "y", "e", "o", "de", "del"}) ||
                (before != nullptr && before->field == &field)) {
                continue;
            }
            return is_one_of(tokens_[q], kExcludeWords) || tokens_[q] == "no";
        }
        return false;
    }

    // Keeps one filter per field and sense. "Lima y Cusco" becomes a single filter with two
    // values, which the comparison test in read_filters counts. A repeated value is ignored, and
    // the kept and excluded values of a field stay in separate filters.
    void add_filter(const FieldProfile& field, const std::string& value, bool exclude) {
        for (auto& filter : plan_.filters) {
            if (filter.field == field.name && filter.exclude == exclude) {
                if (std::find(filter.values.begin(), filter.values.end(), value) == filter.values.end()) {
                    filter.values.push_back(value);
                }
                return;
            }
        }
        plan_.filters.push_back({field.name, {value}, exclude});
    }

    void read_filters() {
        for (const auto& mention : mentions_) {
            if (mention.kind == Mention::Kind::kValue) {
                const bool exclude = negated_before(mention.position, *mention.field);
                if (exclude) {
                    mark_negation(mention.position);
                }
                add_filter(*mention.field, mention.value, exclude);
                // Recording the field keeps it out of the measures and, unless its values are
                // compared, out of the default grouping.
                filtered_.insert(mention.field->name);
                continue;
            }
            // "pedidos pagados", "sin envío gratis": a yes/no field named outside a
            // grouping keeps the rows where it holds (or does not).
            if (mention.kind == Mention::Kind::kField && mention.field->boolean &&
                grouped_.count(mention.field->name) == 0) {
                const bool exclude = negated_before(mention.position, *mention.field);
                if (exclude) {
                    mark_negation(mention.position);
                }
                // The negation moves into the value and exclude stays false: "sin envío gratis"
                // keeps the rows labelled "No".
                add_filter(*mention.field, exclude ? "No" : "Sí", false);
                filtered_.insert(mention.field->name);
            }
        }
        // "de 6 cilindros", "con 4 cilindros": a value of a field of few numbers.
        for (std::size_t p = 0; p + 1 < tokens_.size(); ++p) {
            const auto* next = mention_at(p + 1);
            if (used_[p] || !all_digits(tokens_[p]) || next == nullptr ||
                next->kind != Mention::Kind::kField || !next->field->integers ||
                grouped_.count(next->field->name) > 0) {
                continue;
            }
            const auto& values = next->field->values;
            // In "de 6 cilindros" the 6 must be one of the field's known labels, compared as text.
            // A number that is not among them stays unread, and read_limit may then take it as a
            // limit because a field name follows it.
            if (std::find(values.begin(), values.end(), tokens_[p]) != values.end()) {
                used_[p] = true;
                add_filter(*next->field, tokens_[p], negated_before(p, *next->field));
                filtered_.insert(next->field->name);
            }
        }
        if (any_keyword(kCompareWords)) {
            for (std::size_t p = 0; p < tokens_.size(); ++p) {
                if (keyword(p, kCompareWords)) {
                    used_[p] = true;
                }
            }
            comparing_ = true;
        }
        for (const auto& filter : plan_.filters) {
            // The first filter with two or more kept values is the one compared, and the loop
            // stops there, since the plan has one group and one series to offer.
            if (filter.exclude || filter.values.size() < 2 || !comparing_) {
                continue;
            }
            // "Lima vs Cusco por mes": each value its own colour, or its own bar.
            plan_.compare_values = true;
            const Grouping by_value{filter.field, false, std::nullopt};
            if (!plan_.group) {
                plan_.group = by_value;
            } else if (plan_.group->field != filter.field && !plan_.series) {
                // The grouping already asked for, such as the month, stays the axis and the values
                // become the series. If both places are taken, compare_values alone records the
                // comparison.
                plan_.series = by_value;
            }
            break;
        }
    }

    // Goes back to the nearest negating word without testing what lies between, so call it only
    // after negated_before has returned true for the same position.
    void mark_negation(std::size_t p) {
        while (p > 0) {
            --p;
            if (is_one_of(tokens_[p], kExcludeWords) || tokens_[p] == "no") {
                used_[p] = true;
                return;
            }
        }
    }

    void read_measures() {
        for (const auto& mention : mentions_) {
            const auto* field = mention.field;
            // A date stored as serial days is numeric as well, hence the separate test of its
            // role. Fields that group or filter are passed over, so "por cilindros" does not also
            // add up the cylinders.
            if (mention.kind != Mention::Kind::kField || grouped_.count(field->name) > 0 ||
                filtered_.count(field->name) > 0 || !field->numeric || field->role == FieldRole::kDate ||
                field->boolean) {
                continue;
            }
            if (std::find(plan_.measures.begin(), plan_.measures.end(), field->name) ==
                plan_.measures.end()) {
                plan_.measures.push_back(field->name);
            }
        }
        // Keeps the three named first, as the mentions come in request order.
        if (plan_.measures.size() > 3) {
            plan_.measures.resize(3);
        }
        // An aggregate of something the data does not have: "promedio de edad".
        if (asked_ && aggregate_at_ && plan_.measures.empty()) {
            // Looks past "de" and articles for the object of the last aggregate word. In "promedio
            // de edad" that is "edad", which no mention covers. Refusing here avoids an answer
            // with the average of some other field, which default_measure could otherwise supply.
            std::size_t p = *aggregate_at_ + 1;
            while (p < tokens_.size() && !used_[p] &&
                   is_one_of(tokens_[p], {"de", "del", "el", "la", "los", "las"})) {
                ++p;
            }
            if (p < tokens_.size() && !used_[p] && !filler_word(tokens_[p]) && !all_digits(tokens_[p]) &&
                mention_covering(p) == nullptr) {
                refuse("No encontré «" + typed(p) + "» en " + display_name(entity_.entity.name) + ".");
                used_[p] = true;
            }
        }
        if (asked_) {
            plan_.aggregate = *asked_;
        } else if (!plan_.measures.empty() && rate_measure(plan_.measures.front())) {
            // "precio por categoría": prices are averaged, not added up.
            plan_.aggregate = Aggregate::kMean;
        }
        // "cuántos" counts rows unless the request also names what to add up.
        if (counting_ && plan_.measures.empty()) {
            plan_.aggregate = Aggregate::kCount;
        } else if (counting_ && !asked_) {
            // Also overrides the average that a rate field may have been given just above.
            plan_.aggregate = Aggregate::kSum;
        }
    }

    bool rate_measure(const std::string& name) const {
        const auto* field = entity_.field(name);
        return field != nullptr && std::any_of(field->name_words.begin(), field->name_words.end(),
                                               [](const std::string& w) { return names_rate(w); });
    }

    void read_mark() {
        // The first chart word found decides; the lists are checked in this order.
        const auto ask = [this](std::initializer_list<std::string_view> choices, Mark mark) {
            // The words stay unmarked here, and mark_asked makes the later calls do nothing, so
            // the order of the calls ranks the charts: a request with both "barra" and "linea"
            // gets bars. The loop after the calls does the marking, and it also takes words such
            // as "grafico" that choose no mark by themselves.
            if (!plan_.mark_asked && any_keyword(choices)) {
                plan_.mark = mark;
                plan_.mark_asked = true;
            }
        };
        ask({"barra", "columna", "histograma"}, Mark::kBar);
        ask({"linea", "lineal"}, Mark::kLine);
        ask({"torta", "pastel", "circular", "dona", "pie", "queso"}, Mark::kArc);
        ask({"area"}, Mark::kArea);
        ask({"dispersion", "scatter", "punto", "correlacion", "relacion"}, Mark::kPoint);
        ask({"calor", "heatmap"}, Mark::kRect);
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (keyword(p, {"barra",      "columna",  "histograma", "linea",       "lineal",   "torta",
                            "pastel",     "circular", "dona",       "pie",         "queso",    "area",
                            "dispersion", "scatter",  "punto",      "correlacion", "relacion", "calor",
                            "heatmap",    "mapa",     "grafico",    "grafica"})) {
                used_[p] = true;
            }
        }
    }

    void read_limit() {
        // "de mayor a menor" orders; it does not limit.
        for (std::size_t p = 0; p + 2 < tokens_.size(); ++p) {
            if (keyword(p, {"de"}) && keyword(p + 1, {"mayor", "menor", "mas", "menos"}) &&
                keyword(p + 2, {"a"})) {
                // "de menor a mayor" sets lowest. Marking the four words hides "mayor" and "menor"
                // from the loop below, which would otherwise read them as a ranking.
                plan_.lowest = is_one_of(tokens_[p + 1], {"menor", "menos"});
                mark(p, p + 4);
            }
        }
        bool high = false;
        bool low = false;
        bool superlative = false;
        bool plural = false;
        bool singular_article = false;
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (keyword(p, kLowWords)) {
                low = true;
            } else if (keyword(p, kHighWords)) {
                high = true;
            } else {
                continue;
            }
            used_[p] = true;
            const auto& word = tokens_[p];
            // "mayor" and "menor" compare ("con mayor precio"); "mayores", "mejores",
            // "top" pick.
            if (is_one_of(word, {"mejor", "peor", "top", "principal", "primero"}) || word == "mayores" ||
                word == "menores") {
                superlative = true;
                // The final s tells "mejores" from "mejor", which later decides between five
                // groups and one. "top" has no plural form and counts as one.
                plural = plural || word.back() == 's' || word == "top";
            }
            if (p > 0 && (tokens_[p - 1] == "el" || tokens_[p - 1] == "la")) {
                singular_article = true;
            }
        }
        std::optional<std::size_t> n;
        // Takes the first unread number whose neighbours show it to be a count of groups. A number
        // in another place is left alone and does not cut the chart.
        for (std::size_t p = 0; p < tokens_.size() && !n; ++p) {
            if (used_[p]) {
                continue;
            }
            const auto count = count_word(tokens_[p]);
            if (!count) {
                continue;
            }
            // "top 10", "los 5 productos", "los 3 con menos", "¿cuáles son los 3?".
            const bool after_top = p > 0 && tokens_[p - 1] == "top";
            const bool after_article = p > 0 && (tokens_[p - 1] == "los" || tokens_[p - 1] == "las");
            // Uses is_one_of and not keyword(), because the loop above has already marked the
            // ranking words. With keyword(), the 3 of "3 mejores" would go unnoticed.
            const bool before_rank =
                p + 1 < tokens_.size() &&
                (is_one_of(tokens_[p + 1], kHighWords) || is_one_of(tokens_[p + 1], kLowWords) ||
                 (mention_at(p + 1) != nullptr && mention_at(p + 1)->kind == Mention::Kind::kField));
            if (after_top || after_article || before_rank) {
                n = count;
                used_[p] = true;
            }
        }
        // "el producto con más ventas" is one: the article says so.
        for (std::size_t p = 0; p + 1 < tokens_.size() && !singular_article; ++p) {
            // For "el producto con más ventas", p is at "el", the field at p + 1 and "con" at p +
            // 2. The flag has no effect alone: a limit of 1 also needs a high or low word, here
            // "más".
            if ((tokens_[p] == "el" || tokens_[p] == "la") && mention_at(p + 1) != nullptr &&
                mention_at(p + 1)->kind == Mention::Kind::kField && mention_at(p + 1)->field->groupable() &&
                (at(p + 2) == "con" || at(p + 2) == "que")) {
                singular_article = true;
            }
        }
        if (n) {
            // A written number wins over the guesses below: "los 3 mejores productos" gives 3, not
            // 5.
            plan_.limit = n;
        } else if (superlative) {
            // "el mejor producto" is one; "los mejores productos" and "top" alone are five.
            plan_.limit = plural ? 5 : 1;
        } else if ((high || low) && singular_article) {
            plan_.limit = 1;
        }
        // With both high and low words the direction is unclear, so lowest keeps what "de mayor a
        // menor" gave it, or its default.
        if (low && !high) {
            plan_.lowest = true;
        }
        // "más vendidos", "los que menos": an order of groups, not one figure.
        ranking_ = high || low;
    }

    // Words that were read as nothing: named in the reply, and a capitalised one (or one
    // after a field's name: "la región Lima") as a value that is not in the data.
    void read_leftovers() {
        for (std::size_t p = 0; p < tokens_.size(); ++p) {
            if (used_[p] || filler_word(tokens_[p]) || all_digits(tokens_[p]) || count_word(tokens_[p]) ||
                month_of_word(tokens_[p]) || is_one_of(tokens_[p], kExcludeWords) ||
                is_one_of(tokens_[p], {"ejemplo", "no", "si", "vendido", "vendida", "anterior", "pasado"})) {
                continue;
            }
            used_[p] = true;
            const auto word = typed(p);
            const FieldProfile* field = nullptr;
            // Steps back over articles and "de", "del" or "en", then judges the first other word.
            // For "la región Lima" that word is the field, so Lima is reported as a value missing
            // from it. A field that is not a category does not count.
            for (std::size_t q = p; q > 0;) {
                --q;
                if (is_one_of(tokens_[q], kArticles) || is_one_of(tokens_[q], {"de", "del", "en"})) {
                    continue;
                }
                if (const auto* before = mention_covering(q); before != nullptr &&
                                                              before->kind == Mention::Kind::kField &&
                                                              before->field->role == FieldRole::kDimension) {
                    field = before->field;
                }
                break;
            }
            const auto cp = text::decode(word, 0);
            const bool capital = text::lower(cp.value) != cp.value;
            // The first word of a request is left out, as a sentence starts with a capital anyway.
            // For the others a capital suggests a proper name, so a field it might belong to is
            // looked for.
            if (field == nullptr && capital && p > 0) {
                field = likely_field_of(tokens_[p]);
            }
            // With a field the note speaks of its values, with a capital alone it speaks of the
            // entity, and the remaining words are gathered into one sentence after the loop.
            if (field != nullptr) {
                plan_.notes.push_back("No encontré «" + word + "» en " + field->name + "; muestro " +
                                      (feminine_name(field->name) ? "todas las " : "todos los ") +
                                      plural_name(field->name) + ".");
            } else if (capital && p > 0) {
                plan_.notes.push_back("No encontré «" + word + "» en " + display_name(entity_.entity.name) +
                                      "; muestro todas las filas.");
            } else {
                unknown_words_.push_back("«" + word + "»");
            }
        }
        if (!unknown_words_.empty()) {
            std::string list;
            for (std::size_t i = 0; i < unknown_words_.size(); ++i) {
                // Two words give "«a» ni «b»", three give "«a», «b» ni «c»".
                list += (i == 0 ? "" : (i + 1 == unknown_words_.size() ? " ni " : ", ")) + unknown_words_[i];
            }
            plan_.notes.push_back("No tuve en cuenta " + list + ".");
        }
    }

    // A value not in the data is most likely of the category whose values look like it
    // (the longest shared beginning), else of a place ("de Lima"), else the first one.
    const FieldProfile* likely_field_of(const std::string& word) const {
        const FieldProfile* best = nullptr;
        std::size_t best_prefix = 1;
        const FieldProfile* place = nullptr;
        const FieldProfile* first = nullptr;
        for (const auto* field : entity_.with_role(FieldRole::kDimension)) {
            // A field already grouped by is skipped, as are yes/no fields. If none is left the
            // result is null, and the caller's note names the entity instead.
            if (field->boolean || grouped_.count(field->name) > 0) {
                continue;
            }
            first = first != nullptr ? first : field;
            if (place == nullptr &&
                std::any_of(field->name_words.begin(), field->name_words.end(), [](const std::string& w) {
                    return is_one_of(
                        w, {"region", "ciudad", "pais", "zona", "provincia", "departamento", "estado",
                            "sucursal", "tienda", "localidad", "city", "country", "region"});
                })) {
                place = field;
            }
            for (const auto& value : field->values) {
                const auto folded = folded_words(value);
                std::size_t shared = 0;
                while (shared < folded.size() && shared < word.size() && folded[shared] == word[shared]) {
                    ++shared;
                }
                // best_prefix starts at 1, so a shared first letter is not enough. A folded value
                // "arequipa" shares six letters with the word "arequita". The comparison is
                // strict, so on a tie the earlier field stays.
                if (shared > best_prefix) {
                    best_prefix = shared;
                    best = field;
                }
            }
        }
        return best != nullptr ? best : (place != nullptr ? place : first);
    }

    // Fills what the request left open: the measure, then the grouping, then the chart.
    // read_scatter comes first because it may withdraw the chart asked for. The default chart
    // comes after the grouping because it depends on whether the axis is time.
    void apply_defaults() {
        if (plan_.mark == Mark::kPoint) {
            plan_.scatter = read_scatter();
        }
        // Without a measure, a sum or an unstated aggregate falls back to counting rows. An
        // average, a maximum or a minimum has no such fallback, so it is refused.
        if (plan_.aggregate != Aggregate::kCount && plan_.measures.empty()) {
            if (const auto* measure = default_measure()) {
                plan_.measures.push_back(measure->name);
                if (!asked_ && rate_measure(measure->name)) {
                    plan_.aggregate = Aggregate::kMean;
                }
            } else if (asked_ && *asked_ != Aggregate::kSum && plan_.refusal.empty()) {
                refuse("No encontré en " + display_name(entity_.entity.name) +
                       " un número del que calcular " +
                       (*asked_ == Aggregate::kMean
                            ? "el promedio."
                            : (*asked_ == Aggregate::kMax ? "el máximo." : "el mínimo.")));
            } else {
                plan_.aggregate = Aggregate::kCount;
            }
        }
        if (!plan_.group && !plan_.scatter) {
            const auto* date = date_field();
            const auto* dimension = first_dimension();
            const bool along_time =
                plan_.mark_asked && (plan_.mark == Mark::kLine || plan_.mark == Mark::kArea);
            // mark_asked is part of this test, so the kText set below cannot replace a chart the
            // user named.
            const bool wants_groups =
                plan_.mark_asked || plan_.limit || plan_.share || ranking_ || !plan_.unknown_groups.empty();
            if (!wants_groups) {
                // Nothing groups: one figure ("promedio de precio", "¿cuánto vendimos en 2026?").
                plan_.mark = Mark::kText;
            } else if (date != nullptr && (along_time || dimension == nullptr)) {
                // Time is the choice for a line or an area, or where no category is available;
                // otherwise the first suitable category is used. With neither, the plan stays
                // without a group.
                plan_.group = Grouping{date->name, true, TimeUnit::kMonth};
            } else if (dimension != nullptr) {
                plan_.group = Grouping{dimension->name, false, std::nullopt};
            }
        }
        if (plan_.share && !plan_.mark_asked) {
            // An unasked share is drawn as an arc, except along time or with a series, where bars
            // are used.
            plan_.mark = plan_.group && plan_.group->time && !plan_.series ? Mark::kBar : Mark::kArc;
            if (plan_.series) {
                plan_.mark = Mark::kBar;
            }
        }
        if (!plan_.mark_asked && !plan_.share && plan_.mark != Mark::kText && !plan_.scatter) {
            plan_.mark = plan_.group && plan_.group->time ? Mark::kLine : Mark::kBar;
        }
        // This reaches the shares, which may just have been given an arc: compared periods split
        // by category are drawn as bars.
        if (!plan_.compared.empty() && !plan_.mark_asked && plan_.group && !plan_.group->time) {
            plan_.mark = Mark::kBar;
        }
        // Compared periods give several figures, which a single number cannot show.
        if (plan_.mark == Mark::kText && !plan_.compared.empty()) {
            plan_.mark = Mark::kBar;
        }
        // A month without rows has a sum or a count of zero, but no average, maximum or minimum
        // that could be filled in.
        plan_.fill_gaps = plan_.group && plan_.group->time && plan_.compared.empty() &&
                          (plan_.aggregate == Aggregate::kSum || plan_.aggregate == Aggregate::kCount);
    }

    const FieldProfile* first_dimension() const {
        // "los más vendidos" are products, where the table has them.
        const bool sold = std::any_of(tokens_.begin(), tokens_.end(), [](const std::string& word) {
            return is_one_of(word, {"vendido", "vendida"});
        });
        for (const auto* field : entity_.with_role(FieldRole::kDimension)) {
            if (sold && filtered_.count(field->name) == 0 &&
                std::any_of(field->name_words.begin(), field->name_words.end(),
                            [](const std::string& w) { return synonyms(w, "producto"); })) {
                return field;
            }
        }
        for (const auto* field : entity_.with_role(FieldRole::kDimension)) {
            // A category filtered down to one value would give a single group, so it is passed
            // over, unless its values are what is being compared.
            if (filtered_.count(field->name) == 0 || plan_.compare_values) {
                return field;
            }
        }
        return nullptr;
    }

    // Two numeric fields: the ones named, else the entity's first measures.
    bool read_scatter() {
        std::vector<std::string> axes = plan_.measures;
        // The entity's measures fill the missing axes in field order. With Precio named and
        // Precio, Peso and Total in the table, the axes are Precio and Peso; the search in axes
        // prevents a field set against itself.
        for (const auto* measure : entity_.with_role(FieldRole::kMeasure)) {
            if (axes.size() >= 2) {
                break;
            }
            if (std::find(axes.begin(), axes.end(), measure->name) == axes.end()) {
                axes.push_back(measure->name);
            }
        }
        if (axes.size() < 2) {
            // With fewer than two numbers the point chart is given up. Clearing mark_asked lets
            // apply_defaults choose as if no chart had been named.
            plan_.mark = Mark::kBar;
            plan_.mark_asked = false;
            return false;
        }
        // Leaves exactly two measures, which what_is_measured in the reply text indexes directly.
        axes.resize(2);
        plan_.measures = axes;
        if (plan_.aggregate == Aggregate::kCount) {
            plan_.aggregate = Aggregate::kSum;
        }
        return true;
    }

    // Null tells apply_defaults to count rows or to refuse. It comes back when no headline field
    // is free and no average, maximum or minimum was asked. It also comes back when one was asked
    // but several measures are free: with Precio and Peso, "promedio" alone does not say which.
    const FieldProfile* default_measure() const {
        const auto measures = entity_.measures_headline_first();
        for (const auto* measure : measures) {
            if (is_headline_measure(*measure) && grouped_.count(measure->name) == 0 &&
                filtered_.count(measure->name) == 0) {
                return measure;
            }
        }
        // An average, a maximum or a minimum of the one number there is.
        if (asked_ && *asked_ != Aggregate::kSum) {
            std::vector<const FieldProfile*> left;
            for (const auto* measure : measures) {
                if (grouped_.count(measure->name) == 0 && filtered_.count(measure->name) == 0) {
                    left.push_back(measure);
                }
            }
            if (left.size() == 1) {
                return left.front();
            }
        }
        return nullptr;
    }

    // Must stay declared before used_, whose size the constructor takes from it; members are
    // initialised in this order.
    Words tokens_;
    // The words as the user typed them, for quoting in notes and for telling capitals.
    std::vector<std::string> typed_;
    const EntityProfile& entity_;
    std::vector<Mention> mentions_;
    std::vector<bool> used_;
    // Names of fields that already group. The other passes check it so that a field is not also
    // measured, or read as a yes/no filter.
    std::set<std::string> grouped_;
    std::set<std::string> filtered_;
    std::vector<std::string> unknown_words_;
    ChartPlan plan_;
    std::optional<Aggregate> asked_;
    // Position of the last aggregate word, from which read_measures looks for its object.
    std::optional<std::size_t> aggregate_at_;
    bool counting_ = false;
    bool comparing_ = false;
    bool ranking_ = false;
};

// Guards the answer to a request that names nothing of the data. The empty test is needed because
// std::all_of is true for no words at all.
bool only_chart_talk(const Words& tokens) {
    return !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [](const std::string& word) {
        return filler_word(word) || count_word(word) || all_digits(word) || month_of_word(word) ||
               unit_word(word) || is_one_of(word, {"ultimo", "pasado", "anterior", "este"});
    });
}

// A request made up of these words alone, such as "quiero ver", gives nothing to chart.
bool asks_for_something(const Words& tokens) {
    return std::any_of(tokens.begin(), tokens.end(), [](const std::string& word) {
        return !is_one_of(word,
                          {"un",     "una", "el",   "la",      "los",       "las", "de",    "del", "en",
                           "y",      "me",  "mi",   "mis",     "a",         "al",  "que",   "con", "para",
                           "quiero", "ver", "dame", "muestra", "muestrame", "haz", "hazme", "por", "favor"});
    });
}

}  // namespace

// Splits the request while keeping case and accents, so that position p means the same word here
// and in the folded tokens. A character that folds to a single space ends a word. The loop
// advances by whole code points, so an accented letter is not cut in two.
std::vector<std::string> typed_words(std::string_view request) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t at = 0; at < request.size();) {
        const auto cp = text::decode(request, at);
        const auto piece = request.substr(at, cp.size);
        if (folded_words(piece) == " ") {
            if (!current.empty()) {
                out.push_back(std::move(current));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // word is built.
                current.clear();
            }
        } else {
            current.append(piece);
        }
        at += cp.size;
    }
    if (!current.empty()) {
        out.push_back(std::move(current));
    }
    return out;
}

std::optional<ChartPlan> read_chart_request(std::string_view request,
                                            const std::vector<EntityProfile>& entities) {
    const auto tokens = words(request);
    const EntityProfile* best = nullptr;
    std::vector<Mention> best_mentions;
    std::size_t best_cover = 0;
    // "cuántos productos hay": the entity's name said, even where a field of the same
    // name read the word.
    const auto names_entity = [&tokens](const EntityProfile& entity) {
        return !entity.name_words.empty() &&
               std::any_of(tokens.begin(), tokens.end(), [&](const std::string& word) {
                   return same_word(word, entity.name_words.front());
               });
    };
    bool best_named = false;
    for (const auto& entity : entities) {
        auto mentions = mentions_of(tokens, entity);
        const auto cover = coverage(mentions);
        if (cover == 0) {
            continue;
        }
        // More of the request read wins; then the entity the request names; then the
        // larger one (entities come largest first).
        const bool named = names_entity(entity);
        // The comparisons are strict, so on a full tie the earlier entity stays. With equal
        // coverage a named entity replaces an unnamed one, but not another named one.
        if (best == nullptr || cover > best_cover || (cover == best_cover && named && !best_named)) {
            best = &entity;
            best_cover = cover;
            best_named = named;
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
    auto typed = typed_words(request);
    if (typed.size() != tokens.size()) {
        // If the two splits disagree on the number of words, positions no longer match and notes
        // would quote the wrong one. The folded words are used instead, so the notes then quote
        // those.
        typed = tokens;
    }
    // For the entity chosen as fallback best_mentions is empty, so its plan comes from keywords
    // and defaults alone.
    return RequestReader(tokens, std::move(typed), *best, std::move(best_mentions)).read();
}

}  // namespace devserver::analysis
