/*
 * Shared fixture for the exporter tests. SetUp checks a temporary folder and opens the store, and
 * fill inserts readings one second apart from Start. The exporter is built over that store and
 * state, with a callback that appends each message it reports to messages. contents and kind read
 * an output file back. folderEntries lists what an export left in the folder, hidden files
 * included, so a stray temporary file would show up.
 */
#pragma once

// The store, exporter and folder every part of the exporter's tests starts
// from, and the readings whose exported bytes they know.

#include "Readings.h"
#include "meter/Reading.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace metrolog {

// Time of the first inserted reading; fill adds one second per reading, which gives the 10:00:00,
// 10:00:01 and 10:00:02 dates in the expected texts.
const QDateTime Start(QDate(2026, 3, 1), QTime(10, 0, 0));

const std::vector<Reading> ThreeReadings = {
    reading(2, 12345, 1, 1, -1.0, 0.001, 1),  // DC volts, auto range
    reading(1, 12345, 7, 0, 1.0, 0.0001, 2),  // AC microamps, manual range
    reading(0, 215, 6, 0, 1.0, 0.1, 0),       // degrees Celsius, no coupling
};

// Expected tab-separated export of ThreeReadings, a header and then one line per reading in order.
// The third reading has no coupling, so its ACDC and AUTO fields are empty between the separators.
const std::string TabText = "DATE\tACDC\tVALUE\tUNIT\tAUTO\n"
                            "2026-03-01 10:00:00\tDC\t-12.345\tV=\tAUTO\n"
                            "2026-03-01 10:00:01\tAC\t1.2345\t\xC2\xB5" "A\tMAN\n"
                            "2026-03-01 10:00:02\t\t21.5\t\xC2\xB0" "C\t\n";
// The same rows as TabText with semicolons as the separator, so a difference between the two
// points at the separator alone.
const std::string CsvText = "DATE;ACDC;VALUE;UNIT;AUTO\n"
                            "2026-03-01 10:00:00;DC;-12.345;V=;AUTO\n"
                            "2026-03-01 10:00:01;AC;1.2345;\xC2\xB5" "A;MAN\n"
                            "2026-03-01 10:00:02;;21.5;\xC2\xB0" "C;\n";

// Readings whose display ends in zeros: 1.5000 V=, 0.2000 kΩ, -123.45 mV~
// and 20000 µA counted in ones.
const std::vector<Reading> DisplayedReadings = {
    reading(2, 15000, 1, 1, 1.0, 0.0001, 1),
    reading(0, 2000, 4, 2, 1.0, 0.0001, 1),
    reading(1, 12345, 0, 0, -1.0, 0.01, 2),
    reading(2, 20000, 7, 2, 1.0, 1, 2),
};

// The kind of file that kind() infers from an export's first bytes; Nothing covers both an absent
// file and unrecognised contents.
enum class Written { Nothing, TabText, Csv, Database, Workbook };

class RecordExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs, so no test works against a
        // folder or store that did not open.
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(store.open());
    }

    void fill(const std::vector<Reading> &readings)
    {
        // Reading i is stamped Start plus i seconds, so the third reading gets 10:00:02.
        for (std::size_t i = 0; i < readings.size(); ++i)
            ASSERT_TRUE(store.insertSample(readings[i], Start.addSecs(int(i))));
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    static std::string contents(const QString &file)
    {
        QFile in(file);
        // Returns the "<missing>" marker instead of failing, and kind() checks for exactly that
        // text.
        if (!in.open(QIODevice::ReadOnly))
            return "<missing>";
        return in.readAll().toStdString();
    }

    static Written kind(const QString &file)
    {
        // The checks run in order: the SQLite header text, then the zip signature an xlsx starts
        // with, then the CSV and tab headers. A file that matches none of them counts as Nothing.
        const std::string bytes = contents(file);
        if (bytes == "<missing>")
            return Written::Nothing;
        if (bytes.rfind("SQLite format 3", 0) == 0)
            return Written::Database;
        if (bytes.rfind("PK\x03\x04", 0) == 0)
            return Written::Workbook;
        if (bytes.rfind("DATE;", 0) == 0)
            return Written::Csv;
        return bytes.rfind("DATE\t", 0) == 0 ? Written::TabText : Written::Nothing;
    }

    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a temporary file left behind by an export makes a
        // single-entry comparison fail.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    RecordStore store;
    RecordingState state;
    QStringList messages;
    // Members are initialised in declaration order, so store and state exist before the exporter
    // takes references to them.
    RecordExporter exporter{store, state, [this](const QString &message) { messages << message; }};
};

} // namespace metrolog
