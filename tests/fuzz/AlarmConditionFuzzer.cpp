// Reads arbitrary text as an alarm condition: every text is either refused
// with a message or accepted, and an accepted condition prints back to a
// text that reads as the same condition.

#include "recording/AlarmCondition.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const metrolog::AlarmCondition::Parsed parsed = metrolog::AlarmCondition::parse(text);
    check(parsed.condition.has_value() != !parsed.error.isEmpty());
    if (!parsed.condition)
        return 0;
    const QString canonical = parsed.condition->text();
    const metrolog::AlarmCondition::Parsed again = metrolog::AlarmCondition::parse(canonical);
    check(again.condition.has_value());
    check(again.condition->text() == canonical);
    return 0;
}
