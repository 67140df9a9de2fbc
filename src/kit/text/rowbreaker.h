#pragma once
#include <QFont>
#include <QStringView>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace kit {

// Finds where a multi-line box wraps a paragraph of plain text, without laying
// it out: the same widths the layout adds up (each glyph's advance, with the
// kerning against the next glyph measured once per pair; two characters the
// font joins into one glyph, as Tahoma joins f with i or l, count as that
// glyph, taken from the left as the shaper takes them), the same checks
// at the same places (the end of each word or piece of a word, a glyph's
// overhang past its advance counted as the layout counts it) and the same
// greedy filling, row by row. A paragraph it cannot vouch for is refused, and
// the caller lays it out as the box does: a character outside the code page or
// a control character, a row the layout would cut anywhere (a word wider than
// a row, or an overhang past the edge), a tab too near a stop, a row that ends
// right after a tab, blanks wider than a row, a very long paragraph.
class RowBreaker {
public:
    struct Row {
        qsizetype start;
        qsizetype length;  // with the blanks that trail it
    };

    // `font` is the box's text font, `rowWidth` the width its layout gives a row
    // (in pixels, to 1/64), `tabDistance` the distance between its tab stops.
    RowBreaker(const QFont& font, qreal rowWidth, qreal tabDistance);

    // Appends the paragraph's rows to `rows` and returns true, or returns false
    // and leaves `rows` as it was.
    bool split(QStringView paragraph, std::vector<Row>& rows);

    const QFont& font() const { return font_; }
    qreal rowWidth() const { return width_ / 64.0; }

private:
    // Widths in 1/64 pixel, as the layout counts them.
    using Fixed = std::int64_t;
    static constexpr int kNone = -1;
    static constexpr int kTab = 256;  // the tab is no code-page character of its own here

    enum class Kind : std::uint8_t { Unsupported, Blank, Tab, Alphanumeric, Other };

    // The kerning of a pair of code-page characters, measured on first use.
    Fixed kerning(int first, int second)
    {
        const std::int16_t pair = kerning_[static_cast<std::size_t>(first) * 256 + static_cast<std::size_t>(second)];
        return pair != std::numeric_limits<std::int16_t>::min() ? pair : measureKerning(first, second);
    }
    Fixed measureKerning(int first, int second);
    // Whether the font draws the pair as one glyph, measured on first use.
    bool joins(int first, int second)
    {
        const std::int8_t known = ligature_[static_cast<std::size_t>(first) * 256 + static_cast<std::size_t>(second)];
        return known >= 0 ? known != 0 : measureLigature(first, second);
    }
    bool measureLigature(int first, int second);
    // A glyph of the paragraph: a slot, or a joined pair of slots.
    static std::uint32_t Joined(int first, int second) { return 0x10000u | (std::uint32_t(first) << 8) | std::uint32_t(second); }
    QString textOf(std::uint32_t glyph) const;
    // The kerning between two glyphs of which one at least is a joined pair.
    Fixed glyphKerning(std::uint32_t first, std::uint32_t second);

    QFont font_;
    Fixed width_;
    Fixed tabDistance_;
    Fixed overhangMargin_ = 0;  // the most the font says any glyph reaches past its advance
    std::array<std::int16_t, 0x2200> slotOf_;  // character -> slot, or kNone
    std::array<char16_t, 257> characterOf_;
    std::array<Kind, 257> kind_;
    std::array<Fixed, 257> advance_;
    std::array<Fixed, 257> overhang_;  // how far the glyph reaches past its advance
    std::vector<std::int16_t> kerning_;  // 256 x 256 pairs, in 1/64 pixel
    std::vector<std::int8_t> ligature_;  // 256 x 256 pairs: 1 joined, 0 not, -1 not yet measured
    std::unordered_map<std::uint32_t, Fixed> joined_;               // advances, by Joined(first, second)
    std::unordered_map<std::uint64_t, Fixed> joinedKerning_;         // by both glyphs
    std::vector<Fixed> overhangs_;       // scratch: per character, the overhang of the glyph it ends
    std::vector<std::uint8_t> second_;   // scratch: 1 where a character is the second of a joined pair
    std::vector<int> slots_;             // scratch: the paragraph's slots
    std::vector<Fixed> advances_;        // scratch: their advances with kerning
    std::vector<qsizetype> opportunities_;  // scratch: where a word may break
};

}  // namespace kit
