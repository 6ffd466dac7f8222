// Placeholder until the module player lands: no sound, position 0/0 (the
// opening scene) unless a scripted position was given.
#include "shell/music.h"

namespace music {

namespace {
int ScriptedOrder = 0;
int ScriptedRow = 0;
}  // namespace

void PrepareAudio(bool) {}
int MusicStart(const char*) { return 0; }
int MusicGetOrder() { return ScriptedOrder; }
int MusicGetRow() { return ScriptedRow; }
int MusicFree() { return 0; }
void OnZxxEvent(void*, std::uint8_t) {}

void UseScriptedPosition(int order, int row) {
    ScriptedOrder = order;
    ScriptedRow = row;
}

}  // namespace music
