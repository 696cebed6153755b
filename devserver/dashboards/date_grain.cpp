#include "devserver/dashboards/date_grain.h"

#include "devserver/workbooks/excel_dates.h"

namespace devserver::dashboards {

namespace {

// Days a fine axis still draws one by one, and a span beyond which months get crowded.
constexpr long long kDaysOfDailyAxis = 92;
constexpr long long kDaysOfMonthlyAxis = 5 * 365 + 1;
constexpr long long kDaysPerWeek = 7;
// 1970-01-01 was a Thursday: three days after a Monday.
constexpr long long kEpochAfterMonday = 3;
// Serial day of 1970-01-01 in a workbook's 1900 date system.
constexpr long long kUnixEpochSerial = 25569;

}  // namespace

Period period_for(Grain grain, long long span_days) {
    if (grain == Grain::kCoarse) {
        return span_days <= kDaysOfMonthlyAxis ? Period::kMonth : Period::kYear;
    }
    if (span_days <= kDaysOfDailyAxis) {
        return Period::kDay;
    }
    return span_days <= kDaysOfMonthlyAxis ? Period::kWeek : Period::kMonth;
}

long long week_start(long long days) {
    const auto since_monday = ((days + kEpochAfterMonday) % kDaysPerWeek + kDaysPerWeek) % kDaysPerWeek;
    return days - since_monday;
}

std::string iso_day(long long days) {
    return iso_from_serial(static_cast<double>(days + kUnixEpochSerial)).value_or("");
}

std::string period_word(Period period) {
    switch (period) {
        case Period::kDay:
            return "día";
        case Period::kWeek:
            return "semana";
        case Period::kMonth:
            return "mes";
        case Period::kYear:
            return "año";
    }
    return "mes";
}

std::vector<std::string> thinned_labels(const std::vector<std::string>& labels, std::size_t most) {
    if (labels.size() <= most || most == 0) {
        return labels;
    }
    const auto step = (labels.size() + most - 1) / most;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < labels.size(); i += step) {
        out.push_back(labels[i]);
    }
    return out;
}

}  // namespace devserver::dashboards
