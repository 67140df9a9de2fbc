// Bytes as a ".jpg" file, opened and painted as the viewer does.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::OpenAndPaint("input.jpg", data, size);
}
