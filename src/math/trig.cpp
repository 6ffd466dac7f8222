#include "math/trig.h"

#include <cmath>
#include <numbers>

namespace math {

std::array<std::int32_t, AngleSteps> SinTab{};
std::array<std::int32_t, AngleSteps> CosTab{};

void BuildTrigTables() {
    // 2*pi/4096 as a float, widened back to double: slightly above the exact step.
    const double step = static_cast<double>(static_cast<float>(2.0 * std::numbers::pi / AngleSteps));
    for (int i = 0; i < AngleSteps; ++i) {
        const double x = i * step;
        SinTab[i] = static_cast<std::int32_t>(std::floor(std::sin(x) * 65536.0 + 0.5));
        CosTab[i] = static_cast<std::int32_t>(std::floor(std::cos(x) * 65536.0 + 0.5));
    }
}

}  // namespace math
