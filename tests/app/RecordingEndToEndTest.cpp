#include "MainWindowFixture.h"

#include "app/BevelButton.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <cmath>

namespace metrolog {
namespace {

// The whole road of a reading: the simulated meter sends frames, the window
// shows them, a recording samples them on its interval timer, and the CSV
// export holds exactly what the meter sent.
TEST_F(MainWindowFixture, RecordsWhatTheMeterSendsAndExportsIt)
{
    openOnMeter();
    const MainWindowControls &ui = window->controls();

    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    ui.txtInterval->setText(QStringLiteral("2"));
    window->bvlStart_Action();

    EXPECT_TRUE(ui.Timer3_Interval->isActive());
    EXPECT_EQ(ui.Timer3_Interval->interval(), 2000);
    EXPECT_FALSE(ui.bvlStart->isEnabled());
    EXPECT_FALSE(ui.bvlSave->isEnabled());
    EXPECT_FALSE(ui.bvlClear->isEnabled());
    EXPECT_TRUE(ui.txtInterval->isReadOnly());
    EXPECT_EQ(window->GetRecordCount(), 1);

    receive(meterFrameBytes(countDigits(4321), 2, 1, 0, 6));
    window->UpdateUI();
    clock.time = clock.time.addSecs(2);
    window->Timer3_Interval_Action();

    receive(meterFrameBytes(countDigits(235), 0, 6, 0, 1));
    window->UpdateUI();
    clock.time = clock.time.addSecs(2);
    window->Timer3_Interval_Action();
    window->UpdateUI();
    EXPECT_EQ(ui.labRecords->text(), QStringLiteral("3"));

    window->bvlStop_Action();
    EXPECT_FALSE(ui.Timer3_Interval->isActive());
    EXPECT_TRUE(ui.bvlSave->isEnabled());
    EXPECT_FALSE(ui.txtInterval->isReadOnly());

    saveDialog.answer = dir.filePath(QStringLiteral("bench.csv"));
    window->bvlSave_Action();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back(), QStringLiteral("3 data records written to bench.csv"));
    EXPECT_EQ(readFile(*saveDialog.answer),
              QStringLiteral("DATE;ACDC;VALUE;UNIT;AUTO\n"
                             "2026-12-15 09:30:00;;1234.5;V=;AUTO\n"
                             "2026-12-15 09:30:02;;-4.321;V=;MAN\n"
                             "2026-12-15 09:30:04;;23.5;°C;AUTO\n"));
}

// A count over the limit of the settings file, though within the default
// one, is an overload in the export, the table and the zoom plot alike.
TEST_F(MainWindowFixture, TheSettingsLimitMakesAnOverloadEverywhere)
{
    ASSERT_TRUE(meter.open());
    ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
    writeFile(settingsPath, "[serial]\nserialport=" + meter.devicePath().toUtf8()
                                + "\n[ut71]\nmaxcounts=5000\n");
    makeWindow();
    window->Event_Open();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    receive(meterFrameBytes(countDigits(4321), 2, 1, 0, 6));
    window->UpdateUI();
    clock.time = clock.time.addSecs(1);
    window->Timer3_Interval_Action();
    window->bvlStop_Action();

    saveDialog.answer = dir.filePath(QStringLiteral("limit.csv"));
    window->bvlSave_Action();
    EXPECT_EQ(readFile(*saveDialog.answer),
              QStringLiteral("DATE;ACDC;VALUE;UNIT;AUTO\n"
                             "2026-12-15 09:30:00;;OL;V=;AUTO\n"
                             "2026-12-15 09:30:01;;-4.321;V=;MAN\n"));

    window->bvlTable_Action();
    const auto *table = window->findChild<winTable *>();
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel &rows = *table->Listbox1->model();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.index(0, 2).data().toString(), QStringLiteral("OL"));
    EXPECT_EQ(rows.index(1, 2).data().toString(), QStringLiteral("-4.321"));

    window->bvlZoom_Action();
    const auto *zoom = window->findChild<winZoom *>();
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(zoom->Figure1->Graph(0)->TraceCount(), 1);
    const std::vector<double> &values = zoom->Figure1->Graph(0)->Trace(0)->y;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_DOUBLE_EQ(values[1], -4.321);
}

TEST_F(MainWindowFixture, StartIsRefusedWithoutAMeter)
{
    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n");
    makeWindow();
    window->Event_Open();
    window->bvlStart_Action();
    EXPECT_FALSE(window->controls().Timer3_Interval->isActive());
    EXPECT_TRUE(window->controls().bvlStart->isEnabled());
    EXPECT_EQ(window->GetRecordCount(), 0);
}

TEST_F(MainWindowFixture, IntervalFieldFallsBackToOne)
{
    makeWindow();
    QLineEdit *field = window->controls().txtInterval;
    for (const char *typed : {"0", "", "-5", "abc"}) {
        SCOPED_TRACE(typed);
        field->setText(QStringLiteral("7"));
        field->setText(QString::fromUtf8(typed));
        EXPECT_EQ(field->text(), QStringLiteral("1"));
        EXPECT_EQ(window->state().Interval, 1);
    }
    field->setText(QStringLiteral("2.9"));
    EXPECT_EQ(window->state().Interval, 2);
}

} // namespace
} // namespace metrolog
