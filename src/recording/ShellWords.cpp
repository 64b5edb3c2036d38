/*
 * Reads the command in one left-to-right pass, with a three-state quote mode deciding what each
 * character means. Each word is built character by character and added to the list only when an
 * unquoted blank or the end of the text closes it.
 */
#include "recording/ShellWords.h"

namespace metrolog {

std::optional<QStringList> splitShellWords(const QString &command)
{
    enum class Quote { None, Single, Double };
    QStringList words;
    QString word;
    // A word can be empty (''), so "in a word" is kept apart from its text.
    bool inWord = false;
    Quote quote = Quote::None;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        // Only Quote::None treats blanks, quotes and backslashes as syntax; inside single quotes
        // only the closing quote counts.
        switch (quote) {
        case Quote::Single:
            if (c == QLatin1Char('\''))
                quote = Quote::None;
            else
                word += c;
            break;
        case Quote::Double:
            if (c == QLatin1Char('"')) {
                quote = Quote::None;
            } else if (c == QLatin1Char('\\') && i + 1 < command.size()
                       && QStringLiteral("$`\"\\\n").contains(command.at(i + 1))) {
                ++i;
                // An escaped line end is dropped, so it joins the lines here just as it does
                // outside quotes.
                if (command.at(i) != QLatin1Char('\n'))
                    word += command.at(i);
            } else {
                word += c;
            }
            break;
        case Quote::None:
            // A run of blanks yields no empty words, because a word is added only while inWord is
            // set.
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
                if (inWord)
                    words.append(word);
                word.clear();
                inWord = false;
            } else if (c == QLatin1Char('\'')) {
                quote = Quote::Single;
                // Setting inWord at the opening quote is what keeps an empty quoted word: a '' b
                // gives three words, the middle one empty.
                inWord = true;
            } else if (c == QLatin1Char('"')) {
                quote = Quote::Double;
                inWord = true;
            } else if (c == QLatin1Char('\\')) {
                // A trailing backslash has nothing left to escape, so the command is treated as
                // cut short.
                if (i + 1 >= command.size())
                    return std::nullopt;
                ++i;
                // A backslash before a line end joins the lines.
                if (command.at(i) != QLatin1Char('\n')) {
                    word += command.at(i);
                    inWord = true;
                }
            } else {
                word += c;
                inWord = true;
            }
            break;
        }
    }
    // An unclosed quote at the end rejects the whole command, even if words were already gathered.
    if (quote != Quote::None)
        return std::nullopt;
    // The last word has no blank after it, so it is added here.
    if (inWord)
        words.append(word);
    return words;
}

} // namespace metrolog
