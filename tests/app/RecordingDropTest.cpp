/*
 * Checks that droppedRecording returns a file path only when the drop carries exactly one local
 * file, and nothing for two files, a web address, or no address at all. The path with a space
 * shows that the local path comes back unencoded.
 */
#include "app/RecordingDrop.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

namespace metrolog {
namespace {

struct DropCase {
    const char *name;
    QList<QUrl> urls;
    std::optional<QString> opened;
};

TEST(RecordingDrop, OneLocalFileIsARecordingAndNothingElseIs)
{
    const DropCase cases[] = {
        {"OneFile", {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.db"))}, QStringLiteral("/tmp/a b.db")},
        {"TwoFiles",
         {QUrl::fromLocalFile(QStringLiteral("/tmp/a.db")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.db"))},
         std::nullopt},
        {"WebAddress", {QUrl(QStringLiteral("https://example.org/a.db"))}, std::nullopt},
        {"NoAddress", {}, std::nullopt},
    };
    for (const DropCase &c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        // Text is added only when there are no URLs, so a path given as plain text must still give
        // no recording.
        if (c.urls.isEmpty())
            data.setText(QStringLiteral("/tmp/a.db"));
        EXPECT_EQ(droppedRecording(data), c.opened) << c.name;
    }
}

} // namespace
} // namespace metrolog
