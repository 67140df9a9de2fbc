#include "kit/text/rowbreaker.h"

#include <QFontMetricsF>
#include <QString>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cp1250.h"

namespace kit {

namespace {

// A longer paragraph may be shaped in more than one piece, with no kerning
// across the seams: it is left to the layout.
constexpr qsizetype kLongestParagraph = 4000;
constexpr std::int16_t kUnmeasured = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kUnknownOverhang = -1;

std::int64_t ToFixed(qreal pixels) { return std::llround(pixels * 64); }

}  // namespace

RowBreaker::RowBreaker(const QFont& font, qreal rowWidth, qreal tabDistance)
    : font_(font), width_(ToFixed(rowWidth)), tabDistance_(ToFixed(tabDistance > 0 ? tabDistance : 80)),
      kerning_(256 * 256, kUnmeasured), ligature_(256 * 256, -1)
{
    slotOf_.fill(kNone);
    const QFontMetricsF metrics(font_);
    overhangMargin_ = std::max<Fixed>(0, -ToFixed(metrics.minRightBearing()));
    for (int slot = 0; slot <= kTab; ++slot) {
        const char32_t unicode = slot == kTab ? U'\t' : core::Cp1250ToUnicode(static_cast<unsigned char>(slot));
        const auto ch = static_cast<char16_t>(unicode);
        characterOf_[slot] = ch;
        Kind kind = Kind::Other;
        if (slot == kTab)
            kind = Kind::Tab;
        else if (ch == u' ')
            kind = Kind::Blank;
        else if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch == 0xAD || ch >= 0x2200 || slotOf_[ch] != kNone)
            kind = Kind::Unsupported;  // controls, the soft hyphen, bytes the code page leaves out
        else if ((ch < 0x80 && QChar::isLetterOrNumber(ch)) || (ch >= 0xC0 && ch < 0x250 && QChar::isLetter(ch)))
            kind = Kind::Alphanumeric;  // letters and digits: no break between two of them
        kind_[slot] = kind;
        advance_[slot] = 0;
        overhang_[slot] = 0;
        if (kind == Kind::Unsupported)
            continue;
        slotOf_[ch] = static_cast<std::int16_t>(slot);
        if (kind == Kind::Tab)
            continue;
        advance_[slot] = ToFixed(metrics.horizontalAdvance(QChar(ch)));
        overhang_[slot] = std::max<Fixed>(0, -ToFixed(metrics.rightBearing(QChar(ch))));
    }
}

RowBreaker::Fixed RowBreaker::measureKerning(int first, int second)
{
    const QChar both[] = {QChar(characterOf_[first]), QChar(characterOf_[second])};
    const Fixed together = ToFixed(QFontMetricsF(font_).horizontalAdvance(QString(both, 2)));
    const Fixed pair = std::clamp<Fixed>(together - advance_[first] - advance_[second], -32767, 32767);
    kerning_[static_cast<std::size_t>(first) * 256 + static_cast<std::size_t>(second)] =
        static_cast<std::int16_t>(pair);
    return pair;
}

bool RowBreaker::measureLigature(int first, int second)
{
    const QChar both[] = {QChar(characterOf_[first]), QChar(characterOf_[second])};
    QTextLayout layout(QString(both, 2), font_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    const bool joined = runs.size() == 1 && runs[0].glyphIndexes().size() == 1;
    if (joined)
        joined_[Joined(first, second)] = ToFixed(QFontMetricsF(font_).horizontalAdvance(QString(both, 2)));
    ligature_[static_cast<std::size_t>(first) * 256 + static_cast<std::size_t>(second)] = joined ? 1 : 0;
    return joined;
}

QString RowBreaker::textOf(std::uint32_t glyph) const
{
    if (glyph < 0x10000u)
        return QString(QChar(characterOf_[glyph]));
    const QChar both[] = {QChar(characterOf_[(glyph >> 8) & 255]), QChar(characterOf_[glyph & 255])};
    return QString(both, 2);
}

RowBreaker::Fixed RowBreaker::glyphKerning(std::uint32_t first, std::uint32_t second)
{
    const std::uint64_t key = (std::uint64_t(first) << 32) | second;
    if (const auto it = joinedKerning_.find(key); it != joinedKerning_.end())
        return it->second;
    const QFontMetricsF metrics(font_);
    const QString a = textOf(first), b = textOf(second);
    const Fixed pair = ToFixed(metrics.horizontalAdvance(a + b)) - ToFixed(metrics.horizontalAdvance(a)) -
                       ToFixed(metrics.horizontalAdvance(b));
    joinedKerning_.emplace(key, pair);
    return pair;
}

// The layout's filling, for one paragraph: a row takes words while the row up
// to the end of the next word (the blanks before it included, a glyph's
// overhang past its advance too) stays within the width; blanks hang past the
// edge and end the row they follow; a tab moves on to the next tab stop and
// counts as a blank. The first word of a row goes in whatever its width; one
// wider than the row would be cut anywhere, and that is not modelled here.
bool RowBreaker::split(QStringView paragraph, std::vector<Row>& rows)
{
    const qsizetype n = paragraph.size();
    if (n > kLongestParagraph)
        return false;
    // A glyph's advance carries its kerning against the next one; a tab is shaped
    // apart from the text around it. A joined pair's advance is its first
    // character's, and its second character ends it.
    slots_.resize(static_cast<std::size_t>(n));
    advances_.resize(static_cast<std::size_t>(n));
    overhangs_.resize(static_cast<std::size_t>(n));
    auto slotOf = [&](qsizetype at) {
        const char16_t ch = paragraph[at].unicode();
        return ch < slotOf_.size() ? slotOf_[ch] : kNone;
    };
    second_.resize(static_cast<std::size_t>(n));
    std::uint32_t previous = kTab;
    for (qsizetype i = 0; i < n;) {
        const int slot = slotOf(i);
        if (slot == kNone)
            return false;
        const auto at = static_cast<std::size_t>(i);
        slots_[at] = slot;
        const int next = i + 1 < n ? slotOf(i + 1) : kNone;
        std::uint32_t glyph = static_cast<std::uint32_t>(slot);
        if (slot != kTab && next != kNone && next != kTab && joins(slot, next)) {
            glyph = Joined(slot, next);
            slots_[at + 1] = next;
            advances_[at] = joined_[glyph];
            advances_[at + 1] = 0;
            overhangs_[at] = 0;
            overhangs_[at + 1] = kUnknownOverhang;
            second_[at + 1] = 1;
        } else {
            advances_[at] = advance_[slot];
            overhangs_[at] = overhang_[slot];
        }
        second_[at] = 0;
        if (previous != kTab && slot != kTab) {
            const Fixed kern = previous < 0x10000u && glyph < 0x10000u
                                   ? kerning(static_cast<int>(previous), slot)
                                   : glyphKerning(previous, glyph);
            advances_[at - 1] += kern;
        }
        previous = glyph;
        i += glyph < 0x10000u ? 1 : 2;
    }

    const std::size_t firstRow = rows.size();
    auto refuse = [&] {
        rows.resize(firstRow);
        return false;
    };
    auto slotAt = [&](qsizetype at) { return slots_[static_cast<std::size_t>(at)]; };
    // A joined glyph's overhang is not known here; the font's largest stands
    // for it where a row is refused if it reaches past the edge.
    auto overhangAt = [&](qsizetype at) {
        const Fixed overhang = overhangs_[static_cast<std::size_t>(at)];
        return overhang == kUnknownOverhang ? overhangMargin_ : overhang;
    };
    // Whether the row, up to the end of a piece whose last character is at
    // `last`, fits: 1 or 0, or -1 where a joined glyph's overhang decides. The
    // layout looks at the glyph's overhang only when the font's largest
    // overhang could take the row past the edge.
    auto fits = [&](Fixed reach, qsizetype last) {
        if (reach + overhangMargin_ <= width_)
            return 1;
        const Fixed overhang = overhangs_[static_cast<std::size_t>(last)];
        if (overhang == kUnknownOverhang)
            return -1;
        return reach + overhang <= width_ ? 1 : 0;
    };

    qsizetype rowStart = 0;
    Fixed placed = 0;  // width of what the row holds, trailing blanks excepted
    qsizetype placedLength = 0;
    Fixed pending = 0;  // blanks after it, not yet part of the row
    qsizetype pendingLength = 0;
    // A row that would end wider than the width, its last glyph's overhang
    // included, is cut anywhere instead: that is left to the layout.
    auto endRow = [&](qsizetype next, Fixed overhang) {
        if (placed + overhang > width_)
            return false;
        rows.push_back({rowStart, next - rowStart});
        rowStart = next;
        placed = pending = 0;
        placedLength = pendingLength = 0;
        return true;
    };
    // Adds the piece [from, to) of a word, ending the row before it if it does
    // not fit there.
    auto place = [&](qsizetype from, qsizetype to) {
        Fixed piece = 0;
        for (qsizetype k = from; k < to; ++k)
            piece += advances_[static_cast<std::size_t>(k)];
        // A joined pair is one glyph: no piece starts inside it.
        if (second_[static_cast<std::size_t>(from)])
            return false;
        const qsizetype last = to - 1;
        const int fitsRow = placedLength > 0 ? fits(placed + pending + piece, last) : 1;
        if (fitsRow < 0)
            return false;
        if (fitsRow == 0) {
            // The row ends, measured with the overhang of the glyph before the piece.
            if (slotAt(from - 1) == kTab || !endRow(from, overhangAt(from - 1)))
                return false;
        }
        // A row's first piece goes in whatever its width; a row it overfills is
        // cut anywhere.
        if (placedLength == 0 && (fits(pending + piece, last) != 1 || pending + piece + overhangAt(last) > width_))
            return false;
        placed += pending + piece;
        placedLength += pendingLength + (to - from);
        pending = 0;
        pendingLength = 0;
        return true;
    };

    // The blanks waiting after the row join it, unless they take it past the
    // edge: the row then ends at `at`, and they trail it.
    enum class Blanks { Joined, RowEnded, Refused };
    auto joinBlanks = [&](qsizetype at) {
        if (placedLength > 0 && placed + pending > width_)
            return endRow(at, 0) ? Blanks::RowEnded : Blanks::Refused;
        placed += pending;
        placedLength += pendingLength;
        pending = 0;
        pendingLength = 0;
        return Blanks::Joined;
    };

    bool endsInBlank = true;
    qsizetype i = 0;
    while (i < n) {
        const Kind kind = kind_[slotAt(i)];
        endsInBlank = kind != Kind::Alphanumeric && kind != Kind::Other;
        if (kind == Kind::Blank) {
            for (; i < n && kind_[slotAt(i)] == Kind::Blank; ++i) {
                pending += advances_[static_cast<std::size_t>(i)];
                ++pendingLength;
            }
            if (pending > width_)
                return refuse();  // blanks wider than a row are clipped
        } else if (kind == Kind::Tab) {
            Blanks blanks = joinBlanks(i);
            if (blanks == Blanks::Refused)
                return refuse();
            if (blanks == Blanks::RowEnded)
                continue;
            // Stops count from the row's left end. Too near a stop, the layout's
            // rounding could pick the next one.
            const Fixed past = placed % tabDistance_;
            if (past > tabDistance_ - 64)
                return refuse();
            pending = tabDistance_ - past;
            pendingLength = 1;
            ++i;
            if (joinBlanks(i) == Blanks::Refused)
                return refuse();
        } else {
            qsizetype end = i;
            Fixed word = 0;
            bool plain = true;  // letters and digits only: no break inside it
            for (; end < n; ++end) {
                const Kind k = kind_[slotAt(end)];
                if (k == Kind::Blank || k == Kind::Tab)
                    break;
                word += advances_[static_cast<std::size_t>(end)];
                plain &= k == Kind::Alphanumeric;
            }
            // A word with signs in it may break after some of them, where the
            // row is checked again; it matters only near the edge.
            if (plain || placed + pending + word + overhangMargin_ <= width_) {
                if (!place(i, end))
                    return refuse();
            } else {
                opportunities_.clear();
                QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph.mid(i, end - i));
                for (qsizetype at = finder.toNextBoundary(); at > 0 && at < end - i; at = finder.toNextBoundary())
                    opportunities_.push_back(i + at);
                opportunities_.push_back(end);
                qsizetype from = i;
                for (qsizetype to : opportunities_) {
                    if (!place(from, to))
                        return refuse();
                    from = to;
                }
            }
            i = end;
        }
    }
    // A tab that ends the paragraph may have ended its row too; no row follows then.
    if (rowStart < n || rows.size() == firstRow) {
        if (!endRow(n, endsInBlank ? 0 : overhangAt(n - 1)))
            return refuse();
    }
    return true;
}

}  // namespace kit
