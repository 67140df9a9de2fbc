// Pixmora: time from loading a JPEG to its first painted frame in the picture
// area, against a full-size decode of the same file by the same library.
//   pixmora_bench [FILE.jpg]   (without a file: a 6000 x 4000 photo-like JPEG
//                               made here in a temporary folder)
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "kit/jpegreader.h"
#include "kit/picturereader.h"
#include "kit/pictureview.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Smooth gradients with some fine texture, so the coded data look like a photo's.
bool WriteTestJpeg(const QString& path, int width, int height)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 15);
            row[3 * x] = static_cast<JSAMPLE>((x * 255 / width + n) & 255);
            row[3 * x + 1] = static_cast<JSAMPLE>((y * 255 / height + n) & 255);
            row[3 * x + 2] = static_cast<JSAMPLE>(((x + y) / 40 * 16 + n) & 255);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("bench.jpg");
    if (argc <= 1 && !WriteTestJpeg(path, 6000, 4000)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    kit::JpegReader reader;
    kit::PictureView view;
    view.resize(577, 266);
    const int runs = 3;
    double firstPaint = 1e9, repaint = 1e9, fullDecode = 1e9;
    QSize full;
    try {
        for (int i = 0; i < runs; ++i) {
            auto start = Clock::now();
            view.setGraphic(reader.Load(path));
            view.grab();
            firstPaint = std::min(firstPaint, Seconds(start));
            if (view.graphic().state() != kit::Graphic::State::Decoded) {
                std::fprintf(stderr, "the picture did not decode\n");
                return 1;
            }
            start = Clock::now();
            view.grab();
            repaint = std::min(repaint, Seconds(start));

            // The reference: the same file read and decoded at full size.
            start = Clock::now();
            const auto bytes = kit::ReadFileBytes(path, kit::kMaxPictureFileBytes);
            full = kit::JpegReader::Decode(*bytes, QSize()).size();
            fullDecode = std::min(fullDecode, Seconds(start));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QCoreApplication::processEvents();

    std::printf("picture_megapixels: %.1f\n", full.width() * static_cast<double>(full.height()) / 1e6);
    std::printf("ratio_first_paint_vs_full_decode: %.3f\n", firstPaint / fullDecode);
    std::printf("ratio_repaint_vs_full_decode: %.4f\n", repaint / fullDecode);
    return 0;
}
