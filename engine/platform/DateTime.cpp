/*
 * Converts DateTime to and from text, and to and from seconds counted from 1970. The seconds
 * conversions pass through a day number, for which DaysFromCivil and CivilFromDays are each
 * other's inverse, while the time of day is added or split off separately. Ranges are checked only
 * in Parse; ToString and SecondsSinceEpoch take the fields as they stand, so a DateTime filled by
 * hand must already hold a real date.
 */
#include <cctype>

#include <fmt/format.h>

#include "engine/platform/Device.h"

namespace engine {

namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1..12; Parse checks it before calling.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (negative before).
// Counts in 400-year eras, which repeat exactly, with March as the first month so that the leap
// day falls at the end of the year.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // January and February count as the last months of the previous year: 2024-02-29 becomes day
    // 365 of the year starting in March 2023.
    year -= month <= 2 ? 1 : 0;
    // Integer division truncates towards zero, so negative years are shifted to round down: year
    // -1 gives era -1 and yearOfEra 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;                                          // [0, 399]
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, 92 and
    // so on.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 is the day number of 1970-01-01 counted from 0000-03-01.
    // For 1970-01-01 itself, era 4 and dayOfEra 135080 add up to 719468, giving 0.
    return era * 146097 + dayOfEra - 719468;
}

// Sets only the year, month and day of out; the time fields keep their values.
void CivilFromDays(std::int64_t days, DateTime& out) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;  // [0, 146096]
    // Takes the leap days out before dividing by 365. The last term matters on the era's final
    // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
    out.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    out.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    out.year = static_cast<int>(yearOfEra + era * 400 + (out.month <= 2 ? 1 : 0));
}

constexpr std::string_view kFormat = "YYYY-MM-DD HH:MM:SS";

}  // namespace

std::string DateTime::ToString() const {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

std::optional<DateTime> DateTime::Parse(std::string_view text, std::string* error) {
    // The error text is written only on failure; a successful Parse leaves the caller's string
    // untouched.
    const auto fail = [&](const std::string& why) -> std::optional<DateTime> {
        if (error != nullptr) {
            *error = fmt::format("bad date-time \"{}\": {} (expected {})", text, why, kFormat);
        }
        return std::nullopt;
    };
    if (text.size() != kFormat.size()) {
        return fail(fmt::format("{} characters instead of {}", text.size(), kFormat.size()));
    }
    for (std::size_t i = 0; i < kFormat.size(); ++i) {
        // Letters in kFormat stand for digits, and other characters must match exactly. Once this
        // loop has passed, number() can read fixed columns without further checks.
        const bool wantDigit = std::isalpha(static_cast<unsigned char>(kFormat[i])) != 0;
        const bool isDigit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (wantDigit ? !isDigit : text[i] != kFormat[i]) {
            return fail(fmt::format("'{}' at position {} where {} belongs", text[i], i + 1,
                                    wantDigit ? std::string("a digit") : fmt::format("'{}'", kFormat[i])));
        }
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    DateTime result;
    result.year = number(0, 4);
    result.month = number(5, 2);
    result.day = number(8, 2);
    result.hour = number(11, 2);
    result.minute = number(14, 2);
    result.second = number(17, 2);
    if (result.year < 1) {
        return fail("year 0000 does not exist");
    }
    if (result.month < 1 || result.month > 12) {
        return fail(fmt::format("month {} is outside 1..12", result.month));
    }
    // Year and month must be validated by now, because the day limit depends on both: 29 for
    // 2024-02, 28 for 2023-02.
    const int monthDays = DaysInMonth(result.year, result.month);
    if (result.day < 1 || result.day > monthDays) {
        return fail(fmt::format("day {} is outside 1..{} for {:04}-{:02}", result.day, monthDays, result.year,
                                result.month));
    }
    if (result.hour > 23) {
        return fail(fmt::format("hour {} is outside 0..23", result.hour));
    }
    if (result.minute > 59) {
        return fail(fmt::format("minute {} is outside 0..59", result.minute));
    }
    if (result.second > 59) {
        return fail(fmt::format("second {} is outside 0..59", result.second));
    }
    return result;
}

std::int64_t DateTime::SecondsSinceEpoch() const {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSecondsSinceEpoch(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Before 1970 the remainder is negative, so a day is borrowed: -1 second becomes day -1 with
    // rest 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    DateTime result;
    CivilFromDays(days, result);
    result.hour = static_cast<int>(rest / 3600);
    result.minute = static_cast<int>(rest % 3600 / 60);
    result.second = static_cast<int>(rest % 60);
    return result;
}

}  // namespace engine
