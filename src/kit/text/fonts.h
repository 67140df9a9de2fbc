#pragma once
#include <QFont>
#include <QStringView>
#include <initializer_list>

namespace kit {

// Starts reading the system's font configuration on a thread of its own, so
// that it overlaps the rest of start-up (connecting to the display), and hands
// it the files of Tahoma and MS Sans Serif there; call it as soon as the
// program's changes to its environment are made, as the thread reads the
// environment and none may change while it runs. RegisterFonts waits for it
// to end.
void PrepareFonts();

// Waits for the thread PrepareFonts started to end; RegisterFonts does too.
void WaitForFontConfiguration();

// Makes Tahoma and MS Sans Serif available to Qt. Their files ship outside
// fontconfig's search path, so they are registered by file; where they are
// missing, the nearest installed sans serif stands in.
void RegisterFonts();

// Loads these fonts now, with their line metrics: their faces are read and
// matched here rather than when the first text in them is laid out.
void LoadFontsAhead(std::initializer_list<QFont> fonts);

// Qt draws text in a font that takes a letter it lacks from another font. The
// first time it loads such a font it works out which fonts to ask, in order:
// fontconfig sorts every installed font, as dear as loading the face itself.
// A text whose every letter is in the font comes out pixel for pixel the same
// drawn by the font alone, and a font alone needs no such list; the program's
// own captions are measured and drawn that way, and the list is worked out
// when a text first needs a letter from elsewhere.
//
// The font as it is, but drawing alone.
QFont FontAlone(const QFont& font);
// Whether `alone` (a FontAlone) draws all of `text` itself. Only letters of
// the Latin script and common signs count: for those Qt picks the same face
// however the font was first loaded.
bool DrawsAlone(const QFont& alone, QStringView text);
// The font to measure and draw `text` in: the font alone where that draws all
// of it, the font itself otherwise.
QFont TextFont(const QFont& font, QStringView text);

// The program's default text: Tahoma, 11 pixels high (8 points at 96 dpi).
QFont DefaultFont();
QFont Tahoma(int pixelSize, bool bold = false);
QFont Font(const char* family, int pixelSize, bool bold = false);

// MS Sans Serif at a pixel size. It is a bitmap face with a few sizes; asked
// for a larger one, Qt draws its nearest strike, far too small, so a size it
// lacks comes from the scalable Arial (or what stands in for it).
QFont MsSansSerif(int pixelSize, bool bold = false);

// Whether bold text in this font needs a second stroke one pixel to the right
// to look bold. Qt emboldens a face only when it is lighter than medium: the
// MS Sans Serif we ship is a single medium face with no bold of its own, and
// the bold Tahoma shipped for Linux is barely heavier than the regular face.
bool NeedsSecondStroke(const QFont& font);

// A line of text as the classic desktop measures it: ascent and descent from
// the font's Windows metrics (OS/2 usWinAscent and usWinDescent). Qt follows a
// font's typographic metrics when the font asks for them, as the shipped
// Tahoma does, which makes an 11-pixel Tahoma line 11 pixels high instead of
// the 13 that labels are laid out for.
struct LineMetrics {
    int ascent;
    int descent;
    int height() const { return ascent + descent; }
};
LineMetrics ClassicLineMetrics(const QFont& font);

}  // namespace kit
