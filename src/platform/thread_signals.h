#pragma once
// Signals are for the main thread alone. Its handlers (suspend, resume,
// resize, the terminating ones) share state with the frame loop and block
// the signals while a frame is written, which only holds when no other
// thread can take them. A thread starts with the signal mask of the thread
// that starts it, so every thread the program or a library starts (sound
// output, sound server connection, window system) is started within one
// of these scopes.

#ifndef _WIN32
#include <csignal>
#endif

namespace platform {

// For its lifetime the calling thread blocks every signal but those a
// fault raises (a crash still reaches the handler on the thread that
// crashed); the mask it had comes back at the end.
class SignalsLeftToMainThread {
  public:
    SignalsLeftToMainThread();
    ~SignalsLeftToMainThread();
    SignalsLeftToMainThread(const SignalsLeftToMainThread&) = delete;
    SignalsLeftToMainThread& operator=(const SignalsLeftToMainThread&) = delete;

  private:
#ifndef _WIN32
    sigset_t saved_{};
#endif
};

}  // namespace platform
