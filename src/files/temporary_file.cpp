#include "files/temporary_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The signals that end the program by default and can be caught: each removes the file first.
constexpr int cleaning_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler removes. Plain storage and lock-free flags, the only kind of state a
// handler may read; the TemporaryFile that is alive owns them.
//
// A signal sent to the process may be taken by any of its threads (the graphics driver has its
// own), not only by the one making the file, which holds the signals off while it does. So the
// handler is in place before the file exists, and a handler running on another thread while the
// file is being made waits until its name is known.
char pending_path[PATH_MAX];
std::atomic<bool> pending{false};
std::atomic<bool> making{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads these flags");

extern "C" void remove_pending_and_end(int signal) {
    while (making.load()) {
    }
    if (pending.load()) {
        ::unlink(pending_path);
    }
    // SA_RESETHAND has put the default action back and SA_NODEFER left the signal unblocked, so
    // this ends the program exactly as the signal would have.
    ::raise(signal);
}

// Installs the handler for `signal` unless the program ignores it (or something else handles
// it); says whether it did.
bool handle(int signal, struct sigaction& old) {
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
        (old.sa_flags & SA_SIGINFO) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = remove_pending_and_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    return ::sigaction(signal, &action, nullptr) == 0;
}

// Holds off the cleaning signals for the life of the scope: the file and its registration come
// into being together.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : cleaning_signals) {
            sigaddset(&held, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &held, &previous);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous;
};

}  // namespace

TemporaryFile::TemporaryFile(std::string pattern, int suffix_length) {
    static_assert(std::size(cleaning_signals) == handled_signals,
                  "one saved action for every cleaning signal");
    if (pattern.size() >= sizeof pending_path) {
        made_error = ENAMETOOLONG;
        return;
    }
    const SignalsHeld held;
    // The handlers look after one file at a time: one made while another is alive is removed by
    // its own end alone.
    armed = !pending.load();
    if (armed) {
        making = true;
        for (int i = 0; i < handled_signals; ++i) {
            handles[i] = handle(cleaning_signals[i], old_actions[i]);
        }
    }
    fd = ::mkstemps(pattern.data(), suffix_length);
    if (fd < 0) {
        made_error = errno;
        making = false;
        disarm();
        return;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    name = pattern;
    if (armed) {
        std::memcpy(pending_path, name.c_str(), name.size() + 1);
        pending = true;
        making = false;
    }
}

TemporaryFile::~TemporaryFile() {
    if (fd >= 0) {
        ::close(fd);
    }
    if (!name.empty()) {
        // Removed before the handlers go, so that no moment is left without either.
        ::unlink(name.c_str());
    }
    disarm();
}

int TemporaryFile::write_whole(const std::uint8_t* data, std::size_t size) {
    if (fd < 0) {
        return made_error != 0 ? made_error : EBADF;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) {
        return errno;
    }
    // On some file systems a write error shows only here.
    const int closed = ::close(fd);
    fd = -1;
    return closed == 0 ? 0 : errno;
}

void TemporaryFile::put_in_place() {
    name.clear();
    disarm();
}

void TemporaryFile::disarm() {
    if (!armed) {
        return;
    }
    for (int i = 0; i < handled_signals; ++i) {
        if (handles[i]) {
            ::sigaction(cleaning_signals[i], &old_actions[i], nullptr);
        }
    }
    pending = false;
    armed = false;
}

void sync_folder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
