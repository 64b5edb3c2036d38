#pragma once

class QString;

namespace metrolog {

// Shows a message that the user must acknowledge. Windows get one injected,
// so tests capture messages instead of blocking on a modal box.
class MessageReporter {
public:
    virtual ~MessageReporter() = default;
    virtual void showMessage(const QString &text) = 0;
    // Asks a question with the buttons Yes (the default) and No; true for Yes.
    virtual bool askYesNo(const QString &text) = 0;
};

} // namespace metrolog
