#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/errors.h"
#include "kit/picturereader.h"

namespace fuzz {

// A reader's failures are expected answers; anything else (a crash, a
// sanitizer report, another exception) is a finding.
inline int LoadAndDraw(const kit::PictureReader& reader, const std::uint8_t* data, std::size_t size)
{
    try {
        kit::Graphic graphic = reader.Read(std::span<const std::uint8_t>(data, size));
        graphic.Decode(QSize(577, 266));
        if (graphic.state() == kit::Graphic::State::Decoded && graphic.image().isNull())
            __builtin_trap();
    } catch (const core::Error&) {
    }
    return 0;
}

}  // namespace fuzz
