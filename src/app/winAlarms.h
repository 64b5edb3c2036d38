#pragma once

#include "AlarmSetup.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace metrolog {

// The "Alarms…" dialog: the stored alarms in a list, added, edited and
// removed; each one's condition is read as it is typed and what cannot be
// read is said under it in the condition reader's words. Save is possible
// only while every alarm reads; alarmTexts() then gives them in the
// settings file's form.
class winAlarms : public QDialog
{
    Q_OBJECT

public:
    // `texts` as the settings file holds them; one that cannot be read is
    // listed all the same, to be mended or removed.
    explicit winAlarms(const QStringList &texts, QWidget *parent = nullptr);

    QStringList alarmTexts() const;

    QListWidget *list() const { return mList; }
    QLineEdit *conditionEdit() const { return mCondition; }
    // Why the selected alarm cannot be read; empty when it can.
    QLabel *problemLabel() const { return mProblem; }
    QCheckBox *beepBox() const { return mBeep; }
    QCheckBox *repeatBox() const { return mRepeat; }
    QCheckBox *notifyBox() const { return mNotify; }
    QCheckBox *startBox() const { return mStart; }
    QCheckBox *stopBox() const { return mStop; }
    QLineEdit *programEdit() const { return mProgram; }
    QPushButton *addButton() const { return mAdd; }
    QPushButton *removeButton() const { return mRemove; }
    QPushButton *saveButton() const { return mSave; }

private:
    // One alarm as its fields hold it.
    struct Draft {
        QString condition;
        AlarmSetup::Beep beep = AlarmSetup::Beep::None;
        bool notify = false;
        AlarmSetup::RecordingAction recording = AlarmSetup::RecordingAction::None;
        QString program;

        QString text() const;
        static Draft of(const QString &text);
    };

    void btnAdd_Action();
    void btnRemove_Action();
    void btnSave_Action();
    void lstAlarms_SelectionChange();
    void fields_Change();
    // The list's lines, the problem under the fields and Save, from the drafts.
    void refresh();

    std::vector<Draft> mDrafts;
    bool mFilling = false;
    QListWidget *mList;
    QLineEdit *mCondition;
    QLabel *mProblem;
    QCheckBox *mBeep;
    QCheckBox *mRepeat;
    QCheckBox *mNotify;
    QCheckBox *mStart;
    QCheckBox *mStop;
    QLineEdit *mProgram;
    QPushButton *mAdd;
    QPushButton *mRemove;
    QPushButton *mSave;
    QPushButton *mCancel;
};

} // namespace metrolog
