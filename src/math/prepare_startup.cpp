#include "math/prepare_startup.h"

namespace math {

void PrepareStartup() {}

}  // namespace math
