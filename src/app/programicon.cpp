/*
 * Assembles a new icon on each call from nine embedded pictures, letting QIcon choose among their
 * sizes when drawing.
 */
#include "app/programicon.h"

#include <QPixmap>

#include "kit/window/artwork.h"

QIcon ProgramIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(kit::Artwork(QStringLiteral(":/art/icon.png"))));
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(
            QPixmap::fromImage(kit::Artwork(QStringLiteral(":/art/hicolor/%1x%1/apps/tessaro.png").arg(side))));
    return icon;
}
