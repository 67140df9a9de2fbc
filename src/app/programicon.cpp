#include "app/programicon.h"

QIcon ProgramIcon()
{
    QIcon icon(QStringLiteral(":/art/icon.png"));
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/art/hicolor/%1x%1/apps/tessaro.png").arg(side), QSize(side, side));
    return icon;
}
