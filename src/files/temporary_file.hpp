#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A file written whole under a hidden name beside where it is to go, and given its own name only
// then: the way scenes and screenshots reach the disk.
//
// While one exists, SIGINT, SIGTERM, SIGHUP (a closed terminal) and SIGQUIT first remove it and
// then end the program as they would have without it (the shell sees the signal's usual status,
// and SIGQUIT still dumps core where cores are kept), so that an interrupted save leaves no
// temporary behind. Only SIGKILL, which nothing can catch, leaves one: see stale_temporaries.hpp.
// Signals the program was told to ignore stay ignored. One exists at a time: the program saves one
// file at a time, on the frame loop's thread.
class TemporaryFile {
public:
    // Makes the file from a mkstemps() pattern, "XXXXXX" followed by `suffix_length` characters.
    // error() says whether that worked.
    TemporaryFile(std::string pattern, int suffix_length);
    // Removes the file, unless it has been put in place.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // 0 once the file is made; otherwise the errno of the failure.
    int error() const { return made_error; }
    const std::string& path() const { return name; }
    // Open for writing until write_whole() or the end; -1 after.
    int descriptor() const { return fd; }

    // Writes every byte, flushes them to the disk and closes the file. 0, or the errno of the
    // first failure: a full disk shows in write(), fsync() or close().
    int write_whole(const std::uint8_t* data, std::size_t size);

    // The file has been renamed to its own name: nothing is left to remove.
    void put_in_place();

private:
    void disarm();

    std::string name;
    int fd = -1;
    int made_error = 0;
    bool armed = false;
    // One of each for every signal that removes the file, in the order the source lists them.
    static constexpr int handled_signals = 4;
    struct sigaction old_actions[handled_signals] {};
    bool handles[handled_signals]{};
};

// Flushes `folder` ("" for the working folder) to the disk, which makes a name just given to a
// file there as lasting as the file's contents. The file is in place by then whatever happens
// here, so a folder that cannot be opened or flushed fails nothing and is not reported.
void sync_folder(const std::string& folder);
