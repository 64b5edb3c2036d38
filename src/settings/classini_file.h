#pragma once

#include "settings/RgbColor.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <utility>

namespace metrolog {

// Named text values grouped in sections, read from and written to a text
// file in INI form (UTF-8). Section names and key names ignore letter case
// and surrounding white space; values keep their case. Typed Get and Put
// convert to and from the stored text. Load reports no error: a missing or
// unreadable file loads as an empty store. Save tells why it failed.
//
// File form, as Save writes it: for each section an empty line and the
// header "[SECTION]", then one "key=value" line per key, sections and keys
// in ascending order; an empty store gives an empty file.
class classini_file
{
public:
    // Does not read the file. With an empty path Load gives an empty store
    // and Save writes nothing.
    explicit classini_file(const QString &path);

    // Replaces the store with the file's contents; a path that is missing
    // or not a regular file leaves the store empty. Lines: "[section]"
    // headers, "key=value" lines under a non-empty section; everything else
    // is skipped. Accepts "\n", "\r\n" and "\r" line ends and a UTF-8 byte
    // order mark. A repeated key keeps its last value.
    void Load();

    // Writes the whole store, replacing the file atomically: on failure the
    // previous file stays as it was. Returns false when the path is empty or
    // the file could not be written; like Load, it takes only a regular file
    // (through any link) and refuses a device, a pipe or a read-only file
    // (AtomicFile). A line break inside a name or a value is written as a
    // space, so that no value can forge another line.
    bool Save() const;
    // Why the last Save failed, naming the file; empty after one that
    // succeeded.
    QString ErrorText() const { return SaveError; }

    void Clear();

    // The stored value, or else the default; a missing key also stores the
    // default's text form (text: trimmed, and only when not blank) so that
    // a later Save writes it.
    QString Get(const QString &section, const QString &key, const QString &defaultValue);
    // Keeps a string literal default from converting to bool.
    QString Get(const QString &section, const QString &key, const char *defaultValue);
    // True exactly when the stored text, upper-cased, is "TRUE".
    bool Get(const QString &section, const QString &key, bool defaultValue);
    // "&hRRGGBB"; each missing or non-hexadecimal pair reads as 0.
    RgbColor Get(const QString &section, const QString &key, RgbColor defaultValue);
    // The leading decimal number, truncated toward zero and clamped to the
    // int32 range; 0 when the text does not start with a number.
    std::int32_t Get(const QString &section, const QString &key, std::int32_t defaultValue);
    // The leading decimal number, an infinity when it is too large; 0 when
    // the text does not start with a number (so also for "inf" and "nan").
    float Get(const QString &section, const QString &key, float defaultValue);

    void Put(const QString &section, const QString &key, const QString &value);
    void Put(const QString &section, const QString &key, const char *value);
    // "True" or "False".
    void Put(const QString &section, const QString &key, bool value);
    void Put(const QString &section, const QString &key, RgbColor value);
    void Put(const QString &section, const QString &key, std::int32_t value);
    // The shortest text that reads back as the same float; an infinity as
    // "1e39" or "-1e39", a NaN as "nan", which reads back as 0.
    void Put(const QString &section, const QString &key, float value);

    void Remove(const QString &section, const QString &key);
    void Remove_Section(const QString &section);
    // The keys stored in the section, lower-cased, in ascending order.
    QStringList Keys(const QString &section) const;

private:
    // Section upper-cased and trimmed, key lower-cased and trimmed. Kept as
    // a pair rather than one "SECTION/key" text: a "/" inside a section or
    // key name would make such a text ambiguous and misfile the value.
    using RealKey = std::pair<QString, QString>;

    static RealKey Real_Key(const QString &section, const QString &key);

    QString FileInfo;
    std::map<RealKey, QString> INI_Data;
    mutable QString SaveError;
};

} // namespace metrolog
