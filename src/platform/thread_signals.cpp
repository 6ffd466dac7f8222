/*
 * On POSIX the constructor blocks every signal except the fault signals and saves the old mask,
 * and the destructor puts that mask back; on Windows both do nothing.
 */
#include "platform/thread_signals.h"

#ifndef _WIN32
#include <pthread.h>

#include <initializer_list>
#endif

namespace platform {

#ifdef _WIN32
// Windows delivers no such signals to threads.
SignalsLeftToMainThread::SignalsLeftToMainThread() {}
SignalsLeftToMainThread::~SignalsLeftToMainThread() {}
#else
SignalsLeftToMainThread::SignalsLeftToMainThread() {
    sigset_t all;
    sigfillset(&all);
    // Fault signals stay unblocked so that a crash on this thread still reaches its handler.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
}

SignalsLeftToMainThread::~SignalsLeftToMainThread() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
#endif

}  // namespace platform
