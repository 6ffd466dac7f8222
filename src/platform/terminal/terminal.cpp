#include "platform/terminal/terminal.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "display/cell_raster.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/picture_frames.h"
#include "platform/terminal/picture_placement.h"
#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/tty.h"
#include "platform/terminal/wide_cells.h"

namespace platform::terminal {

namespace {

// How the frames leave, once the terminal has been asked.
enum class Drawing { Cells, Sixel, Kitty };

Options Chosen;
bool ConsoleTaken = false;
Pacer Pace;
CellWidth Width = CellWidth::Narrow;
// The first present checks whether the terminal took the wide size it was
// asked for at start, and asks for the narrow size when it did not.
bool SizeChecked = false;
// Wide cells were asked for and the last frame sent went out narrow; the
// terminal's size then, for the note at exit.
bool FellBack = false;
TerminalSize FallbackSize{};

// Pictures: what the terminal was found to draw, its text area and cell in
// pixels as last known, the largest sixel image it takes (0: no limit
// known), and the picture of the frame being sent.
Drawing Drawn = Drawing::Cells;
PixelArea Area;
int SixelMaxWidth = 0;
int SixelMaxHeight = 0;
std::array<std::uint8_t, display::PicturePixels> Picture;
// The last picture sent did not fit the text area at 1x and was cut at the
// right or bottom; the area then, for the note at exit.
bool PictureCut = false;
PixelArea CutArea;

// How long start-up waits for the terminal's answers at most: a terminal
// answers at once, an SSH link in a round trip.
constexpr int ProbeTimeoutMs = 200;

bool WideFits(TerminalSize size) {
    return size.columns >= FrameColumns(CellWidth::Wide) && size.rows >= display::ScreenRows;
}

void ApplyTerminalSize() {
    const TerminalSize size = QueryTerminalSize();
    Width = Chosen.cells != CellChoice::Narrow && WideFits(size) ? CellWidth::Wide : CellWidth::Narrow;
    if (Chosen.cells == CellChoice::Wide && Width == CellWidth::Narrow) FallbackSize = size;
    ResetEncoder(ComputeLayout(size.columns, size.rows, FrameColumns(Width), display::ScreenRows), Chosen.truecolor,
                 Width);
}

// The text area in pixels now: from the terminal driver when it knows,
// else the cell size found before times the cells.
void MeasurePixelArea() {
    const TerminalSize cells = QueryTerminalSize();
    const PixelSize pixels = QueryPixelSize();
    if (pixels.width > 0 && pixels.height > 0) {
        // Whole cells only: some terminals (xterm) count their border in.
        const int cellWidth = pixels.width / cells.columns, cellHeight = pixels.height / cells.rows;
        Area = {cellWidth * cells.columns, cellHeight * cells.rows, cellWidth, cellHeight};
    } else if (Area.cellWidth > 0 && Area.cellHeight > 0) {
        Area.width = Area.cellWidth * cells.columns;
        Area.height = Area.cellHeight * cells.rows;
    }
}

// An unknown area is taken to fit: nothing better can be done with it.
bool PictureFits() {
    return Area.width <= 0 || Area.height <= 0 ||
           (Area.width >= display::PictureWidth && Area.height >= display::PictureHeight);
}

// A text area too small for the picture at 1x is asked to grow just enough,
// as the cells ask for theirs; a terminal that allows it resizes and the
// size it had is asked for back at the end.
void AskRoomForPicture() {
    if (PictureFits() || Area.cellWidth <= 0 || Area.cellHeight <= 0) return;
    const TerminalSize size = QueryTerminalSize();
    const int columns = (display::PictureWidth + Area.cellWidth - 1) / Area.cellWidth;
    const int rows = (display::PictureHeight + Area.cellHeight - 1) / Area.cellHeight;
    RequestWindowSize(std::max(size.columns, columns), std::max(size.rows, rows));
}

// kitty itself (its terminfo name, passed on over SSH too) enlarges its
// images by a whole number pixel-exact, so the picture goes at 1x and kitty
// scales it; other terminals that draw kitty images get it at its scale.
bool IsKittyItself() {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == "xterm-kitty";
}

void ApplyPixelArea() {
    MeasurePixelArea();
    const bool sixel = Drawn == Drawing::Sixel;
    const PicturePlacement place = sixel ? PlacePicture(Area, SixelMaxWidth, SixelMaxHeight, SixelBandHeight)
                                         : PlacePicture(Area, 0, 0, 1);
    ResetPictureFrames(sixel ? PictureFormat::Sixel : PictureFormat::Kitty, place, Area, IsKittyItself());
}

// Where the kitty query would show: tmux and screen take an APC string for
// a title (tmux the pane's, screen its status line) and never pass it on,
// and the Linux console prints it. There it is not sent.
bool KittyQueryShows() {
    constexpr std::string_view Shows[] = {"screen", "tmux", "linux"};
    const char* tmux = std::getenv("TMUX");
    if (tmux != nullptr && *tmux != '\0') return true;
    const char* term = std::getenv("TERM");
    const std::string_view name = term != nullptr ? term : "";
    for (const std::string_view prefix : Shows) {
        if (name.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

// An Escape the user typed while the probe read the replies, handed to the
// keyboard once the probe is done.
bool EscapeTypedDuringProbe = false;

// Asks the terminal what it draws (only what the choice needs) and picks
// the drawing; the cell size found is kept in Area.
Drawing ProbeGraphics() {
    const GraphicsChoice choice = Chosen.graphics;
    ProbeReplies replies;
    // Without the keyboard the answers could not be read, and would reach
    // the shell after the show.
    if (KeyboardFd() >= 0) {
        replies = ProbeTerminal(KeyboardFd(), ScreenFd(), choice == GraphicsChoice::Auto && !KittyQueryShows(),
                                choice != GraphicsChoice::Kitty, ProbeTimeoutMs);
    }
    const TerminalSize cells = QueryTerminalSize();
    if (replies.cellWidth > 0 && replies.cellHeight > 0) {
        Area = {replies.cellWidth * cells.columns, replies.cellHeight * cells.rows, replies.cellWidth,
                replies.cellHeight};
    } else if (replies.areaWidth > 0 && replies.areaHeight > 0) {
        const int cellWidth = replies.areaWidth / cells.columns, cellHeight = replies.areaHeight / cells.rows;
        Area = {cellWidth * cells.columns, cellHeight * cells.rows, cellWidth, cellHeight};
    }
    SixelMaxWidth = replies.sixelMaxWidth;
    SixelMaxHeight = replies.sixelMaxHeight;
    EscapeTypedDuringProbe = replies.escapeTyped;
    switch (choice) {
    case GraphicsChoice::Kitty: return Drawing::Kitty;
    case GraphicsChoice::Sixel: return Drawing::Sixel;
    case GraphicsChoice::Auto:
        return replies.kitty ? Drawing::Kitty : replies.sixel ? Drawing::Sixel : Drawing::Cells;
    default: return Drawing::Cells;
    }
}

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sleeps until this present's slot; signals (a resize, a resume) do not cut
// the wait short.
void WaitForSlot() {
    const std::int64_t slot = TakeSlot(Pace, MonotonicNs());
    const timespec until{static_cast<time_t>(slot / 1'000'000'000), static_cast<long>(slot % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// With the kitty keyboard protocol Ctrl+C and friends arrive as key reports
// rather than as signals from the terminal: send those signals ourselves,
// to the whole process group as the terminal would (so that a make or a
// script around the program stops or ends with it).
void SignalForControlKey(int key) {
    if (key == 3) kill(0, SIGINT);
    if (key == 26) kill(0, SIGTSTP);
    if (key == 28) kill(0, SIGQUIT);
}

}  // namespace

void Configure(const Options& options) {
    Chosen = options;
    Pace = MakePacer(options.framesPerSecond);
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

std::uint32_t GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetConsoleTitle(const char* title) { WriteTitle(title); }

void SetupConsole(int width, int height) {
    // Ask for room for wide cells first; the first present asks for the
    // narrow size if that did not work. A terminal that may draw pictures
    // is asked first, and only asked to resize if it draws cells.
    const int columns = Chosen.cells == CellChoice::Narrow ? width : 2 * width;
    const bool mayDrawPictures = Chosen.graphics != GraphicsChoice::Cells && Chosen.font != nullptr;
    TakeTerminal(Chosen.truecolor, mayDrawPictures ? 0 : columns, mayDrawPictures ? 0 : height);
    ConsoleTaken = true;
    Drawn = mayDrawPictures ? ProbeGraphics() : Drawing::Cells;
    if (mayDrawPictures && Drawn == Drawing::Cells) {
        const TerminalSize size = QueryTerminalSize();
        if (size.columns < columns || size.rows < height) RequestWindowSize(columns, height);
    }
    ClearKeys();
    if (EscapeTypedDuringProbe) {
        // A lone ESC with its wait already over: the Escape key, queued now.
        static constexpr char Escape[] = {0x1b};
        DecodeKeys(Escape, 0);
        DecodeKeys({}, EscapeWaitMs);
    }
    if (Drawn == Drawing::Cells) {
        ApplyTerminalSize();
        return;
    }
    // Sixel images stay where they are drawn instead of scrolling; kitty's
    // image goes with the show.
    if (Drawn == Drawing::Sixel) SetGraphicsModes(SixelDisplayModeOn, SixelDisplayModeOff);
    if (Drawn == Drawing::Kitty) SetGraphicsModes({}, KittyDelete);
    ApplyPixelArea();
    AskRoomForPicture();
}

namespace {

// The picture's frame: the same steps as the cells' below.
void SendPicture(const display::ConsoleCell* cells) {
    if (TakeResizePending()) ApplyPixelArea();
    if (TakeRedrawPending()) ForgetPicture();
    if (OutputBacklogged()) return;
    display::RasteriseIndices(display::CellsView(cells, display::CellCount),
                              display::CellFontView(Chosen.font, display::CellFontBytes), Picture);
    const std::string_view frame = EncodePictureFrame(Picture);
    if (frame.empty()) return;
    if (!WriteFrame(frame)) {
        ForgetPicture();
        return;
    }
    PictureCut = !PictureFits();
    if (PictureCut) CutArea = Area;
}

// Sends what changed since the last frame in one write, or nothing while
// the terminal is still busy with the previous frame.
void SendFrame(const display::ConsoleCell* cells) {
    if (Drawn != Drawing::Cells) {
        SendPicture(cells);
        return;
    }
    if (TakeResizePending()) ApplyTerminalSize();
    if (TakeRedrawPending()) ForgetScreen();
    if (!SizeChecked) {
        SizeChecked = true;
        const TerminalSize size = QueryTerminalSize();
        if (Width == CellWidth::Narrow && (size.columns < display::ScreenColumns || size.rows < display::ScreenRows)) {
            RequestWindowSize(display::ScreenColumns, display::ScreenRows);
        }
    }
    // A terminal that has not read the last frame yet would only fall
    // further behind: keep showing that frame and let the next one catch up.
    if (OutputBacklogged()) return;
    const std::string_view frame = EncodeFrame(cells);
    if (frame.empty()) return;
    if (WriteFrame(frame)) {
        FellBack = Chosen.cells == CellChoice::Wide && Width == CellWidth::Narrow;
    } else {
        ForgetScreen();
    }
}

}  // namespace

int WriteConsoleCells(const display::ConsoleCell* cells) {
    if (!ConsoleTaken) return 0;
    // The frame just drawn goes out at once and the wait comes after it, so
    // the next frame is drawn at its slot from a fresh music position: what
    // the terminal shows is as old as one frame's drawing, not a whole
    // frame interval.
    SendFrame(cells);
    WaitForSlot();
    return 1;
}

bool KeyWaiting() {
    if (!KeyQueued()) DecodeKeys(ReadWaitingInput(), MonotonicNs() / 1'000'000);
    return KeyQueued();
}

int ReadKey() {
    if (!KeyQueued()) DecodeKeys(ReadWaitingInput(), MonotonicNs() / 1'000'000);
    const int key = PopKey();
    SignalForControlKey(key);
    return key;
}

void RestoreConsole() {
    ReleaseTerminal();
    ConsoleTaken = false;
}

const char* FallbackNote() {
    static char note[160];
    if (PictureCut) {
        std::snprintf(note, sizeof note,
                      "the terminal's text area was %dx%d pixels, too small for the picture (%dx%d): its edges were "
                      "cut off",
                      CutArea.width, CutArea.height, display::PictureWidth, display::PictureHeight);
        return note;
    }
    if (!FellBack) return "";
    std::snprintf(note, sizeof note,
                  "the terminal was %dx%d, too small for wide cells (%dx%d): the show was drawn in narrow cells",
                  FallbackSize.columns, FallbackSize.rows, FrameColumns(CellWidth::Wide), display::ScreenRows);
    return note;
}

}  // namespace platform::terminal
