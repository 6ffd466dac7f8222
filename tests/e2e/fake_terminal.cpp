// fake-terminal ANSWER EXPECT EXIT -- PROGRAM ARGS...
// Runs the program on a pty of 160x50 cells (1280x850 pixels) and plays
// the terminal: when asked for its device attributes it answers as ANSWER
// (kitty: the kitty graphics reply and DA1 without sixel; sixel: xterm's
// vt340 replies with DA1 attribute 4; plain: DA1 alone; silent: nothing).
// A second after its first frame it sends Escape (EXIT esc) or SIGTERM
// (EXIT term) and reads to the end; EXIT suspend sends SIGTSTP a second
// after the first frame instead (with no shell to stop it for, the program
// gives the terminal back and takes it again at once) and Escape once the
// picture is drawn again. Times count from the first frame, not the start,
// so a slow start-up on a busy machine moves them all; if a step waited for
// never comes, Escape goes out at 30 s and the program is killed at 60 s. Checks that the frames were EXPECT (kitty, sixel or
// cells), that the first came only after the answer or the time-out, that
// the program quit as asked, and that it gave the terminal back: the
// kitty image deleted, sixel display mode reset, before the alternate
// screen is left.
// ANSWER small and small-fixed answer as sixel from a terminal of 80x24
// cells of 8x16 pixels, too short for the picture: small grows to the size
// the program asks for (it must ask for 80x25), small-fixed refuses (the
// program must say at exit that the picture was cut off). Prints what it found; exit status 1 on a failed check.
// ANSWER late answers as kitty only 300 ms after the question, past the
// program's wait, one byte every 10 ms (a slow link): the reply must not
// be taken for Escape. EXIT paste pastes 4 KB at 2 s (the show goes on)
// and 4 KB with Escape right behind at 3 s: the show must end within 2 s.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const char* Answer(const std::string& kind) {
    if (kind == "kitty") return "\x1b_Gi=31;OK\x1b\\\x1b[6;17;8t\x1b[4;850;1280t\x1b[?62;c";
    if (kind == "sixel" || kind == "small" || kind == "small-fixed") return "\x1b[?2;0;1000;850S\x1b[?63;1;2;4;6;9;15;16;22;28c";
    if (kind == "plain") return "\x1b[?1;2c";
    if (kind == "late") return Answer("kitty");
    return "";
}

int failures = 0;
void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fputs("usage: fake-terminal kitty|sixel|plain|silent|late|small|small-fixed kitty|sixel|cells esc|term|suspend|paste -- PROGRAM ARGS...\n",
                   stderr);
        return 2;
    }
    const std::string answer = argv[1], expect = argv[2], exitWay = argv[3];
    const bool small = answer == "small" || answer == "small-fixed";
    winsize size = small ? winsize{24, 80, 640, 384} : winsize{50, 160, 1280, 850};
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 2;
    }
    if (child == 0) {
        // A terminal of its own, not the multiplexer the test may run in.
        unsetenv("TMUX");
        setenv("TERM", "xterm-256color", 1);
        execv(argv[5], argv + 5);
        std::perror(argv[5]);
        _exit(127);
    }
    std::string screen;
    // Input on its way to the program, written as the pty takes it, never
    // blocking (the program must be read from meanwhile); a late reply goes
    // a byte at a time.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string typing;
    std::string paste;
    for (int i = 0; i < 4096; ++i) paste += static_cast<char>(i % 64 == 63 ? '\r' : 'a' + i % 26);
    bool pasted = false;
    bool byteByByte = false;
    Clock::time_point nextByte{};
    const Clock::time_point start = Clock::now();
    Clock::time_point asked{}, firstFrame{};
    bool answered = false, quitSent = false, endedEarly = false, grew = false;
    std::size_t suspendedAt = std::string::npos;
    std::size_t framesAt = std::string::npos;
    const char* frameMark = expect == "kitty" ? "\x1b_Ga=T" : expect == "sixel" ? "\x1bP0;1;0q" : "\x1b[?2026h";
    Clock::time_point quitSentAt{}, endedAt{};
    for (;;) {
        pollfd waiting{master, POLLIN, 0};
        if (poll(&waiting, 1, typing.empty() ? 100 : 5) > 0) {
            char buffer[65536];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                screen.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EAGAIN) {  // the program is gone
                endedAt = Clock::now();
                endedEarly = !quitSent;
                break;
            }
        }
        const Clock::time_point now = Clock::now();
        if (!typing.empty() && (!byteByByte || now >= nextByte)) {
            const ssize_t put = write(master, typing.data(), byteByByte ? 1 : typing.size());
            if (put > 0) typing.erase(0, static_cast<std::size_t>(put));
            nextByte = now + std::chrono::milliseconds(10);
        }
        if (asked == Clock::time_point{} && screen.find("\x1b[c") != std::string::npos) {
            asked = now;
            if (answer != "late") typing += Answer(answer);
            answered = true;
        }
        if (answer == "late" && !byteByByte && answered && now - asked > std::chrono::milliseconds(300)) {
            byteByByte = true;
            typing += Answer(answer);
        }
        if (exitWay == "paste" && !pasted && now - start > std::chrono::seconds(2)) {
            pasted = true;
            typing += paste;
        }
        // The program asks for room with CSI 8 ; rows ; columns t.
        const std::size_t grow = screen.find("\x1b[8;25;80t");
        if (answer == "small" && !grew && grow != std::string::npos) {
            grew = true;
            const winsize larger{25, 80, 640, 400};
            ioctl(master, TIOCSWINSZ, &larger);
        }
        if (framesAt == std::string::npos && (framesAt = screen.find(frameMark)) != std::string::npos) firstFrame = now;
        const bool drawing = framesAt != std::string::npos && now - firstFrame > std::chrono::seconds(1);
        if (exitWay == "suspend" && suspendedAt == std::string::npos && drawing) {
            suspendedAt = screen.size();
            kill(child, SIGTSTP);
        }
        bool quitNow = drawing;
        if (exitWay == "suspend") {
            const std::size_t retaken =
                suspendedAt == std::string::npos ? std::string::npos : screen.find("\x1b[?1049h", suspendedAt);
            quitNow = retaken != std::string::npos && screen.find(frameMark, retaken) != std::string::npos;
        }
        if (!quitSent && (quitNow || now - start > std::chrono::seconds(30))) {
            quitSent = true;
            quitSentAt = now;
            if (exitWay == "term") {
                kill(child, SIGTERM);
            } else {
                // Behind whatever is still being typed; a paste goes first.
                if (exitWay == "paste") typing += paste;
                typing += "\x1b";
            }
        }
        if (now - start > std::chrono::seconds(60)) {
            std::printf("FAIL: the program was still running 60 s after its start: killed\n");
            ++failures;
            kill(child, SIGKILL);
            break;
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    const auto ms = [&](Clock::time_point t) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
    };
    std::printf("asked at %ld ms, first frame at %ld ms, %zu bytes\n", answered ? ms(asked) : -1L,
                framesAt != std::string::npos ? ms(firstFrame) : -1L, screen.size());

    Check(!endedEarly, "the show ran until told to quit (no answer was taken for a key)");
    if (exitWay == "paste") {
        const long took = endedAt != Clock::time_point{} ? ms(endedAt) - ms(quitSentAt) : -1L;
        std::printf("Escape behind the paste sent at %ld ms; the show ended %ld ms later\n", ms(quitSentAt), took);
        Check(took >= 0 && took < 2000, "an Escape behind a 4 KB paste ends the show within 2 s (waited 15 s at most)");
    }
    const bool kittyFrames = screen.find("\x1b_Ga=T") != std::string::npos;
    const bool sixelFrames = screen.find("\x1bP0;1;0q") != std::string::npos;
    Check(framesAt != std::string::npos, "frames were drawn");
    Check(kittyFrames == (expect == "kitty") && sixelFrames == (expect == "sixel"),
          ("the frames are " + expect).c_str());
    if (answered && framesAt != std::string::npos) {
        Check(framesAt > screen.find("\x1b[c"), "the first frame comes after the questions");
        const bool waitedOut = answer == "silent" || answer == "late";
        if (waitedOut) Check(ms(firstFrame) - ms(asked) >= 190, "a silent terminal is waited for 200 ms");
        if (!waitedOut) Check(ms(firstFrame) - ms(asked) < 190, "an answer ends the wait");
    }
    if (exitWay == "term") {
        Check(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM, "killed by SIGTERM");
    } else {
        Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "Escape quits with status 0");
    }
    if (exitWay == "suspend" && suspendedAt != std::string::npos) {
        // Given back (the alternate screen left, graphics modes before it),
        // taken again, and the whole picture drawn anew.
        const std::string after = screen.substr(suspendedAt);
        const std::size_t left = after.find("\x1b[?1049l"), retaken = after.find("\x1b[?1049h", left);
        const std::string release = expect == "kitty" ? "\x1b_Ga=d,d=I,i=1,q=2\x1b\\" : "\x1b[?80l";
        Check(left != std::string::npos && after.rfind(release, left) != std::string::npos,
              "a suspend gives the terminal back, graphics first");
        const bool sixelModeAgain = retaken != std::string::npos && after.find("\x1b[?80h", retaken) != std::string::npos;
        Check(retaken != std::string::npos && sixelModeAgain == (expect == "sixel"), "a resume takes it again");
        Check(retaken != std::string::npos && after.find("\x1b[2J", retaken) != std::string::npos &&
                  after.find(frameMark, retaken) != std::string::npos,
              "and redraws the whole picture");
    }
    const std::size_t leave = screen.rfind("\x1b[?1049l");
    Check(leave != std::string::npos, "the alternate screen is left");
    const std::string tail = leave == std::string::npos ? "" : screen.substr(0, leave);
    const std::size_t lastFrame = screen.rfind(frameMark);
    if (expect == "kitty") {
        const std::size_t deleted = tail.rfind("\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
        Check(deleted != std::string::npos && deleted > lastFrame, "the image is deleted after the last frame");
    }
    if (expect == "sixel") {
        Check(screen.find("\x1b[?80h") < framesAt, "sixel display mode set before the first image");
        const std::size_t reset = tail.rfind("\x1b[?80l");
        Check(reset != std::string::npos && reset > lastFrame, "sixel display mode reset after the last image");
    }
    if (small) {
        Check(screen.find("\x1b[8;25;80t") != std::string::npos, "a text area too short is asked to grow to fit");
        const bool noted = screen.find("too small for the picture") != std::string::npos;
        Check(noted == (answer == "small-fixed"), "a cut-off picture is noted at exit, a grown one is not");
    }
    if (expect == "cells") {
        Check(screen.find("\x1b[?80") == std::string::npos && screen.find("\x1b_Ga=d") == std::string::npos,
              "cells leave no graphics modes behind");
    }
    return failures == 0 ? 0 : 1;
}
