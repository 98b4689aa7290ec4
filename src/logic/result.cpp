// The one line an error that ends the game leaves on standard error.
#include "result.h"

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

}  // namespace shardfall
