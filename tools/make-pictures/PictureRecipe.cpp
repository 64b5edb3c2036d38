/*
 * Renders recipes into images and gathers the recipes of all three groups into one list.
 */
#include "PictureRecipe.h"

#include <QPainter>

namespace metrolog::pictures {

QImage render(const PictureRecipe &recipe)
{
    QImage image(recipe.size, QImage::Format_ARGB32_Premultiplied);
    // The canvas starts fully transparent, so every pixel a recipe leaves unpainted stays clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    recipe.paint(painter);
    return image;
}

std::vector<PictureRecipe> allPictures()
{
    std::vector<PictureRecipe> all;
    // The groups are appended in a fixed order: LCD pictures first, then button icons, then help
    // pictures.
    for (auto group : {lcdPictures(), buttonIcons(), helpPictures()})
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

} // namespace metrolog::pictures
