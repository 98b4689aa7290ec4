// The JSON reading shared by the highscore table, the sound setting and the
// ship's outline: limits, the repair of damaged text, numbers, and the one
// rule for finding a member.
#include <gtest/gtest.h>

#include <string>

#include "logic/stored/json_read.h"

using namespace shardfall;

namespace {

// Unwraps a document that the test expects to parse. A failure is recorded without stopping the
// test, and the caller then carries on with a default JsonValue, so its own checks run on that.
JsonValue parsed(const std::string& doc) {
    auto v = ParseJson(doc, kJsonFileLimits);
    EXPECT_TRUE(v.ok()) << doc << ": " << (v.ok() ? "" : v.error().text);
    return v.ok() ? std::move(v.value()) : JsonValue{};
}

}  // namespace

// FindMember answers in three ways, and the table keeps them apart: an error (Refused), success
// with a null pointer (Absent), or success with a pointer to the member (Found). A null never
// overrides an earlier match: {"X":1,"x":null} still gives 1.
TEST(JsonMember, OneRuleForKeysThatDifferOnlyInCase) {
    enum Outcome { Absent, Found, Refused };
    struct Case {
        const char* doc;
        JsonKind kind;
        Outcome outcome;
        // Compared just for members of kind Number, so the 0 in the row for true is a filler.
        double number;  // of the member found
    } cases[] = {
        {R"({"X":1})", JsonKind::Number, Found, 1},
        {R"({"x":1})", JsonKind::Number, Found, 1},
        {R"({"Y":1})", JsonKind::Number, Absent, 0},
        {R"({"X":1,"x":2})", JsonKind::Number, Found, 2},        // the last one counts
        {R"({"x":1,"X":2})", JsonKind::Number, Found, 2},
        {R"({"X":1,"X":2,"x":3})", JsonKind::Number, Found, 3},
        {R"({"X":1,"x":null})", JsonKind::Number, Found, 1},     // null counts as absent
        {R"({"X":null})", JsonKind::Number, Absent, 0},
        {R"({"X":1,"x":"1"})", JsonKind::Number, Refused, 0},    // every match is checked
        {R"({"x":"1","X":1})", JsonKind::Number, Refused, 0},
        {R"({"X":1.5})", JsonKind::Integer, Refused, 0},
        {R"({"X":15})", JsonKind::Integer, Found, 15},
        {R"({"X":true})", JsonKind::Boolean, Found, 0},
        {R"({"X":[1]})", JsonKind::Number, Refused, 0},
        {R"({"XX":"a","X ":1,"x":4})", JsonKind::Number, Found, 4},  // only whole keys match
        {R"({"\u0058":6})", JsonKind::Number, Found, 6},            // keys are compared decoded
        {"[1]", JsonKind::Number, Absent, 0},                         // no object, no members
    };
    for (const auto& c : cases) {
        const JsonValue doc = parsed(c.doc);
        auto m = FindMember(doc, "X", c.kind);
        EXPECT_EQ(m.ok(), c.outcome != Refused) << c.doc;
        // A refused lookup has no pointer to look at, so the loop must leave before *m is read.
        if (!m.ok()) continue;
        EXPECT_EQ(*m != nullptr, c.outcome == Found) << c.doc;
        if (*m && (*m)->kind == JsonValue::Kind::Number) {
            EXPECT_EQ((*m)->number, c.number) << c.doc;
        }
    }
    // The parsed document is a temporary that is gone after this statement, so nothing but the
    // error may be used below.
    auto wrong = FindMember(parsed(R"({"x":"1"})"), "X", JsonKind::Number);
    ASSERT_FALSE(wrong.ok());
    // The text names the kind found, the kind wanted and the name asked for, here X, although the
    // document spells the key x.
    EXPECT_EQ(wrong.error().text, "cannot read string as number X");
}

// The spelling decides along with the value: 1.0 and 1e3 are whole but don't count as integers.
// One past INT64_MAX is still a number, held as a double. As doubles both round to 2^63, so
// isInteger is what tells these two rows apart.
TEST(JsonNumbers, IntegersAreWholeNumbersWithinSixtyFourBits) {
    struct Case {
        const char* doc;
        bool isInteger;
        int64_t integer;
        double number;
    } cases[] = {
        {"0", true, 0, 0},
        {"-0", true, 0, 0},
        {"9223372036854775807", true, INT64_MAX, 9223372036854775807.0},
        {"-9223372036854775808", true, INT64_MIN, -9223372036854775808.0},
        {"9223372036854775808", false, 0, 9223372036854775808.0},
        {"18446744073709551616", false, 0, 18446744073709551616.0},
        {"1.0", false, 0, 1},
        {"1e3", false, 0, 1000},
        {"-2.5", false, 0, -2.5},
    };
    for (const auto& c : cases) {
        const JsonValue v = parsed(c.doc);
        ASSERT_EQ(v.kind, JsonValue::Kind::Number) << c.doc;
        EXPECT_EQ(v.isInteger, c.isInteger) << c.doc;
        if (c.isInteger) {
            EXPECT_EQ(v.integer, c.integer) << c.doc;
        }
        EXPECT_EQ(v.number, c.number) << c.doc;
    }
    // Beyond the range of a double (about 1.8e308), the text is refused rather than read as
    // infinity.
    EXPECT_FALSE(ParseJson("1e400", kJsonFileLimits).ok());
}

TEST(JsonLimits, DepthAndSizeAreRefusedBeforeTheyCost) {
    // At most 40 bytes and 3 levels, both inclusive: 38 blanks in brackets make 40 bytes and pass,
    // 39 make 41 and fail. Objects and arrays count alike towards the depth.
    const JsonLimits small{40, 3};
    struct Case {
        std::string doc;
        bool ok;
        const char* error;
    } cases[] = {
        {"[[[]]]", true, ""},
        {"[{\"a\":[1]}]", true, ""},
        {"[[[[]]]]", false, "nested deeper than 3 levels"},
        {"{\"a\":{\"b\":{\"c\":{}}}}", false, "nested deeper than 3 levels"},
        {"[[[[" + std::string(30, ' '), false, "nested deeper than 3 levels"},  // refused before the end
        {"[" + std::string(38, ' ') + "]", true, ""},                            // 40 bytes
        {"[" + std::string(39, ' ') + "]", false, "larger than 40 bytes"},
    };
    for (const auto& c : cases) {
        auto v = ParseJson(c.doc, small);
        EXPECT_EQ(v.ok(), c.ok) << c.doc;
        if (!v.ok()) {
            EXPECT_EQ(v.error().text, c.error) << c.doc;
        }
    }
    // The files' own limits: 64 levels, and a deep value followed by a key.
    EXPECT_TRUE(ParseJson(std::string(64, '[') + std::string(64, ']'), kJsonFileLimits).ok());
    EXPECT_FALSE(ParseJson(std::string(65, '[') + std::string(65, ']'), kJsonFileLimits).ok());
    // These 200,022 bytes are fewer than the 868,904 that ManyKeysInOneObject needs to fit, so it
    // is the depth that gets this refused, not the size.
    const std::string deep = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"Muted\": true}";
    EXPECT_FALSE(ParseJson(deep, kJsonFileLimits).ok());
}

TEST(JsonText, DamagedTextReadsAsReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string doc;
        std::string text;
    } cases[] = {
        {"\"a\xFF" "b\"", "a" + fffd + "b"},
        {"\"\xC3\"", fffd},
        {R"("\ud800")", fffd},
        {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
        {R"("\udfff\ud800")", fffd + fffd},
        {R"("\ud800\n")", fffd + "\n"},
        {R"("\\ud800")", "\\ud800"},
        {R"("\\\ud800")", "\\" + fffd},
        {R"("\"\ud800")", "\"" + fffd},
    };
    for (const auto& c : cases) {
        const JsonValue v = parsed(c.doc);
        EXPECT_EQ(v.kind, JsonValue::Kind::String) << c.doc;
        EXPECT_EQ(v.string, c.text) << c.doc;
    }
    // Outside strings the repaired bytes still break the syntax.
    EXPECT_FALSE(ParseJson("[1,\xFF]", kJsonFileLimits).ok());
    EXPECT_FALSE(ParseJson("[\"\\u12\"]", kJsonFileLimits).ok());
}

TEST(JsonMember, ManyKeysInOneObject) {
    // Close to the size limit: a reader of the square of the keys took
    // minutes here; this one reads it in a blink.
    std::string doc = "{";
    for (int i = 0; i < 80000; i++) doc += "\"k" + std::to_string(i) + "\":0,";
    doc += "\"Muted\":true}";
    // Guards the test's own input: over the limit, the parse would fail for its size and say
    // nothing about many keys.
    ASSERT_LE(doc.size(), kJsonFileLimits.maxBytes);
    const JsonValue v = parsed(doc);
    // Must stop the test on a mismatch, since the next line indexes members. Muted comes last, at
    // index 80000.
    ASSERT_EQ(v.members.size(), 80001u);
    EXPECT_EQ(v.members[79999].key, "k79999");
    auto m = FindMember(v, "muted", JsonKind::Boolean);
    ASSERT_TRUE(m.ok());
    ASSERT_NE(*m, nullptr);
    EXPECT_TRUE((*m)->boolean);
}
