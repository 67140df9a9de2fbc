#pragma once
#include <span>

#include "kit/window/artwork.h"

// The pictures the first window shows, in pixels, each under the resource
// path of its PNG file.
std::span<const kit::PackedPicture> PackedArtwork();
