#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "kit/text/fonts.h"

namespace {

QImage Drawn(const QFont& font, const QString& text)
{
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 8, 2 * QFontMetrics(font).height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(2, QFontMetrics(font).ascent() + 2, text);
    p.drawText(QRect(0, 0, image.width(), image.height()), Qt::AlignCenter, text);
    return image;
}

const QList<QFont>& ProgramFonts()
{
    static const QList<QFont> fonts{kit::DefaultFont(),        kit::Tahoma(11, true),     kit::MsSansSerif(11),
                                    kit::MsSansSerif(11, true), kit::MsSansSerif(16, true), kit::Font("Arial", 64, true)};
    return fonts;
}

// The program's own captions are measured and drawn by the font alone: the
// face, its metrics and every pixel must be those the font gives.
TEST(TextFont, DrawsALetterTheFontHasAsTheFontDoes)
{
    const QStringList texts{"Choise progam:", "Orvex", "Tessaro", "2008", "DotlinProccessing",
                            "This program include programs: Glyphon, DotlinProcessing,  Pixmora,  Spinzo (game), Bitrune. ",
                            QString::fromUtf8("Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144 (1,5%)")};
    for (const QFont& font : ProgramFonts()) {
        const QFont alone = kit::FontAlone(font);
        const QFontInfo info(font), aloneInfo(alone);
        const QString what = font.toString();
        EXPECT_EQ(aloneInfo.family(), info.family()) << what.toStdString();
        EXPECT_EQ(aloneInfo.styleName(), info.styleName()) << what.toStdString();
        EXPECT_EQ(aloneInfo.pixelSize(), info.pixelSize()) << what.toStdString();
        EXPECT_EQ(QFontMetrics(alone).ascent(), QFontMetrics(font).ascent()) << what.toStdString();
        EXPECT_EQ(QFontMetrics(alone).descent(), QFontMetrics(font).descent()) << what.toStdString();
        for (const QString& text : texts) {
            const QFont chosen = kit::TextFont(font, text);
            if (!kit::DrawsAlone(alone, text))
                continue;  // a stand-in face may lack a letter
            EXPECT_TRUE(chosen.styleStrategy() & QFont::NoFontMerging) << what.toStdString();
            EXPECT_EQ(QFontMetrics(chosen).horizontalAdvance(text), QFontMetrics(font).horizontalAdvance(text))
                << what.toStdString() << " " << text.toStdString();
            EXPECT_EQ(Drawn(chosen, text), Drawn(font, text)) << what.toStdString() << " " << text.toStdString();
        }
    }
    EXPECT_TRUE(kit::DrawsAlone(kit::FontAlone(kit::DefaultFont()), u"Tessaro"));
}

// A text with a letter the font lacks is drawn as before: the letter comes from
// another font.
TEST(TextFont, ALetterTheFontLacksStillComesFromAnotherFont)
{
    const QFont font = kit::DefaultFont();
    const QFont alone = kit::FontAlone(font);
    int tried = 0;
    for (const char32_t c : {U'\u2603', U'\u263a', U'\u2588', U'\u0e01', U'\u05d0', U'\u4e2d'}) {
        const QString text = QStringLiteral("a") + QString::fromUcs4(&c, 1) + QStringLiteral("b");
        if (QFontMetrics(alone).inFontUcs4(c) || !QFontMetrics(font).inFontUcs4(c))
            continue;  // in the face itself, or in no font here
        ++tried;
        EXPECT_FALSE(kit::DrawsAlone(alone, text));
        const QFont chosen = kit::TextFont(font, text);
        EXPECT_FALSE(chosen.styleStrategy() & QFont::NoFontMerging);
        EXPECT_EQ(Drawn(chosen, text), Drawn(font, text));
        EXPECT_NE(Drawn(chosen, text), Drawn(alone, text));
    }
    EXPECT_GT(tried, 0) << "no letter here that only another font has";
    // Beyond Latin a font alone may pick another face, so such a text is not drawn alone.
    EXPECT_FALSE(kit::DrawsAlone(alone, QString::fromUtf8("\u0416")));
}

}  // namespace
