#include "AlarmValue.h"

#include "meter/ValueText.h"

namespace metrolog {

QString AlarmValue::text() const
{
    const QString unitText = siPrefixText(prefix) + alarmUnitSymbol(unit);
    return unitText.isEmpty() ? valueText(number) : valueText(number) + QLatin1Char(' ') + unitText;
}

} // namespace metrolog
