// Bytes as a ".ico" file, opened and painted as the viewer does.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz::OpenAndPaint("input.ico", data, size);
}
