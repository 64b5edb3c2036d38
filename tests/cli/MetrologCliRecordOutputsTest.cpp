#include "CliHarness.h"
#include "FileContents.h"

#include "files/FileNameBytes.h"
#include "store/JournalFolder.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingState.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

void expectOneSecondApart(const std::vector<QDateTime> &dates, const char *format)
{
    EXPECT_GE(dates.size(), 5u) << format;
    EXPECT_LE(dates.size(), 6u) << format;
    for (std::size_t i = 1; i < dates.size(); ++i)
        EXPECT_EQ(dates[i - 1].secsTo(dates[i]), 1) << format << " row " << i;
}

// Three recorders of five seconds at once, one for each output format.
TEST(MetrologCliRecord, FiveSecondsAtOneSecondInEachFormat)
{
    QTemporaryDir dir;
    const char *formats[] = {"txt", "csv", "db"};
    std::vector<std::unique_ptr<PacedMeter>> meters;
    std::vector<std::unique_ptr<RecordRun>> recorders;
    for (const char *format : formats) {
        const QString link = dir.filePath(QStringLiteral("meter-") + QLatin1String(format));
        meters.push_back(std::make_unique<PacedMeter>(link));
        recorders.push_back(std::make_unique<RecordRun>(
            dir, QStringList{link, QStringLiteral("--duration"), QStringLiteral("5"), QStringLiteral("--output"),
                             dir.filePath(QStringLiteral("out.") + QLatin1String(format))}));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorders[i]->exitCode(), 0) << recorders[i]->standardError().toStdString();
        const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(formats[i]));
        if (i < 2) {
            const QByteArray text = readAll(out);
            EXPECT_TRUE(text.startsWith(i == 0 ? "DATE\tACDC\tVALUE\tUNIT\tAUTO\n" : "DATE;ACDC;VALUE;UNIT;AUTO\n"));
            expectOneSecondApart(datesOfTextExport(text), formats[i]);
        } else {
            std::vector<QDateTime> dates;
            for (const SampleRecord &row : rowsOf(out))
                dates.push_back(QDateTime::fromString(row.SDATE, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            expectOneSecondApart(dates, formats[i]);
        }
    }
    // Each run left its journal, ended normally, where the window looks.
    const QStringList journals = JournalFolder(dir.filePath(QStringLiteral("data/Metrolog/recordings"))).journals();
    ASSERT_EQ(journals.size(), 3);
    for (const QString &journal : journals)
        EXPECT_TRUE(JournalFolder::read(journal)->ended) << journal.toStdString();
}

// Rows stream to standard output as they are taken, the CSV export's lines.
TEST(MetrologCliRecord, StandardOutputGetsTheCsvLinesAsTheyAreTaken)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    RecordRun recorder(dir, {link, QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--output"),
                            QStringLiteral("-"), QStringLiteral("--journal"), journal});
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(journal), QString());
    EXPECT_EQ(store.GetRecordCount(), 3);
    RecordingState state;
    RecordExporter exporter(store, state, [](const QString &) {});
    const QString csv = dir.filePath(QStringLiteral("window.csv"));
    ASSERT_EQ(exporter.Save(csv), 3);
    EXPECT_EQ(recorder.standardOutput(), readAll(csv));
}

// The recording keeps only its last sample in memory and writes its outputs
// from the journal: they are what the window writes of the journal.
TEST(MetrologCliRecord, TheOutputsAreTheJournalsExport)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QString journal = dir.filePath(QStringLiteral("journal.db"));
    QStringList arguments{link, QStringLiteral("--count"), QStringLiteral("4"), QStringLiteral("--journal"), journal};
    const char *formats[] = {"txt", "csv", "db"};
    for (const char *format : formats)
        arguments << QStringLiteral("--output") << dir.filePath(QStringLiteral("cli.") + QLatin1String(format));
    RecordRun recorder(dir, arguments);
    ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();

    RecordStore store;
    ASSERT_TRUE(store.open());
    ASSERT_EQ(store.restoreFrom(journal), QString());
    RecordingState state;
    RecordExporter window(store, state, [](const QString &) {});
    for (const char *format : formats) {
        const QString mine = dir.filePath(QStringLiteral("window.") + QLatin1String(format));
        ASSERT_EQ(window.Save(mine), 4) << format;
        const QByteArray theirs = readAll(dir.filePath(QStringLiteral("cli.") + QLatin1String(format)));
        EXPECT_TRUE(theirs == readAll(mine)) << format;
    }
}

// What the tool writes to a terminal, with its standard error (and perhaps
// its standard output) on a pseudo-terminal, as in a terminal window.
class TerminalRun
{
public:
    // stdoutToo: standard output on the same terminal, else into a file.
    TerminalRun(const QStringList &arguments, bool stdoutToo, const QString &stdoutFile)
    {
        int terminal = -1;
        if (openpty(&mMaster, &terminal, nullptr, nullptr, nullptr) != 0)
            return;
        fcntl(mMaster, F_SETFL, fcntl(mMaster, F_GETFL) | O_NONBLOCK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
        if (stdoutToo)
            posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, QFile::encodeName(stdoutFile).constData(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, mMaster);
        std::vector<QByteArray> texts{QByteArray(METROLOG_CLI_PATH), QByteArray("record")};
        for (const QString &argument : arguments)
            texts.push_back(fileNameBytes(argument));
        std::vector<char *> argv;
        for (QByteArray &text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mChild, METROLOG_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0)
            mChild = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(terminal);
    }
    ~TerminalRun()
    {
        if (mChild > 0 && !mEnded) {
            ::kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        if (mMaster >= 0)
            ::close(mMaster);
    }

    bool started() const { return mChild > 0; }

    // Runs the event loop (the meter keeps sending) until the tool ends;
    // its exit status, -1 if it did not end.
    int exitCode()
    {
        int status = 0;
        waitUntil([&] {
            take();
            mEnded = mEnded || waitpid(mChild, &status, WNOHANG) == mChild;
            return mEnded;
        }, 30s);
        take();
        return mEnded && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const QByteArray &shown() const { return mShown; }

private:
    void take()
    {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(mMaster, buffer, sizeof buffer)) > 0)
            mShown.append(buffer, n);
    }

    int mMaster = -1;
    pid_t mChild = -1;
    bool mEnded = false;
    QByteArray mShown;
};

// A name is bytes, not text: a journal and an output whose names are not
// UTF-8, in a folder whose name is not either, are made under exactly those
// bytes, and nothing under another name.
TEST(MetrologCliRecord, NamesThatAreNotTextAreUsedAsGiven)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\xfd";
    ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
    const QString journal = fileNameFromBytes(folder + "/j\xff.db");
    TerminalRun tool({link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"), journal,
                      QStringLiteral("--output"), fileNameFromBytes(folder + "/out\xfe.csv")},
                     false, dir.filePath(QStringLiteral("stdout")));
    ASSERT_TRUE(tool.started());
    ASSERT_EQ(tool.exitCode(), 0) << tool.shown().toStdString();

    RecordStore store;
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.restoreFrom(journal), QString());
    EXPECT_EQ(store.GetRecordCount(), 2);
    QFile csv;
    const int fd = ::open((folder + "/out\xfe.csv").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(fd >= 0 && csv.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(csv.readAll().count('\n'), 3);

    QStringList names;
    if (DIR *entries = opendir(folder.constData())) {
        while (const dirent *entry = readdir(entries)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            names.append(QString::fromLatin1(name.toHex()));
            // Removed by its bytes: QTemporaryDir removes files by their text.
            ::unlink((folder + '/' + name).constData());
        }
        closedir(entries);
    }
    ::rmdir(folder.constData());
    names.sort();
    // j\xff.db and out\xfe.csv; the journal's lock and log are gone.
    EXPECT_EQ(names, (QStringList{QStringLiteral("6aff2e6462"), QStringLiteral("6f7574fe2e637376")}));
}

struct TerminalCase {
    const char *name;
    bool stdoutToo;
    bool streaming;  // --output -, else a file
    bool inPlace;
};

// A status line kept in place is rewritten with "\r\033[K"; where the CSV
// lines could run into it, event lines take its place.
TEST(MetrologCliRecord, TheStatusLineStaysInPlaceOnlyWhereNothingElseIsWritten)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const TerminalCase cases[] = {
        {"standard output elsewhere", false, false, true},
        {"standard output on the same terminal", true, false, false},
        {"CSV lines on the same terminal", true, true, false},
        {"CSV lines elsewhere, as through tee", false, true, false},
    };
    int run = 0;
    for (const TerminalCase &c : cases) {
        const QString tag = QString::number(run++);
        const QString stdoutFile = dir.filePath(QStringLiteral("stdout-") + tag);
        TerminalRun tool({link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"),
                          dir.filePath(QStringLiteral("journal-") + tag + QStringLiteral(".db")), QStringLiteral("--output"),
                          c.streaming ? QStringLiteral("-") : dir.filePath(QStringLiteral("out-") + tag + QStringLiteral(".csv"))},
                         c.stdoutToo, stdoutFile);
        ASSERT_TRUE(tool.started()) << c.name;
        EXPECT_EQ(tool.exitCode(), 0) << c.name << ": " << tool.shown().toStdString();
        const QByteArray shown = tool.shown();
        EXPECT_EQ(shown.contains("\033[K"), c.inPlace) << c.name << ": " << shown.toStdString();
        EXPECT_TRUE(shown.contains("2 samples, ")) << c.name << ": " << shown.toStdString();
        if (!c.inPlace) {
            // Each event on a line of its own, the CSV lines whole between them.
            const QByteArray terminalText = shown + (c.stdoutToo ? QByteArray() : readAll(stdoutFile));
            for (const QByteArray &line : QByteArray(terminalText).replace("\r\n", "\n").split('\n')) {
                if (line.isEmpty())
                    continue;
                const bool status = line.contains("sample") && line.contains("meter");
                const bool csv = line.startsWith("DATE;") || line.count(';') == 4;
                EXPECT_TRUE(status != csv) << c.name << ": \"" << line.toStdString() << "\"";
            }
        }
    }
}

struct CountCase {
    int count;
    const char *last;  // the start of the last status line
};

// The samples are taken on whole seconds from the first, so N samples one
// second apart end N - 1 seconds after it, whenever in its second the
// recorder started.
TEST(MetrologCliRecord, TheLastStatusLineCountsTheSamplesAndTheSecondsSinceTheFirst)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    PacedMeter meter(link);
    const CountCase cases[] = {{1, "1 sample, 0:00:00, "}, {4, "4 samples, 0:00:03, "}};
    for (const CountCase &c : cases) {
        // Started early in its second, a clock that runs from the start
        // rather than from the first sample shows a second less.
        ASSERT_TRUE(waitUntil([] { return QDateTime::currentMSecsSinceEpoch() % 1000 >= 200
                                          && QDateTime::currentMSecsSinceEpoch() % 1000 < 300; }, 2s));
        RecordRun recorder(dir, {link, QStringLiteral("--count"), QString::number(c.count), QStringLiteral("--journal"),
                                dir.filePath(QStringLiteral("journal-%1.db").arg(c.count))});
        ASSERT_EQ(recorder.exitCode(), 0);
        const QByteArray error = recorder.standardError();
        EXPECT_TRUE(error.trimmed().split('\n').last().startsWith(c.last)) << error.toStdString();
    }
}

} // namespace
} // namespace metrolog
