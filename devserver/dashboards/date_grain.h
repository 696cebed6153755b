#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/dashboards/dashboard_catalog.h"

namespace devserver::dashboards {

// The periods a date axis is drawn in.
enum class Period { kDay, kWeek, kMonth, kYear };

// The periods for an axis of `grain` over data spanning `span_days` (last day less first).
Period period_for(Grain grain, long long span_days);

// The Monday starting the week of a day (days since 1970-01-01, which was a Thursday).
long long week_start(long long days);

// ISO text of a day: "2026-01-05".
std::string iso_day(long long days);

// "día", "semana", "mes", "año".
std::string period_word(Period period);

// At most `most` of the axis's labels, evenly spaced from the first: a long run of
// periods is still read at a glance.
inline constexpr std::size_t kMostDateLabels = 12;
std::vector<std::string> thinned_labels(const std::vector<std::string>& labels,
                                        std::size_t most = kMostDateLabels);

}  // namespace devserver::dashboards
