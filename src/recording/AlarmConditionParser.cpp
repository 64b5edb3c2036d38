// AlarmCondition::parse: a small hand-written scanner, since a value may be
// written with or without a space before its unit and a band's ends meet
// at "..". Kept whole: reading the words and making the units of a
// condition's values agree are one grammar.
#include "AlarmCondition.h"

#include "meter/QuantityUnit.h"

#include <cmath>
#include <vector>

namespace metrolog {

namespace {

// Fifteen significant digits are exact in a double, so a written value and
// a reading of the same decimal compare equal.
constexpr int MostDigits = 15;
// 366 days in milliseconds.
constexpr std::int64_t LongestMs = 366LL * 24 * 60 * 60 * 1000;

// The kind words, listed in messages about an unknown or missing kind.
const QString Kinds = QStringLiteral("above, below, outside, inside, overload or silent");

bool isDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// A word after a number that starts with one of these is not read as that number's unit.
bool startsNumber(QChar ch)
{
    return isDigit(ch) || ch == QLatin1Char('-') || ch == QLatin1Char('+') || ch == QLatin1Char('.');
}

// The decimal mantissa * 10^exponent as a double, rounded once.
double decimalValue(std::int64_t mantissa, std::int32_t exponent)
{
    return scaleByPowerOfTen(static_cast<double>(mantissa), exponent);
}

} // namespace

// Scans mText with the cursor mPos. Each read step returns false on failure, after cannotRead or
// needs has set mError, and run() returns that message in Parsed. mText is held by reference, so
// the parser must not outlive the string it was given.
class AlarmConditionParser
{
public:
    explicit AlarmConditionParser(const QString &text) : mText(text) {}

    AlarmCondition::Parsed run();

private:
    // A value as written, before the units of the condition's values are
    // made to agree.
    struct Written {
        // The digits with the point removed, holding at most 15 significant digits; the value is
        // mantissa * 10^-decimals, and the sign is kept apart. Example: "-0.25" gives mantissa 25,
        // decimals 2 and negative set.
        std::int64_t mantissa = 0;
        std::int32_t decimals = 0;
        bool negative = false;
        // The power of ten of the SI prefix, or 0 when there is none.
        std::int32_t prefix = 0;
        std::optional<AlarmUnit> unit;
        // The value's text as written, quoted in messages.
        QString word;

        AlarmValue value(std::int32_t withPrefix, AlarmUnit inUnit) const;
    };

    bool cannotRead(const QString &word, const QString &reason);
    bool needs(const QString &what);

    void skipSpaces();
    bool atEnd() const { return mPos >= mText.size(); }
    // The run of characters up to the next space, for messages.
    QString nextWord() const;
    QString readWord();
    // The run up to a space, "..", or the end: a unit after its number.
    QString readUnitWord();
    bool readNumber(Written &written);
    bool readValue(Written &written, const QString &missing);
    bool readDuration(AlarmDuration &duration, const QString &missing);

    bool readLimits(AlarmCondition &condition, std::vector<Written> &limits);
    bool agreeLimits(AlarmCondition &condition, std::vector<Written> &limits);
    bool agreeHysteresis(AlarmCondition &condition, const Written &limit, const Written &hysteresis);

    const QString &mText;
    qsizetype mPos = 0;
    QString mError;
};

// number is the value as written; scaled is in the base unit with the prefix applied. Example:
// "4.7k" has mantissa 47, decimals 1 and prefix 3, giving number 4.7, exponent 2 and scaled 4700.
AlarmValue AlarmConditionParser::Written::value(std::int32_t withPrefix, AlarmUnit inUnit) const
{
    AlarmValue value;
    const std::int64_t signedMantissa = negative ? -mantissa : mantissa;
    value.number = decimalValue(signedMantissa, -decimals);
    value.prefix = withPrefix;
    value.unit = inUnit;
    value.mantissa = signedMantissa;
    value.exponent = withPrefix - decimals;
    value.scaled = decimalValue(value.mantissa, value.exponent);
    return value;
}

// Always returns false, so callers can return its result directly.
bool AlarmConditionParser::cannotRead(const QString &word, const QString &reason)
{
    mError = QStringLiteral("cannot read \"%1\" in \"%2\": %3").arg(word, mText.trimmed(), reason);
    return false;
}

bool AlarmConditionParser::needs(const QString &what)
{
    mError = QStringLiteral("\"%1\" needs %2").arg(mText.trimmed(), what);
    return false;
}

void AlarmConditionParser::skipSpaces()
{
    while (!atEnd() && mText.at(mPos).isSpace())
        ++mPos;
}

QString AlarmConditionParser::nextWord() const
{
    qsizetype end = mPos;
    // Looks ahead without moving mPos.
    while (end < mText.size() && !mText.at(end).isSpace())
        ++end;
    return mText.mid(mPos, end - mPos);
}

QString AlarmConditionParser::readWord()
{
    const QString word = nextWord();
    mPos += word.size();
    return word;
}

QString AlarmConditionParser::readUnitWord()
{
    const qsizetype start = mPos;
    // Stops before "..", so in "4.9V..5.1V" the unit is "V" and the ".." is left for readLimits.
    while (!atEnd() && !mText.at(mPos).isSpace() && !QStringView(mText).mid(mPos).startsWith(QLatin1String("..")))
        ++mPos;
    return mText.mid(start, mPos - start);
}

bool AlarmConditionParser::readNumber(Written &written)
{
    const qsizetype start = mPos;
    // The sign is optional and recorded apart; the mantissa stays unsigned.
    if (!atEnd() && (mText.at(mPos) == QLatin1Char('-') || mText.at(mPos) == QLatin1Char('+'))) {
        written.negative = mText.at(mPos) == QLatin1Char('-');
        ++mPos;
    }
    int digits = 0;
    int significant = 0;
    auto take = [&](bool fraction) {
        while (!atEnd() && isDigit(mText.at(mPos))) {
            const int digit = mText.at(mPos).unicode() - '0';
            // Leading zeros are not significant. Example: "0.0012" gives significant 2, mantissa
            // 12 and decimals 4.
            if (significant > 0 || digit != 0)
                ++significant;
            // Digits past the fifteenth still advance the cursor and the counts, so the whole
            // number is consumed before it is rejected below.
            if (significant <= MostDigits)
                written.mantissa = written.mantissa * 10 + digit;
            if (fraction)
                ++written.decimals;
            ++digits;
            ++mPos;
        }
    };
    take(false);
    // A point belongs to the number only with a digit after it: "4..5" is a band.
    if (mPos + 1 < mText.size() && mText.at(mPos) == QLatin1Char('.') && isDigit(mText.at(mPos + 1))) {
        ++mPos;
        take(true);
    }
    // No digits, as with "-" alone or a word: the position is restored and mError stays empty, so
    // the caller reports "not a number".
    if (digits == 0) {
        mPos = start;
        return false;
    }
    // Rewinds so that nextWord quotes the whole written number.
    if (significant > MostDigits) {
        mPos = start;
        return cannotRead(nextWord(), QStringLiteral("more than %1 significant digits").arg(MostDigits));
    }
    return true;
}

bool AlarmConditionParser::readValue(Written &written, const QString &missing)
{
    skipSpaces();
    if (atEnd())
        return needs(missing);
    const qsizetype start = mPos;
    if (!readNumber(written))
        return mError.isEmpty() ? cannotRead(nextWord(), QStringLiteral("not a number")) : false;
    qsizetype end = mPos;
    skipSpaces();
    QString unitWord;
    // The next word after optional spaces is a unit candidate, so "3 V" and "3V" read the same.
    if (!atEnd() && !startsNumber(mText.at(mPos)))
        unitWord = readUnitWord();
    const QString lower = unitWord.toLower();
    // "for" and "hysteresis" are not units: the cursor goes back to the end of the number so that
    // run() reads the keyword.
    if (unitWord.isEmpty() || lower == QLatin1String("for") || lower == QLatin1String("hysteresis")) {
        mPos = end;
        written.word = mText.mid(start, end - start);
        return true;
    }
    end = mPos;
    written.word = mText.mid(start, end - start);

    // The whole word is tried as a unit before its first character is split off as a prefix.
    if (std::optional<AlarmUnit> unit = alarmUnitNamed(lower)) {
        written.unit = unit;
        return true;
    }
    // A return of 0 means the first character is not a prefix.
    const std::int32_t prefix = siPrefixExponent(unitWord.at(0));
    // Example: "3,5" reads "3" as the number and ",5" as the unit word, which gets its own
    // message.
    if (prefix == 0 && unitWord.at(0) == QLatin1Char(',') && unitWord.size() > 1 && isDigit(unitWord.at(1)))
        return cannotRead(written.word, QStringLiteral("the decimal point is \".\""));
    if (prefix == 0)
        return cannotRead(written.word, QStringLiteral("unknown unit \"%1\"").arg(unitWord));
    written.prefix = prefix;
    // A prefix with no unit, as in "4.7k"; agreeLimits then gives it a shared or borrowed unit.
    if (unitWord.size() == 1)
        return true;
    written.unit = alarmUnitNamed(unitWord.mid(1).toLower());
    if (!written.unit)
        return cannotRead(written.word, QStringLiteral("unknown unit \"%1\"").arg(unitWord));
    if (!alarmUnitTakesPrefix(*written.unit))
        return cannotRead(written.word, QStringLiteral("%1 takes no prefix").arg(alarmUnitSymbol(*written.unit)));
    return true;
}

bool AlarmConditionParser::readDuration(AlarmDuration &duration, const QString &missing)
{
    Written number;
    skipSpaces();
    if (atEnd())
        return needs(missing);
    const qsizetype start = mPos;
    if (!readNumber(number))
        return mError.isEmpty() ? cannotRead(nextWord(), QStringLiteral("not a duration")) : false;
    const qsizetype end = mPos;
    skipSpaces();
    QString unitWord;
    if (!atEnd() && !startsNumber(mText.at(mPos)))
        unitWord = readWord();
    const QString lower = unitWord.toLower();
    // With no unit the cursor rewinds, and the message quotes only the number.
    if (unitWord.isEmpty() || lower == QLatin1String("for") || lower == QLatin1String("hysteresis")) {
        mPos = end;
        return cannotRead(mText.mid(start, end - start),
                          QStringLiteral("a duration needs its unit: ms, s, min or h"));
    }
    const QString word = mText.mid(start, mPos - start);
    if (lower == QLatin1String("ms"))
        duration.unit = AlarmDuration::Unit::Milliseconds;
    else if (lower == QLatin1String("s") || lower == QLatin1String("sec"))
        duration.unit = AlarmDuration::Unit::Seconds;
    else if (lower == QLatin1String("min"))
        duration.unit = AlarmDuration::Unit::Minutes;
    else if (lower == QLatin1String("h"))
        duration.unit = AlarmDuration::Unit::Hours;
    else
        return cannotRead(word, QStringLiteral("unknown duration unit \"%1\" (ms, s, min or h)").arg(unitWord));

    duration.number = decimalValue(number.mantissa, -number.decimals);
    // Rounded to whole milliseconds. Example: "1.5 s" gives 1500, while "0.4 ms" rounds to 0 and
    // is rejected below.
    const double ms = std::round(duration.number * static_cast<double>(AlarmDuration::msPer(duration.unit)));
    // A sign is checked here because the mantissa itself is never negative.
    if (number.negative || ms < 1)
        return cannotRead(word, QStringLiteral("a duration must be longer than 0"));
    if (ms > static_cast<double>(LongestMs))
        return cannotRead(word, QStringLiteral("a duration must be at most a year"));
    // At most LongestMs, so the value fits the int64.
    duration.ms = static_cast<std::int64_t>(ms);
    return true;
}

bool AlarmConditionParser::readLimits(AlarmCondition &condition, std::vector<Written> &limits)
{
    using Kind = AlarmCondition::Kind;
    // Band kinds read two values joined by "..", with or without spaces around it.
    const bool band = condition.mKind == Kind::Outside || condition.mKind == Kind::Inside;
    const QString kindWord = band ? QStringLiteral("LOW..HIGH") : QStringLiteral("a value, like \"3 V\"");
    Written first;
    if (!readValue(first, kindWord))
        return false;
    limits.push_back(first);
    if (!band)
        return true;
    skipSpaces();
    // readNumber leaves a "." not followed by a digit, and readUnitWord stops at "..", so the ".."
    // is still here to check.
    if (!QStringView(mText).mid(mPos).startsWith(QLatin1String("..")))
        return needs(kindWord);
    // Skips the ".."; readValue skips any spaces after it.
    mPos += 2;
    Written second;
    if (!readValue(second, kindWord))
        return false;
    limits.push_back(second);
    return true;
}

bool AlarmConditionParser::agreeLimits(AlarmCondition &condition, std::vector<Written> &limits)
{
    // The unit the values share: the one a value names, else AnyQuantity
    // where one has a prefix, else the displayed number.
    const Written *withUnit = nullptr;
    bool prefixed = false;
    for (const Written &limit : limits) {
        if (limit.unit && !withUnit)
            withUnit = &limit;
        prefixed = prefixed || limit.prefix != 0;
    }
    // Example: "4.9..5.1V" shares V. In "outside 0.9k..1100" no value names a unit and one has a
    // prefix, so both become AnyQuantity, and "1100" keeps prefix 0.
    const AlarmUnit unit = withUnit ? *withUnit->unit : prefixed ? AlarmUnit::AnyQuantity : AlarmUnit::DisplayedNumber;
    std::vector<AlarmValue> values;
    for (const Written &limit : limits) {
        // Any unit a value names must be the shared one; withUnit is set whenever this test can
        // fail.
        if (limit.unit && *limit.unit != unit)
            return cannotRead(limit.word,
                              QStringLiteral("units of \"%1\" and \"%2\" disagree").arg(withUnit->word, limit.word));
        // A bare "0n" beside "5degF" would borrow a unit that takes no
        // prefix and print back as text that does not read.
        if (withUnit && !limit.unit && limit.prefix != 0 && !alarmUnitTakesPrefix(unit))
            return cannotRead(limit.word, QStringLiteral("%1 takes no prefix").arg(alarmUnitSymbol(unit)));
        const bool borrows = withUnit && !limit.unit && limit.prefix == 0;
        // A value with neither unit nor prefix borrows the prefix of the first value that names a
        // unit: "4.9..5.1mV" makes 4.9 mV.
        values.push_back(limit.value(borrows ? withUnit->prefix : limit.prefix, unit));
    }
    // For one-value kinds front and back are the same value, so mLow equals mHigh.
    condition.mLow = values.front();
    condition.mHigh = values.back();
    // Compared in scaled base units, so "0.9k..1100" passes (900 < 1100); equal ends are rejected.
    if (limits.size() == 2 && !(condition.mLow.scaled < condition.mHigh.scaled)) {
        const QString word = limits.front().word + QStringLiteral("..") + limits.back().word;
        return cannotRead(word, QStringLiteral("LOW must be below HIGH"));
    }
    return true;
}

bool AlarmConditionParser::agreeHysteresis(AlarmCondition &condition, const Written &limit, const Written &hysteresis)
{
    const AlarmUnit unit = condition.unit();
    // True only when the limits name a real unit.
    const bool quantity = unit != AlarmUnit::DisplayedNumber && unit != AlarmUnit::AnyQuantity;
    // Under a named unit, the hysteresis may repeat that unit or omit it. Under AnyQuantity it may
    // carry a prefix but no unit. For the displayed number it may carry neither.
    const bool agrees = quantity ? !hysteresis.unit || *hysteresis.unit == unit
        : unit == AlarmUnit::AnyQuantity ? !hysteresis.unit
                                         : !hysteresis.unit && hysteresis.prefix == 0;
    if (!agrees)
        return cannotRead(hysteresis.word,
                          QStringLiteral("units of \"%1\" and \"%2\" disagree").arg(limit.word, hysteresis.word));
    if (quantity && !hysteresis.unit && hysteresis.prefix != 0 && !alarmUnitTakesPrefix(unit))
        return cannotRead(hysteresis.word, QStringLiteral("%1 takes no prefix").arg(alarmUnitSymbol(unit)));
    // A zero mantissa covers "0" as well as "0.000".
    if (hysteresis.negative || hysteresis.mantissa == 0)
        return cannotRead(hysteresis.word, QStringLiteral("hysteresis must be more than 0"));
    // Borrows the limit's prefix only under a named unit: "below 3mV hysteresis 0.1" gives 0.1 mV,
    // while under AnyQuantity "hysteresis 100" keeps prefix 0.
    const bool borrows = quantity && !hysteresis.unit && hysteresis.prefix == 0;
    const AlarmValue value = hysteresis.value(borrows ? condition.mHigh.prefix : hysteresis.prefix, unit);
    condition.mHysteresis = value;
    return true;
}

AlarmCondition::Parsed AlarmConditionParser::run()
{
    using Kind = AlarmCondition::Kind;
    AlarmCondition condition;
    skipSpaces();
    if (atEnd())
        return {std::nullopt, QStringLiteral("no alarm condition: start with %1").arg(Kinds)};

    // The kind word is matched ignoring case.
    const QString kindWord = readWord();
    const QString kind = kindWord.toLower();
    std::vector<Written> limits;
    if (kind == QLatin1String("above"))
        condition.mKind = Kind::Above;
    else if (kind == QLatin1String("below"))
        condition.mKind = Kind::Below;
    else if (kind == QLatin1String("outside"))
        condition.mKind = Kind::Outside;
    else if (kind == QLatin1String("inside"))
        condition.mKind = Kind::Inside;
    else if (kind == QLatin1String("overload"))
        condition.mKind = Kind::Overload;
    else if (kind == QLatin1String("silent"))
        condition.mKind = Kind::Silent;
    else {
        // cannotRead fills mError, which is returned with no condition.
        cannotRead(kindWord, QStringLiteral("a condition starts with %1").arg(Kinds));
        return {std::nullopt, mError};
    }

    const bool valued = condition.mKind != Kind::Overload && condition.mKind != Kind::Silent;
    // The limits are read and their units agreed before any "for" or "hysteresis"; limits stays
    // empty for overload and silent.
    if (valued && !(readLimits(condition, limits) && agreeLimits(condition, limits)))
        return {std::nullopt, mError};
    if (condition.mKind == Kind::Silent
        && !readDuration(condition.mSilence, QStringLiteral("a duration, like \"silent 5 s\"")))
        return {std::nullopt, mError};

    std::optional<Written> hysteresis;
    // Reads the remaining words: "for" is allowed except after silent, and "hysteresis" only for
    // the four value kinds, in either order and each at most once.
    for (skipSpaces(); !atEnd(); skipSpaces()) {
        const QString word = readWord();
        const QString lower = word.toLower();
        const bool delay = lower == QLatin1String("for") && condition.mKind != Kind::Silent;
        const bool band = lower == QLatin1String("hysteresis") && valued;
        if (!delay && !band) {
            // The message depends on the kind, telling which words may follow.
            cannotRead(word, !valued && condition.mKind == Kind::Silent ? QStringLiteral("nothing may follow \"silent DURATION\"")
                           : !valued ? QStringLiteral("only \"for\" may follow \"overload\"")
                                     : QStringLiteral("expected \"for\" or \"hysteresis\""));
            return {std::nullopt, mError};
        }
        if ((delay && condition.mDelay) || (band && hysteresis)) {
            cannotRead(word, QStringLiteral("\"%1\" is given twice").arg(lower));
            return {std::nullopt, mError};
        }
        if (delay) {
            AlarmDuration duration;
            if (!readDuration(duration, QStringLiteral("a duration after \"for\", like \"for 5 s\"")))
                return {std::nullopt, mError};
            condition.mDelay = duration;
        } else {
            Written value;
            if (!readValue(value, QStringLiteral("a value after \"hysteresis\"")))
                return {std::nullopt, mError};
            hysteresis = value;
        }
    }

    // Checked only after all words are read, since "hysteresis" may come before "for". limits is
    // non-empty here, because a hysteresis is accepted only for the value kinds.
    if (hysteresis && !agreeHysteresis(condition, limits.back(), *hysteresis))
        return {std::nullopt, mError};

    // Without hysteresis the kept bounds are the limits themselves.
    condition.mKeptLow = condition.mLow.scaled;
    condition.mKeptHigh = condition.mHigh.scaled;
    if (condition.mHysteresis) {
        const AlarmValue &by = *condition.mHysteresis;
        switch (condition.mKind) {
        case Kind::Above: condition.mKeptLow = condition.mHigh.movedBy(by, -1); break;
        case Kind::Below: condition.mKeptHigh = condition.mHigh.movedBy(by, +1); break;
        case Kind::Outside:
            condition.mKeptLow = condition.mLow.movedBy(by, +1);
            condition.mKeptHigh = condition.mHigh.movedBy(by, -1);
            // The narrowed band must keep a point a reading can clear at.
            if (condition.mKeptLow > condition.mKeptHigh) {
                cannotRead(hysteresis->word, QStringLiteral("hysteresis must be at most half the band"));
                return {std::nullopt, mError};
            }
            break;
        case Kind::Inside:
            condition.mKeptLow = condition.mLow.movedBy(by, -1);
            condition.mKeptHigh = condition.mHigh.movedBy(by, +1);
            break;
        case Kind::Overload:
        case Kind::Silent: break;
        }
    }
    return {condition, QString()};
}

AlarmCondition::Parsed AlarmCondition::parse(const QString &text)
{
    // The parser refers to text and lives only for this one expression.
    return AlarmConditionParser(text).run();
}

} // namespace metrolog
