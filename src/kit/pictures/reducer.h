#pragma once
#include <QImage>
#include <QSize>
#include <algorithm>
#include <cstdint>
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
        image_ = QImage(static_cast<int>((width + kx_ - 1) / kx_), static_cast<int>((height + ky_ - 1) / ky_),
                        QImage::Format_RGB32);
        if (image_.isNull())
            throw std::bad_alloc();
        image_.fill(qRgb(0, 0, 0));
        sums_.assign(static_cast<std::size_t>(image_.width()) * 3, 0);
    }

    QSize size() const { return image_.size(); }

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
    void Fill(std::int64_t y, std::int64_t x0, std::int64_t n, QRgb color)
    {
        MoveTo(y);
        const std::int64_t end = x0 + n;
        for (std::int64_t box = x0 / kx_; box * kx_ < end; ++box) {
            const auto count = static_cast<std::uint64_t>(std::min(end, (box + 1) * kx_) - std::max(x0, box * kx_));
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(box) * 3];
            sum[0] += count * static_cast<std::uint64_t>(qRed(color));
            sum[1] += count * static_cast<std::uint64_t>(qGreen(color));
            sum[2] += count * static_cast<std::uint64_t>(qBlue(color));
        }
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
        const std::int64_t end = x0 + n;
        for (std::int64_t box = x0 / kx_; box * kx_ < end; ++box) {
            const std::int64_t from = std::max(x0, box * kx_), to = std::min(end, (box + 1) * kx_);
            std::uint64_t r = 0, g = 0, b = 0;
            for (std::int64_t x = from; x < to; ++x)
                add(x - x0, r, g, b);
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(box) * 3];
            sum[0] += r * times;
            sum[1] += g * times;
            sum[2] += b * times;
        }
    }

    void MoveTo(std::int64_t y)
    {
        const std::int64_t row = y / ky_;
        if (row == row_)
            return;
        Flush();
        row_ = row;
    }

    void Flush()
    {
        if (row_ < 0)
            return;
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
    QImage image_;
    std::vector<std::uint64_t> sums_;  // red, green, blue of each box
    QRgb colors_[256] = {};
    std::int64_t row_ = -1;
};

}  // namespace kit
