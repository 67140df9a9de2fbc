#include "kit/pictures/graphic.h"

#include <new>
#include <utility>

#include "core/errors.h"

namespace kit {

Graphic Graphic::Empty(Fit fit)
{
    Graphic g;
    g.fit_ = fit;
    return g;
}

Graphic Graphic::Decoded(QImage image, Fit fit)
{
    Graphic g;
    g.fit_ = fit;
    if (!image.isNull()) {
        g.state_ = State::Decoded;
        g.image_ = std::move(image);
    }
    return g;
}

Graphic Graphic::Pending(Decoder decoder, Fit fit)
{
    Graphic g;
    g.fit_ = fit;
    g.state_ = State::Pending;
    g.decoder_ = std::move(decoder);
    return g;
}

std::optional<std::string> Graphic::Decode(QSize area)
{
    if (state_ != State::Pending)
        return std::nullopt;
    // Whatever happens, the decoder runs once: a failure is not retried at
    // every repaint, and the data it held are no longer needed.
    Decoder decoder = std::exchange(decoder_, nullptr);
    try {
        image_ = decoder(area);
        // A decoder delivers pixels or throws; a null image is an allocation
        // that failed quietly, such as a conversion to the screen's format.
        if (image_.isNull())
            throw std::bad_alloc();
        state_ = State::Decoded;
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        state_ = State::Failed;
        return std::string("Out of memory");
    } catch (const core::Error& e) {
        state_ = State::Failed;
        return std::string(e.what());
    }
}

}  // namespace kit
