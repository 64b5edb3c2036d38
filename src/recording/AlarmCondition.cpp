/*
 * Gives an alarm condition's canonical text and a reading's text for messages about it, and tests
 * numbers against the condition's limits. text() joins the kind word with its limit or band, then
 * appends the optional delay and hysteresis, each printed by its own text(). readingText chooses
 * between the meter's own display text and the reading's base value rescaled to the condition's
 * prefix. raisedBy compares against the limits' scaled values, while keptBy compares against
 * mKeptLow and mKeptHigh, which the parser derives from the limits moved by the hysteresis.
 */
#include "AlarmCondition.h"

#include "AlarmReading.h"

#include "meter/MeasurementTexts.h"
#include "meter/QuantityUnit.h"
#include "meter/ValueText.h"

namespace metrolog {

namespace {

// The value text, followed by a space and the unit only when the unit text is non-empty.
QString meterText(const Reading &reading)
{
    const QString value = readingValueText(reading.UT_Digits, reading.UT_Sign, reading.UT_Multiply);
    const QString unit = GetUNITtxt(reading.UT_Unit, reading.UT_Range, reading.UT_AUTO);
    return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

} // namespace

QString AlarmCondition::text() const
{
    QString text;
    switch (mKind) {
    case Kind::Above: text = QStringLiteral("above ") + mHigh.text(); break;
    // A one-value kind keeps its limit in mHigh; the parser also stores the same value in mLow.
    case Kind::Below: text = QStringLiteral("below ") + mHigh.text(); break;
    case Kind::Outside: text = QStringLiteral("outside ") + mLow.text() + QStringLiteral("..") + mHigh.text(); break;
    case Kind::Inside: text = QStringLiteral("inside ") + mLow.text() + QStringLiteral("..") + mHigh.text(); break;
    case Kind::Overload: text = QStringLiteral("overload"); break;
    case Kind::Silent: text = QStringLiteral("silent ") + mSilence.text(); break;
    }
    // The delay and hysteresis are printed in this fixed order, however they were written.
    if (mDelay)
        text += QStringLiteral(" for ") + mDelay->text();
    if (mHysteresis)
        text += QStringLiteral(" hysteresis ") + mHysteresis->text();
    return text;
}

QString AlarmCondition::readingText(const AlarmReading &reading) const
{
    if (reading.overload)
        return QStringLiteral("OL");
    const AlarmUnit watched = unit();
    // Falls back to the meter's own text for a condition without a unit, and for readings that
    // reading.counts rejects for the watched unit.
    if (watched == AlarmUnit::DisplayedNumber || !reading.counts(watched))
        return meterText(reading.reading);

    QString symbol = alarmUnitSymbol(watched);
    // For AnyQuantity the symbol comes from the reading's own quantity; a prefixed condition on a
    // quantity that takes no prefix falls back to the meter's text.
    if (watched == AlarmUnit::AnyQuantity) {
        const QuantityUnit quantity =
            QuantityUnitOf(reading.reading.UT_Unit, reading.reading.UT_Range, reading.reading.UT_AUTO);
        if (mHigh.prefix != 0 && !quantity.takesPrefix)
            return meterText(reading.reading);
        symbol = quantity.base;
    }
    // The base value is divided by 10^prefix: with prefix -3, a base of 0.0995 prints as 99.5
    // followed by the prefix text and the symbol.
    return valueText(scaleByPowerOfTen(reading.base, -mHigh.prefix)) + QLatin1Char(' ') + siPrefixText(mHigh.prefix)
        + symbol;
}

bool AlarmCondition::raisedBy(double value) const
{
    switch (mKind) {
    // Strict comparisons for above and below, inclusive ends for inside.
    case Kind::Above: return value > mHigh.scaled;
    case Kind::Below: return value < mHigh.scaled;
    case Kind::Outside: return value < mLow.scaled || value > mHigh.scaled;
    case Kind::Inside: return mLow.scaled <= value && value <= mHigh.scaled;
    case Kind::Overload:
    case Kind::Silent: return false;
    }
    return false;
}

bool AlarmCondition::keptBy(double value) const
{
    switch (mKind) {
    // Without hysteresis the kept bounds equal the limits, so keptBy answers as raisedBy does.
    // With "above 5 V hysteresis 0.1 V", mKeptLow is 4.9, and the alarm stays up while the value
    // is above 4.9.
    case Kind::Above: return value > mKeptLow;
    case Kind::Below: return value < mKeptHigh;
    case Kind::Outside: return value < mKeptLow || value > mKeptHigh;
    case Kind::Inside: return mKeptLow <= value && value <= mKeptHigh;
    case Kind::Overload:
    case Kind::Silent: return false;
    }
    return false;
}

} // namespace metrolog
