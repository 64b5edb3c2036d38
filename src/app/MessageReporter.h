#pragma once

class QString;

namespace metrolog {

// The answers to a question about a recording that has not been saved.
enum class SaveChoice { Save, Discard, Cancel };

// Shows a message that the user must acknowledge. Windows get one injected,
// so tests capture messages instead of blocking on a modal box.
class MessageReporter {
public:
    virtual ~MessageReporter() = default;
    virtual void showMessage(const QString &text) = 0;
    // Asks a question with the buttons Yes (the default) and No; true for Yes.
    virtual bool askYesNo(const QString &text) = 0;
    // Asks with the buttons Yes and No, No the default, for a question whose
    // Yes ends something; true for Yes.
    virtual bool askYesNoDefaultNo(const QString &text) = 0;
    // Asks with the buttons Save, Discard and Cancel; Cancel is the default
    // and the answer when the box is closed.
    virtual SaveChoice askSaveDiscardCancel(const QString &text) = 0;
};

} // namespace metrolog
