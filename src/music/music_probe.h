#pragma once
// A look at the music module before the console is taken, so that a file
// the player cannot play is reported while stderr is still the user's.

#include <string>

namespace music {

// "" when the file's header is one the player library recognises, else
// what is wrong with it. Reads only the header; a file that passes may still
// fail to load in full (MusicStart then says why).
std::string ModuleProblem(const std::string& path);

}  // namespace music
