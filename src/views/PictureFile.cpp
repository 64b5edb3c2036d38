/*
 * Turns a save-dialog answer into a path and a scale: the chosen filter selects the type, and a
 * name of unknown format gets that type's extension.
 */
#include "views/PictureFile.h"

#include "views/ChartPicture.h"

namespace metrolog {

PictureTarget PictureTargetOf(const PictureFileAnswer &answer)
{
    const PictureFileType *type = &PictureFileTypes.front();
    for (const PictureFileType &offered : PictureFileTypes) {
        if (answer.filter == QLatin1String(offered.filter))
            type = &offered;
    }
    PictureTarget target{answer.file, type->scale};
    // "chart." with the SVG filter becomes "chart.svg", not "chart..svg".
    if (PictureFormatOf(answer.file) == PictureFormat::Unknown) {
        if (!target.path.endsWith(QLatin1Char('.')))
            target.path += QLatin1Char('.');
        target.path += QLatin1String(type->extension);
    }
    return target;
}

} // namespace metrolog
