// How long the show takes from launch to its first frame, as a terminal
// sees it:
//
//   music_start_time PROGRAM ARGS...
//
// Runs the program on a pty of 80x50 cells and plays a plain terminal that
// answers the device-attributes query at once (as every terminal does).
// Prints the milliseconds from fork to the first frame (the first write that
// opens a synchronized update), then sends Escape and waits for the exit.
// Exit 0 when a frame came and the program ended with status 0; 1 with what
// it waited for otherwise.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads what the program wrote within waitMs; false at its end.
bool ReadSome(int master, std::string& seen, int waitMs) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return true;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: music_start_time PROGRAM ARGS...\n", stderr);
        return 2;
    }
    winsize size{50, 80, 640, 800};
    int master = -1;
    const Clock::time_point start = Clock::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("music_start_time: forkpty");
        return 1;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    std::string seen;
    std::size_t answered = 0;
    double firstFrame = -1;
    bool open = true;
    while (open && firstFrame < 0 && MillisSince(start) < 10'000) {
        open = ReadSome(master, seen, 20);
        // Answer each device-attributes query as a plain terminal.
        for (std::size_t at; (at = seen.find("\x1b[c", answered)) != std::string::npos;) {
            answered = at + 3;
            const char reply[] = "\x1b[?1;2c";
            if (write(master, reply, sizeof reply - 1) < 0) break;
        }
        if (seen.find("\x1b[?2026h") != std::string::npos) firstFrame = MillisSince(start);
    }
    if (firstFrame < 0) {
        std::printf("FAIL: no first frame (a synchronized update) within 10 s of launch%s\n",
                    open ? "" : "; the program closed the terminal first");
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 1;
    }
    std::printf("%.1f\n", firstFrame);

    // Escape, then wait up to 5 s for the exit, reading so the program
    // never blocks on a full terminal.
    if (write(master, "\x1b", 1) < 0) std::perror("music_start_time: write");
    const Clock::time_point quitAt = Clock::now();
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && MillisSince(quitAt) < 5'000) {
        seen.clear();
        // The terminal closes just before the program is gone.
        if (open) {
            open = ReadSome(master, seen, 20);
        } else {
            usleep(10'000);
        }
    }
    if (done == 0) {
        std::puts("FAIL: the program did not end within 5 s of Escape");
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("FAIL: the program ended with status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return 1;
    }
    return 0;
}
