#include "platform/terminal/tty.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/terminal/byte_buffer.h"
#include "platform/terminal/escapes.h"

namespace platform::terminal {

namespace {

constexpr int Output = STDOUT_FILENO;
int InputFd = -1;  // the keyboard: stdin when it is a terminal

termios SavedModes{};
termios RawModes{};
volatile std::sig_atomic_t ModesSaved = 0;
volatile std::sig_atomic_t Taken = 0;
volatile std::sig_atomic_t Resized = 0;
volatile std::sig_atomic_t NeedsRedraw = 0;
// Our title is on the terminal, the user's kept on its title stack.
volatile std::sig_atomic_t TitleShown = 0;
bool SizeRequested = false;
bool HandlersInstalled = false;

// Sequences prepared once, so that handlers only write bytes.
std::array<char, 512> TakeStorage;
ByteBuffer TakeSequence = MakeByteBuffer(TakeStorage);
std::array<char, 256> ReleaseStorage;
ByteBuffer ReleaseSequence = MakeByteBuffer(ReleaseStorage);
std::array<char, 64> GraphicsTakeStorage;
ByteBuffer GraphicsTake = MakeByteBuffer(GraphicsTakeStorage);
std::array<char, 64> GraphicsReleaseStorage;
ByteBuffer GraphicsRelease = MakeByteBuffer(GraphicsReleaseStorage);
std::array<char, 64> FinalStorage;
ByteBuffer FinalSequence = MakeByteBuffer(FinalStorage);
// Push the user's title, then set ours: written at start and on every resume.
std::array<char, 256> TitleStorage;
ByteBuffer TitleSequence = MakeByteBuffer(TitleStorage);

constexpr std::array TerminatingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(Output, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone: nothing more to do
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ShowTitle() {
    if (TitleShown || TitleSequence.length == 0) return;
    WriteAll(View(TitleSequence));
    TitleShown = 1;
}

void HideTitle() {
    if (!TitleShown) return;
    TitleShown = 0;
    WriteAll(escape::PopTitle);
}

void Retake() {
    if (ModesSaved) tcsetattr(Output, TCSANOW, &RawModes);
    WriteAll(View(TakeSequence));
    ShowTitle();
    Taken = 1;
}

// Everything a suspend gives back, the title included.
void Release() {
    if (!Taken) return;
    Taken = 0;
    WriteAll(View(ReleaseSequence));
    HideTitle();
    if (ModesSaved) tcsetattr(Output, TCSANOW, &SavedModes);
}

// Release plus what is given back only once, at the very end.
void ReleaseForGood() {
    const bool wasTaken = Taken != 0;
    Release();
    HideTitle();  // set before the terminal was taken
    if (wasTaken) WriteAll(View(FinalSequence));
}

// The signals that touch the terminal, held off while a frame is written.
sigset_t TerminalSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : TerminatingSignals) sigaddset(&set, s);
    for (int s : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, s);
    return set;
}

// Handlers run with SIGTTOU held off: when the program runs under another
// process (make, a shell script), a suspend stops that parent at once and
// the shell takes the terminal back while this process is still giving it
// back; its tcsetattr would then stop it half-way (and a resume would find
// it stopping again) instead of finishing.
void InstallHandler(int number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTTOU);
    sigaction(number, &action, nullptr);
}

// Give the terminal back, then die of the same signal: it is blocked while
// this runs, so the re-raise is delivered, with the default action, on return
// (a crash signal simply faults again).
void OnTerminatingSignal(int number) {
    ReleaseForGood();
    std::signal(number, SIG_DFL);
    raise(number);
}

void OnContinue(int) {
    Retake();
    NeedsRedraw = 1;
}

// Suspend: give the terminal back, stop for real, and take it again when
// continued (the continue handler has usually done so already).
void OnSuspend(int) {
    const int savedErrno = errno;
    Release();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued here.
    InstallHandler(SIGTSTP, OnSuspend, SA_RESTART);
    if (!Taken) Retake();
    NeedsRedraw = 1;
    errno = savedErrno;
}

void OnResize(int) { Resized = 1; }

void ReleaseAtExit() { ReleaseTerminal(); }

void InstallHandlers() {
    if (HandlersInstalled) return;
    HandlersInstalled = true;
    for (int s : TerminatingSignals) InstallHandler(s, OnTerminatingSignal, SA_RESETHAND);
    for (int s : CrashSignals) InstallHandler(s, OnTerminatingSignal, SA_RESETHAND);
    InstallHandler(SIGTSTP, OnSuspend, SA_RESTART);
    InstallHandler(SIGCONT, OnContinue, SA_RESTART);
    InstallHandler(SIGWINCH, OnResize, SA_RESTART);
    std::atexit(ReleaseAtExit);
}

bool Truecolor = false;

void PrepareSequences(bool truecolor) {
    Truecolor = truecolor;
    TakeSequence.length = 0;
    Append(TakeSequence, escape::EnterAlternateScreen);
    Append(TakeSequence, escape::HideCursor);
    Append(TakeSequence, escape::PushKittyKeyboard);
    if (!truecolor) escape::AppendLoadPalette(TakeSequence);
    Append(TakeSequence, View(GraphicsTake));

    ReleaseSequence.length = 0;
    Append(ReleaseSequence, escape::EndSynchronized);
    Append(ReleaseSequence, View(GraphicsRelease));
    Append(ReleaseSequence, escape::ResetScrollRegion);
    Append(ReleaseSequence, escape::ResetAttributes);
    if (!truecolor) Append(ReleaseSequence, escape::ResetPalette);
    Append(ReleaseSequence, escape::PopKittyKeyboard);
    Append(ReleaseSequence, escape::ShowCursor);
    Append(ReleaseSequence, escape::LeaveAlternateScreen);
}

}  // namespace

TerminalSize QueryTerminalSize() {
    winsize size{};
    if (ioctl(Output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return {size.ws_col, size.ws_row};
    }
    return {80, 24};
}

void WriteTitle(std::string_view title) {
    sigset_t set = TerminalSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    TitleSequence.length = 0;
    TitleSequence.overflowed = false;
    Append(TitleSequence, escape::PushTitle);
    escape::AppendTitle(TitleSequence, title);
    if (TitleSequence.overflowed) {
        TitleSequence.length = 0;  // never a cut-off sequence; the title stays as it is
    } else if (TitleShown) {
        WriteAll(View(TitleSequence).substr(escape::PushTitle.size()));  // the user's title is kept already
    } else {
        ShowTitle();
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TakeTerminal(bool truecolor, int frameColumns, int frameRows) {
    if (Taken) return;
    if (tcgetattr(Output, &SavedModes) == 0) {
        RawModes = SavedModes;
        cfmakeraw(&RawModes);
        // Ctrl+C, Ctrl+Z and Ctrl+\ keep their usual meaning.
        RawModes.c_lflag |= ISIG;
        ModesSaved = 1;
    }
    InputFd = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
    PrepareSequences(truecolor);

    const TerminalSize size = QueryTerminalSize();
    if (size.columns < frameColumns || size.rows < frameRows) RequestWindowSize(frameColumns, frameRows);
    InstallHandlers();
    sigset_t set = TerminalSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    Retake();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void SetGraphicsModes(std::string_view take, std::string_view release) {
    sigset_t set = TerminalSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    GraphicsTake.length = GraphicsRelease.length = 0;
    Append(GraphicsTake, take);
    Append(GraphicsRelease, release);
    PrepareSequences(Truecolor);
    if (Taken) WriteAll(take);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

PixelSize QueryPixelSize() {
    winsize size{};
    if (ioctl(Output, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        return {size.ws_xpixel, size.ws_ypixel};
    }
    return {0, 0};
}

int KeyboardFd() { return InputFd; }
int ScreenFd() { return Output; }

void RequestWindowSize(int columns, int rows) {
    // Terminals that allow it resize and send SIGWINCH; the size found at
    // the first request is asked for back at the end.
    if (!SizeRequested) {
        const TerminalSize size = QueryTerminalSize();
        escape::AppendResizeRequest(FinalSequence, size.rows, size.columns);
        SizeRequested = true;
    }
    std::array<char, 32> storage;
    ByteBuffer request = MakeByteBuffer(storage);
    escape::AppendResizeRequest(request, rows, columns);
    WriteAll(View(request));
}

void ReleaseTerminal() {
    sigset_t set = TerminalSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    ReleaseForGood();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool TakeResizePending() {
    if (!Resized) return false;
    Resized = 0;
    return true;
}

bool TakeRedrawPending() {
    if (!NeedsRedraw) return false;
    NeedsRedraw = 0;
    return true;
}

bool OutputBacklogged() {
    int queued = 0;
    return ioctl(Output, TIOCOUTQ, &queued) == 0 && queued > 0;
}

bool WriteFrame(std::string_view frame) {
    sigset_t set = TerminalSignals();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    const bool stale = Resized || NeedsRedraw || !Taken;
    if (!stale) WriteAll(frame);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return !stale;
}

std::string_view ReadWaitingInput() {
    static std::array<char, 512> input;  // no more keys than the decoder's queue holds
    if (InputFd < 0) return {};
    std::size_t length = 0;
    pollfd waiting{InputFd, POLLIN, 0};
    while (length < input.size() && poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0) {
        const ssize_t got = read(InputFd, input.data() + length, input.size() - length);
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    return {input.data(), length};
}

}  // namespace platform::terminal
