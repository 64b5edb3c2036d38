/*
 * Checks that splitShellWords splits a command into words by sh quoting rules while leaving $, *,
 * ~, ; and & as plain text. An unclosed quote or a trailing backslash is refused with an empty
 * optional.
 */
#include "recording/ShellWords.h"

#include <gtest/gtest.h>

#include <optional>

namespace metrolog {
namespace {

struct SplitCase
{
    const char *command;
    // Words joined by "|"; nullptr when the command is refused.
    const char *words;
};

TEST(ShellWords, SplitsAsShDoesWithoutExpandingAnything)
{
    // Inside double quotes a backslash escapes only $, \, " and a newline, so \n stays two
    // characters. Outside quotes it escapes any character, and a backslash before a newline joins
    // the two lines.
    const SplitCase cases[] = {
        {"notify-send low", "notify-send|low"},
        {"  a \t b\n c  ", "a|b|c"},
        {"", ""},
        {"say 'low battery'", "say|low battery"},
        {"say \"low battery\"", "say|low battery"},
        {"say 'it''s'", "say|its"},
        {"say \"it's\"", "say|it's"},
        {"say 'a \"b\" c'", "say|a \"b\" c"},
        {"say \"a \\\"b\\\" c\"", "say|a \"b\" c"},
        {"say \"\\$HOME \\\\ \\n\"", "say|$HOME \\ \\n"},
        {"say a\\ b", "say|a b"},
        {"say \\'quoted\\'", "say|'quoted'"},
        {"say ''", "say|"},
        {"say pre'mid'post", "say|premidpost"},
        {"say $HOME *.csv ~ ; rm -rf / & cat", "say|$HOME|*.csv|~|;|rm|-rf|/|&|cat"},
        {"say a\\\nb", "say|ab"},
        {"say 'open", nullptr},
        {"say \"open", nullptr},
        {"say trailing\\", nullptr},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.command);
        const std::optional<QStringList> words = splitShellWords(QString::fromUtf8(c.command));
        if (!c.words) {
            EXPECT_FALSE(words.has_value());
            continue;
        }
        ASSERT_TRUE(words.has_value());
        const QString expected = QString::fromUtf8(c.words);
        EXPECT_EQ(words->join(QLatin1Char('|')), expected);
        // Joining alone cannot tell a single empty word from no words at all, so the count is
        // checked too: an empty expected string means zero words, otherwise one more than the
        // separators.
        EXPECT_EQ(words->size(), expected.isEmpty() ? 0 : expected.count(QLatin1Char('|')) + 1);
    }
}

} // namespace
} // namespace metrolog
