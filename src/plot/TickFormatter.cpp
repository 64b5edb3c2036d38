#include "TickFormatter.h"

#include "NumberText.h"
#include "TickLocator.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace metrolog {

namespace {

constexpr std::size_t kMostLabelledLogTicks = 11;
// What arithmetic noise may add to a tick, relative to the largest tick.
constexpr double kNoise = 1e-12;
// The finest precision tried for exact labels, relative to the largest
// tick; finer ones could not tell digits from noise.
constexpr double kFinestExact = 1e-9;
// Ticks of no short decimal show this many digits beyond the spacing's first.
constexpr int kSpacingDigits = 3;

// The tick rounded to `decimals` places (negative: to tens, hundreds ...),
// or nothing when the scaling leaves the double range.
std::optional<double> Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, std::abs(decimals));
    if (!std::isfinite(scale) || scale == 0.0)
        return std::nullopt;
    const double rounded = decimals >= 0 ? std::round(value * scale) / scale
                                         : std::round(value / scale) * scale;
    if (!std::isfinite(rounded))
        return std::nullopt;
    return rounded;
}

// The decimals all labels of a linear axis share, or nothing when fewer than
// two distinct finite ticks give no spacing to go by.
std::optional<int> SharedDecimals(const std::vector<double> &ticks)
{
    double spacing = std::numeric_limits<double>::infinity();
    double largest = 0.0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (!std::isfinite(ticks[i]))
            continue;
        largest = std::max(largest, std::abs(ticks[i]));
        if (i > 0 && std::isfinite(ticks[i - 1])) {
            const double d = std::abs(ticks[i] - ticks[i - 1]);
            if (d > 0.0)
                spacing = std::min(spacing, d);
        }
    }
    if (!std::isfinite(spacing))
        return std::nullopt;

    const double noise = kNoise * largest;
    const int coarsest = -static_cast<int>(std::ceil(std::log10(spacing)));
    const int finest = static_cast<int>(std::floor(-std::log10(kFinestExact) - std::log10(largest)));
    for (int decimals = coarsest; decimals <= finest; ++decimals) {
        const bool exact = std::all_of(ticks.begin(), ticks.end(), [&](double tick) {
            if (!std::isfinite(tick))
                return true;
            const std::optional<double> rounded = Rounded(tick, decimals);
            return rounded && std::abs(*rounded - tick) <= noise;
        });
        if (exact)
            return decimals;
    }
    return kSpacingDigits - static_cast<int>(std::floor(std::log10(spacing)));
}

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr const char *kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Whole days since 1970-01-01 and the second of that day, also before 1970.
std::int64_t DayOf(std::int64_t clock)
{
    return clock / kSecondsPerDay - (clock % kSecondsPerDay < 0 ? 1 : 0);
}

// "15 Dec" of a day since 1970-01-01.
QString DayText(std::int64_t day)
{
    // 2440588 is the Julian day of 1970-01-01.
    const QDate date = QDate::fromJulianDay(day + 2440588);
    return QStringLiteral("%1 %2").arg(date.day()).arg(QLatin1String(kMonths[date.month() - 1]));
}

// The power of ten a decade tick stands for: 1000 for a maximum of
// 1000.0000001, which the axis counts as that decade.
double Decade(double tick)
{
    const double power = TickLocator::DecadeMultiple(1, static_cast<int>(std::round(std::log10(tick))));
    return power > 0.0 && std::isfinite(power) ? power : tick;
}

} // namespace

std::vector<QString> TickFormatter::Labels(const std::vector<double> &ticks, bool logarithmic)
{
    return logarithmic ? LogLabels(ticks) : LinearLabels(ticks);
}

std::vector<QString> TickFormatter::LinearLabels(const std::vector<double> &ticks)
{
    const std::optional<int> decimals = SharedDecimals(ticks);
    std::vector<QString> labels;
    labels.reserve(ticks.size());
    for (double tick : ticks) {
        const std::optional<double> rounded =
            decimals && std::isfinite(tick) ? Rounded(tick, *decimals) : std::nullopt;
        labels.push_back(NumberText(rounded ? *rounded : tick));
    }
    return labels;
}

std::vector<QString> TickFormatter::LogLabels(const std::vector<double> &ticks)
{
    const bool decadesOnly = ticks.size() > kMostLabelledLogTicks;
    std::vector<QString> labels;
    labels.reserve(ticks.size());
    for (double tick : ticks) {
        const bool decade = tick > 0.0 && std::isfinite(tick) && TickLocator::IsDecadeBoundary(tick);
        if (decadesOnly && !decade)
            labels.push_back(QString());
        else
            labels.push_back(NumberText(decade ? Decade(tick) : tick));
    }
    return labels;
}

std::vector<QString> TickFormatter::ClockLabels(const std::vector<double> &ticks,
                                                std::int64_t origin, std::int64_t step)
{
    std::vector<QString> labels;
    labels.reserve(ticks.size());
    for (double tick : ticks) {
        const std::int64_t clock = origin + static_cast<std::int64_t>(std::llround(tick));
        const std::int64_t day = DayOf(clock);
        const auto second = static_cast<int>(clock - day * kSecondsPerDay);
        if (second == 0 || step >= kSecondsPerDay) {
            labels.push_back(DayText(day));
            continue;
        }
        QString text = QStringLiteral("%1:%2")
                           .arg(second / 3600, 2, 10, QLatin1Char('0'))
                           .arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
        if (step < 60)
            text += QStringLiteral(":%1").arg(second % 60, 2, 10, QLatin1Char('0'));
        labels.push_back(text);
    }
    return labels;
}

QString TickFormatter::ClockDate(std::int64_t clock)
{
    const std::int64_t day = DayOf(clock);
    return DayText(day) + QStringLiteral(" %1").arg(QDate::fromJulianDay(day + 2440588).year());
}

} // namespace metrolog
