#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/analysis/chart_plan.h"
#include "devserver/analysis/field_match.h"

namespace devserver::analysis {

// The unit a folded word names: "mes", "mensual", "trimestres", "semanal"...
std::optional<TimeUnit> unit_word(std::string_view word);
// Units the reader does not group by ("hora", "semestre"): named, not guessed.
bool unknown_unit_word(std::string_view word);
// The unit's Spanish noun, plural for a count other than one: "mes", "semanas".
std::string unit_noun(TimeUnit unit, int count = 1);

// The periods a request names, in order: "2026", "marzo de 2026", "primer trimestre de
// 2026", "de enero a junio de 2026", "últimos 6 meses", "este año", "el año pasado",
// and "anterior" after a comparison word (the period before the last one named). The
// words read are marked in `used`.
std::vector<Period> read_periods(const Words& tokens, std::vector<bool>& used);

// The period's days once the data's last day is known: both days included.
struct Days {
    long long first = 0;
    long long last = 0;
};
Days resolve(const Period& period, long long data_last_day);

// "últimos 6 meses (de noviembre de 2025 a abril de 2026)": a relative period with the
// days it came to.
std::string resolved_label(const Period& period, const Days& days);

}  // namespace devserver::analysis
