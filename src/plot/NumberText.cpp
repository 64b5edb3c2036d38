#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace metrolog {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kLongestPlainForm = 12;

// Drops the zeros that a fixed number of decimals leaves after the last
// significant digit.
QString TrimFraction(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString NumberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    // QString::number ignores the locale, so the point is always ".".
    const QString general = QString::number(value, 'g', kSignificantDigits);
    const int exponent = general.indexOf(QLatin1Char('e'));
    if (exponent < 0 || !std::isfinite(value))
        return general;

    // The exponent form was chosen; a plain form with the same digits may
    // still be short enough (1e-05 reads better as 0.00001).
    const int power = general.mid(exponent + 1).toInt();
    const QString mantissa = general.left(exponent);
    const int digits = static_cast<int>(
        std::count_if(mantissa.begin(), mantissa.end(), [](QChar c) { return c.isDigit(); }));
    const int decimals = std::max(0, digits - 1 - power);
    if (power < kLongestPlainForm && decimals <= kLongestPlainForm) {
        const QString plain = TrimFraction(QString::number(value, 'f', decimals));
        if (plain.size() <= kLongestPlainForm)
            return plain;
    }
    return general;
}

} // namespace metrolog
