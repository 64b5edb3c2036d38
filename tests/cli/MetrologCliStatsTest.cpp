/*
 * Writes one recording database from the statisticsRecording rows before each test, runs the stats
 * command on it and checks its output. The JSON test compares every field against
 * expectedStatistics, computed from the same rows for the same window, so the database and the
 * expectation cannot drift apart. The other tests check that the table names each quantity and its
 * integral, and that a missing file or a bad time is named with the right status and nothing on
 * standard output.
 */
#include "CliHarness.h"
#include "../store/StatisticsRecording.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace metrolog {
namespace {

// A NaN expectation stands for a value the command cannot give, which must be JSON null. Otherwise
// the tolerance is relative but never below 1e-9: for 0.5 it is 1e-9, for 2500 it is 2.5e-6.
void expectNumber(const QJsonValue &actual, double expected, const QString &what)
{
    if (std::isnan(expected)) {
        EXPECT_TRUE(actual.isNull()) << qPrintable(what);
        return;
    }
    // An ASSERT in a helper returns from the helper only, so the test goes on to the next field or
    // case.
    ASSERT_TRUE(actual.isDouble()) << qPrintable(what);
    EXPECT_NEAR(actual.toDouble(), expected, 1e-9 * std::max(1.0, std::abs(expected))) << qPrintable(what);
}

void expectJson(const QJsonObject &json, const ExpectedStatistics &expected)
{
    EXPECT_EQ(json.value(QStringLiteral("from")).toString(), expected.from);
    EXPECT_EQ(json.value(QStringLiteral("to")).toString(), expected.to);
    const QJsonObject gaps = json.value(QStringLiteral("gaps")).toObject();
    EXPECT_EQ(gaps.value(QStringLiteral("count")).toInteger(), expected.gaps);
    EXPECT_EQ(gaps.value(QStringLiteral("seconds")).toInteger(), expected.gapSeconds);
    const QJsonArray quantities = json.value(QStringLiteral("quantities")).toArray();
    // Asserted first so that indexing expected.quantities stays in range; quantities are compared
    // in order, not looked up by unit.
    ASSERT_EQ(quantities.size(), static_cast<qsizetype>(expected.quantities.size()));
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        const QJsonObject q = quantities.at(i).toObject();
        const ExpectedQuantity &wanted = expected.quantities[static_cast<std::size_t>(i)];
        EXPECT_EQ(q.value(QStringLiteral("unit")).toString(), wanted.unit);
        EXPECT_EQ(q.value(QStringLiteral("samples")).toInteger(), wanted.samples) << qPrintable(wanted.unit);
        EXPECT_EQ(q.value(QStringLiteral("overloads")).toInteger(), wanted.overloads) << qPrintable(wanted.unit);
        const QJsonObject minimum = q.value(QStringLiteral("min")).toObject();
        const QJsonObject maximum = q.value(QStringLiteral("max")).toObject();
        expectNumber(minimum.value(QStringLiteral("value")), wanted.minimum, wanted.unit + " min");
        expectNumber(maximum.value(QStringLiteral("value")), wanted.maximum, wanted.unit + " max");
        EXPECT_EQ(minimum.value(QStringLiteral("time")).toString(), wanted.minimumTime);
        EXPECT_EQ(maximum.value(QStringLiteral("time")).toString(), wanted.maximumTime);
        expectNumber(q.value(QStringLiteral("mean")), wanted.mean, wanted.unit + " mean");
        expectNumber(q.value(QStringLiteral("stddev")), wanted.stddev, wanted.unit + " stddev");
        EXPECT_EQ(q.value(QStringLiteral("first")).toString(), wanted.first);
        EXPECT_EQ(q.value(QStringLiteral("last")).toString(), wanted.last);
        const QJsonValue integral = q.value(QStringLiteral("integral"));
        // An empty integralUnit marks a quantity that has no integral, and then the JSON must hold
        // null, not an object.
        if (wanted.integralUnit.isEmpty()) {
            EXPECT_TRUE(integral.isNull()) << qPrintable(wanted.unit);
        } else {
            EXPECT_EQ(integral.toObject().value(QStringLiteral("unit")).toString(), wanted.integralUnit);
            expectNumber(integral.toObject().value(QStringLiteral("value")), wanted.integral, wanted.unit + " integral");
        }
    }
}

class MetrologCliStats : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath(QStringLiteral("statistics.db"));
        // The database lives only in SetUp; each test reaches the file through the command alone.
        SqliteDatabase database;
        ASSERT_TRUE(database.open(mPath));
        ASSERT_TRUE(writeStatisticsRecording(database, mRows));
    }

    QTemporaryDir mDir;
    QString mPath;
    // Initialised when the fixture is built, before SetUp, so the same rows go into the database
    // and into every expectation.
    const std::vector<StatisticsRow> mRows = statisticsRecording();
};

TEST_F(MetrologCliStats, JsonMatchesATwoPassComputationForDatesAndSeconds)
{
    // Each case gives the options and the window expectedStatistics should see, nullopt meaning
    // unbounded. A time can be a date or seconds since the first sample: "--from=2026-03-01
    // 08:25:00" selects the same window as "--from 1500", and 08:41:40 is 1000 s later, hence
    // 2500.
    const struct {
        QStringList options;
        std::optional<std::int64_t> from, to;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{QStringLiteral("--from"), QStringLiteral("1500"), QStringLiteral("--to"), QStringLiteral("6000")}, 1500, 6000},
        {{QStringLiteral("--from=2026-03-01 08:25:00")}, 1500, std::nullopt},
        {{QStringLiteral("--to"), QStringLiteral("2026-03-01 08:41:40")}, std::nullopt, 2500},
    };
    for (const auto &c : cases) {
        // Names the options of the failing case; the case without options shows an empty trace.
        SCOPED_TRACE(qPrintable(c.options.join(QLatin1Char(' '))));
        const CliRun run = runCli(QStringList{QStringLiteral("stats"), mPath, QStringLiteral("--json")} + c.options);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(run.out);
        ASSERT_TRUE(json.isObject());
        expectJson(json.object(), expectedStatistics(mRows, c.from, c.to));
    }
}

TEST_F(MetrologCliStats, TheTableNamesEachQuantityAndItsIntegral)
{
    const CliRun run = runCli({QStringLiteral("stats"), mPath});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The leading and trailing newlines make a quantity's heading a line of its own; "charge" with
    // Ah and "energy" with Wh are the integrals' names and units.
    for (const char *text : {"\nmV=\n", "\nmA DC\n", "\nW\n", "  charge     ", " Ah\n", "  energy     ", " Wh\n"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text << "\n" << qPrintable(run.out);
}

TEST_F(MetrologCliStats, AMissingFileOrABadTimeIsNamed)
{
    const QString missing = mDir.filePath(QStringLiteral("missing.db"));
    // Status 1 is a failure while working, 2 a usage error. The hour 25 matches the date's shape
    // but is out of range, and only the quoted value is checked for it.
    const struct {
        QStringList arguments;
        int status;
        QString named;
    } cases[] = {
        {{QStringLiteral("stats"), missing}, 1, missing},
        {{QStringLiteral("stats"), mPath, QStringLiteral("--from"), QStringLiteral("yesterday")}, 2,
         QStringLiteral("--from needs \"YYYY-MM-DD HH:MM:SS\" or seconds since the first sample, not \"yesterday\"")},
        {{QStringLiteral("stats"), mPath, QStringLiteral("--to"), QStringLiteral("2026-03-01 25:00:00")}, 2,
         QStringLiteral("not \"2026-03-01 25:00:00\"")},
        {{QStringLiteral("stats")}, 2, QStringLiteral("stats takes one RECORDING.db")},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.status) << qPrintable(c.arguments.join(QLatin1Char(' ')));
        EXPECT_TRUE(run.err.contains(c.named)) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
    }
}

} // namespace
} // namespace metrolog
