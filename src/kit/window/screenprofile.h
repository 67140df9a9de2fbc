#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// The screen's colour profile as a colour-managed desktop publishes it on X:
// the bytes of the root window's _ICC_PROFILE property. Empty on any other
// platform, without the property, or when it is not of 8-bit items or holds
// more than `limit` bytes. Asks the X server each time: read it once.
std::vector<std::uint8_t> ScreenColourProfile(std::size_t limit);

}  // namespace kit
