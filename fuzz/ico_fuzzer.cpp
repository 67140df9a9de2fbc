// Feeds bytes to the icon reader as the viewer would: load, then draw.
#include "kit/icoreader.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::LoadAndDraw(kit::IcoReader(), data, size);
}
