// Placeholder until the wipes land.
#include "display/reveal_orders.h"

namespace display {

RevealOrder RevealSpiral{};
RevealOrder RevealDiagonal{};
RevealOrder RevealTrail{};
RevealOrder RevealChecker{};
RevealOrder RevealColumns{};
RevealOrder RevealScatter{};

void BuildRevealOrders() {}

}  // namespace display
