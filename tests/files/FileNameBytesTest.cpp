#include "files/FileNameBytes.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// Every name comes back as the bytes it was, text or not.
TEST(FileNameBytes, BytesComeBackUnchanged)
{
    const QByteArray names[] = {
        "plain.csv",
        "caf\xc3\xa9.csv",                   // text: kept as text
        "\xff.csv",                          // a byte that starts nothing
        "a\x80" "b",                         // a lone continuation byte
        "\xc3",                              // a sequence cut short at the end
        "\xc3(.db",                          // cut short by a plain byte
        "\xc0\xaf",                          // an overlong '/'
        "\xed\xb3\xbf",                      // an encoded surrogate (U+DCFF)
        "\xf4\x90\x80\x80",                  // past U+10FFFF
        "\xf0\x9f\x93\x88 \xfe\xfe.xlsx",    // text and bytes mixed
    };
    for (const QByteArray &bytes : names)
        EXPECT_EQ(fileNameBytes(fileNameFromBytes(bytes)), bytes) << bytes.toHex().constData();
}

TEST(FileNameBytes, TextIsDecodedAsText)
{
    EXPECT_EQ(fileNameFromBytes("caf\xc3\xa9.csv"), QStringLiteral("caf\u00e9.csv"));
    EXPECT_EQ(fileNameBytes(QStringLiteral("caf\u00e9.csv")), QByteArray("caf\xc3\xa9.csv"));
}

// An encoded surrogate is not text either: decoded as text it would come
// back as another name.
TEST(FileNameBytes, MessagesShowKeptBytes)
{
    EXPECT_EQ(readableFileName(fileNameFromBytes("out\xff\xed\xb3\xbf.csv")),
              QStringLiteral("out\\xFF\\xED\\xB3\\xBF.csv"));
    EXPECT_EQ(readableFileName(QStringLiteral("caf\u00e9")), QStringLiteral("caf\u00e9"));
}

} // namespace
} // namespace metrolog
