#include "persistence/scene_file.hpp"

#include "files/descriptor.hpp"
#include "files/new_files.hpp"
#include "files/stale_temporaries.hpp"
#include "files/temporary_file.hpp"
#include "text/printable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// How much of the target's name its temporary keeps: with the dot and the six random characters
// it stays within the 255 bytes a name may have.
constexpr std::size_t max_kept_name = 200;

// A temporary unchanged for this long is no live save's: a save writes its file whole at once.
constexpr long stale_temporary_seconds = 60;

std::string reason_of(int error) {
    return std::strerror(error);
}

// The last component of a path, byte for byte.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// Whether a scene file is one the user has said must not change. Judged by its permission
// bits: no write bit at all is read-only for everyone, root included, for whom access() allows
// every write; and a file the process itself may not write is read-only to it, even where the
// folder would let a rename replace it.
bool read_only(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// "67108864 bytes (64 MiB)": the largest file this program reads.
std::string largest_read_text() {
    return std::to_string(max_scene_file_bytes) + " bytes (" +
           std::to_string(max_scene_file_bytes / (1024 * 1024)) + " MiB)";
}

}  // namespace

std::string scene_name(const std::string& path) {
    return printable(base_name(path));
}

std::string open_failure_message(const std::string& path, const std::string& reason) {
    return "siltbox: cannot open scene " + printable(path) + ": " + reason;
}

std::string save_failure_message(const std::string& path, const std::string& reason) {
    return "siltbox: cannot save scene " + printable(path) + ": " + reason;
}

bool scene_file_missing(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

SceneLoad load_existing_scene(const std::optional<std::string>& path, const Catalogue& catalogue) {
    if (!path || scene_file_missing(*path)) {
        return SceneLoad{};
    }
    return load_scene_file(*path, catalogue);
}

SceneLoad load_scene_file(const std::string& path, const Catalogue& catalogue) {
    const auto refuse = [](std::string reason) { return SceneLoad{std::nullopt, reason}; };
    // Non-blocking, so that a named pipe with no writer cannot stall the open.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) {
        return refuse(reason_of(errno));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        return refuse(reason_of(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return refuse(reason_of(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse("not a regular file");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > max_scene_file_bytes) {
        return refuse("the file is " + std::to_string(info.st_size) + " bytes, more than the " +
                      largest_read_text() + " that this Siltbox reads");
    }
    // Read to the end rather than trusting the size: the file may change while it is read, and
    // what is checked must be exactly what was read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > max_scene_file_bytes) {
                return refuse("the file grew while it was read, past the " + largest_read_text() +
                              " that this Siltbox reads");
            }
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, max_scene_file_bytes + 1));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return refuse(reason_of(errno));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    DecodedScene decoded = decode_scene(bytes, catalogue);
    if (!decoded.world) {
        return refuse(decoded.error);
    }
    return SceneLoad{std::move(decoded.world), ""};
}

std::optional<std::string> save_scene_file(const std::string& given,
                                           const std::vector<std::uint8_t>& bytes, SaveMode mode) {
    if (given.empty()) {
        return std::string("the file name is empty");
    }
    // A scene reached through a symbolic link is saved where the link points, so the link stays
    // a link rather than being replaced by the new file. A link that leads nowhere is refused:
    // what it should have named is anyone's guess.
    std::string path = given;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code link_error;
        const std::filesystem::path target = std::filesystem::canonical(path, link_error);
        if (link_error) {
            return link_error.value() == ENOENT ? std::string("a symbolic link to nothing")
                                                : reason_of(link_error.value());
        }
        path = target.string();
    }
    struct stat target {};
    const bool target_exists = ::stat(path.c_str(), &target) == 0;
    if (!target_exists && errno != ENOENT) {
        return reason_of(errno);
    }
    if (target_exists && S_ISDIR(target.st_mode)) {
        return reason_of(EISDIR);
    }
    // A device, a pipe or a socket is nothing a scene may replace, and nothing the reader would
    // open.
    if (target_exists && !S_ISREG(target.st_mode)) {
        return std::string("not a regular file");
    }
    if (target_exists && mode == SaveMode::KeepExisting) {
        return reason_of(EEXIST);
    }
    if (target_exists && read_only(path, target)) {
        return std::string("the file is read-only");
    }

    const std::string folder = folder_of(path);
    // Hidden and beside the target, so the rename stays within one file system and an
    // interrupted save leaves nothing that looks like a scene. The name is cut so that a target
    // whose own name is as long as a name can be still gets a temporary.
    const std::string temporary_prefix = "." + base_name(path).substr(0, max_kept_name) + ".";
    // What a save killed outright (SIGKILL, a crash) left of this scene, which no handler saw.
    remove_stale_temporaries(
        {folder, temporary_prefix, std::string(scene_signature()), stale_temporary_seconds},
        std::time(nullptr));
    TemporaryFile file(folder + "/" + temporary_prefix + "XXXXXX", 0);
    if (file.error() != 0) {
        return reason_of(file.error());
    }
    // mkstemp makes the file the process's own and readable by its owner alone; a scene gets the
    // owner, group and permissions of the file it replaces, as far as the process may give them,
    // or what any new file would. The owner goes first: changing it can clear set-id bits.
    if (target_exists) {
        if (::fchown(file.descriptor(), target.st_uid, target.st_gid) != 0) {
            // Not allowed to give the file away; the group may still be one of the process's.
            (void)::fchown(file.descriptor(), static_cast<uid_t>(-1), target.st_gid);
        }
    }
    const mode_t permissions =
        target_exists ? static_cast<mode_t>(target.st_mode & 07777) : new_file_mode();
    if (::fchmod(file.descriptor(), permissions) != 0) {
        return reason_of(errno);
    }
    if (const int error = file.write_whole(bytes.data(), bytes.size())) {
        return reason_of(error);
    }
    const int renamed =
        mode == SaveMode::KeepExisting
            ? ::renameat2(AT_FDCWD, file.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE)
            : ::rename(file.path().c_str(), path.c_str());
    if (renamed != 0) {
        return reason_of(errno);
    }
    file.put_in_place();
    // The rename itself is durable only once the folder is on the disk as well.
    sync_folder(folder);
    return std::nullopt;
}
