/*
 * Parses one subcommand's arguments in a single pass into operands, flags and valued options,
 * stopping at the first error so that mError holds one message and isValid() turns false. number()
 * reads an option's last value and range-checks it, setting the same error, so it can make a line
 * invalid after construction. maxCountsOption applies it to --max-counts with the int32 range.
 * Callers therefore check isValid() or the returned optional after both the constructor and
 * number().
 */
#include "CommandLine.h"

#include "settings/Settings.h"

namespace metrolog {

CommandLine::CommandLine(const QStringList &arguments, const std::set<QString> &optionsWithValue,
                         const std::set<QString> &flags)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            mHelpRequested = true;
            continue;
        }
        // Single-dash arguments other than "-h", such as "-" or "-x", count as operands.
        if (!argument.startsWith(QLatin1String("--"))) {
            mOperands.append(argument);
            continue;
        }
        const int equals = argument.indexOf(QLatin1Char('='));
        // The name lies between "--" and any '=': for "--max-counts=5", equals is 12 and mid(2,
        // 10) gives "max-counts"; without '=', a length of -1 takes the rest.
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        // Flags are looked up first, so a name in both sets behaves as a flag.
        if (flags.count(name) > 0) {
            if (equals >= 0) {
                mError = QStringLiteral("option --%1 takes no value").arg(name);
                return;
            }
            mFlags.insert(name);
            continue;
        }
        if (optionsWithValue.count(name) == 0) {
            mError = QStringLiteral("unknown option %1").arg(argument.left(equals < 0 ? -1 : equals));
            return;
        }
        if (equals >= 0) {
            mOptions[name].append(argument.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument becomes the value even if it starts with "--", and ++i skips it:
            // "--output --help" gives output the value "--help".
            mOptions[name].append(arguments.at(++i));
        } else {
            mError = QStringLiteral("option --%1 needs a value").arg(name);
            return;
        }
    }
}

std::optional<QString> CommandLine::option(const QString &name) const
{
    const auto found = mOptions.find(name);
    if (found == mOptions.end())
        return std::nullopt;
    // Entries are only ever created by appending a value, so last() always has one to return.
    return found->second.last();
}

QStringList CommandLine::values(const QString &name) const
{
    const auto found = mOptions.find(name);
    return found == mOptions.end() ? QStringList() : found->second;
}

std::optional<long long> CommandLine::number(const QString &name, long long fallback, long long minimum,
                                             long long maximum)
{
    const std::optional<QString> text = option(name);
    if (!text)
        return fallback;
    bool ok = false;
    // ok is false for empty text, non-digits or a number beyond the long long range, and all of
    // these take the error branch.
    const long long value = text->toLongLong(&ok);
    if (!ok || value < minimum || value > maximum) {
        // With the default maximum there is no upper bound worth naming, so the message gives only
        // the minimum.
        mError = maximum == std::numeric_limits<long long>::max()
            ? QStringLiteral("option --%1 needs a whole number of at least %2, not \"%3\"").arg(name).arg(minimum).arg(*text)
            : QStringLiteral("option --%1 needs a whole number from %2 to %3, not \"%4\"")
                  .arg(name)
                  .arg(minimum)
                  .arg(maximum)
                  .arg(*text);
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> maxCountsOption(CommandLine &line)
{
    const std::optional<long long> value =
        line.number(QStringLiteral("max-counts"), Settings::DefaultMaxCounts, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max());
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

} // namespace metrolog
