#include "platform/app/fatal_exit.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace shardfall {

std::string fatalLine(int64_t unixSeconds, const std::string& text) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + " " + text;
    if (line.empty() || line.back() != '\n') line += '\n';
    return line;
}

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
