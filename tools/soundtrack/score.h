// Compiles the readable score (assets/music/*.score) into a Module.
//
// The score names instruments and channels, defines short phrases of notes,
// lays phrases into 64-row patterns over a chord progression, lists the
// order, and marks the sync rows the show steers by. Every order gets a
// pattern of its own so that sync commands can differ between repeats.
#pragma once

#include <stdexcept>
#include <string>

#include "xm_writer.h"

namespace soundtrack {

// A fault in the score text; the message names the line.
struct ScoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses and expands a whole score; throws ScoreError on any fault.
Module CompileScore(const std::string& text);

}  // namespace soundtrack
