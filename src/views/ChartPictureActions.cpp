/*
 * Makes the "Save picture…" and "Copy picture" actions, which this object owns. It places them on
 * the window and on the chart widget and connects them to savePicture and copyPicture. Both draw a
 * new FigureCore through mDraw at the chart widget's current size. Saving asks mSeams for a file,
 * then writes through WriteChartPicture. Copying puts ChartPictureImage on the clipboard.
 */
#include "views/ChartPictureActions.h"

#include "plot/FigureCore.h"
#include "views/ChartPicture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace metrolog {

ChartPictureActions::ChartPictureActions(QWidget &window, QWidget &chart, Draw draw, ChartPictureSeams seams)
    : QObject(&window)
    , mWindow(window)
    , mChart(chart)
    , mDraw(std::move(draw))
    , mSeams(std::move(seams))
    , mSave(new QAction(QStringLiteral("Save picture…"), this))
    , mCopy(new QAction(QStringLiteral("Copy picture"), this))
{
    mSave->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    mCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    for (QAction *action : {mSave, mCopy}) {
        // The shortcut works only while focus is inside the widget it is placed on.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window.addAction(action);
        chart.addAction(action);
    }
    connect(mSave, &QAction::triggered, this, &ChartPictureActions::savePicture);
    connect(mCopy, &QAction::triggered, this, &ChartPictureActions::copyPicture);
}

void ChartPictureActions::savePicture()
{
    // Without a file chooser the action does nothing.
    if (!mSeams.chooseFile)
        return;
    const std::optional<PictureFileAnswer> answer = mSeams.chooseFile(&mWindow);
    if (!answer)
        return;
    // The answer gives the path and the pixel scale used for a PNG.
    const PictureTarget target = PictureTargetOf(*answer);
    const int width = mChart.width();
    const int height = mChart.height();
    FigureCore figure;
    mDraw(figure, width, height);
    const QString failure = WriteChartPicture(figure, target.path, width, height, target.scale);
    // A failure is reported only when a showMessage was given.
    if (!failure.isEmpty() && mSeams.showMessage)
        mSeams.showMessage(QStringLiteral("Couldn't save the picture: ") + failure);
}

void ChartPictureActions::copyPicture()
{
    const int width = mChart.width();
    const int height = mChart.height();
    FigureCore figure;
    mDraw(figure, width, height);
    // Drawn at scale 1, the chart's own size.
    QGuiApplication::clipboard()->setImage(ChartPictureImage(figure, width, height));
}

} // namespace metrolog
