/*
 * Converts between the stored SDATE text, its fields and the seconds count that strftime('%s')
 * gives, and also yields the serial a 1900-system spreadsheet shows. The conversion uses integer
 * day arithmetic on the proleptic Gregorian calendar instead of QDateTime. fromText() checks only
 * the form and the field ranges. sampleSecond() also demands a real day, while sqliteSecond() lets
 * days past a month's end roll over.
 */
#include "store/SampleDate.h"

#include <QDateTime>

#include <cstdio>

namespace metrolog {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// A spreadsheet's 1900 date system counts days from 1899-12-31 as day 1 and
// has a 29 February 1900 that never was, so from March 1900 on its day 0 is
// 1899-12-30, which is day -25569 from 1970-01-01.
constexpr std::int64_t SerialOf1970 = 25569;
// Computed at program start from daysSince1970() below.
const std::int64_t FirstOfMarch1900 = daysSince1970(1900, 3, 1);
const std::int64_t FirstSecondOf1900 = daysSince1970(1900, 1, 1) * SecondsPerDay;

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

std::int64_t daysSince1970(std::int64_t year, int month, int day)
{
    // Years are counted from March so the leap day falls last, which puts a January or February
    // date in the year before. For 1970-01-01 this gives year 1969, dayOfYear 306 and a result of
    // 0.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 Gregorian years, so era and yearOfEra keep the count
    // exact for negative years too.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<SampleDate> SampleDate::fromText(const char *text, int size)
{
    // Only the exact 19-character form is accepted: the loop demands a digit wherever form has '0'
    // and the same separator elsewhere.
    if (size != 19)
        return std::nullopt;
    static constexpr char form[] = "0000-00-00 00:00:00";
    for (int i = 0; i < 19; ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (form[i] == '0' ? !digit : text[i] != form[i])
            return std::nullopt;
    }
    const auto number = [text](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    SampleDate date;
    date.year = number(0, 4);
    date.month = number(5, 2);
    date.day = number(8, 2);
    date.hour = number(11, 2);
    date.minute = number(14, 2);
    date.second = number(17, 2);
    // A day up to 31 passes for every month; whether that day is real is left to isRealDate().
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.hour > 23 || date.minute > 59
        || date.second > 59)
        return std::nullopt;
    return date;
}

SampleDate SampleDate::at(std::int64_t secondsSince1970)
{
    // Floor division: for -1 second, days becomes -1 and rest 86399, which is 1969-12-31 23:59:59.
    std::int64_t days = secondsSince1970 / SecondsPerDay;
    std::int64_t rest = secondsSince1970 % SecondsPerDay;
    if (rest < 0) {
        rest += SecondsPerDay;
        --days;
    }
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    SampleDate date;
    date.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    date.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2));
    date.hour = static_cast<int>(rest / 3600);
    date.minute = static_cast<int>(rest / 60 % 60);
    date.second = static_cast<int>(rest % 60);
    return date;
}

std::int64_t SampleDate::secondsSince1970() const
{
    return daysSince1970(year, month, day) * SecondsPerDay + hour * 3600 + minute * 60 + second;
}

bool SampleDate::isRealDate() const
{
    // fromText() already bounds the month and the day from below, so only the upper bound is left
    // to check.
    return day <= daysInMonth(year, month);
}

QString SampleDate::text() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return QString::fromLatin1(text);
}

std::optional<std::int64_t> sampleSecond(const char *text, int size)
{
    const std::optional<SampleDate> date = SampleDate::fromText(text, size);
    if (!date || !date->isRealDate())
        return std::nullopt;
    return date->secondsSince1970();
}

std::optional<std::int64_t> sqliteSecond(const char *text, int size)
{
    const std::optional<SampleDate> date = SampleDate::fromText(text, size);
    if (!date)
        return std::nullopt;
    return date->secondsSince1970();
}

QString sampleDateText(const QDateTime &taken)
{
    return taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString sampleDateText(std::int64_t secondsSince1970)
{
    return SampleDate::at(secondsSince1970).text();
}

std::optional<double> spreadsheetSerial(std::int64_t secondsSince1970)
{
    if (secondsSince1970 < FirstSecondOf1900)
        return std::nullopt;
    // Floors the day for seconds before 1970, as SampleDate::at() does.
    const std::int64_t days = secondsSince1970 / SecondsPerDay - (secondsSince1970 % SecondsPerDay < 0 ? 1 : 0);
    const std::int64_t ofDay = secondsSince1970 - days * SecondsPerDay;
    // Days before March 1900 lose one for the spreadsheet's extra 29 February. So 1900-01-01 (day
    // -25567) gives serial 1, 1900-03-01 (day -25508) gives 61, and 1970-01-01 gives 25569.
    return static_cast<double>(days + SerialOf1970 - (days < FirstOfMarch1900 ? 1 : 0))
        + static_cast<double>(ofDay) / 86400.0;
}

} // namespace metrolog
