/*
 * Drives the main window's display controls through applyDisplayState and checks what each control
 * ends up showing: digits, decimal points, sign, beep and diode markers, labels, the record count
 * and the analog bar's backdrop. The fixture builds every control on a parent that is never shown,
 * so visibility is read relative to that parent. The record-count callback counts its calls and
 * always answers 42, so tests can check both the label text and how often the count was asked for.
 * A separate test checks that the count label shrinks its font only for counts that would not fit.
 */
#include "display/AnalogBar.h"
#include "display/Canvas.h"
#include "display/CountLabel.h"
#include "display/Digit.h"
#include "display/DisplayControls.h"
#include "display/DisplayState.h"
#include "display/SegmentTable.h"
#include "meter/Reading.h"
#include "plot/Picture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace metrolog {
namespace {

// The display controls of the main window on a plain parent, at their
// designed sizes.
class DisplayControlsTest : public ::testing::Test {
protected:
    DisplayControlsTest()
    {
        for (auto &digit : controls.digits)
            digit = new Digit(&window);
        for (auto &point : controls.points)
            point = new Canvas(&window);
        controls.cvsNEG = new Canvas(&window);
        controls.cvsPiep = new Canvas(&window);
        controls.cvsDiode = new Canvas(&window);
        controls.cvsAnalog = new Canvas(&window);
        // This is the size the bar tests design for, so the expected backdrop is RenderMeter at
        // 433 x 23.
        controls.cvsAnalog->resize(433, 23);
        for (QLabel **label : {&controls.labACDC, &controls.labAUTO, &controls.labUNIT, &controls.labPage})
            *label = new QLabel(QStringLiteral("design"), &window);
        controls.labRecords = new CountLabel(QFont(), &window);
    }

    // The window is never shown, so isVisible would be false everywhere; isVisibleTo instead tells
    // whether the control would show with its window.
    bool shown(const QWidget *control) const { return control->isVisibleTo(&window); }

    SegmentSet segmentsOf(const Digit *digit) const
    {
        SegmentSet visible;
        for (int index = 0; index < 7; ++index)
            visible.set(static_cast<std::size_t>(index), digit->segmentVisible(index));
        return visible;
    }

    void apply(const DisplayState &state)
    {
        applyDisplayState(state, controls, [this] {
            ++recordCounts;
            return qint64(42);
        });
    }

    QWidget window;
    DisplayControls controls;
    int recordCounts = 0;
};

TEST_F(DisplayControlsTest, LiveReadingSetsEveryControl)
{
    Reading reading;
    reading.UT_Digits = 12345;
    reading.UT_Sign = -1;
    reading.UT_Multiply = 0.1;
    reading.UT_Unit = 10;
    reading.UT_ACDC = 1;
    reading.UT_AUTO = 6;
    apply(displayStateFor(reading, true, false, 20000, 3));

    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(segmentsOf(controls.digits[index]), litSegments(5 - index)) << "Digit" << index + 1;
    EXPECT_FALSE(shown(controls.points[0]));
    EXPECT_FALSE(shown(controls.points[1]));
    EXPECT_FALSE(shown(controls.points[2]));
    // A multiplier of 0.1 gives decimal point 4 in DisplayStateTest, and here that point is
    // points[3]; the other three stay hidden.
    EXPECT_TRUE(shown(controls.points[3]));
    EXPECT_TRUE(shown(controls.cvsNEG));
    EXPECT_TRUE(shown(controls.cvsPiep));
    EXPECT_FALSE(shown(controls.cvsDiode));
    // UT_ACDC 1 shows AC and UT_AUTO 6 shows MAN, while unit 10 lights the beeper and shows the
    // ohm sign.
    EXPECT_EQ(controls.labACDC->text(), QStringLiteral("AC"));
    EXPECT_EQ(controls.labAUTO->text(), QStringLiteral("MAN"));
    EXPECT_EQ(controls.labUNIT->text(), QStringLiteral("\u2126"));
    EXPECT_EQ(controls.labPage->text(), QStringLiteral("3"));
    EXPECT_EQ(controls.labRecords->text(), QStringLiteral("42"));
    EXPECT_EQ(recordCounts, 1);
    EXPECT_EQ(controls.cvsAnalog->backdrop(), RenderMeter(12345, 433, 23)->image());
}

// The page and the record count describe the recording, not the meter, so
// they stay true while the meter is away.
TEST_F(DisplayControlsTest, TimeOutClearsTheReadingButKeepsPageAndRecordCount)
{
    Reading reading;
    reading.UT_Digits = 12345;
    reading.UT_Sign = -1;
    reading.UT_Multiply = 0.1;
    // Unit 11 is the diode, so the first apply shows the diode marker and the time-out must hide
    // it again.
    reading.UT_Unit = 11;
    reading.UT_AUTO = 1;
    apply(displayStateFor(reading, true, false, 20000, 3));
    apply(displayStateFor(reading, true, true, 20000, 3));

    for (const Digit *digit : controls.digits)
        EXPECT_EQ(segmentsOf(digit), litSegments(11));
    for (const Canvas *point : controls.points)
        EXPECT_FALSE(shown(point));
    EXPECT_FALSE(shown(controls.cvsNEG));
    EXPECT_FALSE(shown(controls.cvsDiode));
    EXPECT_TRUE(controls.labAUTO->text().isEmpty());
    EXPECT_TRUE(controls.labUNIT->text().isEmpty());
    EXPECT_EQ(controls.labPage->text(), QStringLiteral("3"));
    EXPECT_EQ(controls.labRecords->text(), QStringLiteral("42"));
    // Two applies mean two calls: the count is asked for again even on the time-out.
    EXPECT_EQ(recordCounts, 2);
    // On time-out the bar falls back to the bare scale drawn for count 0.
    EXPECT_EQ(controls.cvsAnalog->backdrop(), RenderMeter(0, 433, 23)->image());
}

TEST_F(DisplayControlsTest, BarFollowsTheCanvasSize)
{
    controls.cvsAnalog->resize(201, 10);
    // The backdrop is sized from the canvas when the state is applied, not from the designed 433 x
    // 23.
    apply(displayStateFor(Reading(), false, false, 20000, 1));
    EXPECT_EQ(controls.cvsAnalog->backdrop().size(), QSize(201, 10));
}

// The record count in the main window's designed label: every digit of
// the largest count the program allows stays inside the label, and a count
// that fits keeps the designed size.
TEST(CountLabel, EveryDigitOfALargeCountStaysInTheDesignedLabel)
{
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(11);
    QWidget window;
    CountLabel label(verdana, &window);
    // 51 x 21 is the designed label, and its font starts at 11 pixels.
    label.setGeometry(116, 227, 51, 21);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    struct CountCase {
        qint64 count;
        const char *text;
        bool designedSize;
    };
    // Counts of up to seven digits keep the 11-pixel font, while eight or more digits shrink it.
    // The final 7 comes after the largest count to check that the font grows back to its designed
    // size.
    const CountCase cases[] = {
        {0, "0", true},
        {160, "160", true},
        {1000000, "1000000", true},
        {12345678, "12345678", false},
        {2147483647, "2147483647", false},
        {7, "7", true},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.text);
        label.setCount(c.count);
        EXPECT_EQ(label.text(), QString::fromUtf8(c.text));
        // The width is measured with the label's current font, so it is the possibly shrunk font
        // that must fit.
        EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), label.contentsRect().width());
        EXPECT_EQ(label.font().pixelSize() == 11, c.designedSize);
    }
}

} // namespace
} // namespace metrolog
