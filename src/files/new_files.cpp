#include "files/new_files.hpp"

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

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}
