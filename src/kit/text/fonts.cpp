#include "kit/text/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <thread>
#include <unistd.h>

namespace kit {

namespace {
// The thread that reads the font configuration ahead; it is waited for at the
// latest when the program ends, so that no thread outlives it.
struct FontConfigurationReader {
    std::thread thread;
    ~FontConfigurationReader() { wait(); }
    void wait()
    {
        // False when no thread was started or it is already joined, so the destructor can wait
        // again after RegisterFonts.
        if (thread.joinable())
            thread.join();
    }
};

FontConfigurationReader& Reader()
{
    static FontConfigurationReader reader;
    return reader;
}

constexpr const char* kFontFiles[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf",
                                      "/usr/share/wine/fonts/ms_sans_serif.ttf"};

// Set once the reading thread has started; it hands the font files to the
// font configuration too.
bool prepared = false;
}  // namespace

void PrepareFonts()
{
    if (prepared)
        return;
    prepared = true;
    // The files become the program's own fonts in the configuration, which Qt
    // lists with the system's when it first needs a font: reading them is
    // part of the work done ahead.
    Reader().thread = std::thread([] {
        FcInit();
        for (const char* path : kFontFiles) {
            if (access(path, R_OK) == 0)
                FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path));
        }
    });
}

void WaitForFontConfiguration() { Reader().wait(); }

void RegisterFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Reader().wait();
    // Without the thread, or when Qt had listed the fonts before it was done,
    // the files are handed to Qt itself. The names are looked for in Qt's list
    // as they are: asking the configuration what each name stands for costs
    // as much as listing every font.
    const QStringList families = QFontDatabase::families();
    const bool listed = prepared && families.contains("Tahoma", Qt::CaseInsensitive) &&
                        families.contains("MS Sans Serif", Qt::CaseInsensitive);
    if (!listed) {
        for (const char* path : kFontFiles) {
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
    }
    const QStringList sans{"Liberation Sans", "DejaVu Sans"};
    QFont::insertSubstitutions("Tahoma", sans);
    QFont::insertSubstitutions("MS Sans Serif", sans);
    QFont::insertSubstitutions("Arial", sans);
}

void LoadFontsAhead(std::initializer_list<QFont> fonts)
{
    for (const QFont& font : fonts)
        ClassicLineMetrics(font);
}

QFont FontAlone(const QFont& font)
{
    QFont alone = font;
    alone.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    return alone;
}

bool DrawsAlone(const QFont& alone, QStringView text)
{
    const QFontMetrics fm(alone);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]), ++i;
        // Beyond Latin, Qt asks a font alone for a face serving that script,
        // which need not be the face the font draws Latin in.
        if (QChar::script(c) > QChar::Script_Latin || !fm.inFontUcs4(c))
            return false;
    }
    return true;
}

QFont TextFont(const QFont& font, QStringView text)
{
    QFont alone = FontAlone(font);
    return DrawsAlone(alone, text) ? alone : font;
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
    if (QFontInfo(FontAlone(font)).pixelSize() < pixelSize)
        return Font("Arial", pixelSize, bold);
    return font;
}

bool NeedsSecondStroke(const QFont& font)
{
    if (!font.bold())
        return false;
    // The face is the same alone; asking it alone works out no fallbacks.
    const QFontInfo info(FontAlone(font));
    const QString family = info.family();
    if (family == QLatin1String("Tahoma"))
        return true;
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= QFont::DemiBold)
            return false;
    return info.styleName() == QLatin1String("Medium");
}

QFont DefaultFont() { return Tahoma(11); }

LineMetrics ClassicLineMetrics(const QFont& font)
{
    static QHash<QString, LineMetrics> cache;
    const QString key = font.key();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // A line's metrics are the face's: the font alone has them without
    // working out the fonts it would take other letters from.
    const QFont alone = FontAlone(font);
    const QFontMetrics fm(alone);
    LineMetrics metrics{fm.ascent(), fm.descent()};
    const QRawFont raw = QRawFont::fromFont(alone);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    if (os2.size() >= 78 && raw.unitsPerEm() > 0) {
        auto u16 = [&](int at) { return (uchar(os2[at]) << 8) | uchar(os2[at + 1]); };
        const double scale = raw.pixelSize() / raw.unitsPerEm();
        const int ascent = static_cast<int>(std::lround(u16(74) * scale));
        const int descent = static_cast<int>(std::lround(u16(76) * scale));
        // Bitmap strikes report no usable scale; their own metrics are the classic ones.
        const int size = font.pixelSize() > 0 ? font.pixelSize() : fm.height();
        if (ascent > 0 && descent >= 0 && ascent + descent <= 2 * size)
            metrics = {ascent, descent};
    }
    cache.insert(key, metrics);
    return metrics;
}

}  // namespace kit
