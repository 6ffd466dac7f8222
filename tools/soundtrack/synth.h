// Synthesises the instruments of the soundtrack: drums as one-shot samples,
// tonal voices as seamless loops whose length holds a whole number of cycles
// of every partial, so the loop point never clicks.
#pragma once

#include <string>
#include <vector>

#include "xm_writer.h"

namespace soundtrack {

// Every sample is made at the rate that note C-4 plays it at (8363 Hz two
// octaves up), so drums triggered at C-4 sound as made; bells and bubbles
// are made at a higher C, with a relative note that plays that C as made.
constexpr double SynthRate = 8363.0 * 4.0;
// Samples per cycle of a tonal voice's fundamental at C-4.
constexpr int CycleFrames = 128;

// The names MakeInstrument knows, in a stable order.
const std::vector<std::string>& InstrumentNames();

// Builds the named instrument; throws std::invalid_argument for an unknown name.
Instrument MakeInstrument(const std::string& name);

}  // namespace soundtrack
