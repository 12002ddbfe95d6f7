#include "files/stale_temporaries.hpp"

#include "files/descriptor.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// glibc's mkstemps() draws from these 62 characters.
bool random_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr std::size_t random_length = 6;

// Whether the file `name` in the folder `folder_fd` is a dead save's own (see the header).
bool left_by_a_dead_save(int folder_fd, const char* name, const StaleTemporary& kind,
                         std::time_t now) {
    // Not through a link, and without waiting on a pipe that took the name.
    const Descriptor file(
        ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || now - info.st_mtime < kind.min_age_seconds) {
        return false;
    }
    std::vector<char> start(kind.signature.size());
    std::size_t got = 0;
    while (got < start.size()) {
        const ssize_t read = ::read(file.fd, start.data() + got, start.size() - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return got == 0 || std::memcmp(start.data(), kind.signature.data(), got) == 0;
}

}  // namespace

bool is_temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + random_length || name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (const char c : name.substr(prefix.size())) {
        if (!random_character(c)) {
            return false;
        }
    }
    return true;
}

int remove_stale_temporaries(const StaleTemporary& stale, std::time_t now) {
    DIR* folder = ::opendir(stale.folder.empty() ? "." : stale.folder.c_str());
    if (folder == nullptr) {
        return 0;
    }
    // Removing entries while the folder is read may hide others from the reading: names first.
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(folder)) {
        if (is_temporary_name(entry->d_name, stale.prefix)) {
            found.emplace_back(entry->d_name);
        }
    }
    int removed = 0;
    const int folder_fd = ::dirfd(folder);
    for (const std::string& name : found) {
        if (left_by_a_dead_save(folder_fd, name.c_str(), stale, now) &&
            ::unlinkat(folder_fd, name.c_str(), 0) == 0) {
            ++removed;
        }
    }
    ::closedir(folder);
    return removed;
}
