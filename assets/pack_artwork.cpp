// Turns the program's PNG pictures into their pixels, as a C++ source file
// that builds them into the program: a picture the first window shows is then
// ready without a decoder, an image reader or the search for image plugins
// that the first reader makes.
//
//   pack_artwork OUTPUT.cpp RESOURCE=FILE...
//
// Each picture is kept in the format Qt reads its file in, so that the
// program sees the same image either way.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pack_artwork OUTPUT.cpp RESOURCE=FILE...\n");
        return 2;
    }
    QByteArray out;
    out += "// Made by pack_artwork from the program's PNG pictures when the program is\n"
           "// built; edit the pictures, not this.\n"
           "#include \"assets/packed_artwork.h\"\n\nnamespace {\n\n";
    QByteArray table;
    for (int i = 2; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const qsizetype at = arg.indexOf('=');
        if (at <= 0) {
            std::fprintf(stderr, "pack_artwork: %s is not RESOURCE=FILE\n", argv[i]);
            return 2;
        }
        const QByteArray resource = arg.left(at);
        const QString file = QString::fromLocal8Bit(arg.mid(at + 1));
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "pack_artwork: %s: %s\n", qPrintable(file), qPrintable(reader.errorString()));
            return 1;
        }
        const QByteArray name = "kPixels" + QByteArray::number(i - 2);
        out += "alignas(16) const unsigned char " + name + "[] = {";
        const auto* bits = image.constBits();
        for (qsizetype b = 0; b < image.sizeInBytes(); ++b) {
            if (b % 24 == 0)
                out += "\n   ";
            out += ' ' + QByteArray::number(bits[b]) + ',';
        }
        out += "\n};\n\n";
        table += "    {\"" + resource + "\", " + QByteArray::number(image.width()) + ", " +
                 QByteArray::number(image.height()) + ", " + QByteArray::number(image.bytesPerLine()) +
                 ", QImage::Format(" + QByteArray::number(int(image.format())) + "), " + name + "},\n";
    }
    out += "const kit::PackedPicture kPictures[] = {\n" + table + "};\n\n}  // namespace\n\n"
           "std::span<const kit::PackedPicture> PackedArtwork() { return kPictures; }\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "pack_artwork: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
