#include "kit/fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace kit {

void RegisterFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf",
                             "/usr/share/wine/fonts/ms_sans_serif.ttf"}) {
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    const QStringList sans{"Liberation Sans", "DejaVu Sans"};
    QFont::insertSubstitutions("Tahoma", sans);
    QFont::insertSubstitutions("MS Sans Serif", sans);
    QFont::insertSubstitutions("Arial", sans);
}

QFont Tahoma(int pixelSize, bool bold)
{
    QFont font("Tahoma");
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont DefaultFont() { return Tahoma(11); }

}  // namespace kit
