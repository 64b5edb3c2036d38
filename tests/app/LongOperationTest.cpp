#include "LargeRecording.h"
#include "MainWindowFixture.h"

#include "app/BevelButton.h"
#include "app/ProgressDialog.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// A window opened without a meter, and a recording file of 200,000 rows:
// long enough for its opening and export to be watched.
class LongOperation : public MainWindowFixture
{
protected:
    static constexpr std::int32_t Rows = 200000;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        longRecording = dir.filePath(QStringLiteral("long.db"));
        SqliteDatabase file;
        ASSERT_TRUE(file.open(longRecording));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(writeLargeRecording(file, Rows));
    }

    // The window opened as at start-up, holding a recording of three rows.
    void openWithThreeRows()
    {
        makeWindow();
        window->Event_Open();
        const QString small = dir.filePath(QStringLiteral("small.db"));
        SqliteDatabase file;
        ASSERT_TRUE(file.open(small));
        ASSERT_TRUE(file.exec(RecordStore::CreateTableSql));
        ASSERT_TRUE(writeLargeRecording(file, 3));
        ASSERT_TRUE(window->openRecording(small));
        ASSERT_EQ(window->store().GetRecordCount(), 3);
        progress = ScriptedProgress();
    }

    QStringList rows()
    {
        SqliteStatement all = window->store().database().prepare(
            "SELECT SDATE || '|' || DIGITS FROM SampleRecords ORDER BY rowid;");
        QStringList texts;
        while (all.step() == SqliteStatement::Step::Row)
            texts << all.columnText(0);
        return texts;
    }

    QString longRecording;
};

TEST_F(LongOperation, TheWindowIsShownBeforeTheRecordingNamedIsLoaded)
{
    makeWindow();
    window->showThenOpen(longRecording);
    EXPECT_TRUE(window->isVisible());
    EXPECT_LE(window->store().GetRecordCount(), 0);
    EXPECT_TRUE(progress.labels.empty());

    ASSERT_TRUE(waitUntil([&] { return window->store().GetRecordCount() == Rows; }, 20s));
    ASSERT_EQ(progress.labels.size(), 1u);
    EXPECT_EQ(progress.labels[0], QStringLiteral("Opening long.db …"));
    EXPECT_TRUE(progress.parentShown[0]);
    EXPECT_GT(progress.reports, 20);
    EXPECT_TRUE(window->controls().bvlSave->isEnabled());
}

TEST_F(LongOperation, ACancelledOpeningLeavesTheRecordingAsItWas)
{
    openWithThreeRows();
    const QStringList before = rows();
    const RecordingState state = window->state();
    const ChartState chart = window->chartState();

    progress.cancelAt = 0.5;
    EXPECT_FALSE(window->openRecording(longRecording));
    EXPECT_GT(progress.reports, 2);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->store().GetRecordCount(), 3);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(window->state().RecordInterval, state.RecordInterval);
    EXPECT_EQ(window->chartState().LineRangeMax, chart.LineRangeMax);
    EXPECT_EQ(window->chartState().Page, chart.Page);
    EXPECT_EQ(window->recorder().journalPath(), QString());
}

TEST_F(LongOperation, ACancelledExportLeavesTheEarlierFileAndSaysNothing)
{
    makeWindow();
    window->Event_Open();
    ASSERT_TRUE(window->openRecording(longRecording));
    const QString target = dir.filePath(QStringLiteral("export.csv"));
    writeFile(target, "the earlier export\n");
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    messages.shown.clear();

    // Meanwhile the display, which reads the store, waits.
    bool displayTicked = false;
    progress.during = [&] { displayTicked = displayTicked || window->controls().Timer1_UI->isActive(); };
    progress.cancelAt = 0.5;
    saveDialog.answer = target;
    window->bvlSave_Action();
    EXPECT_EQ(progress.labels.back(), QStringLiteral("Exporting to export.csv …"));
    EXPECT_GT(progress.reports, 2);
    EXPECT_FALSE(displayTicked);
    EXPECT_TRUE(window->controls().Timer1_UI->isActive());
    EXPECT_EQ(readFile(target), QStringLiteral("the earlier export\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_TRUE(messages.shown.empty());

    progress.cancelAt = -1;
    window->bvlSave_Action();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], QStringLiteral("200000 data records written to export.csv"));
}

// The program's own dialog: it appears once the work has gone on for half
// a second, keeps the events coming, and its Cancel stops the work.
TEST(QtProgressDialogTest, AppearsDuringLongWorkAndItsCancelStopsIt)
{
    QWidget parent;
    parent.show();
    bool shown = false;
    // Fires only while the work runs if the callback lets events through.
    QTimer::singleShot(800, [&] {
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        shown = dialog && dialog->isVisible() && dialog->labelText() == QStringLiteral("Working …");
        if (dialog)
            dialog->cancel();
    });
    bool stopped = false;
    QElapsedTimer clock;
    clock.start();
    QtProgressDialog().run(&parent, QStringLiteral("Working …"), [&](const ProgressCallback &progress) {
        for (std::int64_t step = 0; !stopped && clock.elapsed() < 10000; ++step) {
            stopped = !progress(step % 1000, 1000);
            QThread::msleep(1);
        }
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stopped);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace metrolog
