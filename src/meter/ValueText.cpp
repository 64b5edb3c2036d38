#include "ValueText.h"

#include <cmath>
#include <cstdlib>

namespace metrolog {

QString valueText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // Scientific notation with 15 significant digits does the rounding; the
    // digits are then placed around the decimal point by hand. Qt's number
    // formatting ignores the locale, unlike printf after setlocale().
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const int e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    QString digits = scientific.left(e);
    digits.remove(1, 1);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString text;
    if (exponent < 0) {
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (exponent + 1 >= digits.size()) {
        text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        text = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

std::optional<int> displayDecimals(double multiply)
{
    // Compared for equality, as the display places its decimal point: the
    // decoder and the store hold these exact constants.
    constexpr double Counts[] = {1, 0.1, 0.01, 0.001, 0.0001};
    for (int decimals = 0; decimals < 5; ++decimals) {
        if (multiply == Counts[decimals])
            return decimals;
    }
    return std::nullopt;
}

QString readingValueText(std::int32_t digits, double sign, double multiply)
{
    const std::optional<int> decimals = displayDecimals(multiply);
    if (!decimals || (sign != 1.0 && sign != -1.0))
        return valueText(static_cast<double>(digits) * sign * multiply);

    // The count's own digits with the point set in, so no binary fraction
    // ever comes near the text.
    const long long count = static_cast<long long>(digits) * static_cast<long long>(sign);
    QString text = QString::number(std::llabs(count));
    if (*decimals > 0) {
        if (text.size() <= *decimals)
            text.prepend(QString(*decimals + 1 - text.size(), QLatin1Char('0')));
        text.insert(text.size() - *decimals, QLatin1Char('.'));
    }
    return count < 0 ? QLatin1Char('-') + text : text;
}

int readingValueDecimals(std::int32_t digits, double sign, double multiply)
{
    const std::optional<int> decimals = displayDecimals(multiply);
    if (decimals && (sign == 1.0 || sign == -1.0))
        return *decimals;
    const QString text = valueText(static_cast<double>(digits) * sign * multiply);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
}

} // namespace metrolog
