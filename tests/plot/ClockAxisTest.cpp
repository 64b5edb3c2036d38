#include "RecordingGraphics.h"

#include "plot/Graph.h"
#include "plot/PainterGraphics.h"
#include "plot/TickFormatter.h"
#include "plot/TickLabelLayout.h"
#include "plot/TickLocator.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace metrolog {
namespace {

// Clock times are counted as SDATE's strftime('%s') counts them.
constexpr std::int64_t k20261215_101437 = 1797329677;
constexpr std::int64_t k20260328_2200 = 1774735200;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

QStringList Texts(const std::vector<QString> &labels)
{
    QStringList texts;
    for (const QString &label : labels)
        texts << label;
    return texts;
}

// A graph whose x axis alone has ticks and labels, so that its length is
// the cell's width less the margins of 20 and its last pixel.
void PrepareClockGraph(Graph &graph, int width, std::int64_t origin, double seconds)
{
    graph.setWidth(width);
    graph.setHeight(300);
    graph.SetLimits(0, seconds, -2, 2);
    graph.setYTick({});
    graph.setXClockOrigin(origin);
}

struct StepCase {
    const char *name;
    int width;
    std::int64_t origin;
    double seconds;
    std::int64_t step;
    double firstTick;
    const char *firstLabel;
};

TEST(ClockAxisTest, TakesTheSmallestClockStepWhoseLabelsFit)
{
    // Labels are 8 pixels a character: "10:15:00" needs 64 + 5 pixels from
    // one tick to the next, "10:15" 40 + 5, "16 Dec" 48 + 5.
    const StepCase cases[] = {
        {"100 s on the main chart", 450, k20261215_101437, 100, 30, 23, "10:15:00"},
        {"100 s across a wide chart", 1200, k20261215_101437, 100, 10, 3, "10:14:40"},
        {"20 s", 450, k20261215_101437, 20, 5, 3, "10:14:40"},
        {"an hour", 668, k20261215_101437, 3600, 5 * 60, 23, "10:15"},
        // Two hours would fit "12:00" but not the date at midnight.
        {"a day, with a midnight", 668, k20261215_101437, kDay, 3 * kHour, 6323, "12:00"},
        {"ten days", 668, k20261215_101437, 10 * kDay, kDay, 49523, "16 Dec"},
        // No step fits: weeks, from Monday 21 Dec, thinned by the layout.
        {"a hundred days", 668, k20261215_101437, 100 * kDay, 7 * kDay, 481523, "21 Dec"},
        {"before 1970", 450, -40, 100, 30, 10, "23:59:30"},
    };
    RecordingGraphics surface(1200, 300);
    surface.CharWidth = 8;
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph(nullptr);
        PrepareClockGraph(graph, c.width, c.origin, c.seconds);
        graph.Draw(surface);
        ASSERT_GE(graph.XTick().size(), 2u);
        EXPECT_EQ(graph.XTick()[1] - graph.XTick()[0], c.step);
        EXPECT_EQ(graph.XTick()[0], c.firstTick);
        EXPECT_EQ(graph.XTickLabel()[0].toStdString(), c.firstLabel);
    }
}

struct LabelCase {
    const char *name;
    std::int64_t origin;
    double min;
    double max;
    std::int64_t step;
    QStringList labels;
};

TEST(ClockAxisTest, LabelsReadTheTimeOfDayAndTheDateWhereADayStarts)
{
    const LabelCase cases[] = {
        {"seconds", k20261215_101437, 0, 10, 5, {"10:14:40", "10:14:45"}},
        {"minutes drop the seconds", k20261215_101437, 0, 700, 5 * 60, {"10:15", "10:20", "10:25"}},
        {"midnight shows the date", k20261215_101437 + 13 * kHour, 0, 2 * kHour, kHour,
         {"16 Dec", "01:00"}},
        {"midnight at a step of seconds", k20261215_101437 + 49500, 0, 40, 15,
         {"23:59:45", "16 Dec", "00:00:15"}},
        {"day steps show every date", k20261215_101437, 0, 3 * kDay, kDay, {"16 Dec", "17 Dec", "18 Dec"}},
        {"weeks start on Mondays", k20261215_101437, 0, 20 * kDay, 7 * kDay, {"21 Dec", "28 Dec", "4 Jan"}},
        {"the year turns", k20261215_101437 + 16 * kDay, 0, 2 * kDay, 12 * kHour,
         {"12:00", "1 Jan", "12:00", "2 Jan"}},
        {"before 1970", -30, -100, 60, 30,
         {"23:58:00", "23:58:30", "23:59:00", "23:59:30", "1 Jan", "00:00:30"}},
    };
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> ticks = TickLocator(c.min, c.max).ClockTicks(c.origin, c.step);
        EXPECT_EQ(Texts(TickFormatter::ClockLabels(ticks, c.origin, c.step)), c.labels)
            << Texts(TickFormatter::ClockLabels(ticks, c.origin, c.step)).join(' ').toStdString();
    }
    EXPECT_EQ(TickFormatter::ClockDate(k20261215_101437).toStdString(), "15 Dec 2026");
}

TEST(ClockAxisTest, TicksAreWholeClockValuesWithinTheLimits)
{
    // Limits between whole seconds, as a zoom may give them.
    const std::vector<double> ticks = TickLocator(22.5, 83.25).ClockTicks(k20261215_101437, 30);
    EXPECT_EQ(ticks, (std::vector<double>{23, 53, 83}));
    EXPECT_TRUE(TickLocator(0, 1e12).ClockTicks(k20261215_101437, 1).empty());
    EXPECT_TRUE(TickLocator(5, 1).ClockTicks(k20261215_101437, 1).empty());
}

TEST(ClockAxisTest, LabelsOfAnyStepNeitherOverlapNorAreThinnedAtTheirMeasuredWidth)
{
    QImage image(1200, 400, QImage::Format_ARGB32_Premultiplied);
    for (int width : {300, 450, 668, 1200})
        for (double seconds : {10.0, 100.0, 1000.0, 3600.0, 20000.0, 86400.0, 3 * 86400.0, 40 * 86400.0}) {
            SCOPED_TRACE(std::to_string(width) + " pixels, " + std::to_string(seconds) + " s");
            image.fill(Qt::white);
            PainterGraphics surface(&image);
            Graph graph(nullptr);
            PrepareClockGraph(graph, width, k20261215_101437, seconds);
            graph.XLabel = QStringLiteral("time (15 Dec 2026)");
            graph.Draw(surface);
            const std::vector<TickLabelLayout::Label> &places = graph.XTickLabelPlaces();
            std::vector<bool> placed(graph.XTick().size(), false);
            for (const TickLabelLayout::Label &place : places)
                placed[place.tick] = true;
            // Weeks are the coarsest step and may be too close for their
            // labels; every finer step was chosen to fit.
            if (graph.XTick().size() > 1 && graph.XTick()[1] - graph.XTick()[0] < 7 * kDay) {
                for (std::size_t i = 0; i < placed.size(); ++i)
                    EXPECT_TRUE(placed[i]) << graph.XTickLabel()[i].toStdString();
            }
            surface.setTextSize(graph.TickLabelSize);
            for (std::size_t i = 0; i < places.size(); ++i) {
                const QString &text = graph.XTickLabel()[places[i].tick];
                EXPECT_GE(places[i].box.width(), surface.StringWidth(text)) << text.toStdString();
                for (std::size_t j = i + 1; j < places.size(); ++j)
                    EXPECT_FALSE(places[i].box.intersects(places[j].box))
                        << text.toStdString() << " and "
                        << graph.XTickLabel()[places[j].tick].toStdString();
            }
            surface.End();
        }
}

// Sets TZ for one test and puts the previous value back.
class TimeZone
{
public:
    explicit TimeZone(const char *zone)
    {
        if (const char *previous = std::getenv("TZ"))
            mPrevious = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (mPrevious)
            setenv("TZ", mPrevious->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> mPrevious;
};

TEST(ClockAxisTest, MidnightAndTheSummerTimeNightReadAsTheSamplesDatesDo)
{
    // In Berlin 2026-03-29 02:00 did not happen: the samples' dates jump
    // from 01:59:59 to 03:00:00, an hour apart on the axis, which keeps its
    // ticks on the clock values of the samples' own dates in any zone.
    const QStringList expected = {"22:00", "23:00", "29 Mar", "01:00", "02:00",
                                  "03:00", "04:00", "05:00", "06:00"};
    for (const char *zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        TimeZone inZone(zone);
        RecordingGraphics surface(668, 300);
        surface.CharWidth = 8;
        Graph graph(nullptr);
        PrepareClockGraph(graph, 668, k20260328_2200, 8 * kHour);
        graph.Draw(surface);
        EXPECT_EQ(Texts(graph.XTickLabel()), expected)
            << Texts(graph.XTickLabel()).join(' ').toStdString();
        ASSERT_EQ(graph.XTick().size(), 9u);
        // The sample of 03:00:00 lies five hours of the count after 22:00.
        EXPECT_EQ(graph.XTick()[5], 5 * kHour);
    }
}

TEST(ClockAxisTest, NumbersComeBackWithoutAnOrigin)
{
    Graph graph(nullptr);
    graph.SetLimits(0, 100, -2, 2);
    graph.setXClockOrigin(k20261215_101437);
    EXPECT_EQ(graph.XTickLabel().front().toStdString(), "10:14:40");
    graph.setXClockOrigin(std::nullopt);
    EXPECT_EQ(graph.XTickLabel().front().toStdString(), "0");
    EXPECT_EQ(graph.XTickLabel().back().toStdString(), "100");
}

} // namespace
} // namespace metrolog
