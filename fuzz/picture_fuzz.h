#pragma once
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "core/errors.h"
#include "kit/pictures/picturereader.h"
#include "kit/pictures/picturereaders.h"
#include "kit/controls/pictureview.h"

namespace fuzz {

// An application on the off-screen platform, made before any widget.
struct OffscreenApplication {
    OffscreenApplication()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "picture_fuzzer";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    std::unique_ptr<QApplication> app;
};

// What the viewer is made of, once per fuzzing process: the readers set up
// as the viewer sets them up, and a picture area of the viewer's size.
struct Viewer {
    static constexpr QSize kArea{577, 266};

    Viewer()
    {
        const QString shm = "/dev/shm";
        folder = (QDir(shm).exists() ? shm : QDir::tempPath()) + "/picture_fuzz_" + QString::number(::getpid());
        QDir().mkpath(folder);
        view.resize(kArea);
    }
    ~Viewer() { QDir(folder).removeRecursively(); }

    OffscreenApplication application;
    QString folder;
    kit::PictureReaders readers{kArea, 32};
    kit::PictureView view;
};

// Follows the viewer's path from a file's bytes to the painted area: the
// bytes become a file called `name`, the reader is chosen by that name and
// loads the file, and the picture area draws it (decoding a pending picture,
// scaling it, painting it) and reports a failed decoding.
// A reader's failures are expected answers; anything else (a crash, a
// sanitizer report, another exception, an image beyond the budget) is a
// finding.
inline int OpenAndPaint(const char* name, const std::uint8_t* data, std::size_t size)
{
    static Viewer viewer;
    const QString path = viewer.folder + "/" + name;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const kit::PictureReader* reader = viewer.readers.For(path);
    if (!reader)
        std::abort();
    try {
        viewer.view.setGraphic(reader->Load(path));
    } catch (const core::Error&) {
        return 0;
    }
    viewer.view.grab();
    QCoreApplication::processEvents();  // the posted failure report
    const kit::Graphic& graphic = viewer.view.graphic();
    if (graphic.state() == kit::Graphic::State::Decoded &&
        (graphic.image().isNull() ||
         static_cast<std::uint64_t>(graphic.image().sizeInBytes()) > kit::kPictureMemoryBudget))
        __builtin_trap();
    viewer.view.setGraphic(kit::Graphic());
    return 0;
}

}  // namespace fuzz
