#pragma once

#include <QString>

#include <functional>

namespace metrolog {

class MessageReporter;

// The offer at start-up of the recordings that did not end normally (the
// program or the machine stopped while they ran), from their journals.
class RestoreOffer {
public:
    RestoreOffer(QString journalFolder, MessageReporter &messages);

    // Asks of each such recording, oldest first, whether to restore it, and
    // notes the answer in its journal so that the question does not come
    // back. `open` loads a recording, true when it did; one that could not be
    // loaded is asked of again at the next start. The window shows one
    // recording: the others are offered at the next start rather than
    // replacing the one restored.
    void ask(const std::function<bool(const QString &path)> &open) const;

private:
    QString mJournalFolder;
    MessageReporter &mMessages;
};

} // namespace metrolog
