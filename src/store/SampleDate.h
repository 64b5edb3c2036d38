#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QDateTime;

namespace metrolog {

// An SDATE, the sample's local date and time as the store writes it,
// "YYYY-MM-DD HH:MM:SS", and its place on the count of seconds SQLite's
// strftime('%s') gives it: local time read as if it were UTC, every day
// 86400 seconds long, so a change of summer time is no gap and no overlap
// in the count.
struct SampleDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The fields of a text of exactly that form with month 1-12, day 1-31,
    // hour 0-23, minute and second 0-59, the ranges SQLite's date functions
    // take; nothing for any other text. A day past the month's end is kept:
    // SQLite counts it on into the next month ("2026-02-30" is March 2nd),
    // and so does secondsSince1970().
    static std::optional<SampleDate> fromText(const char *text, int size);
    // The date of a second between FirstSecond and LastSecond.
    static SampleDate at(std::int64_t secondsSince1970);

    // strftime('%s') of the date.
    std::int64_t secondsSince1970() const;
    // Whether the day is one of its month's: only for such dates are text
    // order and time order the same.
    bool isRealDate() const;
    // The text "YYYY-MM-DD HH:MM:SS".
    QString text() const;

    // strftime('%s') of the first and the last date SQLite's date functions
    // handle, 0000-01-01 00:00:00 and 9999-12-31 23:59:59.
    static constexpr std::int64_t FirstSecond = -62167219200;
    static constexpr std::int64_t LastSecond = 253402300799;
};

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, which
// SQLite's date functions use for every year. Linear in the day, so a day
// past the month's end counts on as in SQLite.
std::int64_t daysSince1970(std::int64_t year, int month, int day);

// strftime('%s') of an SDATE as the program writes it, a real date and time
// of the form; nothing for any other text, also none that SQLite would roll
// over.
std::optional<std::int64_t> sampleSecond(const char *text, int size);
// strftime('%s') of a text of the form with its fields in SQLite's ranges,
// as SQLite computes it, rolling a day past the month's end over; nothing
// for any other text, which SQLite may still read in a form of its own.
std::optional<std::int64_t> sqliteSecond(const char *text, int size);

// SDATE as stored: local time to the second, in the form SQLite's date
// functions parse, since every view computes SECONDS from it.
QString sampleDateText(const QDateTime &taken);
// The SDATE of a second between SampleDate::FirstSecond and LastSecond.
QString sampleDateText(std::int64_t secondsSince1970);

// The date-time serial of a spreadsheet's 1900 date system: days since day
// 0 with the time of day as the fraction. Nothing before 1900-01-01, which
// such a spreadsheet cannot show.
std::optional<double> spreadsheetSerial(std::int64_t secondsSince1970);

} // namespace metrolog
