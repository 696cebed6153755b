#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Office suites keep dates and times as numbers (days since the workbook's epoch, the
// fraction being the time of day) and tell them apart only by the cell's number format.

enum class NumberFormatKind { kPlain, kDate, kTime };

// What a number format shows: built-in ids 14-17 and 22 are dates, 18-21 and 45-47
// times; a custom code is a date when it has day, month or year tokens, a time when it
// has only hour, minute or second tokens (quoted text, escapes and [..] sections aside).
NumberFormatKind number_format_kind(int format_id, std::string_view custom_code);

// A serial day number as ISO text: "2024-03-02", or "2024-03-02T08:30:00" when it has a
// time of day. `date1904` selects the Mac epoch. None outside years 1900-9999.
std::optional<std::string> iso_from_serial(double serial, bool date1904 = false);

// The time of day of a serial as "08:30:00".
std::string time_from_serial(double serial);

// Days since 1970-01-01 of a civil date, and back.
long long days_from_civil(int year, unsigned month, unsigned day);
void civil_from_days(long long days, int& year, unsigned& month, unsigned& day);

}  // namespace devserver
