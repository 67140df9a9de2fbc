/*
 * Registers font files and fallback families once, and builds pixel-sized fonts that Qt resolves
 * against them. RegisterFonts has to run before a font is resolved for its files and substitutes
 * to count.
 */
#include "kit/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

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

QFont Font(const char* family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont Tahoma(int pixelSize, bool bold) { return Font("Tahoma", pixelSize, bold); }

QFont MsSansSerif(int pixelSize, bool bold)
{
    const QFont font = Font("MS Sans Serif", pixelSize, bold);
    // QFontInfo reports the font Qt really matched. If a request for 13 pixels resolves to 11,
    // Arial at 13 is returned instead.
    if (QFontInfo(font).pixelSize() < pixelSize)
        return Font("Arial", pixelSize, bold);
    return font;
}

bool NeedsSecondStroke(const QFont& font)
{
    if (!font.bold())
        return false;
    const QFontInfo info(font);
    const QString family = info.family();
    if (family == QLatin1String("Tahoma"))
        return true;
    // A family with a style of DemiBold or heavier needs no second stroke; without one, the answer
    // is true only if the match is the Medium style.
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= QFont::DemiBold)
            return false;
    return info.styleName() == QLatin1String("Medium");
}

QFont DefaultFont() { return Tahoma(11); }

}  // namespace kit
