/*
 * Pushes a DisplayState onto the main window's controls in one pass: texts, symbol canvases,
 * decimal point and digits, then a freshly rendered analog bar, and finally the page and record
 * labels.
 */
#include "DisplayControls.h"

#include "AnalogBar.h"
#include "Canvas.h"
#include "CountLabel.h"
#include "Digit.h"
#include "DisplayState.h"
#include "plot/Picture.h"

#include <QLabel>

namespace metrolog {

void applyDisplayState(const DisplayState &state, const DisplayControls &controls,
                       const std::function<qint64()> &recordCount)
{
    controls.labACDC->setText(state.labACDC);
    controls.labAUTO->setText(state.labAUTO);
    controls.labUNIT->setText(state.labUNIT);
    controls.cvsPiep->setVisible(state.cvsPiep);
    controls.cvsDiode->setVisible(state.cvsDiode);
    controls.cvsNEG->setVisible(state.cvsNEG);
    for (std::size_t index = 0; index < controls.points.size(); ++index)
        controls.points[index]->setVisible(state.point == static_cast<int>(index) + 1);
    for (std::size_t index = 0; index < controls.digits.size(); ++index)
        controls.digits[index]->RenderDigit(state.digitCodes[index]);

    Canvas *bar = controls.cvsAnalog;
    // The bar is rendered in device pixels at the canvas's own ratio and tagged with it, so Canvas
    // draws it without resampling; at 1.25 a 200x20 canvas gives a 250x25 image.
    const qreal ratio = bar->devicePixelRatioF();
    QImage meter = RenderMeter(state.meterCount, bar->width(), bar->height(), ratio)->image();
    meter.setDevicePixelRatio(ratio);
    bar->setBackdrop(meter);

    controls.labPage->setText(state.labPage);
    // An empty recordCount leaves labRecords as it was.
    if (recordCount)
        controls.labRecords->setCount(recordCount());
}

} // namespace metrolog
