// Two tabs' tables brought together: the rows one tab added since it last
// read the table go into the table another tab saved meanwhile.
#include <gtest/gtest.h>

#include "logic/stored/highscore.h"
#include "platform/host/web/highscore_merge.h"

using namespace shardfall;

namespace {

using Table = std::vector<HighscoreEntry>;

// Returns the names in table order, so that one comparison covers both which rows are there and
// how they rank. A document that does not decode is recorded as a failure, but the test goes on.
std::vector<std::string> names(const std::string& document) {
    Table table;
    EXPECT_TRUE(decodeHighscores(document, table)) << document;
    std::vector<std::string> out;
    for (const HighscoreEntry& row : table) out.push_back(row.Name);
    return out;
}

// Falling scores with gaps of 100, which leave room to place a new row between two others.
const Table kBase = {{"A", 3, 300}, {"B", 2, 200}, {"C", 1, 100}};

std::vector<std::string> defaultNames() {
    std::vector<std::string> out;
    for (const HighscoreEntry& row : defaultHighscores()) out.push_back(row.Name);
    return out;
}

}  // namespace

TEST(HighscoreMerge, PutsOurNewRowsIntoTheirTableAtTheirRanks) {
    // Our new rows are those in `ours` beyond `base`, counted with repeats. In the second case
    // base has one B and ours two, so one is new; theirs already holds two, which makes three.
    struct Case {
        const char* what;
        // `base` is the table as our tab last read it, `ours` that table with our additions, and
        // `theirs` what the other tab has saved since. Without a readable base, ours is compared
        // with theirs instead, so a B in both is not added again.
        std::string base, ours, theirs;
        std::vector<std::string> expected;
    } cases[] = {
        {"each tab one entry", encodeHighscores(kBase),
         encodeHighscores({{"A", 3, 300}, {"OURS", 2, 250}, {"B", 2, 200}, {"C", 1, 100}}),
         encodeHighscores({{"A", 3, 300}, {"B", 2, 200}, {"THEIRS", 1, 150}, {"C", 1, 100}}),
         {"A", "OURS", "B", "THEIRS", "C"}},
        {"the same row twice is two entries", encodeHighscores(kBase),
         encodeHighscores({{"A", 3, 300}, {"B", 2, 200}, {"B", 2, 200}, {"C", 1, 100}}),
         encodeHighscores({{"A", 3, 300}, {"B", 2, 200}, {"B", 2, 200}, {"C", 1, 100}}),
         {"A", "B", "B", "B", "C"}},
        {"a row that no longer ranks in their full table is left out", encodeHighscores(kBase),
         encodeHighscores({{"A", 3, 300}, {"B", 2, 200}, {"C", 1, 100}, {"LOW", 1, 50}}),
         encodeHighscores(defaultHighscores()), defaultNames()},
        {"one below every row of their table with free rows goes last", encodeHighscores(kBase),
         encodeHighscores({{"A", 3, 300}, {"B", 2, 200}, {"C", 1, 100}, {"LOW", 1, 50}}),
         encodeHighscores({{"X", 9, 900}, {"Y", 9, 800}, {"Z", 9, 700}}), {"X", "Y", "Z", "LOW"}},
        {"no table read before: the rows their table lacks", "",
         encodeHighscores({{"A", 3, 300}, {"OURS", 2, 250}, {"B", 2, 200}}),
         encodeHighscores({{"A", 3, 300}, {"THEIRS", 2, 220}, {"B", 2, 200}}), {"A", "OURS", "THEIRS", "B"}},
        {"a damaged table read before: the same", "[{\"Name\": 1}]",
         encodeHighscores({{"OURS", 2, 250}, {"B", 2, 200}}), encodeHighscores({{"B", 2, 200}}), {"OURS", "B"}},
        {"their table is damaged: ours", encodeHighscores(kBase), encodeHighscores({{"OURS", 2, 250}}), "[1, 2",
         {"OURS"}},
    };
    for (const Case& c : cases) {
        // Names the case for failures inside names() too, which does not know which case it
        // serves.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(MergeHighscores(c.base, c.ours, c.theirs)), c.expected);
    }
}

TEST(HighscoreMerge, KeepsTenRowsAndTheStoredForm) {
    Table theirs = defaultHighscores();
    Table ours = InsertHighscore(defaultHighscores(), 0, {"OURS", 11, 3000000});
    const std::string merged = MergeHighscores(encodeHighscores(defaultHighscores()), encodeHighscores(ours),
                                               encodeHighscores(InsertHighscore(theirs, 1, {"THEIRS", 10, 1800000})));
    // THEIRS goes in at index 1 first; OURS at index 0 then moves it down to index 2.
    Table expected = InsertHighscore(InsertHighscore(defaultHighscores(), 1, {"THEIRS", 10, 1800000}), 0,
                                     {"OURS", 11, 3000000});
    // Compares the encoded text, so levels, scores and the written form count here, not just the
    // names.
    EXPECT_EQ(merged, encodeHighscores(expected));
    EXPECT_EQ(expected.size(), kHighscoreRows);
}

TEST(HighscoreMerge, OurTableAsItIsWhenItIsDamaged) {
    // The text comes back byte for byte, although their table is readable.
    EXPECT_EQ(MergeHighscores(encodeHighscores(kBase), "not a table", encodeHighscores(kBase)), "not a table");
}
