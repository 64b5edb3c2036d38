// Reading a trace's style string ("- . b 1"): space-separated tokens, each
// matched whole ignoring letter case, the first token naming a property winning.
#include "Trace.h"

#include "Saturate.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <utility>

namespace metrolog {

namespace {

// Splits the spec at single spaces and trims each part, so doubled spaces give empty tokens that
// match nothing. Tokens are tried in spec order against the whole table, and the first match
// returns. Example: for "- . b 1", GetLineStyle matches "-" and GetMarkerStyle matches ".".
template <typename Table>
int Lookup(const QString &spec, const Table &table, int fallback)
{
    for (const QString &part : spec.split(QLatin1Char(' '))) {
        const QString token = part.trimmed();
        for (const auto &entry : table)
            if (token.compare(QLatin1String(entry.first), Qt::CaseInsensitive) == 0)
                return entry.second;
    }
    return fallback;
}

} // namespace

int Trace::GetLineStyle(const QString &spec)
{
    static const std::array<std::pair<const char *, int>, 10> table = {{
        {"-", LineSolid},     {"solid", LineSolid},    {":", LineDotted},  {"dotted", LineDotted},
        {"-.", LineDashDot},  {"dashdot", LineDashDot}, {"--", LineDashed}, {"dashed", LineDashed},
        {"n", LineNone},      {"none", LineNone},
    }};
    // A spec naming no line style draws solid.
    return Lookup(spec, table, LineSolid);
}

int Trace::GetMarkerStyle(const QString &spec)
{
    static const std::array<std::pair<const char *, int>, 15> table = {{
        {".", MarkerPoint},   {"point", MarkerPoint},     {"o", MarkerCircle},
        {"circle", MarkerCircle}, {"x", MarkerCross},     {"+", MarkerPlus},
        {"plus", MarkerPlus}, {"*", MarkerStar},          {"star", MarkerStar},
        {"s", MarkerSquare},  {"square", MarkerSquare},   {"d", MarkerDiamond},
        {"diamond", MarkerDiamond}, {"t", MarkerTriangle}, {"triangle", MarkerTriangle},
    }};
    // A spec naming no marker draws none.
    return Lookup(spec, table, MarkerNone);
}

Color Trace::GetColor(const QString &spec)
{
    static const std::array<std::pair<const char *, int>, 12> table = {{
        {"b", 0x0000FF}, {"blue", 0x0000FF},    {"g", 0x00CC00}, {"green", 0x00CC00},
        {"r", 0xFF0000}, {"red", 0xFF0000},     {"c", 0x00CCCC}, {"cyan", 0x00CCCC},
        {"m", 0xFF00FF}, {"magenta", 0xFF00FF}, {"y", 0xDDDD00}, {"yellow", 0xDDDD00},
    }};
    // A spec naming no colour draws black.
    return static_cast<Color>(Lookup(spec, table, 0x000000));
}

// Takes the first token whose leading number is positive, ignoring any text after the number, so
// "2px" gives 2. A negative number, or a token such as "-" or "." without a digit, is passed over.
// The result is 1 when no token qualifies.
int Trace::GetLineWidth(const QString &spec)
{
    static const QRegularExpression leadingNumber(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?"));
    for (const QString &part : spec.split(QLatin1Char(' '))) {
        const QRegularExpressionMatch match = leadingNumber.match(part.trimmed());
        const double value = match.hasMatch() ? match.captured(0).toDouble() : 0.0;
        if (value > 0.0)
            return SaturatedTrunc(value);
    }
    return 1;
}

} // namespace metrolog
