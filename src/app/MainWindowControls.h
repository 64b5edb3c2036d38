/*
 * Holds the main window's controls as plain pointers by name, each null until it is made; the
 * forward declarations let the struct be included without the widget headers.
 * createMainWindowControls() makes Timer1_UI, Timer2_Link and the widgets of its layout table,
 * writing each field through a member pointer, so a field's name and type must match its table
 * row.
 */
#pragma once

class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace metrolog {

class BevelButton;
class Canvas;
class CountLabel;
class Digit;
class Figure;
class IntervalTimer;

// The main window's controls, by their names. The window creates and owns
// them; tests read them through winMain::controls().
struct MainWindowControls {
    // Timer1_UI runs at 250 ms and Timer2_Link at 10 ms, both started as they are made.
    QTimer *Timer1_UI = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *labAUTO = nullptr;
    QLabel *labACDC = nullptr;
    Canvas *cvsAnalog = nullptr;
    QLabel *lblText1 = nullptr;
    QLabel *lblText2 = nullptr;
    QLabel *lblText3 = nullptr;
    QLabel *labUNIT = nullptr;
    Digit *Digit1 = nullptr;
    Digit *Digit2 = nullptr;
    Digit *Digit3 = nullptr;
    Digit *Digit4 = nullptr;
    Digit *Digit5 = nullptr;
    Canvas *cvsPOINT4 = nullptr;
    Canvas *cvsPOINT3 = nullptr;
    Canvas *cvsPOINT1 = nullptr;
    Canvas *cvsPOINT2 = nullptr;
    Canvas *cvsPiep = nullptr;
    Canvas *cvsDiode = nullptr;
    Canvas *cvsNEG = nullptr;
    BevelButton *bvlConnect = nullptr;
    QTimer *Timer2_Link = nullptr;
    BevelButton *bvlExit = nullptr;
    // createMainWindowControls() neither makes this one nor writes to it.
    IntervalTimer *Timer3_Interval = nullptr;
    CountLabel *labRecords = nullptr;
    BevelButton *bvlStart = nullptr;
    BevelButton *bvlStop = nullptr;
    BevelButton *bvlClear = nullptr;
    BevelButton *bvlUp = nullptr;
    BevelButton *bvlFit = nullptr;
    BevelButton *bvlDown = nullptr;
    BevelButton *bvlSave = nullptr;
    QLineEdit *txtInterval = nullptr;
    BevelButton *bvlLLeft = nullptr;
    BevelButton *bvlLeft = nullptr;
    BevelButton *bvlRRight = nullptr;
    BevelButton *bvlRight = nullptr;
    QLabel *labInterv = nullptr;
    BevelButton *bvlHelp = nullptr;
    QLabel *Label1 = nullptr;
    CountLabel *labPage = nullptr;
    QLabel *labRecords1 = nullptr;
    BevelButton *bvlTable = nullptr;
    QLabel *labInterv1 = nullptr;
    BevelButton *bvlZoom = nullptr;
    Figure *Figure1 = nullptr;
};

} // namespace metrolog
