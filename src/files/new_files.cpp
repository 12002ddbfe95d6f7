/*
 * Names new files from a time and a counter, leaving the caller's callback to settle each name,
 * and works out their permissions.
 */
#include "files/new_files.hpp"

#include "files/new_file_folder.hpp"

#include <sys/stat.h>

std::string stamped_file_name(const std::tm& when, int number, const std::string& extension) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = std::string("siltbox-") + stamp;
    if (number > 1) {
        name += "-" + std::to_string(number);
    }
    return name + extension;
}

std::string first_free_file_name(const std::string& folder, const std::tm& when,
                                 const std::string& extension, int attempts,
                                 const std::function<bool(const std::string& path)>& take) {
    // Stays empty, with `take` never called, when `attempts` is below 1.
    std::string path;
    for (int number = 1; number <= attempts; ++number) {
        path = path_in_folder(folder, stamped_file_name(when, number, extension));
        if (take(path)) {
            break;
        }
    }
    return path;
}

mode_t new_file_mode() {
    // umask() tells the old mask only by setting a new one, hence the second call; a mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}
