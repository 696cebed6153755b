/*
 * Finds the periods of time that a Spanish request names and turns them into concrete days.
 * read_periods walks the folded words from left to right through a PeriodReader, which yields
 * three kinds of Period: fixed days, a unit with a count and a step back, or months without a
 * year. Fixed periods carry their days at once; resolve works out the other two from the data's
 * last day, and resolved_label then adds the days or the year to the label. So the calls go
 * read_periods, resolve, resolved_label, and the `used` flags tell the caller which words were
 * taken.
 */
#include "devserver/analysis/time_phrases.h"

#include <algorithm>

#include "devserver/analysis/spanish_text.h"
#include "devserver/workbooks/excel_dates.h"

namespace devserver::analysis {

namespace {

// Four ASCII digits from 1900 to 2100 count as a year; "1850" or "3000" is left as an ordinary
// number. The digit test comes first, so std::stoi can neither throw nor overflow.
std::optional<int> year_word(std::string_view word) {
    if (word.size() != 4 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int year = std::stoi(std::string(word));
    return year >= 1900 && year <= 2100 ? std::optional(year) : std::nullopt;
}

// Reads how many units a phrase asks for. Digits are limited to three characters, so "2024" is
// never a count, and zero is refused because a period of no units has no days. Number words
// outside the table give nothing.
std::optional<int> small_count(std::string_view word) {
    static const std::pair<std::string_view, int> kNumbers[] = {
        {"un", 1},    {"uno", 1},     {"dos", 2},     {"tres", 3},    {"cuatro", 4}, {"cinco", 5},
        {"seis", 6},  {"siete", 7},   {"ocho", 8},    {"nueve", 9},   {"diez", 10},  {"once", 11},
        {"doce", 12}, {"quince", 15}, {"veinte", 20}, {"treinta", 30}};
    if (!word.empty() && word.size() <= 3 &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int n = std::stoi(std::string(word));
        return n >= 1 ? std::optional(n) : std::nullopt;
    }
    for (const auto& [name, n] : kNumbers) {
        if (word == name) {
            return n;
        }
    }
    return std::nullopt;
}

// Takes ordinals and the bare digits 1 to 4, so a result is always a valid quarter. A digit alone
// says little, so quarter_at also wants "trimestre" beside it.
std::optional<unsigned> quarter_word(std::string_view word) {
    static const std::pair<std::string_view, unsigned> kOrdinals[] = {
        {"primer", 1}, {"primero", 1}, {"1er", 1}, {"segundo", 2}, {"2do", 2}, {"tercer", 3}, {"tercero", 3},
        {"3er", 3},    {"cuarto", 4},  {"4to", 4}, {"1", 1},       {"2", 2},   {"3", 3},      {"4", 4}};
    for (const auto& [name, n] : kOrdinals) {
        if (word == name) {
            return n;
        }
    }
    return std::nullopt;
}

// Picks the article and adjective endings in the labels: "la semana pasada" but "el mes pasado". A
// new unit with a feminine noun has to be added here.
bool feminine(TimeUnit unit) {
    return unit == TimeUnit::kWeek;
}

Period fixed(long long first, long long last, std::string label) {
    Period period;
    period.first = first;
    period.last = last;
    period.label = std::move(label);
    return period;
}

// Whole months of one year, both ends included, for `from` <= `to` in 1 to 12. The last day is the
// day before the following month starts, which spares a table of month lengths: February 2024 ends
// one day before 1 March, on the 29th. December has to roll over to January of the next year.
Period months_of_year(int year, unsigned from, unsigned to) {
    const auto first = days_from_civil(year, from, 1);
    const auto after = to == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, to + 1, 1);
    std::string label =
        from == to ? month_name(from) + " de " + std::to_string(year)
                   : "de " + month_name(from) + " a " + month_name(to) + " de " + std::to_string(year);
    return fixed(first, after - 1, label);
}

// `count` units ending `back` units before the one that holds the data's last day: "este mes" is
// count 1, back 0, and "el mes pasado" is count 1, back 1. The days stay unset until resolve.
Period relative(TimeUnit unit, int count, int back, std::string label) {
    Period period;
    period.unit = unit;
    period.count = count;
    period.back = back;
    period.label = std::move(label);
    return period;
}

// A single left-to-right pass over the words. Each *_at method tries one family of phrases at a
// position and either appends one Period and returns the position after it, or appends nothing and
// returns the position it was given. That contract is how read tells a match from a miss, so a new
// method must keep it.
class PeriodReader {
public:
    PeriodReader(const Words& tokens, std::vector<bool>& used) : tokens_(tokens), used_(used) {}

    std::vector<Period> read() {
        for (std::size_t p = 0; p < tokens_.size();) {
            // Words taken earlier, by the caller or by a longer phrase, cannot start another
            // period.
            if (used_[p]) {
                ++p;
                continue;
            }
            const auto end = read_at(p);
            if (end > p) {
                // Marking the whole phrase keeps its inner words from being read again, such as
                // the "2026" in "marzo de 2026".
                for (std::size_t i = p; i < end; ++i) {
                    used_[i] = true;
                }
                p = end;
            } else {
                ++p;
            }
        }
        // Moves the list out and leaves the reader empty, so a reader serves for one call.
        return std::move(periods_);
    }

private:
    // An empty word past the end lets the methods look several words ahead without checking
    // bounds. Unlike is(), it does not look at `used_`.
    std::string_view at(std::size_t p) const { return p < tokens_.size() ? tokens_[p] : std::string_view(); }
    bool is(std::size_t p, std::initializer_list<std::string_view> choices) const {
        return p < tokens_.size() && !used_[p] && is_one_of(tokens_[p], choices);
    }
    // "de 2026", "del 2026", "2026": a year after a month, and where it ends.
    std::optional<int> year_after(std::size_t p, std::size_t& end) const {
        // `end` is written only when a year is found; otherwise it keeps the caller's value. `p`
        // is passed by value, so callers may hand in the same variable for both, as in
        // year_after(end, end).
        if (is(p, {"de", "del"}) && year_word(at(p + 1))) {
            end = p + 2;
            return year_word(at(p + 1));
        }
        if (year_word(at(p))) {
            end = p + 1;
            return year_word(at(p));
        }
        return std::nullopt;
    }

    // Reads a period at `p`; returns the word after it, or `p` when there is none.
    std::size_t read_at(std::size_t p) {
        // Longer phrases are tried before a lone month or year, since those would take one word
        // and split the phrase. A range starts at its preposition, so "de enero a junio" is caught
        // before the reader reaches "enero"; if the range fails, the pass moves on and reads the
        // month by itself.
        if (const auto end = relative_at(p); end > p) {
            return end;
        }
        if (const auto end = quarter_at(p); end > p) {
            return end;
        }
        if (const auto end = range_at(p); end > p) {
            return end;
        }
        if (const auto month = month_of_word(at(p))) {
            std::size_t end = p + 1;
            if (const auto year = year_after(p + 1, end)) {
                periods_.push_back(months_of_year(*year, *month, *month));
            } else {
                // Without a year only the month numbers are kept, and resolve picks the year from
                // the data.
                Period period;
                period.month_from = *month;
                period.month_to = *month;
                period.label = month_name(*month);
                periods_.push_back(period);
            }
            return end;
        }
        if (const auto year = year_word(at(p))) {
            periods_.push_back(
                fixed(days_from_civil(*year, 1, 1), days_from_civil(*year, 12, 31), std::to_string(*year)));
            return p + 1;
        }
        // "este año frente al anterior": the period before the last one named.
        if (is(p, {"anterior", "pasado"}) && !periods_.empty() && periods_.back().unit) {
            auto before = periods_.back();
            // Stepping back by the whole count puts the new period right before the old one: after
            // "últimos 3 meses" (count 3, back 0) it gets back 3, so data ending in June compares
            // April to June with January to March.
            before.back += before.count;
            before.label =
                before.unit == TimeUnit::kYear ? "el año anterior" : unit_noun(*before.unit, 1) + " anterior";
            periods_.push_back(before);
            return p + 1;
        }
        return p;
    }

    // "últimos 6 meses", "el último año", "este mes", "el año pasado", "el mes anterior".
    std::size_t relative_at(std::size_t p) {
        if (is(p, {"ultimo", "ultima"})) {
            std::size_t q = p + 1;
            int count = 1;
            // In "últimos 6 meses" the 6 becomes the count and `q` moves on to "meses"; in "último
            // año" there is no number, the count stays 1 and `q` is already on the unit.
            if (const auto n = small_count(at(q)); n && !year_word(at(q))) {
                count = *n;
                ++q;
            }
            if (const auto unit = unit_word(at(q)); unit && !used_[q]) {
                const std::string last = feminine(*unit) ? (count == 1 ? "última" : "últimas")
                                                         : (count == 1 ? "último" : "últimos");
                const std::string label =
                    count == 1 ? last + " " + unit_noun(*unit, 1)
                               : last + " " + std::to_string(count) + " " + unit_noun(*unit, count);
                periods_.push_back(relative(*unit, count, 0, label));
                return q + 1;
            }
            // "últimos 6 clientes" names no unit, so nothing is appended and the words stay
            // unmarked.
            return p;
        }
        if (is(p, {"este", "esta", "actual"})) {
            if (const auto unit = unit_word(at(p + 1)); unit && !used_[p + 1]) {
                periods_.push_back(relative(
                    *unit, 1, 0, std::string(feminine(*unit) ? "esta " : "este ") + unit_noun(*unit, 1)));
                return p + 2;
            }
            return p;
        }
        // Here the unit comes first and the adjective after it. An article before them, as in "el
        // año pasado", has already been passed over and stays unmarked.
        if (const auto unit = unit_word(at(p));
            unit && !used_[p] && is(p + 1, {"pasado", "anterior", "pasada"})) {
            periods_.push_back(relative(*unit, 1, 1,
                                        std::string(feminine(*unit) ? "la " : "el ") + unit_noun(*unit, 1) +
                                            (feminine(*unit) ? " pasada" : " pasado")));
            return p + 2;
        }
        return p;
    }

    // "primer trimestre de 2026", "el trimestre 2", "T1 2026", "Q3".
    std::size_t quarter_at(std::size_t p) {
        std::optional<unsigned> quarter;
        std::size_t end = p;
        if (quarter_word(at(p)) && !year_word(at(p)) && is_one_of(at(p + 1), {"trimestre"})) {
            quarter = quarter_word(at(p));
            // The one-character test lets only the digits 1 to 4 follow the noun, as in "trimestre
            // 2".
            end = p + 2;
        } else if (is_one_of(at(p), {"trimestre"}) && quarter_word(at(p + 1)) && at(p + 1).size() == 1) {
            quarter = quarter_word(at(p + 1));
            end = p + 2;
        } else if (at(p).size() == 2 && (at(p)[0] == 't' || at(p)[0] == 'q') && at(p)[1] >= '1' &&
                   at(p)[1] <= '4') {
            // Words are folded, so "T1" and "Q3" arrive in lower case.
            quarter = static_cast<unsigned>(at(p)[1] - '0');
            end = p + 1;
        }
        if (!quarter) {
            return p;
        }
        // Quarter 3 gives (3 - 1) * 3 + 1 = 7, so July to September.
        const unsigned from = (*quarter - 1) * 3 + 1;
        static constexpr const char* kOrdinals[] = {"primer", "segundo", "tercer", "cuarto"};
        const std::string name = std::string(kOrdinals[*quarter - 1]) + " trimestre";
        if (const auto year = year_after(end, end)) {
            auto period = months_of_year(*year, from, from + 2);
            // Replaces the month label built by months_of_year, so the reader sees "primer
            // trimestre de 2026" and not "de enero a marzo de 2026".
            period.label = name + " de " + std::to_string(*year);
            periods_.push_back(period);
        } else {
            Period period;
            period.month_from = from;
            period.month_to = from + 2;
            period.label = name;
            periods_.push_back(period);
        }
        return end;
    }

    // "de enero a junio de 2026", "entre marzo y mayo", "desde marzo de 2025 hasta
    // febrero de 2026", "de 2024 a 2026".
    std::size_t range_at(std::size_t p) {
        if (!is(p, {"de", "desde", "entre", "del"})) {
            return p;
        }
        // The opening word decides the joining one: "entre marzo y mayo", but "de marzo a mayo".
        // With the others, "y" does not join, so "de marzo y mayo" gives two separate months.
        const bool between = is(p, {"entre"});
        const auto joins = [&](std::size_t q) {
            return between ? is(q, {"y"}) : is(q, {"a", "al", "hasta"});
        };
        if (const auto from_year = year_word(at(p + 1)); from_year && joins(p + 2)) {
            // Years in descending order are not a range: "de 2026 a 2024" falls through and its
            // years are read one by one.
            if (const auto to_year = year_word(at(p + 3)); to_year && *to_year >= *from_year) {
                periods_.push_back(
                    fixed(days_from_civil(*from_year, 1, 1), days_from_civil(*to_year, 12, 31),
                          "de " + std::to_string(*from_year) + " a " + std::to_string(*to_year)));
                return p + 4;
            }
        }
        const auto from_month = month_of_word(at(p + 1));
        if (!from_month) {
            return p;
        }
        std::size_t q = p + 2;
        // Moves `q` past the first month's year if it has one, so that it lands on the joining
        // word either way: in "desde marzo de 2025 hasta febrero de 2026" it goes from "de" to
        // "hasta".
        const auto from_year = year_after(q, q);
        if (!joins(q)) {
            return p;
        }
        const auto to_month = month_of_word(at(q + 1));
        if (!to_month) {
            return p;
        }
        std::size_t end = q + 2;
        const auto to_year = year_after(end, end);
        if (to_year) {
            // A year given only at the end belongs to the last month. The first month shares it
            // unless the range crosses New Year: "de noviembre a febrero de 2026" has 11 > 2 and
            // so starts in November 2025.
            const int first_year = from_year.value_or(*from_month <= *to_month ? *to_year : *to_year - 1);
            const auto first = days_from_civil(first_year, *from_month, 1);
            const auto last = (*to_month == 12 ? days_from_civil(*to_year + 1, 1, 1)
                                               : days_from_civil(*to_year, *to_month + 1, 1)) -
                              1;
            std::string label = first_year == *to_year
                                    ? "de " + month_name(*from_month) + " a " + month_name(*to_month) +
                                          " de " + std::to_string(*to_year)
                                    : "de " + month_name(*from_month) + " de " + std::to_string(first_year) +
                                          " a " + month_name(*to_month) + " de " + std::to_string(*to_year);
            periods_.push_back(fixed(first, last, label));
            return end;
        }
        Period period;
        period.month_from = *from_month;
        period.month_to = *to_month;
        period.label = "de " + month_name(*from_month) + " a " + month_name(*to_month);
        periods_.push_back(period);
        return end;
    }

    const Words& tokens_;
    // The caller's flags, indexed like `tokens_`, so they need an entry for each word. Both are
    // references and must outlive the reader.
    std::vector<bool>& used_;
    std::vector<Period> periods_;
};

}  // namespace

// Any count but one is plural, zero included.
std::string unit_noun(TimeUnit unit, int count) {
    const bool many = count != 1;
    switch (unit) {
        case TimeUnit::kDay:
            return many ? "días" : "día";
        case TimeUnit::kWeek:
            return many ? "semanas" : "semana";
        case TimeUnit::kMonth:
            return many ? "meses" : "mes";
        case TimeUnit::kQuarter:
            return many ? "trimestres" : "trimestre";
        case TimeUnit::kYear:
            return many ? "años" : "año";
    }
    return "mes";
}

// Spanish and English words, nouns and adjectives alike. Plurals need no entries, since is_one_of
// matches them through same_word.
std::optional<TimeUnit> unit_word(std::string_view word) {
    if (is_one_of(word, {"dia", "diario", "diaria", "diariamente", "day", "daily"})) {
        return TimeUnit::kDay;
    }
    if (is_one_of(word, {"semana", "semanal", "semanalmente", "week", "weekly"})) {
        return TimeUnit::kWeek;
    }
    if (is_one_of(word, {"mes", "mensual", "mensualmente", "month", "monthly"})) {
        return TimeUnit::kMonth;
    }
    if (is_one_of(word, {"trimestre", "trimestral", "trimestralmente", "quarter", "quarterly"})) {
        return TimeUnit::kQuarter;
    }
    // "ano" too: a request typed without the tilde still means the year.
    if (is_one_of(word, {"año", "ano", "anual", "anualmente", "year", "yearly"})) {
        return TimeUnit::kYear;
    }
    return std::nullopt;
}

// "segundo" is listed as a unit of time but is also an ordinal to quarter_word, so a match here
// does not by itself rule out "segundo trimestre".
bool unknown_unit_word(std::string_view word) {
    return is_one_of(word, {"hora", "horario", "minuto", "segundo", "semestre", "semestral", "quincena",
                            "quincenal", "bimestre", "bimestral", "decada", "hour", "minute"});
}

std::vector<Period> read_periods(const Words& tokens, std::vector<bool>& used) {
    return PeriodReader(tokens, used).read();
}

// Tries the kinds in order: fixed days are returned as they are, relative units count from the
// period that holds `data_last_day`, and what remains is months without a year. Counting from the
// data and not from today keeps "último mes" on a month that has rows.
Days resolve(const Period& period, long long data_last_day) {
    if (period.first && period.last) {
        return {*period.first, *period.last};
    }
    const auto last = day_from_number(data_last_day);
    if (period.unit) {
        // The period holding the last day, moved back; then `count` of them up to it.
        Day end_day = last;
        for (int i = 0; i < period.back; ++i) {
            // The day before a period's first day lies in the previous period, whatever the
            // lengths of months or years.
            end_day = day_from_number(period_first(end_day, *period.unit) - 1);
        }
        const auto after = period_after(end_day, *period.unit);
        Day start_day = end_day;
        // Starts at 1 because the end period is itself one of the `count`. With data ending on 15
        // March 2026, 6 months take five steps back to October 2025, giving 1 October 2025 to 31
        // March 2026; the end is the whole month, past the last day with data.
        for (int i = 1; i < period.count; ++i) {
            start_day = day_from_number(period_first(start_day, *period.unit) - 1);
        }
        return {period_first(start_day, *period.unit), after - 1};
    }
    // Months without a year: the latest year whose months reach the data's last day.
    int year = last.year;
    // With data ending in February 2026, "marzo" has not come yet (3 > 2) and means March 2025,
    // while "enero" means January 2026. Only the first month is compared, so "de enero a junio"
    // also stays in 2026.
    if (period.month_from > last.month) {
        --year;
    }
    const auto first = days_from_civil(year, period.month_from, 1);
    const auto after = period.month_to == 12 ? days_from_civil(year + 1, 1, 1)
                                             : days_from_civil(year, period.month_to + 1, 1);
    return {first, after - 1};
}

// `days` must be what resolve gave for the same period. Fixed labels already name their years and
// come back unchanged.
std::string resolved_label(const Period& period, const Days& days) {
    if (period.first && period.last) {
        return period.label;
    }
    const auto first = day_from_number(days.first);
    const auto last = day_from_number(days.last);
    if (!period.unit) {
        // "marzo" becomes "marzo de 2025", with the year resolve chose.
        return period.label + " de " + std::to_string(last.year);
    }
    const auto month_year = [](const Day& day) {
        return month_name(day.month) + " de " + std::to_string(day.year);
    };
    std::string span;
    // The shortest wording that still names the days: one year gives "este año (2026)", one month
    // gives "este mes (marzo de 2026)", and longer spans name their first and last months.
    if (*period.unit == TimeUnit::kYear && first.year == last.year) {
        span = std::to_string(first.year);
    } else if ((*period.unit == TimeUnit::kMonth || *period.unit == TimeUnit::kQuarter ||
                *period.unit == TimeUnit::kYear) &&
               first.year == last.year && first.month == last.month) {
        span = month_year(first);
    } else if (*period.unit == TimeUnit::kMonth || *period.unit == TimeUnit::kQuarter ||
               *period.unit == TimeUnit::kYear) {
        span = "de " + month_year(first) + " a " + month_year(last);
    } else {
        // Days and weeks can start or end inside a month, so both ends are written as full dates.
        span = "del " + period_text(bucket_of(first, TimeUnit::kDay)) + " al " +
               period_text(bucket_of(last, TimeUnit::kDay));
    }
    return period.label + " (" + span + ")";
}

}  // namespace devserver::analysis
