// Draws the program's pictures and writes them as PNG files into the folder
// given on the command line. Everything is painted from code so the artwork
// can be regenerated and tweaked without an image editor.
//
// Most pictures are 24-bit with pure black standing in for "transparent":
// the program keys that colour out. Shapes on those pictures are therefore
// painted onto a transparent canvas first and then keyed onto black, so that
// their outer edges are hard (no dark fringe that would show as a grimy rim
// once the black is removed), while everything painted inside a shape keeps
// its antialiasing. Lettering is the exception: hard-edged small text is
// unreadable, so it is painted last, antialiased straight onto the black.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

QString g_family = QStringLiteral("Tahoma");

// Registers the lettering fonts from fixed files so the result does not
// depend on whatever fontconfig happens to pick on this machine.
void LoadFonts() {
  const QStringList preferred = {
      QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
      QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"),
  };
  const QStringList fallback = {
      QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"),
      QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"),
  };
  auto load = [](const QStringList& files) -> QString {
    QString family;
    for (const QString& file : files) {
      if (!QFile::exists(file)) return {};
      const int id = QFontDatabase::addApplicationFont(file);
      if (id < 0) return {};
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (families.isEmpty()) return {};
      family = families.first();
    }
    return family;
  };
  QString family = load(preferred);
  if (family.isEmpty()) {
    std::fprintf(stderr, "make_artwork: Tahoma not found, using Liberation Sans\n");
    family = load(fallback);
  }
  if (family.isEmpty()) {
    std::fprintf(stderr, "make_artwork: no lettering font found, using the default\n");
    family = QGuiApplication::font().family();
  }
  g_family = family;
}

QFont Font(int pixels, bool bold) {
  QFont f(g_family);
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

QImage TransparentCanvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// Flattens a transparent canvas onto the black key colour. Pixels covered at
// least `threshold`/255 take the full (unpremultiplied) colour, the rest
// become pure black. A colour that would come out as pure black is lifted
// to (1,1,1) so that only the background carries the key colour.
QImage KeyOnBlack(const QImage& canvas, int threshold = 112) {
  const QImage src = canvas.convertToFormat(QImage::Format_ARGB32);
  QImage out(src.size(), QImage::Format_RGB888);
  for (int y = 0; y < src.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    uchar* o = out.scanLine(y);
    for (int x = 0; x < src.width(); ++x) {
      const QRgb p = in[x];
      int r = 0, g = 0, b = 0;
      if (qAlpha(p) >= threshold) {
        r = qRed(p);
        g = qGreen(p);
        b = qBlue(p);
        if (r == 0 && g == 0 && b == 0) r = g = b = 1;
      }
      o[3 * x] = uchar(r);
      o[3 * x + 1] = uchar(g);
      o[3 * x + 2] = uchar(b);
    }
  }
  return out;
}

bool Save(const QImage& img, const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name);
  if (!img.save(path, "PNG")) {
    std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// The Tahoma bold face we register is only a little heavier than the regular one, so
// lettering is drawn as an outline and thickened by stroking it with `weight`
// pixels of the same colour.
void FillText(QPainter& p, const QPainterPath& path, const QColor& colour, qreal weight) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (weight > 0) {
    QPen pen(colour, weight);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
  } else {
    p.setPen(Qt::NoPen);
  }
  p.setBrush(colour);
  p.drawPath(path);
  p.restore();
}

// ---------------------------------------------------------------------------
// Icon: five scattered tiles in the launcher colours.

// Paints the tiles in the 34 x 33 frame of the program icon.
void PaintIconCards(QPainter& p) {
  struct Card {
    QPointF centre;
    qreal angle;
    QColor colour;
  };
  // Back to front: the later cards lie on top.
  const std::array<Card, 5> cards = {{
      {{9.0, 9.0}, -12.0, QColor(128, 0, 0)},     // dark red
      {{25.0, 9.0}, 10.0, QColor(255, 0, 255)},   // magenta
      {{9.0, 24.0}, 8.0, QColor(0, 0, 255)},      // blue
      {{25.0, 24.0}, -9.0, QColor(128, 128, 0)},  // olive
      {{17.0, 16.5}, 5.0, QColor(0, 128, 0)},     // green
  }};
  const qreal half = 6.5;
  for (const Card& c : cards) {
    p.save();
    p.translate(c.centre);
    p.rotate(c.angle);
    const QRectF outer(-half, -half, 2 * half, 2 * half);
    // A dark edge keeps the cards apart where they overlap.
    p.setPen(QPen(QColor(0, 0, 0, 210), 1.0));
    p.setBrush(c.colour);
    p.drawRect(outer.adjusted(-0.5, -0.5, 0.5, 0.5));
    // Soft highlight along the top so the darker colours still read on
    // dark panels.
    QLinearGradient shine(0, -half, 0, half);
    shine.setColorAt(0.0, QColor(255, 255, 255, 80));
    shine.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawRect(outer);
    p.setBrush(Qt::black);
    p.drawRect(outer.adjusted(3.5, 3.5, -3.5, -3.5));
    p.restore();
  }
}

QImage DrawIcon() {
  QImage img(34, 33, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  PaintIconCards(p);
  p.end();
  return img;
}

// The same tiles on a square canvas of the given side, for the desktop's icon
// theme: drawn at that size rather than scaled from the small picture.
QImage DrawThemeIcon(int side) {
  QImage img(side, side, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal scale = side / 34.0;
  p.translate(0, (side - 33 * scale) / 2);
  p.scale(scale, scale);
  PaintIconCards(p);
  p.end();
  return img;
}

// The sizes a desktop icon theme looks for.
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// ---------------------------------------------------------------------------
// Maker's word mark, shown on a black window.

QImage DrawLogo() {
  QImage img(140, 48, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);

  const QColor green(0, 190, 60);
  const qreal baseline = 32;
  QPainterPath word;
  word.addText(QPointF(0, baseline), Font(31, true), QStringLiteral("Orvex"));
  const qreal weight = 1.8;
  const QRectF box = word.boundingRect().adjusted(-weight / 2, 0, weight / 2, 0);
  const qreal square = 7;
  const qreal gap = 3;
  const qreal total = box.width() + gap + square;
  const qreal left = std::round((140 - total) / 2);
  word.translate(left - box.left(), 0);

  FillText(p, word, QColor(245, 245, 245), weight);
  // A green square after the name, sitting on the baseline like a full stop,
  // and a green rule beneath the name.
  const qreal right = left + box.width();
  p.fillRect(QRectF(right + gap, baseline - square + 1, square, square), green);
  p.fillRect(QRectF(left, baseline + 5, right + gap + square - left, 3), green);
  p.end();
  return img.convertToFormat(QImage::Format_RGB888);
}

// ---------------------------------------------------------------------------
// Title bar strip: a vertical green gradient with hand-picked steps.

QImage DrawGreenStrip() {
  static const int kGreen[32] = {98, 111, 118, 118, 118, 114, 113, 111, 108, 106, 104,
                                 103, 100, 98,  96,  93,  91,  90,  87,  86,  83,  80,
                                 79,  76,  76,  72,  71,  69,  66,  58,  21,  11};
  QImage img(1, 32, QImage::Format_RGB888);
  for (int y = 0; y < 32; ++y) img.setPixel(0, y, qRgb(0, kGreen[y], 0));
  return img;
}

// ---------------------------------------------------------------------------
// Close button: red disc with a white cross, keyed on black.

QImage DrawClose() {
  QImage canvas = TransparentCanvas(19, 19);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(9.5, 9.5);

  // Darker rim, then a lit body.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(120, 10, 10));
  p.drawEllipse(c, 9.3, 9.3);
  QRadialGradient body(QPointF(7.5, 6.5), 10.0);
  body.setColorAt(0.0, QColor(255, 110, 100));
  body.setColorAt(0.55, QColor(220, 30, 25));
  body.setColorAt(1.0, QColor(160, 15, 12));
  p.setBrush(body);
  p.drawEllipse(c, 8.2, 8.2);

  QPen cross(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
  p.setPen(cross);
  const qreal d = 3.6;
  p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
  p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
  p.end();
  return KeyOnBlack(canvas);
}

// ---------------------------------------------------------------------------
// Launcher tiles: a coloured frame, keyed on black, around a small picture.

constexpr int kTile = 64;

void DrawFrame(QPainter& p, const QColor& colour) {
  // A 3 px frame starting 2 px inside the edge, with softly rounded corners.
  QPainterPath path;
  path.addRoundedRect(QRectF(2, 2, kTile - 4, kTile - 4), 5, 5);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(5, 5, kTile - 10, kTile - 10), 2.5, 2.5);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(path.subtracted(inner));
  p.restore();
}

// Draws `text` centred horizontally on `centreX` with its baseline at `baseline`.
void CentredText(QPainter& p, const QFont& f, const QString& text, qreal baseline,
                 const QColor& colour, qreal centreX = kTile / 2.0, qreal weight = 0.4) {
  QPainterPath path;
  path.addText(QPointF(0, baseline), f, text);
  const QRectF box = path.boundingRect();
  path.translate(std::round(centreX - box.center().x()), 0);
  FillText(p, path, colour, weight);
}

// A tile is built in two layers: the shapes (frame and pictures) are keyed
// onto black with hard edges, then the lettering is painted on top with its
// antialiasing blended into the black.
class Tile {
 public:
  explicit Tile(const QColor& frame) : canvas_(TransparentCanvas(kTile, kTile)) {
    QPainter p(&canvas_);
    DrawFrame(p, frame);
  }
  QImage& shapes() { return canvas_; }
  QImage Finish(const std::function<void(QPainter&)>& letters = {}) const {
    QImage img = KeyOnBlack(canvas_, 100).convertToFormat(QImage::Format_RGB32);
    if (letters) {
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      letters(p);
    }
    return img.convertToFormat(QImage::Format_RGB888);
  }

 private:
  QImage canvas_;
};

const QColor kWhite(250, 250, 250);

QImage DrawTileGlyphon() {
  Tile tile(QColor(128, 0, 0));
  return tile.Finish([](QPainter& p) {
    CentredText(p, Font(30, true), QStringLiteral("A"), 35, kWhite, kTile / 2.0, 1.0);
    CentredText(p, Font(14, true), QStringLiteral("#65"), 52, QColor(255, 60, 50), kTile / 2.0,
                0.6);
  });
}

QImage DrawTilePixmora() {
  Tile tile(QColor(255, 0, 255));
  QPainter p(&tile.shapes());
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(-1, -1.5);  // the open flap leans right; centre the whole shape

  const QColor outline(150, 100, 10);
  QPen pen(outline, 1.2);
  pen.setJoinStyle(Qt::RoundJoin);

  // Back of the folder with its tab.
  QPainterPath back;
  back.moveTo(13, 21);
  back.lineTo(13, 47);
  back.lineTo(47, 47);
  back.lineTo(47, 24);
  back.lineTo(29, 24);
  back.lineTo(26, 19.5);
  back.lineTo(15, 19.5);
  back.closeSubpath();
  p.setPen(pen);
  p.setBrush(QColor(225, 170, 40));
  p.drawPath(back);

  // A sheet sticking out of the folder.
  p.setBrush(QColor(245, 245, 240));
  p.setPen(QPen(QColor(160, 160, 150), 1.0));
  p.drawRect(QRectF(18, 22, 24, 18));

  // The front flap, opened and leaning forward.
  QPainterPath front;
  front.moveTo(13, 47);
  front.lineTo(47, 47);
  front.lineTo(53, 30);
  front.lineTo(20, 30);
  front.closeSubpath();
  QLinearGradient g(0, 30, 0, 47);
  g.setColorAt(0.0, QColor(255, 215, 80));
  g.setColorAt(1.0, QColor(240, 185, 50));
  p.setPen(pen);
  p.setBrush(g);
  p.drawPath(front);
  p.end();
  return tile.Finish();
}

QImage DrawTileUtils() {
  const QColor blue(0, 0, 255);
  Tile tile(blue);
  {
    // Short rules above and below the word, like a label.
    QPainter p(&tile.shapes());
    p.fillRect(QRectF(16, 22, 32, 2), QColor(60, 90, 255));
    p.fillRect(QRectF(16, 42, 32, 2), QColor(60, 90, 255));
  }
  return tile.Finish([](QPainter& p) {
    CentredText(p, Font(13, true), QStringLiteral("Utility"), 37, kWhite);
  });
}

QImage DrawTileBitrune() {
  Tile tile(QColor(128, 128, 0));
  return tile.Finish([](QPainter& p) {
    CentredText(p, Font(19, true), QStringLiteral("X"), 25, kWhite, 20, 1.0);
    CentredText(p, Font(12, true), QStringLiteral("from"), 37, QColor(230, 230, 90), 32, 0.5);
    CentredText(p, Font(19, true), QStringLiteral("Y"), 55, kWhite, 44, 1.0);
  });
}

QImage DrawTileDotlin() {
  const QColor accent(40, 200, 60);
  Tile tile(QColor(0, 128, 0));
  {
    QPainter p(&tile.shapes());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);

    // Downward arrow between the two words, drawn as a path so it does not
    // depend on the font having an arrow glyph.
    QPainterPath arrow;
    arrow.moveTo(30.5, 22);
    arrow.lineTo(33.5, 22);
    arrow.lineTo(33.5, 26);
    arrow.lineTo(36.5, 26);
    arrow.lineTo(32, 30.5);
    arrow.lineTo(27.5, 26);
    arrow.lineTo(30.5, 26);
    arrow.closeSubpath();
    p.drawPath(arrow);

    // "TEXT" in Morse along the bottom.
    const QString code = QStringLiteral("- . -..- -");
    const int dot = 3, dash = 6, gap = 2, letterGap = 3, height = 3;
    auto width = [&](bool draw, int x0) {
      int x = x0;
      for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char(' ')) {
          x += letterGap - gap;
          continue;
        }
        const int w = (c == QLatin1Char('-')) ? dash : dot;
        if (draw) p.drawRect(QRect(x, 49, w, height));
        x += w + gap;
      }
      return x - gap - x0;
    };
    width(true, (kTile - width(false, 0)) / 2);
  }
  return tile.Finish([](QPainter& p) {
    CentredText(p, Font(12, true), QStringLiteral("Text"), 19, kWhite);
    CentredText(p, Font(12, true), QStringLiteral("Morse"), 43, kWhite);
  });
}

// The button pictures' transparent colour: their bottom-left pixel.
const QColor kGlyphKey(255, 0, 255);

// A green round button bearing a white arrow pointing right.
QImage DrawGenerate() {
  QImage image(14, 14, QImage::Format_RGB32);
  image.fill(kGlyphKey);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient shade(QPointF(5, 4), 9);
  shade.setColorAt(0, QColor(120, 220, 120));
  shade.setColorAt(1, QColor(0, 110, 0));
  p.setPen(QColor(0, 70, 0));
  p.setBrush(shade);
  p.drawEllipse(QRectF(0.5, 0.5, 12.5, 12.5));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  QPainterPath arrow;
  arrow.moveTo(3.5, 5.5);
  arrow.lineTo(7, 5.5);
  arrow.lineTo(7, 3);
  arrow.lineTo(11, 7);
  arrow.lineTo(7, 11);
  arrow.lineTo(7, 8.5);
  arrow.lineTo(3.5, 8.5);
  arrow.closeSubpath();
  p.drawPath(arrow);
  p.end();
  image.setPixelColor(0, 13, kGlyphKey);
  return image;
}

// A hard disk seen from the front and above.
QImage DrawDisk() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(kGlyphKey);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF top{{4, 14}, {10, 8}, {30, 8}, {24, 14}};
  p.setPen(QColor(60, 60, 60));
  p.setBrush(QColor(200, 200, 200));
  p.drawPolygon(top);
  QPolygonF side{{24, 14}, {30, 8}, {30, 16}, {24, 22}};
  p.setBrush(QColor(120, 120, 120));
  p.drawPolygon(side);
  p.setBrush(QColor(165, 165, 165));
  p.drawRect(QRectF(4, 14, 20, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 200, 0));
  p.drawRect(QRectF(19, 17, 3, 2));
  p.setBrush(QColor(90, 90, 90));
  p.drawRect(QRectF(7, 17, 9, 2));
  p.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Draws off screen; no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  if (argc != 2) {
    std::fprintf(stderr, "usage: make_artwork OUTPUT_FOLDER\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "make_artwork: cannot create %s\n", argv[1]);
    return 1;
  }

  LoadFonts();

  bool ok = true;
  ok &= Save(DrawIcon(), dir, QStringLiteral("icon.png"));
  ok &= Save(DrawLogo(), dir, QStringLiteral("logo.png"));
  ok &= Save(DrawGreenStrip(), dir, QStringLiteral("green-strip.png"));
  ok &= Save(DrawClose(), dir, QStringLiteral("close.png"));
  ok &= Save(DrawTileGlyphon(), dir, QStringLiteral("tile-glyphon.png"));
  ok &= Save(DrawTilePixmora(), dir, QStringLiteral("tile-pixmora.png"));
  ok &= Save(DrawTileUtils(), dir, QStringLiteral("tile-utils.png"));
  ok &= Save(DrawTileBitrune(), dir, QStringLiteral("tile-bitrune.png"));
  ok &= Save(DrawTileDotlin(), dir, QStringLiteral("tile-dotlin.png"));
  ok &= Save(DrawGenerate(), dir, QStringLiteral("generate.png"));
  ok &= Save(DrawDisk(), dir, QStringLiteral("disk.png"));
  for (int side : kThemeIconSizes) {
    const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(side);
    ok &= QDir(dir).mkpath(folder) && Save(DrawThemeIcon(side), QDir(dir).filePath(folder), QStringLiteral("tessaro.png"));
  }
  return ok ? 0 : 1;
}
