/*
 * Defines the scratch region: 18480 zero-initialised int32 words.
 */
#include "display/scratch.h"

namespace display {

std::array<std::int32_t, LoadBufferBytes / 4> ScratchRegion{};

}  // namespace display
