/*
 * Tells date, time and plain number formats apart and turns serial day numbers into ISO text.
 * split() does the epoch arithmetic for both conversions and yields whole days since 1970 plus the
 * seconds of that day; iso_from_serial() passes the days on to civil_from_days(), while
 * time_from_serial() uses just the seconds. Nothing is kept between calls, so a caller first asks
 * for the format kind and then picks the conversion.
 */
#include "devserver/workbooks/excel_dates.h"

#include <cmath>
#include <cstdio>

namespace devserver {

namespace {

// Serial 25569 is 1970-01-01 in the 1900 system; serials below 61 sit before the
// 29 February 1900 that the 1900 system counts although it never existed.
constexpr double kUnixEpochSerial = 25569;
constexpr double kPhantomLeapDay = 60;
// Added to a 1904 serial to get its 1900 equivalent: serial 0 becomes 1462, which is 1904-01-01.
constexpr double kEpochShift1904 = 1462;
constexpr long long kSecondsPerDay = 86400;

struct SplitSerial {
    long long days = 0;     // since 1970-01-01
    long long seconds = 0;  // of that day
};

std::optional<SplitSerial> split(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0) {
        return std::nullopt;
    }
    double shifted = date1904 ? serial + kEpochShift1904 : serial;
    // Serials below 60 move up a day to make up for the phantom 29 February: 1 becomes 2 and lands
    // on 1900-01-01. Serials 59 and 60 both come out as 1900-02-28.
    if (!date1904 && serial < kPhantomLeapDay) {
        shifted += 1;
    }
    // Rounding to whole seconds comes before the day is split off, so a fraction just short of
    // midnight carries into the next day instead of reading 24:00:00.
    const auto total = static_cast<long long>(std::llround((shifted - kUnixEpochSerial) * kSecondsPerDay));
    SplitSerial out;
    // Rounds down, not towards zero, so seconds stay within 0 to 86399 before 1970 too: a total of
    // -1 gives day -1, second 86399.
    out.days = total >= 0 ? total / kSecondsPerDay : -((-total + kSecondsPerDay - 1) / kSecondsPerDay);
    out.seconds = total - out.days * kSecondsPerDay;
    return out;
}

std::string clock_text(long long seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace

NumberFormatKind number_format_kind(int format_id, std::string_view custom_code) {
    if ((format_id >= 14 && format_id <= 17) || format_id == 22) {
        return NumberFormatKind::kDate;
    }
    if ((format_id >= 18 && format_id <= 21) || (format_id >= 45 && format_id <= 47)) {
        return NumberFormatKind::kTime;
    }
    if (format_id < 164 || custom_code.empty()) {
        return NumberFormatKind::kPlain;
    }
    // "m" is the month beside a day or year and minutes beside hours or seconds; a code
    // of bare months is a date.
    bool calendar = false;
    bool clock = false;
    bool months = false;
    bool quoted = false;
    for (std::size_t i = 0; i < custom_code.size(); ++i) {
        const char c = custom_code[i];
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == ';') {
            break;  // the first section is the one positive values use
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown as is (or is padding)
        } else if (c == '[') {
            // [Red] and [$-409] say nothing; elapsed [h], [mm] and [ss] are a duration.
            const auto close = custom_code.find(']', i);
            // An unclosed bracket ends the scan, but the tokens seen before it still count.
            if (close == std::string_view::npos) {
                break;
            }
            const char first = close > i + 1 ? custom_code[i + 1] : ' ';
            clock = clock || first == 'h' || first == 'H' || first == 'm' || first == 'M' || first == 's' ||
                    first == 'S';
            i = close;
        } else {
            const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            calendar = calendar || lower == 'd' || lower == 'y';
            clock = clock || lower == 'h' || lower == 's';
            months = months || lower == 'm';
        }
    }
    // The order settles mixed codes: "d/m/yyyy h:mm" is a date, "mm:ss" a time, and "mmm" alone a
    // date.
    if (calendar) {
        return NumberFormatKind::kDate;
    }
    if (clock) {
        return NumberFormatKind::kTime;
    }
    return months ? NumberFormatKind::kDate : NumberFormatKind::kPlain;
}

std::optional<std::string> iso_from_serial(double serial, bool date1904) {
    const auto parts = split(serial, date1904);
    if (!parts) {
        return std::nullopt;
    }
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(parts->days, year, month, day);
    // Serial 0 of the 1900 system falls on 1899-12-31 and ends here.
    if (year < 1900 || year > 9999) {
        return std::nullopt;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    std::string out = text;
    if (parts->seconds != 0) {
        out += "T" + clock_text(parts->seconds);
    }
    return out;
}

std::string time_from_serial(double serial) {
    // The epoch can be ignored because the two differ by whole days. A negative or non-finite
    // serial reads as 00:00:00.
    const auto parts = split(serial, false);
    return clock_text(parts ? parts->seconds : 0);
}

// Howard Hinnant's civil calendar algorithms (proleptic Gregorian).
long long days_from_civil(int year, unsigned month, unsigned day) {
    // Years run from March, which puts the leap day last. For 2024-03-02: era 5, yoe 24, doy 1,
    // doe 8767, result 19784.
    const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long days, int& year, unsigned& month, unsigned& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    // Months 10 and 11 of the March-based year are January and February, so the calendar year is
    // one higher for them.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace devserver
