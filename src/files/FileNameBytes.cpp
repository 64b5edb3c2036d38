/*
 * Converts a file name between its bytes and a QString without loss. fileNameFromBytes walks the
 * bytes with sequenceLength, copying each well-formed UTF-8 sequence as text and turning each
 * other byte into a lone surrogate. fileNameBytes splits the text at those surrogates, found by
 * isKeptByte, encodes the runs between them as UTF-8 and writes each surrogate back as its byte.
 * readableFileName shows each such surrogate as \xNN.
 */
#include "files/FileNameBytes.h"

namespace metrolog {

namespace {

constexpr char16_t KeptByteBase = 0xDC00;

// The unit at `at` is a kept byte: one of those surrogates on its own, not
// the second half of a pair.
bool isKeptByte(QStringView text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    // Only 0x80 to 0xFF can be kept, since a byte below 0x80 always decodes as itself. Checking
    // the previous unit keeps the low half of a real surrogate pair as text.
    return c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF && (at == 0 || !text[at - 1].isHighSurrogate());
}

// The length of the well-formed UTF-8 sequence at data[at], or 0: overlong
// forms, surrogates and code points past U+10FFFF are not well formed.
int sequenceLength(const unsigned char *data, int size, int at)
{
    const unsigned char lead = data[at];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    if (data[at + 1] < low || data[at + 1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (data[at + i] < 0x80 || data[at + i] > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString fileNameFromBytes(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int size = static_cast<int>(bytes.size());
    QString name;
    name.reserve(size);
    int at = 0;
    while (at < size) {
        const int length = sequenceLength(data, size, at);
        // Take the bytes a, 0xE9, b: 0xE9 leads a three-byte form, but b is below 0x80, so 0xE9
        // becomes U+DCE9, which readableFileName shows as \xE9.
        if (length == 0) {
            name += QChar(char16_t(KeptByteBase + data[at]));
            ++at;
        } else {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        }
    }
    return name;
}

QByteArray fileNameBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    // Running i up to name.size() flushes the last run after the final kept byte.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isKeptByte(name, i))
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        if (i < name.size())
            bytes += static_cast<char>(name.at(i).unicode() - KeptByteBase);
        runStart = i + 1;
    }
    return bytes;
}

QString readableFileName(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isKeptByte(text, i))
            shown += QStringLiteral("\\x") + QString::number(text[i].unicode() - KeptByteBase, 16).toUpper();
        else
            shown += text[i];
    }
    return shown;
}

} // namespace metrolog
