#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace metrolog {

// The options and operands of one subcommand: "--name VALUE" or
// "--name=VALUE" for the options it knows, "--name" alone for its flags,
// "--help" or "-h" anywhere to ask for the usage, everything else an
// operand ("-" included). Unknown options and missing values make it
// invalid, with a one-line error.
class CommandLine
{
public:
    CommandLine(const QStringList &arguments, const std::set<QString> &optionsWithValue,
                const std::set<QString> &flags = {});

    bool isValid() const { return mError.isEmpty(); }
    bool helpRequested() const { return mHelpRequested; }
    QString error() const { return mError; }

    // The option's value; given more than once, the last.
    std::optional<QString> option(const QString &name) const;
    // Every value the option was given, in order.
    QStringList values(const QString &name) const;
    const QStringList &operands() const { return mOperands; }
    // Whether the flag was given.
    bool flag(const QString &name) const { return mFlags.count(name) > 0; }

    // The option as a whole number from minimum to maximum, fallback when it
    // is absent; nothing (and error() set) when it is not such a number.
    std::optional<long long> number(const QString &name, long long fallback, long long minimum,
                                    long long maximum = std::numeric_limits<long long>::max());

private:
    std::map<QString, QStringList> mOptions;
    std::set<QString> mFlags;
    QStringList mOperands;
    QString mError;
    bool mHelpRequested = false;
};

// --max-counts of decode, record and export: counts above it read as an
// overload (OL). The window reads [UT71] maxcounts as an int32 (a negative
// one makes every reading OL), so the option takes that range too;
// Settings::DefaultMaxCounts when absent. Nothing (and line.error() set)
// when it is not such a number.
std::optional<std::int32_t> maxCountsOption(CommandLine &line);

} // namespace metrolog
