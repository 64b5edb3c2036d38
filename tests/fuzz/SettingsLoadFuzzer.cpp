#include "settings/classini_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using metrolog::classini_file;
    using metrolog::RgbColor;

    // Save syncs the file to disk; in memory that costs nothing, on a disk it
    // would slow the fuzzer down a hundredfold.
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/fuzz_settings_load-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/fuzz_settings_load-XXXXXX"));
    require(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Metrolog.ini"));
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly));
        require(file.write(input) == input.size());
    }

    // A loaded store comes back unchanged through Save and Load. Save writes
    // every value on a line of its own in a fixed order, so equal files mean
    // equal stores.
    classini_file loaded(path);
    loaded.Load();
    require(loaded.Save());
    const QByteArray saved = fileBytes(path);
    classini_file ini(path);
    ini.Load();
    require(ini.Save());
    require(fileBytes(path) == saved);

    // Lookups named by the input: its first three lines are section, key
    // and default.
    const QList<QByteArray> lines = input.split('\n');
    const QString section = QString::fromUtf8(lines.value(0));
    const QString key = QString::fromUtf8(lines.value(1));
    const QString text = ini.Get(section, key, QString::fromUtf8(lines.value(2)));
    const QString again = ini.Get(section, key, QString());
    require(again == text || again == text.trimmed());

    // Each typed Get reads back what the typed Put writes.
    const bool flag = ini.Get(section, key, false);
    ini.Put(section, key, flag);
    require(ini.Get(section, key, !flag) == flag);

    ini.Put(section, key, text);
    const RgbColor colour = ini.Get(section, key, RgbColor{});
    ini.Put(section, key, colour);
    require(ini.Get(section, key, RgbColor{1, 2, 3}) == colour);

    ini.Put(section, key, text);
    const std::int32_t number = ini.Get(section, key, std::int32_t{0});
    ini.Put(section, key, number);
    require(ini.Get(section, key, std::int32_t{1}) == number);

    ini.Put(section, key, text);
    const float single = ini.Get(section, key, 0.0f);
    ini.Put(section, key, single);
    const float singleAgain = ini.Get(section, key, 1.0f);
    require(singleAgain == single || (std::isnan(single) && std::isnan(singleAgain)));

    ini.Remove(section, key);
    require(ini.Get(section, key, QString()).isEmpty());
    ini.Put(section, key, text);
    ini.Remove_Section(section);
    require(ini.Get(section, key, QString()).isEmpty());
    return 0;
}
