#pragma once
// Finding and checking the data files before the console is taken.

#include <string>
#include <string_view>

namespace assets {

// Remembers where the executable lives, for the data search below.
void SetExecutablePath(const char* argv0);

// Resolves a path such as "data/fontti.raw": the working directory first,
// then beside the executable, then the share directory of the tree the
// executable was installed to, then the configured one. Returns
// the first candidate whose data directory exists (the relative path itself
// if none does, so that errors name what the show asked for).
std::string DataPath(std::string_view relative);

// Checks every data file the preparation reads. On a problem prints one line
// per bad file on stderr, naming it and what is wrong, and returns false.
// withMusic also checks the music module (CheckMusicModule), which only
// warns and does not count towards the result.
bool CheckDataFiles(bool withMusic);

// True when the music module is there to be read (not missing, unreadable or
// empty). Otherwise says so in one line, as ReportMusicModule does.
bool CheckMusicModule();

// The one line for a module the show cannot play: the file, what is wrong,
// and what the show does without it (stays on its opening scene).
void ReportMusicModule(const std::string& path, const std::string& problem);

// Checks the cell font that pixel outputs draw with, the same way: one line
// naming it and false when it is missing, the wrong size or not a font.
// Once the size is right the font is in display::CellFont, ready to draw.
bool CheckCellFont();

}  // namespace assets
