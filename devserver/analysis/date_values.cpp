/*
 * Turns cell values into calendar days and days into the time buckets of a chart. day_of reads
 * text or serial numbers into a Day; the period functions work on day counts from 1970-01-01, so
 * that weeks and month ends become plain arithmetic; bucket_of writes a day's bucket as text and
 * bucket_start turns such a text back into a first day. Input that is no date gives an empty
 * optional, not an error.
 */
#include "devserver/analysis/date_values.h"

#include <cmath>
#include <cstdio>

#include "devserver/analysis/spanish_text.h"
#include "devserver/workbooks/excel_dates.h"

namespace devserver::analysis {

namespace {

constexpr double kFirstSerial = 10000;  // 1927-05-18
constexpr double kLastSerial = 100000;  // 2173-10-14
// The serial number of 1970-01-01; subtracting it turns a serial into a day count. 45353 - 25569 =
// 19784, which is 2024-03-02.
constexpr long long kUnixEpochSerial = 25569;

// Reads exactly count digits, with no sign or space allowed. The length test keeps the loop inside
// the text; out is meaningful only when the result is true.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& out) {
    if (from + count > text.size()) {
        return false;
    }
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

std::optional<Day> valid(int year, int month, int day) {
    // Years below 1000 are refused, which keeps accepted text dates at four-digit years. The loose
    // limit of 31 days is settled by the round trip below.
    if (year < 1000 || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    // Round-trip through the day count: 2024-02-30 is no day.
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civil_from_days(days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)), y, m, d);
    if (y != year || m != static_cast<unsigned>(month) || d != static_cast<unsigned>(day)) {
        return std::nullopt;
    }
    return Day{year, m, d};
}

std::optional<Day> day_of_text(std::string_view text) {
    int year = 0;
    int month = 0;
    int day = 0;
    // 2024-03-02, 2024-03-02T08:30:00, 2024-03-02 08:30
    if (digits(text, 0, 4, year) && text.size() >= 10 && text[4] == '-' && text[7] == '-' &&
        digits(text, 5, 2, month) && digits(text, 8, 2, day) &&
        (text.size() == 10 || text[10] == 'T' || text[10] == ' ')) {
        // What follows the T or the space is not examined. Text of this shape with an impossible
        // date ends here as no day and is not tried as day first.
        return valid(year, month, day);
    }
    // 02/03/2024: day first, as Spanish writes it.
    if (text.size() == 10 && (text[2] == '/' || text[2] == '-') && text[5] == text[2] &&
        digits(text, 0, 2, day) && digits(text, 3, 2, month) && digits(text, 6, 4, year)) {
        // Both separators must be the same. "02/03/2024" is 2 March, and "03/25/2024" is refused
        // because 25 is no month.
        return valid(year, month, day);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Day> day_of(const nlohmann::json& value, bool serials) {
    if (value.is_string()) {
        return day_of_text(value.get_ref<const std::string&>());
    }
    if (serials && value.is_number()) {
        const double serial = value.get<double>();
        // Written as a negated range so that NaN, for which every comparison is false, is refused
        // as well.
        if (!(serial >= kFirstSerial && serial < kLastSerial)) {
            return std::nullopt;
        }
        int year = 0;
        unsigned month = 0;
        unsigned day = 0;
        // The fraction of a serial is the time of day, and floor drops it: 45353.75 is still
        // 2024-03-02.
        civil_from_days(static_cast<long long>(std::floor(serial)) - kUnixEpochSerial, year, month, day);
        return Day{year, month, day};
    }
    return std::nullopt;
}

bool name_says_date(std::string_view field_name) {
    for (const auto& word : words(field_name)) {
        if (is_one_of(word, {"fecha", "date", "dia", "day", "fec", "timestamp", "vencimiento", "emision"})) {
            return true;
        }
    }
    return false;
}

long long day_number(const Day& day) {
    return days_from_civil(day.year, day.month, day.day);
}

Day day_from_number(long long days) {
    Day out;
    civil_from_days(days, out.year, out.month, out.day);
    return out;
}

long long period_first(const Day& day, TimeUnit unit) {
    switch (unit) {
        case TimeUnit::kDay:
            return day_number(day);
        case TimeUnit::kWeek: {
            // 1970-01-01 was a Thursday: weeks start on Mondays, three days before.
            const auto days = day_number(day);
            // The second modulo is for days before 1970, where % gives a negative result. Day 0
            // goes back 3 to Monday -3; for day -4, a Sunday, (-1 % 7 + 7) % 7 is 6, giving Monday
            // -10.
            return days - (((days + 3) % 7) + 7) % 7;
        }
        case TimeUnit::kMonth:
            return days_from_civil(day.year, day.month, 1);
        case TimeUnit::kQuarter:
            return days_from_civil(day.year, (day.month - 1) / 3 * 3 + 1, 1);
        case TimeUnit::kYear:
            return days_from_civil(day.year, 1, 1);
    }
    return day_number(day);
}

long long period_after(const Day& day, TimeUnit unit) {
    switch (unit) {
        case TimeUnit::kDay:
            return day_number(day) + 1;
        case TimeUnit::kWeek:
            return period_first(day, unit) + 7;
        case TimeUnit::kMonth:
            return day.month == 12 ? days_from_civil(day.year + 1, 1, 1)
                                   : days_from_civil(day.year, day.month + 1, 1);
        case TimeUnit::kQuarter: {
            // The first month of the next quarter: August gives 7 / 3 * 3 + 4 = 10, and November
            // gives 13, which rolls over to January.
            const unsigned next = (day.month - 1) / 3 * 3 + 4;
            return next > 12 ? days_from_civil(day.year + 1, 1, 1) : days_from_civil(day.year, next, 1);
        }
        case TimeUnit::kYear:
            return days_from_civil(day.year + 1, 1, 1);
    }
    return day_number(day) + 1;
}

std::string bucket_start(std::string_view bucket) {
    const std::string year(bucket.substr(0, 4));
    if (bucket.size() == 4) {
        return year + "-01-01";
    }
    // Quarters must be tested before months, as "2024-T2" and "2024-03" both have seven
    // characters. For "2024-T2" the index is '2' - '1' = 1, so "-04-01".
    if (bucket.size() == 7 && bucket[5] == 'T') {
        static constexpr const char* kQuarterStarts[] = {"-01-01", "-04-01", "-07-01", "-10-01"};
        const int quarter = bucket[6] - '1';
        return year + (quarter >= 0 && quarter < 4 ? kQuarterStarts[quarter] : "-01-01");
    }
    if (bucket.size() == 7) {
        return std::string(bucket) + "-01";
    }
    return std::string(bucket.substr(0, 10));
}

// Zero padding makes text order the same as date order for four-digit years.
std::string bucket_of(const Day& day, TimeUnit unit) {
    char text[48];
    switch (unit) {
        case TimeUnit::kYear:
            std::snprintf(text, sizeof text, "%04d", day.year);
            break;
        case TimeUnit::kQuarter:
            std::snprintf(text, sizeof text, "%04d-T%u", day.year, (day.month - 1) / 3 + 1);
            break;
        case TimeUnit::kWeek: {
            // The Monday may lie in an earlier month or year than the day itself: 2025-01-01 falls
            // in "2024-12-30".
            const auto monday = day_from_number(period_first(day, unit));
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", monday.year, monday.month, monday.day);
            break;
        }
        case TimeUnit::kMonth:
            std::snprintf(text, sizeof text, "%04d-%02u", day.year, day.month);
            break;
        case TimeUnit::kDay:
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", day.year, day.month, day.day);
            break;
    }
    return text;
}

}  // namespace devserver::analysis
