#include "support/test_main.h"

#include <QDebug>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

std::unique_ptr<QTemporaryDir> makeScratchDataDir()
{
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        qFatal("cannot create a scratch data directory");
    qputenv("DOVANE_DATA_DIR", dir->path().toUtf8());
    // Nor the desktop's keyring: the settings key goes to the scratch folder.
    qputenv("DOVANE_NO_KEYRING", "1");
    return dir;
}

namespace test_main_detail {
void say(const char *text)
{
    (void)!write(STDERR_FILENO, text, strlen(text));
}

extern "C" void printStackAndDie(int sig, siginfo_t *, void *context)
{
    say("\n*** test process crashed; stack:\n");
#if defined(__x86_64__)
    // A call through a dangling pointer leaves the program counter where the
    // unwinder finds nothing; the word on top of the stack is then its caller.
    const auto *uc = static_cast<const ucontext_t *>(context);
    void *at[2] = { reinterpret_cast<void *>(uc->uc_mcontext.gregs[REG_RIP]),
        *reinterpret_cast<void *const *>(uc->uc_mcontext.gregs[REG_RSP]) };
    say("at, and the word on top of the stack:\n");
    backtrace_symbols_fd(at, 2, STDERR_FILENO);
    say("frames:\n");
#else
    (void)context;
#endif
    void *frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    signal(sig, SIG_DFL);
    raise(sig);
}
} // namespace test_main_detail

void installCrashTrace()
{
    // Loads the unwinder now: the first backtrace() may allocate.
    void *warm[1];
    backtrace(warm, 1);
    // Its own stack, so a crash from a broken stack still prints.
    static char altStack[64 * 1024];
    stack_t ss {};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa { };
    sa.sa_sigaction = test_main_detail::printStackAndDie;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        sigaction(sig, &sa, nullptr);
}
