#pragma once

class QDialog;

namespace metrolog {

// Runs a dialog modally. Production calls exec(); tests press the dialog's
// buttons themselves so that nothing blocks.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual void runModal(QDialog &dialog) = 0;
};

class ExecModalRunner : public ModalRunner {
public:
    void runModal(QDialog &dialog) override;
};

} // namespace metrolog
