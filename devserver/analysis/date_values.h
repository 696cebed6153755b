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

enum class TimeUnit { kDay, kMonth, kYear };

// ISO text ("2024-03-02", with or without a time of day) or day/month/year text
// ("02/03/2024"); with `serials`, also a number in the range of Excel's serial days
// for years 1927 to 2173 (data loaded before date cells were read as dates).
std::optional<Day> day_of(const nlohmann::json& value, bool serials);

// Whether a field's name says it holds dates ("Fecha", "Fecha de pago", "date", "Día").
bool name_says_date(std::string_view field_name);

// The bucket a day falls in, sortable as text: "2024", "2024-03", "2024-03-02".
std::string bucket_of(const Day& day, TimeUnit unit);

}  // namespace devserver::analysis
