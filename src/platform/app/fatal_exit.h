// The way out on a fatal error: one dated line on standard error, status 1.
#pragma once

#include <cstdint>
#include <string>

namespace shardfall {

// The line a fatal error leaves on standard error before the game exits:
// "YYYY/MM/DD HH:MM:SS text" in local time (`unixSeconds` since the epoch),
// ending in a line end.
std::string fatalLine(int64_t unixSeconds, const std::string& text);

// Writes the fatal line for `text` ("YYYY/MM/DD HH:MM:SS text") on standard
// error and ends the process at once with status 1: no clean-up runs and
// nothing is saved. A standard error that nobody reads any more (a pipe
// whose reader has gone) costs the line, never the status.
[[noreturn]] void ExitWithFatalLine(const std::string& text);

}  // namespace shardfall
