/*
 * Notes the first quit signal in an atomic for the program to poll, and lets a second one, or
 * end_by_signal, take the signal's default action.
 */
#include "app/quit_signals.hpp"

#include <csignal>
#include <cstdlib>

#include <atomic>

namespace {

constexpr int quit_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler writes it");

extern "C" void note_quit(int signal) {
    int none = 0;
    // Succeeds only while the value is still 0, so the first signal remains the one reported.
    if (!received.compare_exchange_strong(none, signal)) {
        // Asked twice: the way out is taking too long, or is stuck.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

void catch_quit_signals() {
    for (const int signal : quit_signals) {
        struct sigaction old {};
        // The old action is looked up first so that a signal ignored from the start, as under
        // nohup, stays ignored.
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = note_quit;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

int quit_signal() {
    return received.load();
}

void end_by_signal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // Reached only if the raise did not end the process; SIGTERM, 15, then gives 143.
    std::_Exit(128 + signal);
}
