#include "fatal_exit.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "result.h"

namespace shardfall {

void ExitWithFatalLine(const std::string& text) {
    // Writing into a pipe without a reader would otherwise end the process
    // by SIGPIPE (status 141) before it could exit with status 1.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string line = fatalLine(std::time(nullptr), text);
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    std::_Exit(1);
}

}  // namespace shardfall
