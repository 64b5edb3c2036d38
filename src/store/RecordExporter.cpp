#include "store/RecordExporter.h"

#include "meter/MeasurementTexts.h"
#include "meter/ValueText.h"
#include "store/RecordStore.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace metrolog {

namespace {

constexpr const char *CreateRecordsSql =
    "CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, UNIT INT, "
    "RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);";
constexpr const char *InsertRecordSql =
    "INSERT INTO Records (SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8);";

// Lines are gathered and written in blocks of about this size.
constexpr int WriteBlock = 64 * 1024;

bool writeAll(QSaveFile &out, const QByteArray &bytes)
{
    return out.write(bytes) == bytes.size();
}

// Consecutive rows nearly always share their codes, so each text is made
// again only when its codes change.
class RowTexts
{
public:
    const QByteArray &acdc(int code)
    {
        if (!mHaveAcdc || code != mAcdcCode) {
            mAcdc = GetACDCtxt(code).toUtf8();
            mAcdcCode = code;
            mHaveAcdc = true;
        }
        return mAcdc;
    }

    const QByteArray &autoText(int code)
    {
        if (!mHaveAuto || code != mAutoCode) {
            mAuto = GetAUTOtxt(code).toUtf8();
            mAutoCode = code;
            mHaveAuto = true;
        }
        return mAuto;
    }

    const QByteArray &unit(int unit, int range, int status)
    {
        if (!mHaveUnit || unit != mUnitCode || range != mRangeCode || status != mStatusCode) {
            mUnit = GetUNITtxt(unit, range, status).toUtf8();
            mUnitCode = unit;
            mRangeCode = range;
            mStatusCode = status;
            mHaveUnit = true;
        }
        return mUnit;
    }

private:
    QByteArray mAcdc;
    QByteArray mAuto;
    QByteArray mUnit;
    int mAcdcCode = 0;
    int mAutoCode = 0;
    int mUnitCode = 0;
    int mRangeCode = 0;
    int mStatusCode = 0;
    bool mHaveAcdc = false;
    bool mHaveAuto = false;
    bool mHaveUnit = false;
};

std::filesystem::path nativePath(const QString &file)
{
    return std::filesystem::u8path(file.toStdString());
}

} // namespace

RecordExporter::RecordExporter(RecordStore &store, Reporter reporter)
    : mStore(store), mReporter(std::move(reporter))
{
}

int RecordExporter::Save(const QString &file)
{
    if (file.endsWith(QLatin1String("txt"), Qt::CaseInsensitive))
        return SaveTXT(1, file);
    if (file.endsWith(QLatin1String("db"), Qt::CaseInsensitive))
        return SaveDB(file);
    if (file.endsWith(QLatin1String("csv"), Qt::CaseInsensitive))
        return SaveTXT(2, file);
    return 0;
}

int RecordExporter::SaveTXT(int format, const QString &file)
{
    const char separator = format == 2 ? ';' : '\t';
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return -1;

    QByteArray block;
    block.reserve(WriteBlock + 256);
    for (const char *name : {"DATE", "ACDC", "VALUE", "UNIT", "AUTO"}) {
        if (!block.isEmpty())
            block += separator;
        block += name;
    }
    block += '\n';

    int rows = 0;
    SqliteStatement select = mStore.database().prepare(RecordStore::SelectAllSql);
    if (select.isValid()) {
        RowTexts texts;
        SqliteStatement::Step step;
        while ((step = select.step()) == SqliteStatement::Step::Row) {
            const int acdc = select.columnInt(RecordStore::ColumnACDC);
            const int status = select.columnInt(RecordStore::ColumnAUTO);
            const int unit = select.columnInt(RecordStore::ColumnUNIT);
            const int range = select.columnInt(RecordStore::ColumnRANGE);
            const double value = static_cast<double>(select.columnInt(RecordStore::ColumnDIGITS))
                * select.columnDouble(RecordStore::ColumnSIGN)
                * select.columnDouble(RecordStore::ColumnMULTIPLY);
            int dateSize = 0;
            const char *date = select.columnUtf8(RecordStore::ColumnSDATE, &dateSize);
            block.append(date, dateSize);
            block += separator;
            block += texts.acdc(acdc);
            block += separator;
            block += valueText(value).toUtf8();
            block += separator;
            block += texts.unit(unit, range, status);
            block += separator;
            block += texts.autoText(status);
            block += '\n';
            ++rows;
            if (block.size() >= WriteBlock) {
                if (!writeAll(out, block))
                    return -1;
                block.clear();
            }
        }
        // A read that breaks off would leave rows out of the file.
        if (step == SqliteStatement::Step::Error)
            return -1;
    }
    if (!writeAll(out, block) || !out.commit())
        return -1;
    return rows;
}

int RecordExporter::SaveDB(const QString &file)
{
    const QFileInfo target(file);
    // Reserves a unique name beside the target; removed again unless the
    // export completes and renames it.
    QTemporaryFile temporary(target.absolutePath() + QLatin1Char('/') + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        mReporter(QStringLiteral("Database error: ") + temporary.errorString());
        return -1;
    }
    temporary.close();

    SqliteDatabase out;
    if (!out.open(temporary.fileName())) {
        mReporter(QStringLiteral("Database error: ") + out.errorText());
        return -1;
    }
    const auto failed = [&](const QString &text) {
        mReporter(QStringLiteral("DB Error: ") + text);
        out.close();
        return -1;
    };

    // A failed export throws the whole file away, so a rollback journal
    // would protect nothing.
    out.exec("PRAGMA journal_mode=OFF;");
    if (!out.exec(CreateRecordsSql) || !out.exec("BEGIN;"))
        return failed(out.errorText());
    SqliteStatement insert = out.prepare(InsertRecordSql);
    if (!insert.isValid())
        return failed(out.errorText());

    int rows = 0;
    SqliteStatement select = mStore.database().prepare(RecordStore::SelectAllSql);
    if (select.isValid()) {
        SqliteStatement::Step step;
        while ((step = select.step()) == SqliteStatement::Step::Row) {
            int dateSize = 0;
            const char *date = select.columnUtf8(RecordStore::ColumnSDATE, &dateSize);
            if (date)
                insert.bindUtf8(1, date, dateSize);
            else
                insert.bindNull(1);
            insert.bindInt(2, select.columnInt64(RecordStore::ColumnACDC));
            insert.bindInt(3, select.columnInt64(RecordStore::ColumnDIGITS));
            insert.bindInt(4, select.columnInt64(RecordStore::ColumnUNIT));
            insert.bindInt(5, select.columnInt64(RecordStore::ColumnRANGE));
            insert.bindDouble(6, select.columnDouble(RecordStore::ColumnSIGN));
            insert.bindDouble(7, select.columnDouble(RecordStore::ColumnMULTIPLY));
            insert.bindInt(8, select.columnInt64(RecordStore::ColumnAUTO));
            if (insert.step() != SqliteStatement::Step::Done)
                return failed(out.errorText());
            insert.reset();
            ++rows;
        }
        if (step == SqliteStatement::Step::Error)
            return failed(mStore.errorText());
    }
    insert = SqliteStatement();
    if (!out.exec("COMMIT;"))
        return failed(out.errorText());
    if (!out.close())
        return -1;

    // Replaces an existing file in one step; the user agreed to the
    // overwrite in the save dialog.
    std::error_code error;
    std::filesystem::rename(nativePath(temporary.fileName()), nativePath(file), error);
    if (error)
        return -1;
    temporary.setAutoRemove(false);
    return rows;
}

QString RecordExporter::ResultMessage(int result, const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    if (result > 0)
        return QString::number(result) + QStringLiteral(" data records written to ") + name;
    if (result == 0)
        return QStringLiteral("ERROR: No data records to be written to ") + name;
    return QStringLiteral("ERROR: Couldn't write file: ") + name;
}

} // namespace metrolog
