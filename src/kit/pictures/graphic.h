#pragma once
#include <QImage>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

namespace kit {

// A picture as a reader delivers it. Whether there is anything to draw is a
// state of the picture, never a null pointer: a picture may be empty, waiting
// for its first drawing to decode it, decoded, or failed to decode.
class Graphic {
public:
    enum class State { Empty, Pending, Decoded, Failed };
    // How the picture meets its area: bitmaps and photos fill it on both axes,
    // icons keep their own size at the top-left corner.
    enum class Fit { Stretch, NaturalSize };
    // Decodes the pixels for an area of the given size (a decoder may use it to
    // decode a large picture at a smaller scale, or only the part the area
    // shows). Throws core::Error with the program's message when the data
    // cannot be decoded; a null image counts as running out of memory.
    using Decoder = std::function<QImage(QSize area)>;

    Graphic() = default;  // empty
    static Graphic Empty(Fit fit);
    static Graphic Decoded(QImage image, Fit fit);
    static Graphic Pending(Decoder decoder, Fit fit);

    State state() const { return state_; }
    Fit fit() const { return fit_; }
    // The pixels once decoded; a null image in every other state.
    const QImage& image() const { return image_; }

    // Brings a pending picture to Decoded or Failed. Returns the failure's
    // message on the one call that fails; nothing on every other call, so a
    // failure is reported once however often the picture is drawn.
    std::optional<std::string> Decode(QSize area);

private:
    State state_ = State::Empty;
    Fit fit_ = Fit::Stretch;
    QImage image_;
    Decoder decoder_;
};

}  // namespace kit
