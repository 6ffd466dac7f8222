// Placeholder until the timeline lands.
#include "shell/frames_mode.h"

namespace shell {

int RunFramesMode(std::uint32_t, std::FILE*, std::FILE*) { return 0; }

}  // namespace shell
