#include "app/standard_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

int finish_standard_output(int status) {
    // std::cout writes through C's stdout: flushing the one flushes the other, and a write that
    // failed on the way, here or earlier, leaves its mark on both. A text longer than the buffer
    // was written in part already, and a write that failed then left its reason in errno.
    int error = std::cout && !std::ferror(stdout) ? 0 : errno;
    errno = 0;
    std::cout.flush();
    if (error == 0) {
        error = errno;
    }
    if (std::fflush(stdout) != 0 && error == 0) {
        error = errno;
    }
    if (std::cout && !std::ferror(stdout)) {
        return status;
    }
    std::cerr << "siltbox: cannot write to standard output: "
              << (error != 0 ? std::strerror(error) : "the output was lost") << std::endl;
    return EXIT_FAILURE;
}
