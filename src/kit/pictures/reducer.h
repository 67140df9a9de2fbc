#pragma once
#include <QImage>
#include <QSize>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <vector>

namespace kit {

// Averages a picture into boxes of kx x ky pixels, the boxes of the last
// column and row holding what is left; kx and ky are the largest whole
// factors that still leave the area covered, each axis on its own, so a
// picture no larger than its area keeps every pixel exactly. Pixels arrive a
// visual row at a time, rows in either direction and left to right within a
// row; a pixel that never arrives counts as black. Only one row of boxes is
// summed at a time: memory follows the area, not the picture.
class Reducer {
public:
    Reducer(std::int64_t width, std::int64_t height, QSize area) : width_(width), height_(height)
    {
        if (!area.isEmpty()) {
            kx_ = std::max<std::int64_t>(1, width / area.width());
            ky_ = std::max<std::int64_t>(1, height / area.height());
        }
        if (kx_ > 1)
            reciprocal_ = ~std::uint64_t{0} / static_cast<std::uint64_t>(kx_) + 1;
        image_ = QImage(static_cast<int>((width + kx_ - 1) / kx_), static_cast<int>((height + ky_ - 1) / ky_),
                        QImage::Format_RGB32);
        if (image_.isNull())
            throw std::bad_alloc();
        image_.fill(qRgb(0, 0, 0));
        sums_.assign(static_cast<std::size_t>(image_.width()) * 3, 0);
    }

    QSize size() const { return image_.size(); }
    // How many times a box's sums were added to: the work of the pixels so far.
    std::uint64_t boxUpdates() const { return updates_; }

    // Pixels x0 .. x0 + n - 1 of visual row y.
    void Add(std::int64_t y, std::int64_t x0, const QRgb* pixels, std::int64_t n)
    {
        MoveTo(y);
        SumBoxes(x0, n, 1, [pixels](std::int64_t i, std::uint64_t& r, std::uint64_t& g, std::uint64_t& b) {
            const QRgb p = pixels[i];
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        });
    }

    // n pixels from x0 on in visual row y, stored as blue, green, red bytes
    // `step` bytes apart: 24-bit rows, 32-bit ones with the usual masks and
    // the codec's BGRX rows, summed without unpacking.
    void AddBgr(std::int64_t y, std::int64_t x0, const std::uint8_t* bgr, std::int64_t n, int step)
    {
        AddBgrRows(y, 1, x0, bgr, n, step);
    }

    // The same row of AddBgr as visual rows y .. y + rows - 1, at the cost of
    // one row for each row of boxes it reaches.
    void AddBgrRows(std::int64_t y, std::int64_t rows, std::int64_t x0, const std::uint8_t* bgr, std::int64_t n,
                    int step)
    {
        while (rows > 0) {
            const std::int64_t inBox = std::min(rows, (y / ky_ + 1) * ky_ - y);
            MoveTo(y);
            SumBoxes(x0, n, static_cast<std::uint64_t>(inBox),
                     [bgr, step](std::int64_t i, std::uint64_t& r, std::uint64_t& g, std::uint64_t& b) {
                         const std::uint8_t* p = bgr + i * step;
                         b += p[0];
                         g += p[1];
                         r += p[2];
                     });
            y += inBox;
            rows -= inBox;
        }
    }

    // The colour table that AddIndexed looks up; an index past its end is black.
    void UsePalette(std::span<const QRgb> palette)
    {
        std::fill(std::begin(colors_), std::end(colors_), qRgb(0, 0, 0));
        std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), 256), colors_);
    }

    // n pixels from x0 on in visual row y, given as 8-bit colour indices.
    void AddIndexed(std::int64_t y, std::int64_t x0, const std::uint8_t* indices, std::int64_t n)
    {
        MoveTo(y);
        SumBoxes(x0, n, 1, [this, indices](std::int64_t i, std::uint64_t& r, std::uint64_t& g, std::uint64_t& b) {
            const QRgb c = colors_[indices[i]];
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
        });
    }

    // n pixels of one colour from x0 on in visual row y.
    void Fill(std::int64_t y, std::int64_t x0, std::int64_t n, QRgb color) { FillAlternating(y, x0, n, color, color); }

    // n pixels from x0 on in visual row y, `first` at x0, x0 + 2, ... and
    // `second` between. Costs the boxes at the span's two ends whatever its
    // length: the whole boxes between are added to at once, as a span.
    void FillAlternating(std::int64_t y, std::int64_t x0, std::int64_t n, QRgb first, QRgb second)
    {
        if (n <= 0)
            return;
        MoveTo(y);
        const std::int64_t end = x0 + n;
        const std::uint64_t a[3] = {static_cast<std::uint64_t>(qRed(first)), static_cast<std::uint64_t>(qGreen(first)),
                                    static_cast<std::uint64_t>(qBlue(first))};
        const std::uint64_t b[3] = {static_cast<std::uint64_t>(qRed(second)), static_cast<std::uint64_t>(qGreen(second)),
                                    static_cast<std::uint64_t>(qBlue(second))};
        const bool one = first == second;
        // The channels that pixels [from, to) add.
        auto sum = [&](std::int64_t from, std::int64_t to, std::uint64_t* into) {
            const auto count = static_cast<std::uint64_t>(to - from);
            const std::uint64_t firsts = one ? count : ((from - x0) & 1) == 0 ? (count + 1) / 2 : count / 2;
            const std::uint64_t seconds = count - firsts;
            for (int c = 0; c < 3; ++c)
                into[c] = firsts * a[c] + seconds * b[c];
        };
        if (kx_ == 1 && n >= 4) {  // a box to each pixel: colours added as they are
            if (one) {
                AddSpan(0, x0, end, a);
            } else {
                AddSpan(1, x0, x0 + (n + 1) / 2 * 2, a);
                AddSpan(1, x0 + 1, x0 + 1 + n / 2 * 2, b);
            }
            return;
        }
        std::int64_t box = BoxOf(x0);
        for (std::int64_t start = box * kx_; start < end; start += kx_, ++box) {
            if (start >= x0 && end - start >= 4 * kx_) {
                // Boxes covered whole hold the same pixels, or, where two
                // colours alternate in boxes of an odd width, the same every
                // other box: added at once as spans, then the last box.
                const std::int64_t whole = BoxOf(end - start);
                std::uint64_t add[3];
                sum(start, start + kx_, add);
                if (one || kx_ % 2 == 0) {
                    AddSpan(0, box, box + whole, add);
                } else {
                    AddSpan(1, box, box + (whole + 1) / 2 * 2, add);
                    sum(start + kx_, start + 2 * kx_, add);
                    AddSpan(1, box + 1, box + 1 + whole / 2 * 2, add);
                }
                box += whole;
                start += whole * kx_;
                if (start >= end)
                    return;
            }
            std::uint64_t add[3];
            sum(std::max(x0, start), std::min(end, start + kx_), add);
            ++updates_;
            std::uint64_t* s = &sums_[static_cast<std::size_t>(box) * 3];
            s[0] += add[0];
            s[1] += add[1];
            s[2] += add[2];
        }
    }

    // A whole row of 1-bit pixels in visual row y, the first in the first
    // byte's highest bit; a bit is an index into the colour table. Wide boxes
    // count the set bits of their part of the row; narrow ones, where a row
    // holds a few pixels a box, count them down the columns instead, eight
    // columns at once, and add the counts to the boxes once a row of boxes
    // is complete. A byte costs about what an 8-bit pixel does either way.
    void AddBits(std::int64_t y, const std::uint8_t* bits, std::int64_t n)
    {
        MoveTo(y);
        bitColumns_ = n;
        if (kx_ >= 16) {
            if (boxOnes_.empty())
                boxOnes_.assign(sums_.size() / 3, 0);
            ++bitRows_;
            std::uint64_t* ones = boxOnes_.data();
            for (std::int64_t from = 0; from < n; from += kx_)
                *ones++ += SetBits(bits, from, std::min(n, from + kx_));
            return;
        }
        const std::size_t bytes = static_cast<std::size_t>((n + 7) / 8);
        if (lanes_.size() < bytes) {
            lanes_.assign(bytes, 0);
            columnOnes_.assign(bytes * 8, 0);
        }
        for (std::size_t i = 0; i < bytes; ++i)
            lanes_[i] += Spread(bits[i]);
        if (++bitRows_ % 255 == 0)
            SpillLanes();
    }

    QImage Finish()
    {
        Flush();
        return std::move(image_);
    }

private:
    // Adds pixels x0 .. x0 + n - 1 of the present row, `times` over, to their
    // boxes; `add(i, r, g, b)` adds the channels of the i-th of them.
    template <typename AddPixel>
    void SumBoxes(std::int64_t x0, std::int64_t n, std::uint64_t times, AddPixel add)
    {
        if (kx_ == 1) {  // a box to each pixel
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(x0) * 3];
            for (std::int64_t i = 0; i < n; ++i, sum += 3) {
                std::uint64_t r = 0, g = 0, b = 0;
                add(i, r, g, b);
                sum[0] += r * times;
                sum[1] += g * times;
                sum[2] += b * times;
            }
            updates_ += static_cast<std::uint64_t>(n);
            return;
        }
        const std::int64_t end = x0 + n;
        for (std::int64_t box = x0 / kx_; box * kx_ < end; ++box) {
            const std::int64_t from = std::max(x0, box * kx_), to = std::min(end, (box + 1) * kx_);
            std::uint64_t r = 0, g = 0, b = 0;
            for (std::int64_t x = from; x < to; ++x)
                add(x - x0, r, g, b);
            ++updates_;
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(box) * 3];
            sum[0] += r * times;
            sum[1] += g * times;
            sum[2] += b * times;
        }
    }

    void MoveTo(std::int64_t y)
    {
        if (row_ >= 0 && y >= rowFirst_ && y < rowFirst_ + ky_)
            return;
        Flush();
        row_ = y / ky_;
        rowFirst_ = row_ * ky_;
    }

    // x / kx_ by a multiplication: with the reciprocal rounded up to 64
    // bits, exact for every x and kx_ below 2^32.
    std::int64_t BoxOf(std::int64_t x) const
    {
        if (kx_ == 1)
            return x;
        return static_cast<std::int64_t>((static_cast<unsigned __int128>(static_cast<std::uint64_t>(x)) * reciprocal_) >> 64);
    }

    // Adds `add` to boxes from .. to - 1 (stride 0), or to from, from + 2, ...
    // below `to` (stride 1), by marking where the span starts and where it
    // ends: Flush sums the marks along the boxes, or along each parity.
    void AddSpan(int stride, std::int64_t from, std::int64_t to, const std::uint64_t* add)
    {
        if (spans_[stride].empty())
            spans_[stride].assign(sums_.size() + 6, 0);
        ++updates_;
        std::uint64_t* marks = spans_[stride].data();
        for (int c = 0; c < 3; ++c) {
            marks[static_cast<std::size_t>(from) * 3 + c] += add[c];
            marks[static_cast<std::size_t>(to) * 3 + c] -= add[c];
        }
        spansUsed_ = true;
    }

    void AddTwoColours(std::int64_t box, std::uint64_t ones, std::uint64_t zeros)
    {
        ++updates_;
        std::uint64_t* s = &sums_[static_cast<std::size_t>(box) * 3];
        s[0] += ones * static_cast<std::uint64_t>(qRed(colors_[1])) + zeros * static_cast<std::uint64_t>(qRed(colors_[0]));
        s[1] += ones * static_cast<std::uint64_t>(qGreen(colors_[1])) + zeros * static_cast<std::uint64_t>(qGreen(colors_[0]));
        s[2] += ones * static_cast<std::uint64_t>(qBlue(colors_[1])) + zeros * static_cast<std::uint64_t>(qBlue(colors_[0]));
    }

    // The set bits among bits from .. to - 1, the first in the first byte's highest bit.
    static std::uint64_t SetBits(const std::uint8_t* bits, std::int64_t from, std::int64_t to)
    {
        const std::int64_t first = from / 8, last = (to - 1) / 8;
        const unsigned head = 0xFFu >> (from % 8), tail = (0xFF00u >> (1 + (to - 1) % 8)) & 0xFF;
        if (first == last)
            return static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(bits[first] & head & tail)));
        std::uint64_t ones = static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(bits[first] & head))) +
                             static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(bits[last] & tail)));
        std::int64_t i = first + 1;
        for (; i + 8 <= last; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bits + i, 8);
            ones += static_cast<std::uint64_t>(std::popcount(word));
        }
        for (; i < last; ++i)
            ones += static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(bits[i])));
        return ones;
    }

    // A byte's eight bits as eight one-byte counters, the highest bit in the lowest.
    static std::uint64_t Spread(std::uint8_t byte)
    {
        static const auto table = [] {
            std::array<std::uint64_t, 256> t{};
            for (unsigned b = 0; b < 256; ++b)
                for (int j = 0; j < 8; ++j)
                    t[b] |= static_cast<std::uint64_t>((b >> (7 - j)) & 1) << (8 * j);
            return t;
        }();
        return table[byte];
    }

    // Moves the column counters of AddBits, which hold up to 255 rows, into
    // the columns' counts.
    void SpillLanes()
    {
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            for (int j = 0; j < 8; ++j)
                columnOnes_[i * 8 + static_cast<std::size_t>(j)] += static_cast<std::uint32_t>((lanes_[i] >> (8 * j)) & 0xFF);
            lanes_[i] = 0;
        }
    }

    void Flush()
    {
        if (row_ < 0)
            return;
        if (spansUsed_) {
            // Unsigned sums wrap, and a span's end takes back exactly what
            // its start added, so each running total is that of its spans.
            for (int stride = 0; stride < 2; ++stride) {
                if (spans_[stride].empty())
                    continue;
                std::uint64_t running[2][3] = {};
                for (std::size_t box = 0; box < sums_.size() / 3; ++box) {
                    std::uint64_t* total = running[stride ? box & 1 : 0];
                    for (std::size_t c = 0; c < 3; ++c) {
                        total[c] += spans_[stride][box * 3 + c];
                        sums_[box * 3 + c] += total[c];
                    }
                }
                std::fill(spans_[stride].begin(), spans_[stride].end(), 0);
            }
            spansUsed_ = false;
        }
        if (bitRows_ > 0) {
            const auto rows = static_cast<std::uint64_t>(bitRows_);
            if (!boxOnes_.empty()) {
                for (std::size_t box = 0; box < boxOnes_.size(); ++box) {
                    const std::int64_t cols = std::min(kx_, bitColumns_ - static_cast<std::int64_t>(box) * kx_);
                    if (cols > 0)
                        AddTwoColours(static_cast<std::int64_t>(box), boxOnes_[box], rows * static_cast<std::uint64_t>(cols) - boxOnes_[box]);
                    boxOnes_[box] = 0;
                }
            } else {
                SpillLanes();
                for (std::int64_t x = 0; x < bitColumns_; ++x) {
                    std::uint32_t& ones = columnOnes_[static_cast<std::size_t>(x)];
                    AddTwoColours(BoxOf(x), ones, rows - ones);
                    ones = 0;
                }
            }
            bitRows_ = 0;
        }
        const std::int64_t rows = std::min(ky_, height_ - row_ * ky_);
        QRgb* out = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(row_)));
        for (int box = 0; box < image_.width(); ++box) {
            const std::int64_t cols = std::min(kx_, width_ - box * kx_);
            const auto n = static_cast<std::uint64_t>(cols * rows);
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(box) * 3];
            out[box] = qRgb(static_cast<int>((sum[0] + n / 2) / n), static_cast<int>((sum[1] + n / 2) / n),
                            static_cast<int>((sum[2] + n / 2) / n));
            sum[0] = sum[1] = sum[2] = 0;
        }
        row_ = -1;
    }

    std::int64_t width_, height_;
    std::int64_t kx_ = 1, ky_ = 1;
    std::uint64_t reciprocal_ = 0;  // 2^64 / kx_, rounded up (see BoxOf)
    QImage image_;
    std::vector<std::uint64_t> sums_;  // red, green, blue of each box
    std::vector<std::uint64_t> spans_[2];  // where spans of boxes start and end (see AddSpan)
    bool spansUsed_ = false;
    std::vector<std::uint64_t> lanes_;        // AddBits' counters, eight columns to a word
    std::vector<std::uint32_t> columnOnes_;  // and each column's count of set bits
    std::vector<std::uint64_t> boxOnes_;     // or, in wide boxes, each box's
    std::int64_t bitRows_ = 0, bitColumns_ = 0;  // the rows of the present row of boxes they hold
    QRgb colors_[256] = {};
    std::int64_t row_ = -1, rowFirst_ = 0;
    std::uint64_t updates_ = 0;
};

}  // namespace kit
