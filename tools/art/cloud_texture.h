#pragma once
// The cloud texture: 256x256 grey levels that tile seamlessly both ways.

#include <cstdint>
#include <vector>

namespace art {

inline constexpr int CloudSize = 256;
inline constexpr int CloudLowGrey = 32;    // the remap's intensity 0 starts here
inline constexpr int CloudHighGrey = 159;  // and intensity 15 ends here

// Fractal value noise on a torus, integer arithmetic only, fixed seed: the
// same bytes on every machine. Grey levels span CloudLowGrey..CloudHighGrey.
std::vector<std::uint8_t> BuildCloudTexture();

}  // namespace art
