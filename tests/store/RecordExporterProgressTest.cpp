/*
 * Exports 200,000 rows to each of the four formats to check the progress callback. The reports
 * must share one total, never fall, and run from near zero to near that total. A callback that
 * answers false must cancel the export, keep the file that was already there and leave no
 * temporary file. An export with the callback cleared must then succeed.
 */
#include "FileContents.h"
#include "LargeRecording.h"
#include "RecordExporterFixture.h"
#include "store/RecordExporter.h"

#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

// A store of 200,000 rows, the size where an export takes long enough to
// be watched, exported to each format.
class LongExport : public RecordExporterTest, public ::testing::WithParamInterface<const char *>
{
protected:
    static constexpr std::int64_t Rows = 200000;

    void SetUp() override
    {
        RecordExporterTest::SetUp();
        // Fills the store's database directly with Rows rows before each test.
        ASSERT_TRUE(writeLargeRecording(store.database(), Rows));
    }
    // The parameter becomes the extension, so "csv" gives long.csv in the test folder.
    QString target() const { return path(QStringLiteral("long.") + QLatin1String(GetParam())); }
};

TEST_P(LongExport, TellsItsProgressThroughout)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    // Records every report and returns true, so the export is never stopped.
    exporter.setProgress([&](std::int64_t done, std::int64_t total) {
        told.emplace_back(done, total);
        return true;
    });
    ASSERT_EQ(exporter.Save(target()), Rows);
    // Every few thousand rows, rising to the end; a workbook counts a few
    // steps more for its closing.
    ASSERT_GE(told.size(), 20u);
    // The total comes from the first report; it may exceed Rows, up to double, because a workbook
    // adds steps for closing.
    const std::int64_t total = told.front().second;
    EXPECT_GE(total, Rows);
    EXPECT_LE(total, Rows * 2);
    // The first report falls within the first tenth of the total and the last within the final
    // tenth, so reports span the whole export.
    EXPECT_LT(told.front().first, total / 10);
    EXPECT_GT(told.back().first, total * 9 / 10);
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, total);
        EXPECT_LE(told[i].first, total);
        if (i > 0) {
            EXPECT_GE(told[i].first, told[i - 1].first);
        }
    }
}

TEST_P(LongExport, AStopLeavesTheEarlierFileAndNoTemporaryFile)
{
    const QByteArray earlier = "the earlier export\n";
    writeFile(target(), earlier);
    int reports = 0;
    exporter.setProgress([&](std::int64_t done, std::int64_t total) {
        ++reports;
        // Answers false once done reaches half the total, so the export stops midway after several
        // reports.
        return done < total / 2;
    });
    EXPECT_EQ(exporter.Save(target()), RecordExporter::Cancelled);
    EXPECT_GT(reports, 2);
    EXPECT_EQ(contents(target()), earlier.toStdString());
    // Only the earlier target file may remain in the folder.
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(target()).fileName()});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // A cancelled export yields an empty message, so nothing is shown to the user.
    EXPECT_EQ(RecordExporter::ResultMessage(RecordExporter::Cancelled, target()), QString());

    // The next export goes through.
    exporter.setProgress({});
    EXPECT_EQ(exporter.Save(target()), Rows);
}

// Each instance is named by its extension parameter.
INSTANTIATE_TEST_SUITE_P(Formats, LongExport, ::testing::Values("txt", "csv", "db", "xlsx"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
} // namespace metrolog
