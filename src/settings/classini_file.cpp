#include "settings/classini_file.h"

#include "files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringView>

#include <charconv>
#include <cmath>
#include <limits>

namespace metrolog {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// A value, name or section holding a line break would otherwise be written
// as several lines, and the extra lines could read back as headers or keys.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The bytes at which std::from_chars starts reading a number: it accepts
// neither leading white space nor a plus sign.
QByteArray numberStart(const QString &text)
{
    QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.startsWith('+') && !bytes.startsWith("+-"))
        bytes.remove(0, 1);
    return bytes;
}

// Whether the bytes start with digits or a decimal point, after an optional
// minus sign: std::from_chars would also read the words "inf" and "nan",
// which are no numbers to a person editing the file.
bool startsWithNumber(const QByteArray &bytes)
{
    const qsizetype first = bytes.startsWith('-') ? 1 : 0;
    if (first >= bytes.size())
        return false;
    const char c = bytes.at(first);
    return (c >= '0' && c <= '9') || c == '.';
}

// The leading decimal number of the text; 0 when the text does not start
// with one, an infinity on overflow.
double leadingDecimal(const QByteArray &bytes)
{
    if (!startsWithNumber(bytes))
        return 0.0;
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched then; QLocale gives the
        // infinity of an overflow and the 0 of an underflow.
        return QLocale::c().toDouble(QString::fromLatin1(first, result.ptr - first));
    }
    return value;
}

std::int32_t readInt32(const QString &text)
{
    // Converting a double outside the int32 range is undefined behaviour,
    // and a hand-edited file may hold any number.
    const double value = leadingDecimal(numberStart(text));
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

float readSingle(const QString &text)
{
    const QByteArray bytes = numberStart(text);
    if (!startsWithNumber(bytes))
        return 0.0f;
    float value = 0.0f;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (result.ec != std::errc::result_out_of_range)
        return value;
    const double wide = leadingDecimal(bytes);
    if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
        return static_cast<float>(std::copysign(std::numeric_limits<double>::infinity(), wide));
    return static_cast<float>(wide);
}

QString singleText(float value)
{
    // An infinity is written as a number too large for a float, which reads
    // back as that infinity.
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("1e39") : QStringLiteral("-1e39");
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The leading hexadecimal digits of the two characters at position.
std::uint8_t colourComponent(const QString &text, qsizetype position)
{
    int value = 0;
    for (qsizetype i = position; i < position + 2 && i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

QString colourText(RgbColor colour)
{
    const auto pair = [](std::uint8_t component) {
        return QString::number(component, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("&h") + pair(colour.red) + pair(colour.green) + pair(colour.blue);
}

} // namespace

classini_file::classini_file(const QString &path)
    : FileInfo(path)
{
}

void classini_file::Load()
{
    INI_Data.clear();
    // Only a regular file: a pipe would block Load, a device could feed it
    // without end.
    if (FileInfo.isEmpty() || !QFileInfo(FileInfo).isFile())
        return;
    QFile file(FileInfo);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // fromUtf8 also drops a byte order mark, which some editors write.
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    QString section;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        // "\r\n" ends a line and then an empty one, which is skipped anyway.
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text.at(lineEnd) != QLatin1Char('\n')
               && text.at(lineEnd) != QLatin1Char('\r'))
            ++lineEnd;
        const QStringView line = QStringView(text).sliced(lineStart, lineEnd - lineStart).trimmed();
        lineStart = lineEnd + 1;

        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.sliced(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (section.isEmpty() || equals < 1 || equals == line.size() - 1)
            continue;
        Put(section, line.first(equals).trimmed().toString(), line.sliced(equals + 1).trimmed().toString());
    }
}

bool classini_file::Save() const
{
    SaveError.clear();
    if (FileInfo.isEmpty())
        return false;
    QString text;
    const QString *header = nullptr;
    for (const auto &[realKey, value] : INI_Data) {
        if (header == nullptr || *header != realKey.first) {
            text += QStringLiteral("\n[") + oneLine(realKey.first) + QStringLiteral("]\n");
            header = &realKey.first;
        }
        text += oneLine(realKey.second) + QLatin1Char('=') + oneLine(value) + QLatin1Char('\n');
    }
    AtomicFile file(FileInfo);
    const bool saved = file.open() && file.write(text.toUtf8()) && file.commit();
    SaveError = file.errorString();
    return saved;
}

void classini_file::Clear()
{
    INI_Data.clear();
}

QString classini_file::Get(const QString &section, const QString &key, const QString &defaultValue)
{
    const RealKey realKey = Real_Key(section, key);
    const auto found = INI_Data.find(realKey);
    if (found != INI_Data.end())
        return found->second;
    const QString trimmed = defaultValue.trimmed();
    if (!trimmed.isEmpty())
        INI_Data.emplace(realKey, trimmed);
    return defaultValue;
}

QString classini_file::Get(const QString &section, const QString &key, const char *defaultValue)
{
    return Get(section, key, QString::fromUtf8(defaultValue));
}

bool classini_file::Get(const QString &section, const QString &key, bool defaultValue)
{
    return Get(section, key, defaultValue ? kTrue : kFalse).toUpper() == QLatin1String("TRUE");
}

RgbColor classini_file::Get(const QString &section, const QString &key, RgbColor defaultValue)
{
    const QString text = Get(section, key, colourText(defaultValue));
    return RgbColor{colourComponent(text, 2), colourComponent(text, 4), colourComponent(text, 6)};
}

std::int32_t classini_file::Get(const QString &section, const QString &key, std::int32_t defaultValue)
{
    return readInt32(Get(section, key, QString::number(defaultValue)));
}

float classini_file::Get(const QString &section, const QString &key, float defaultValue)
{
    return readSingle(Get(section, key, singleText(defaultValue)));
}

void classini_file::Put(const QString &section, const QString &key, const QString &value)
{
    INI_Data[Real_Key(section, key)] = value;
}

void classini_file::Put(const QString &section, const QString &key, const char *value)
{
    Put(section, key, QString::fromUtf8(value));
}

void classini_file::Put(const QString &section, const QString &key, bool value)
{
    Put(section, key, value ? kTrue : kFalse);
}

void classini_file::Put(const QString &section, const QString &key, RgbColor value)
{
    Put(section, key, colourText(value));
}

void classini_file::Put(const QString &section, const QString &key, std::int32_t value)
{
    Put(section, key, QString::number(value));
}

void classini_file::Put(const QString &section, const QString &key, float value)
{
    Put(section, key, singleText(value));
}

void classini_file::Remove(const QString &section, const QString &key)
{
    INI_Data.erase(Real_Key(section, key));
}

void classini_file::Remove_Section(const QString &section)
{
    const QString name = section.toUpper().trimmed();
    auto entry = INI_Data.lower_bound(RealKey(name, QString()));
    while (entry != INI_Data.end() && entry->first.first == name)
        entry = INI_Data.erase(entry);
}

QStringList classini_file::Keys(const QString &section) const
{
    const QString name = section.toUpper().trimmed();
    QStringList keys;
    for (auto entry = INI_Data.lower_bound(RealKey(name, QString()));
         entry != INI_Data.end() && entry->first.first == name; ++entry)
        keys.push_back(entry->first.second);
    return keys;
}

classini_file::RealKey classini_file::Real_Key(const QString &section, const QString &key)
{
    return RealKey(section.toUpper().trimmed(), key.toLower().trimmed());
}

} // namespace metrolog
