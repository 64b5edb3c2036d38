#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace metrolog::pictures {

// One picture file of the resource folder: its name, its size and the
// routine that paints it onto a transparent canvas of that size.
struct PictureRecipe {
    QString fileName;
    QSize size;
    std::function<void(QPainter &)> paint;
};

// Paints the recipe, antialiased, on a fully transparent ARGB canvas.
QImage render(const PictureRecipe &recipe);

std::vector<PictureRecipe> lcdPictures();
std::vector<PictureRecipe> buttonIcons();
std::vector<PictureRecipe> helpPictures();
std::vector<PictureRecipe> allPictures();

} // namespace metrolog::pictures
