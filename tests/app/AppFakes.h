#pragma once

#include "ManualClock.h"

#include "app/MessageReporter.h"
#include "app/ModalRunner.h"
#include "app/ProgressDialog.h"
#include "app/SaveFileDialog.h"
#include "meter/PortList.h"

#include <QDialog>
#include <QString>
#include <QWidget>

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
        if (whileAsking)
            whileAsking();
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
    // What goes on while a Yes/No question (default No) is open.
    std::function<void()> whileAsking;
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

// Runs the work at once without showing anything, and notes what it was
// told; cancels once the work has come `cancelAt` of the way.
class ScriptedProgress : public ProgressDialog {
public:
    void run(QWidget *parent, const QString &label, const Work &work) override
    {
        labels.push_back(label);
        parentShown.push_back(parent && parent->isVisible());
        work([this](std::int64_t done, std::int64_t total) {
            ++reports;
            if (during)
                during();
            return !(cancelAt >= 0 && done >= total * cancelAt);
        });
    }
    std::vector<QString> labels;
    std::vector<bool> parentShown;
    int reports = 0;
    double cancelAt = -1;
    // Called at every report.
    std::function<void()> during;
};

class FixedPortList : public PortList {
public:
    explicit FixedPortList(std::vector<SerialPortEntry> ports) : mPorts(std::move(ports)) {}
    int SerialPortCount() const override { return static_cast<int>(mPorts.size()); }
    SerialPortEntry SerialPort(int index) const override { return mPorts.at(static_cast<std::size_t>(index)); }

private:
    std::vector<SerialPortEntry> mPorts;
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

    std::optional<PictureFileAnswer> choosePictureFile(QWidget *, const QString &folder) override
    {
        pictureFolders.push_back(folder);
        return pictureAnswer;
    }
    std::optional<PictureFileAnswer> pictureAnswer;
    std::vector<QString> pictureFolders;
};

} // namespace metrolog
