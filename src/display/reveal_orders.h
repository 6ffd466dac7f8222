#pragma once
// The six wipe orders: one value per console cell, from the 10x10 in-block
// ring pattern and a rank for each of the 8x5 blocks.

#include "display/canvas.h"

namespace display {

extern RevealOrder RevealSpiral;
extern RevealOrder RevealDiagonal;
extern RevealOrder RevealTrail;
extern RevealOrder RevealChecker;
extern RevealOrder RevealColumns;
extern RevealOrder RevealScatter;

void BuildRevealOrders();

}  // namespace display
