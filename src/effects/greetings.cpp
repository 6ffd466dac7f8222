// Placeholder until the greetings land.
#include "effects/greetings.h"

namespace effects {

void BuildGreetings() {}
void DrawGreetings(display::Canvas&, std::int32_t) {}

}  // namespace effects
