#pragma once

#include "app/MessageReporter.h"
#include "app/ModalRunner.h"
#include "app/SaveFileDialog.h"
#include "meter/PortList.h"
#include "store/Clock.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace metrolog {

class RecordingMessages : public MessageReporter {
public:
    void showMessage(const QString &text) override { shown.push_back(text); }
    bool askYesNo(const QString &text) override
    {
        asked.push_back(text);
        return answer;
    }
    bool askYesNoDefaultNo(const QString &text) override
    {
        asked.push_back(text);
        return answer;
    }
    SaveChoice askSaveDiscardCancel(const QString &text) override
    {
        asked.push_back(text);
        return saveChoice;
    }
    std::vector<QString> shown;
    std::vector<QString> asked;
    bool answer = true;
    SaveChoice saveChoice = SaveChoice::Cancel;
};

// Instead of blocking in exec(), hands the dialog to the test, which presses
// its buttons.
class ScriptedModal : public ModalRunner {
public:
    void runModal(QDialog &dialog) override
    {
        ++runs;
        if (answer)
            answer(dialog);
    }
    std::function<void(QDialog &)> answer;
    int runs = 0;
};

class FixedPortList : public PortList {
public:
    explicit FixedPortList(std::vector<SerialPortEntry> ports) : mPorts(std::move(ports)) {}
    int SerialPortCount() const override { return static_cast<int>(mPorts.size()); }
    SerialPortEntry SerialPort(int index) const override { return mPorts.at(static_cast<std::size_t>(index)); }

private:
    std::vector<SerialPortEntry> mPorts;
};

class ManualClock : public Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0));
};

class AnsweringSaveDialog : public SaveFileDialog {
public:
    std::optional<QString> chooseExportFile(QWidget *, const QString &folder) override
    {
        folders.push_back(folder);
        return answer;
    }
    std::optional<QString> answer;
    // The folder each call started in.
    std::vector<QString> folders;
};

} // namespace metrolog
