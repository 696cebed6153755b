#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace devserver::analysis {

// A calendar day as read from a cell value.
struct Day {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

enum class TimeUnit { kDay, kWeek, kMonth, kQuarter, kYear };

// ISO text ("2024-03-02", with or without a time of day) or day/month/year text
// ("02/03/2024"); with `serials`, also a number in the range of Excel's serial days
// for years 1927 to 2173 (data loaded before date cells were read as dates).
std::optional<Day> day_of(const nlohmann::json& value, bool serials);

// Whether a field's name says it holds dates ("Fecha", "Fecha de pago", "date", "Día").
bool name_says_date(std::string_view field_name);

// Days since 1970-01-01, and back.
long long day_number(const Day& day);
Day day_from_number(long long days);

// The bucket a day falls in, sortable as text: "2024", "2024-T1" (quarters), "2024-03",
// "2024-03-02" (days, and weeks by their Monday).
std::string bucket_of(const Day& day, TimeUnit unit);

// The first day of a bucket, as ISO text ("2024-T2" -> "2024-04-01"), for temporal axes.
std::string bucket_start(std::string_view bucket);

// The first day of the period holding `day`, and the first day of the next one.
long long period_first(const Day& day, TimeUnit unit);
long long period_after(const Day& day, TimeUnit unit);

}  // namespace devserver::analysis
