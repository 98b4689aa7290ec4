// The dated line a fatal error leaves on standard error.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/app/fatal_exit.h"

using namespace shardfall;

TEST(FatalLine, DateTimeBlankText) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(fatalLine(0, "boom"), "1970/01/01 00:00:00 boom\n");
    EXPECT_EQ(fatalLine(1'765'000'000, "already ends\n"), "2025/12/06 05:46:40 already ends\n");
    // In any time zone: "dddd/dd/dd dd:dd:dd " and the text.
    unsetenv("TZ");
    tzset();
    const std::string line = fatalLine(1'700'000'000, "open assets/x: No such file or directory");
    const std::string shape = "dddd/dd/dd dd:dd:dd ";
    ASSERT_GT(line.size(), shape.size());
    for (size_t i = 0; i < shape.size(); i++)
        EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i]) << line;
    EXPECT_EQ(line.substr(shape.size()), "open assets/x: No such file or directory\n");
}
