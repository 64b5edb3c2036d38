/*
 * Edits a list of alarm texts in a modal dialog. Each text is split into a Draft: the condition as
 * typed, plus the actions as flags and a program. The controls write into the draft of the
 * selected row. refresh() then parses every draft again with AlarmSetup::parse to rewrite the list
 * lines, show the selected draft's error and enable Save only when all drafts read. alarmTexts()
 * returns each draft in AlarmSetup's own form.
 */
#include "winAlarms.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace metrolog {

namespace {

// What a new alarm starts as: a condition that reads, to be changed.
const QString NewCondition = QStringLiteral("below 3V for 5s");

} // namespace

// AlarmSetup writes the actions, and the typed condition takes the place of the written one.
// Everything from the first ';' of the written form is kept, so a form without ';' gives the
// condition alone.
QString winAlarms::Draft::text() const
{
    AlarmSetup actions;
    actions.beep = beep;
    actions.notify = notify;
    actions.recording = recording;
    actions.program = program.trimmed();
    // The actions' part of the form, after the condition's.
    const QString form = actions.text();
    const int separator = form.indexOf(QLatin1Char(';'));
    return condition.trimmed() + (separator < 0 ? QString() : form.mid(separator));
}

winAlarms::Draft winAlarms::Draft::of(const QString &text)
{
    Draft draft;
    const int separator = text.indexOf(QLatin1Char(';'));
    // With no ';', left(-1) returns the whole text, so all of it is the condition.
    draft.condition = text.left(separator).trimmed();
    // The actions are read beside any condition that reads, so that those
    // of an alarm whose condition does not are kept all the same.
    if (separator >= 0) {
        // Putting "overload", a condition that parses, in front lets the actions after the ';' be
        // read whatever the user's condition is. If even that fails, the draft keeps its default
        // actions.
        const AlarmSetup::Parsed actions = AlarmSetup::parse(QStringLiteral("overload") + text.mid(separator));
        if (actions.setup) {
            draft.beep = actions.setup->beep;
            draft.notify = actions.setup->notify;
            draft.recording = actions.setup->recording;
            draft.program = actions.setup->program;
        }
    }
    return draft;
}

winAlarms::winAlarms(const QStringList &texts, QWidget *parent)
    : QDialog(parent)
    , mList(new QListWidget(this))
    , mCondition(new QLineEdit(this))
    , mProblem(new QLabel(this))
    , mBeep(new QCheckBox(QStringLiteral("Beep"), this))
    , mRepeat(new QCheckBox(QStringLiteral("Repeat the beep while raised"), this))
    , mNotify(new QCheckBox(QStringLiteral("Desktop notification"), this))
    , mStart(new QCheckBox(QStringLiteral("Start the recording"), this))
    , mStop(new QCheckBox(QStringLiteral("Stop the recording"), this))
    , mProgram(new QLineEdit(this))
    , mAdd(new QPushButton(QStringLiteral("Add"), this))
    , mRemove(new QPushButton(QStringLiteral("Remove"), this))
    , mSave(new QPushButton(QStringLiteral("Save"), this))
    , mCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Alarms"));
    setModal(true);
    resize(460, 440);
    for (const QString &text : texts)
        mDrafts.push_back(Draft::of(text));

    mCondition->setPlaceholderText(QStringLiteral("below 3V for 5s, outside 4.9..5.1V, overload, silent 10s"));
    mProgram->setPlaceholderText(QStringLiteral("a program and its arguments, run without a shell"));
    mProblem->setWordWrap(true);
    QPalette red = mProblem->palette();
    red.setColor(QPalette::WindowText, QColor(180, 0, 0));
    mProblem->setPalette(red);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Condition:"), mCondition);
    fields->addRow(QString(), mProblem);
    fields->addRow(QStringLiteral("Actions:"), mBeep);
    fields->addRow(QString(), mRepeat);
    fields->addRow(QString(), mNotify);
    fields->addRow(QString(), mStart);
    fields->addRow(QString(), mStop);
    fields->addRow(QStringLiteral("Run:"), mProgram);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(mAdd);
    listButtons->addWidget(mRemove);
    listButtons->addStretch(1);
    auto *closeButtons = new QHBoxLayout;
    closeButtons->addStretch(1);
    closeButtons->addWidget(mSave);
    closeButtons->addWidget(mCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mList, 1);
    layout->addLayout(listButtons);
    layout->addLayout(fields);
    layout->addLayout(closeButtons);
    mSave->setDefault(true);

    connect(mList, &QListWidget::currentRowChanged, this, &winAlarms::lstAlarms_SelectionChange);
    connect(mAdd, &QPushButton::clicked, this, &winAlarms::btnAdd_Action);
    connect(mRemove, &QPushButton::clicked, this, &winAlarms::btnRemove_Action);
    connect(mSave, &QPushButton::clicked, this, &winAlarms::btnSave_Action);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mCondition, &QLineEdit::textChanged, this, &winAlarms::fields_Change);
    connect(mProgram, &QLineEdit::textChanged, this, &winAlarms::fields_Change);
    // Every control writes back through fields_Change, which the mFilling flag mutes while a draft
    // is being loaded.
    for (QCheckBox *box : {mBeep, mRepeat, mNotify, mStart, mStop})
        connect(box, &QCheckBox::toggled, this, &winAlarms::fields_Change);
    // Start and stop exclude each other.
    connect(mStart, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            mStop->setChecked(false);
    });
    connect(mStop, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            mStart->setChecked(false);
    });

    // refresh() fills the list before any row is selected. The explicit call afterwards sets the
    // fields even when setCurrentRow emits nothing, as for an empty list that is already at -1.
    refresh();
    mList->setCurrentRow(mDrafts.empty() ? -1 : 0);
    lstAlarms_SelectionChange();
}

QStringList winAlarms::alarmTexts() const
{
    QStringList texts;
    for (const Draft &draft : mDrafts)
        texts.push_back(AlarmSetup::parse(draft.text()).setup->text());
    return texts;
}

void winAlarms::btnAdd_Action()
{
    Draft draft;
    draft.condition = NewCondition;
    mDrafts.push_back(draft);
    refresh();
    // The new last row always differs from the current one, so the selection signal loads the new
    // draft into the fields.
    mList->setCurrentRow(static_cast<int>(mDrafts.size()) - 1);
    mCondition->setFocus();
    mCondition->selectAll();
}

void winAlarms::btnRemove_Action()
{
    const int row = mList->currentRow();
    if (row < 0)
        return;
    mDrafts.erase(mDrafts.begin() + row);
    refresh();
    // Keeps the same index, or the new last one; removing the only alarm leaves -1. The index may
    // stay the same, so the fields are reloaded explicitly. For example, removing row 1 of 3 keeps
    // row 1, which now holds the former row 2.
    mList->setCurrentRow(std::min(row, static_cast<int>(mDrafts.size()) - 1));
    lstAlarms_SelectionChange();
}

void winAlarms::btnSave_Action()
{
    for (const Draft &draft : mDrafts) {
        // Save is normally disabled in this case, but a draft that does not read keeps the dialog
        // open here too.
        if (!AlarmSetup::parse(draft.text()).setup)
            return;
    }
    accept();
}

void winAlarms::lstAlarms_SelectionChange()
{
    const int row = mList->currentRow();
    const bool selected = row >= 0;
    for (QWidget *field : std::initializer_list<QWidget *>{mCondition, mBeep, mRepeat, mNotify, mStart, mStop,
                                                           mProgram, mRemove})
        field->setEnabled(selected);
    // With no selection the fields show an empty Draft and are disabled.
    const Draft draft = selected ? mDrafts.at(static_cast<std::size_t>(row)) : Draft();
    // setText and setChecked emit signals. Without mFilling, fields_Change would write the
    // half-loaded controls into the draft.
    mFilling = true;
    mCondition->setText(draft.condition);
    mBeep->setChecked(draft.beep != AlarmSetup::Beep::None);
    mRepeat->setChecked(draft.beep == AlarmSetup::Beep::Repeating);
    mNotify->setChecked(draft.notify);
    mStart->setChecked(draft.recording == AlarmSetup::RecordingAction::Start);
    mStop->setChecked(draft.recording == AlarmSetup::RecordingAction::Stop);
    mProgram->setText(draft.program);
    mFilling = false;
    refresh();
}

void winAlarms::fields_Change()
{
    const int row = mList->currentRow();
    if (mFilling || row < 0)
        return;
    Draft &draft = mDrafts.at(static_cast<std::size_t>(row));
    draft.condition = mCondition->text();
    // Repeat counts only when Beep is checked; with Beep unchecked the beep is None whatever
    // Repeat shows.
    draft.beep = !mBeep->isChecked()   ? AlarmSetup::Beep::None
        : mRepeat->isChecked()         ? AlarmSetup::Beep::Repeating
                                       : AlarmSetup::Beep::Once;
    draft.notify = mNotify->isChecked();
    draft.recording = mStart->isChecked() ? AlarmSetup::RecordingAction::Start
        : mStop->isChecked()              ? AlarmSetup::RecordingAction::Stop
                                          : AlarmSetup::RecordingAction::None;
    draft.program = mProgram->text();
    refresh();
}

void winAlarms::refresh()
{
    bool allRead = true;
    const int current = mList->currentRow();
    for (std::size_t i = 0; i < mDrafts.size(); ++i) {
        const AlarmSetup::Parsed parsed = AlarmSetup::parse(mDrafts[i].text());
        allRead = allRead && parsed.setup;
        // A draft that does not read is listed as typed, with a marker after it, so its text stays
        // in view.
        const QString line =
            parsed.setup ? parsed.setup->text() : mDrafts[i].text() + QStringLiteral("  (cannot be read)");
        // Existing items are renamed rather than rebuilt, so the current row stays where it is.
        if (static_cast<int>(i) < mList->count())
            mList->item(static_cast<int>(i))->setText(line);
        else
            mList->addItem(line);
        if (static_cast<int>(i) == current)
            mProblem->setText(parsed.error);
    }
    // Items beyond the drafts, left after a removal, are deleted from the end.
    while (mList->count() > static_cast<int>(mDrafts.size()))
        delete mList->takeItem(mList->count() - 1);
    // With no selection no draft sets the error label, so it is cleared.
    if (current < 0)
        mProblem->clear();
    mRepeat->setEnabled(current >= 0 && mBeep->isChecked());
    mSave->setEnabled(allRead);
}

} // namespace metrolog
