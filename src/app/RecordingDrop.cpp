/*
 * Accepts a drop only when its MIME data holds exactly one URL naming a local file.
 */
#include "RecordingDrop.h"

#include <QList>
#include <QMimeData>
#include <QUrl>

namespace metrolog {

std::optional<QString> droppedRecording(const QMimeData &data)
{
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    return urls.front().toLocalFile();
}

} // namespace metrolog
