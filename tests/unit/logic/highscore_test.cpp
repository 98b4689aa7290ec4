// The highscore table: its file (reading and the exact bytes written), the
// ranking and insertion rules and the score format.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"
#include "logic/stored/highscore.h"

using namespace shardfall;
using Rows = std::vector<HighscoreEntry>;

namespace shardfall {
// Failures show the rows, not their bytes.
void PrintTo(const HighscoreEntry& e, std::ostream* os) {
    *os << "{\"" << e.Name << "\", " << e.Level << ", " << e.Score << "}";
}
}  // namespace shardfall

namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes. Both the reader and the writer put
// it in place of text that cannot be represented.
const std::string kFFFD = "\xEF\xBF\xBD";

// Remembers whether the plain or the crash-safe write was used.
class SpyFiles : public fakes::MemFiles {
public:
    bool write(const std::string& path, const std::string& data) override {
        plainWrites++;
        return MemFiles::write(path, data);
    }
    bool writeAtomic(const std::string& path, const std::string& data) override {
        atomicWrites++;
        // The qualified call goes straight to the base class. A plain call to write would land in
        // the override above and count every atomic write as a plain one too.
        return MemFiles::write(path, data);
    }
    int plainWrites = 0;
    int atomicWrites = 0;
};

}  // namespace

// ------------------------------------------------------------ default rows ----

TEST(HighscoreDefaults, TenRowsBestFirst) {
    // The rows are spelled out because the other tests build on defaultHighscores() and would not
    // notice a changed value. The order matters as well: ranking takes the first row with a lower
    // score.
    const Rows expected = {
        {"ZAPPER ZED", 10, 2000000}, {"DUST DEVIL", 9, 1700000}, {"ORBIT OTTO", 8, 1500000},
        {"METEOR MAX", 7, 1300000},  {"Z-RAY", 6, 1000000},      {"PIXEL PANDA", 5, 700000},
        {"TOBRIN", 4, 500000},       {"QUILLO", 3, 100000},      {"BRIXEL", 2, 20000},
        {"DUKE VOID", 1, 5000},
    };
    EXPECT_EQ(defaultHighscores(), expected);
}

// ------------------------------------------------------------------ reader ----

TEST(HighscoreReader, UsableDocuments) {
    // Raw strings hand their backslashes to the decoder untouched, while in ordinary literals the
    // compiler resolves them. A literal is split after \xFF because a hex escape would take the
    // following b as one more digit. In the case of two high surrogates, the first stands alone
    // and becomes U+FFFD, and the second pairs with the low one. The deepest nesting accepted is
    // 64: the outer array, the row object and 62 inner arrays.
    struct Case {
        const char* what;
        std::string doc;
        Rows rows;
    } cases[] = {
        {"plain", R"([{"Name":"A","Level":2,"Score":30},{"Name":"B","Level":1,"Score":40}])",
         {{"A", 2, 30}, {"B", 1, 40}}},
        {"null document", "null", {}},
        {"null with blanks", " \n null \t", {}},
        {"empty array", "[]", {}},
        {"keys in any letter case", R"([{"nAmE":"x","LEVEL":3,"score":9}])", {{"x", 3, 9}}},
        {"other keys ignored", R"([{"Name":"x","Color":[1,{"a":2}],"Level":1,"Score":2,"Names":5}])",
         {{"x", 1, 2}}},
        {"missing keys stay empty", R"([{}, {"Score":7}])", {{"", 0, 0}, {"", 0, 7}}},
        {"null values count as missing", R"([{"Name":null,"Level":null,"Score":null}])", {{"", 0, 0}}},
        // Of keys that differ only in case the last one counts, however it
        // is spelled: one rule for every file the game reads.
        {"of two spellings the last counts", R"([{"Score":2,"score":1}])", {{"", 0, 1}}},
        {"of two spellings the last counts, exact last", R"([{"score":1,"Score":2}])", {{"", 0, 2}}},
        {"of three spellings the last counts", R"([{"score":1,"SCORE":2,"sCORE":3}])", {{"", 0, 3}}},
        {"duplicate exact key: the last", R"([{"Level":1,"Level":4}])", {{"", 4, 0}}},
        {"a later null does not hide a value", R"([{"Score":5,"score":null}])", {{"", 0, 5}}},
        {"kept in file order, not sorted", R"([{"Score":1},{"Score":5},{"Score":3}])",
         {{"", 0, 1}, {"", 0, 5}, {"", 0, 3}}},
        {"more than ten rows kept",
         "[" + [] {
             std::string s;
             // The comma goes before each row but the first, since a trailing one would make the
             // document unusable.
             for (int i = 0; i < 12; i++) s += (i ? "," : "") + std::string("{\"Score\":") + std::to_string(i) + "}";
             return s;
         }() + "]",
         [] {
             Rows r;
             // All twelve rows are expected back. Reading does not shorten a table; the cut to ten
             // happens when an entry is inserted.
             for (int i = 0; i < 12; i++) r.push_back({"", 0, i});
             return r;
         }()},
        {"int64 limits", R"([{"Level":-9223372036854775808,"Score":9223372036854775807}])",
         {{"", INT64_MIN, INT64_MAX}}},
        {"minus zero", R"([{"Score":-0}])", {{"", 0, 0}}},
        {"escapes decoded", R"([{"Name":"\u003c\u00e9\n\"\\\ud83d\ude00"}])", {{"<\xC3\xA9\n\"\\\xF0\x9F\x98\x80", 0, 0}}},
        {"stray byte in a name becomes U+FFFD", "[{\"Name\":\"a\xFF" "b\"}]", {{"a" + kFFFD + "b", 0, 0}}},
        {"byte order mark ignored", "\xEF\xBB\xBF[]", {}},
        // An escaped lone surrogate reads as U+FFFD, as a stray byte does.
        {"lone high surrogate", R"([{"Name":"\ud800"}])", {{kFFFD, 0, 0}}},
        {"lone low surrogate", R"([{"Name":"a\uDC00b"}])", {{"a" + kFFFD + "b", 0, 0}}},
        {"high surrogate before a non-surrogate", R"([{"Name":"\ud800\u0041"}])", {{kFFFD + "A", 0, 0}}},
        {"two highs, then a low", R"([{"Name":"\ud800\ud83d\ude00"}])", {{kFFFD + "\xF0\x9F\x98\x80", 0, 0}}},
        {"surrogate in a key", R"([{"\udc00":1,"Score":2}])", {{"", 0, 2}}},
        {"escaped backslash before ud800 is text", R"([{"Name":"\\ud800"}])", {{"\\ud800", 0, 0}}},
        {"nested 64 deep", "[{\"x\":" + std::string(62, '[') + std::string(62, ']') + ",\"Score\":1}]", {{"", 0, 1}}},
    };
    for (const auto& c : cases) {
        // The row placed here beforehand has to vanish: a successful decode replaces the old
        // contents, even with an empty table, and does not append to them.
        Rows rows = {{"untouched", 1, 1}};
        EXPECT_TRUE(decodeHighscores(c.doc, rows)) << c.what;
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST(HighscoreReader, UnusableDocuments) {
    // Used once unclosed and once with matching brackets. The well-formed one has to fail as well,
    // so depth alone is enough to refuse a document.
    const std::string deep(20000, '[');
    const std::string deeper(100000, '[');
    const std::string closed(100000, ']');
    // Numbers must be written as integers and fit into 64 signed bits: 1.0 and 1e3 are refused
    // although their values are whole, and 9223372036854775808, one above the maximum, is neither
    // wrapped nor clamped. The string with a zero byte passes its length, as the constructor would
    // otherwise stop at that byte. The nested case has 1 + 1 + 63 = 65 levels, and the last
    // document is 1048578 bytes long, two more than 1 MiB.
    const std::string cases[] = {
        // wrong kinds
        R"([{"Score":1.5}])",
        R"([{"Score":"abc"}])",
        R"([{"Score":"100"}])",
        R"([{"Level":1.0}])",
        R"([{"Level":1e3}])",
        R"([{"Score":9223372036854775808}])",
        R"([{"Score":-9223372036854775809}])",
        R"([{"Score":18446744073709551616}])",
        R"([{"Score":true}])",
        R"([{"Score":[1]}])",
        R"([{"Score":{}}])",
        R"([{"Name":5}])",
        R"([{"Name":false}])",
        R"([{"Name":["a"]}])",
        R"([{"Name":{"x":"y"}}])",
        R"([{"Score":5,"score":"x"}])",  // a wrong kind also where it would not be picked
        R"([{"Name":"ok","Score":1},{"Score":2.5}])",  // one bad row spoils the file
        // elements that are not objects
        "[5]",
        "[null]",
        "[[]]",
        R"(["Name"])",
        R"([{"Score":1},7])",
        // top levels that are not an array or null
        "{}",
        R"({"Name":"a","Level":1,"Score":1})",
        R"("text")",
        "5",
        "true",
        // not JSON at all
        "",
        "   \n",
        "[",
        "[{",
        R"([{"Name":"a")",
        "[{\"Name\":\"a\",}]",
        "[1,]",
        "[] x",
        "[][]",
        "// note\n[]",
        "['a']",
        "[NaN]",
        "[{\"Score\":01}]",
        "[{\"Name\":\"tab\tinside\"}]",
        "[{\"Name\":\"\\x41\"}]",
        "\xFF[]",
        std::string("[\0]", 3),
        deep,
        deep + std::string(20000, ']'),
        // 65 levels: one more than a stored file may have
        "[{\"x\":" + std::string(63, '[') + std::string(63, ']') + ",\"Score\":1}]",
        // a deep value followed by another key once overflowed the stack
        "[{\"x\": " + deeper + closed + ", \"Name\": \"A\"}]",
        // larger than 1 MiB, if only by blanks
        "[]" + std::string(1 << 20, ' '),
    };
    for (const auto& doc : cases) {
        // A failed decode must leave the caller's rows as they were. The document with a good
        // first row and a bad second one checks that no part of a table gets through.
        Rows rows = {{"untouched", 1, 1}};
        // Only the first 60 characters are printed, because some documents run to 100000
        // characters and more.
        EXPECT_FALSE(decodeHighscores(doc, rows)) << doc.substr(0, 60);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ(rows, (Rows{{"untouched", 1, 1}})) << doc.substr(0, 60);
    }
}

TEST(HighscoreLoad, MissingFileGivesDefaults) {
    fakes::MemFiles files;
    EXPECT_EQ(LoadHighscores(files), defaultHighscores());
    // The file is read exactly once, and its absence is learned from that read.
    EXPECT_EQ(files.reads, std::vector<std::string>{"highscore.json"});
}

TEST(HighscoreLoad, UnusableFileGivesDefaultsAndStaysUntouched) {
    for (const char* doc : {R"([{"Score":1.5}])", R"([{"Score":"abc"}])", "{", "{}"}) {
        fakes::MemFiles files;
        files.files["highscore.json"] = doc;
        EXPECT_EQ(LoadHighscores(files), defaultHighscores()) << doc;
        // Loading falls back to the defaults but does not repair the file. The damaged contents
        // stay in place until a save moves them aside.
        EXPECT_TRUE(files.writes.empty()) << doc;
        EXPECT_EQ(files.files["highscore.json"], doc);
    }
}

TEST(HighscoreLoad, FileRowsAsStored) {
    fakes::MemFiles files;
    // The lower score comes first on purpose: a loaded table is neither sorted nor checked for
    // order.
    files.files["highscore.json"] = R"([{"Name":"B","Level":1,"Score":5},{"Name":"A","Level":2,"Score":50}])";
    EXPECT_EQ(LoadHighscores(files), (Rows{{"B", 1, 5}, {"A", 2, 50}}));
    // A null document is usable and means a table without rows, so it must not bring the defaults
    // back as a missing file does.
    files.files["highscore.json"] = "null";
    EXPECT_TRUE(LoadHighscores(files).empty());
}

// ------------------------------------------------------------------ writer ----

TEST(HighscoreWriter, ExactLayout) {
    // The second row shows that an empty name, a negative level and a zero score are written out
    // and not left away.
    const Rows rows = {{"ZAPPER ZED", 10, 2000000}, {"", -1, 0}};
    const std::string expected =
        "[\n"
        "  {\n"
        "    \"Name\": \"ZAPPER ZED\",\n"
        "    \"Level\": 10,\n"
        "    \"Score\": 2000000\n"
        "  },\n"
        "  {\n"
        "    \"Name\": \"\",\n"
        "    \"Level\": -1,\n"
        "    \"Score\": 0\n"
        "  }\n"
        "]";
    EXPECT_EQ(encodeHighscores(rows), expected);
}

// An empty table has no line break between its brackets, unlike a table with rows.
TEST(HighscoreWriter, EmptyTable) { EXPECT_EQ(encodeHighscores({}), "[]"); }

TEST(HighscoreWriter, OneRowNoTrailingLineEnd) {
    EXPECT_EQ(encodeHighscores({{"A", 1, 2}}),
              "[\n  {\n    \"Name\": \"A\",\n    \"Level\": 1,\n    \"Score\": 2\n  }\n]");
}

TEST(HighscoreWriter, NameEscapes) {
    struct Case {
        std::string name;
        std::string written;  // between the quotes
    } cases[] = {
        {"plain NAME 1-2", "plain NAME 1-2"},
        {"<b>&amp;", "\\u003cb\\u003e\\u0026amp;"},
        {"say \"hi\" \\ /", "say \\\"hi\\\" \\\\ /"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {std::string("\0\x01\x1f\x0b", 4), "\\u0000\\u0001\\u001f\\u000b"},
        {"\x7f", "\x7f"},
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a\\u2028b\\u2029c"},
        {"\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA"},  // neighbours stay raw
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // Bytes that are not valid UTF-8: one U+FFFD per bad byte.
        {"a\xFF" "b", "a" + kFFFD + "b"},
        {"\x80", kFFFD},
        {"\xC0\x80", kFFFD + kFFFD},                          // overlong
        {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},              // surrogate
        {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // above U+10FFFF
        {"\xE2\x82", kFFFD + kFFFD},                          // cut short at the end
        {"\xE2\x82<", kFFFD + kFFFD + "\\u003c"},
        {"\xE2\x80", kFFFD + kFFFD},  // half a line separator
    };
    for (const auto& c : cases) {
        // Level and score are fixed at 0, so the written name is the only part that differs
        // between the cases.
        const std::string expected =
            "[\n  {\n    \"Name\": \"" + c.written + "\",\n    \"Level\": 0,\n    \"Score\": 0\n  }\n]";
        EXPECT_EQ(encodeHighscores({{c.name, 0, 0}}), expected) << c.name;
    }
}

TEST(HighscoreWriter, ReadsBackWhatItWrote) {
    Rows rows = defaultHighscores();
    // The name mixes characters that need escaping with one that stays raw, and the numbers are
    // the two 64-bit limits. It holds valid UTF-8 only, because a bad byte would come back as
    // U+FFFD and not match.
    rows.push_back({"<&> \"q\" \\ \n\t\xE2\x80\xA8\xC3\xA9", INT64_MIN, INT64_MAX});
    Rows back;
    ASSERT_TRUE(decodeHighscores(encodeHighscores(rows), back));
    EXPECT_EQ(back, rows);
}

TEST(HighscoreSave, WritesCrashSafelyToTheFile) {
    SpyFiles files;
    SaveHighscores(files, {{"A", 3, 7}});
    // Exactly one crash-safe write and no plain one: a plain write beforehand or afterwards would
    // open a moment in which the table could be lost.
    EXPECT_EQ(files.atomicWrites, 1);
    EXPECT_EQ(files.plainWrites, 0);
    EXPECT_EQ(files.files["highscore.json"], encodeHighscores({{"A", 3, 7}}));
}

TEST(HighscoreSave, FailureIsIgnored) {
    fakes::MemFiles files;
    files.failWrites = true;
    SaveHighscores(files, defaultHighscores());  // must simply return
    // The attempt is recorded even though it fails, which tells a failed save apart from one that
    // was never tried. The next check shows that nothing was stored.
    EXPECT_EQ(files.writes, std::vector<std::string>{"highscore.json"});
    EXPECT_TRUE(files.files.empty());
}

TEST(HighscoreSave, AnUnusableTableIsKeptBesideBeforeItIsReplaced) {
    const std::string usable = encodeHighscores({{"OLD", 1, 5}});
    // Well-formed JSON, but a score of 1.5 is no integer, so the decoder refuses the whole table
    // although a person could still read it.
    const std::string unusable = R"([{"Name":"MINE","Score":1.5}])";
    const std::string table = encodeHighscores({{"NEW", 2, 9}});
    const std::string file = "highscore.json", kept = "highscore.json.unreadable";
    using Disk = std::map<std::string, std::string>;
    Disk allTaken = {{file, unusable}};
    // Occupies each name that keptName can give, so no place is left for another copy. The cases
    // below show the order in which names are tried: the bare suffix first, then .1, .2 and so on.
    for (int n = 0; n < Files::kKeptNames; n++) allTaken[Files::keptName(file, ".unreadable", n)] = "earlier";
    struct Case {
        const char* what;
        Disk before;
        // Makes setting the old file aside fail. The new table is then given up, because writing
        // it would destroy the only copy of the old contents. With a usable file the flag has no
        // effect, as no copy is attempted.
        bool keepFails;
        Disk after;  // every file there afterwards
    } cases[] = {
        {"no file", {}, false, {{file, table}}},
        {"usable file", {{file, usable}}, false, {{file, table}}},
        {"unusable file", {{file, unusable}}, false, {{file, table}, {kept, unusable}}},
        {"not JSON at all", {{file, "\x89PNG"}}, false, {{file, table}, {kept, "\x89PNG"}}},
        {"an earlier copy stays, the new one goes beside it",
         {{file, unusable}, {kept, "first"}},
         false,
         {{file, table}, {kept, "first"}, {kept + ".1", unusable}}},
        {"the first free name is taken",
         {{file, unusable}, {kept, "first"}, {kept + ".1", "second"}, {kept + ".3", "fourth"}},
         false,
         {{file, table}, {kept, "first"}, {kept + ".1", "second"}, {kept + ".2", unusable}, {kept + ".3", "fourth"}}},
        {"every name taken: nothing saved", allTaken, false, allTaken},
        {"no copy can be made: nothing saved", {{file, unusable}}, true, {{file, unusable}}},
        {"a usable file needs no copy", {{file, usable}}, true, {{file, table}}},
    };
    for (const auto& c : cases) {
        fakes::MemFiles files;
        files.files = c.before;
        files.failKeepAside = c.keepFails;
        SaveHighscores(files, {{"NEW", 2, 9}});
        // Comparing the whole disk also catches stray files, overwritten earlier copies and a copy
        // made without need.
        EXPECT_EQ(files.files, c.after) << c.what;
    }
}

// ------------------------------------------------------- storing an entry ----

namespace {

// The default table with `entry` at `index` (from 0), cut to ten rows.
Rows defaultsWith(int64_t index, const HighscoreEntry& entry) {
    return InsertHighscore(defaultHighscores(), index, entry);
}

}  // namespace

TEST(HighscoreStore, TheEntryGoesIntoTheTableAsStoredNow) {
    // This game read the default table at start; its score ranks 4th there.
    const HighscoreEntry mine{"MINE", 5, 1400000};
    // The first outranks mine and takes index 3, which pushes mine to 4. The second, with 800000,
    // ranks at index 5 in the defaults, so mine still goes to 3.
    const HighscoreEntry better{"OTHER", 6, 1450000}, worse{"OTHER", 2, 800000};
    const std::string damaged = R"([{"Name":"MINE","Score":1.5}])";
    Rows full;
    // The scores run from 9000000 down to 8999991, so all ten rows beat the entry and leave it no
    // place.
    for (int i = 0; i < 10; i++) full.push_back({"BEST" + std::to_string(i), 9, 9000000 - i});
    Rows twelve = defaultHighscores();
    // Two better rows in front move the rank of mine from 3 to 5. Inserting makes thirteen rows,
    // of which ten remain.
    twelve.insert(twelve.begin(), {{"TOP", 15, 5000000}, {"TOP2", 15, 4000000}});
    // Both rows beat the entry, but the table has free places, so it goes to index 2, right behind
    // them.
    const Rows shortBetter = {{"TOP", 15, 5000000}, {"TOP2", 15, 4000000}};
    const std::string file = "highscore.json", kept = "highscore.json.unreadable";
    using Disk = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        std::optional<std::string> stored;  // nullopt: no file
        // What an earlier damaged table left under the first kept name, or nullopt if that name is
        // free.
        std::optional<std::string> keptBefore;
        // A refused lock must not cost the player the entry: the table is still read, merged and
        // written, only without protection from other running games.
        bool lockRefused;
        Rows shown;  // the table the game then holds
        Disk after;  // every file there afterwards
    } cases[] = {
        {"unchanged since it was read", encodeHighscores(defaultHighscores()), std::nullopt, false,
         defaultsWith(3, mine), {{file, encodeHighscores(defaultsWith(3, mine))}}},
        {"another game stored a better score at the same rank", encodeHighscores(defaultsWith(3, better)),
         std::nullopt, false, InsertHighscore(defaultsWith(3, better), 4, mine),
         {{file, encodeHighscores(InsertHighscore(defaultsWith(3, better), 4, mine))}}},
        {"another game stored a lower score", encodeHighscores(defaultsWith(5, worse)), std::nullopt, false,
         InsertHighscore(defaultsWith(5, worse), 3, mine),
         {{file, encodeHighscores(InsertHighscore(defaultsWith(5, worse), 3, mine))}}},
        {"other games filled the table with better scores: it no longer enters", encodeHighscores(full),
         std::nullopt, false, full, {{file, encodeHighscores(full)}}},
        {"an empty table stored: it takes the entry", "[]", std::nullopt, false, Rows{mine},
         {{file, encodeHighscores({mine})}}},
        {"a null table stored: it takes the entry", "null", std::nullopt, false, Rows{mine},
         {{file, encodeHighscores({mine})}}},
        {"a short table of better scores: the entry goes at its end", encodeHighscores(shortBetter),
         std::nullopt, false, InsertHighscore(shortBetter, 2, mine),
         {{file, encodeHighscores(InsertHighscore(shortBetter, 2, mine))}}},
        {"more than ten rows stored: cut to ten", encodeHighscores(twelve), std::nullopt, false,
         InsertHighscore(twelve, 5, mine), {{file, encodeHighscores(InsertHighscore(twelve, 5, mine))}}},
        {"the lock refused: stored all the same", encodeHighscores(defaultsWith(3, better)), std::nullopt, true,
         InsertHighscore(defaultsWith(3, better), 4, mine),
         {{file, encodeHighscores(InsertHighscore(defaultsWith(3, better), 4, mine))}}},
        {"no file: the game's own table", std::nullopt, std::nullopt, false, defaultsWith(3, mine),
         {{file, encodeHighscores(defaultsWith(3, mine))}}},
        {"a damaged file is kept, then the game's own table saved", damaged, std::nullopt, false,
         defaultsWith(3, mine), {{file, encodeHighscores(defaultsWith(3, mine))}, {kept, damaged}}},
        {"a damaged file beside an earlier copy", damaged, "earlier", false, defaultsWith(3, mine),
         {{file, encodeHighscores(defaultsWith(3, mine))}, {kept, "earlier"}, {kept + ".1", damaged}}},
    };
    for (const auto& c : cases) {
        fakes::MemFiles files;
        if (c.stored) files.files[file] = *c.stored;
        if (c.keptBefore) files.files[kept] = *c.keptBefore;
        files.failLock = c.lockRefused;
        // The table and the index 3 passed in are what the game knew at its start. Where the
        // stored file is usable they give way to its rows and a rank worked out anew, so scores of
        // other games are kept. They count only when the file is missing or damaged.
        EXPECT_EQ(StoreHighscore(files, defaultHighscores(), 3, mine), c.shown) << c.what;
        EXPECT_EQ(files.files, c.after) << c.what;
    }
}

TEST(HighscoreStore, ReadsInsertsAndWritesUnderTheLock) {
    const HighscoreEntry mine{"MINE", 5, 1400000};
    // Reading and writing lie between lock and unlock, so another game that takes the lock cannot
    // store a score in between and have it overwritten. A damaged file is set aside before the
    // write, for afterwards its contents would be gone. The file is read once in each case, even
    // when it turns out unusable. When nothing is to be written, the lock is still released; when
    // it was refused, there is no unlock either.
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool lockRefused;
        std::vector<std::string> journal;
    } cases[] = {
        {"a usable table", encodeHighscores(defaultHighscores()), false,
         {"lock highscore.json.lock", "read highscore.json", "write highscore.json", "unlock highscore.json.lock"}},
        {"no entry to add: nothing written", encodeHighscores(Rows(10, {"A", 1, 9000000})), false,
         {"lock highscore.json.lock", "read highscore.json", "unlock highscore.json.lock"}},
        {"a damaged table", "{", false,
         {"lock highscore.json.lock", "read highscore.json", "keep highscore.json as highscore.json.unreadable",
          "write highscore.json", "unlock highscore.json.lock"}},
        {"the lock refused", encodeHighscores(defaultHighscores()), true,
         {"read highscore.json", "write highscore.json"}},
    };
    for (const auto& c : cases) {
        fakes::MemFiles files;
        if (c.stored) files.files["highscore.json"] = *c.stored;
        files.failLock = c.lockRefused;
        (void)StoreHighscore(files, defaultHighscores(), 3, mine);
        EXPECT_EQ(files.journal, c.journal) << c.what;
    }
}

TEST(HighscoreStore, AFailedWriteKeepsTheEntryInTheTableShown) {
    const HighscoreEntry mine{"MINE", 5, 1400000}, other{"OTHER", 6, 1450000};
    fakes::MemFiles files;
    files.files["highscore.json"] = encodeHighscores(defaultsWith(3, other));
    files.failWrites = true;
    // The returned table holds both entries, the other game's at 3 and mine at 4, although the
    // disk keeps its old contents. The player sees the score even if it could not be saved.
    EXPECT_EQ(StoreHighscore(files, defaultHighscores(), 3, mine), InsertHighscore(defaultsWith(3, other), 4, mine));
    EXPECT_EQ(files.files["highscore.json"], encodeHighscores(defaultsWith(3, other)));
}

// ------------------------------------------------------- rank and insertion ----

TEST(HighscoreRankTest, FirstRowWithALowerScoreOrTheEndOfAShortTable) {
    const Rows defaults = defaultHighscores();
    const Rows empty;
    const Rows shortTable = {{"", 0, 100}, {"", 0, 50}};
    const Rows unsorted = {{"", 0, 50}, {"", 0, 10}, {"", 0, 60}};
    const Rows nine(defaults.begin(), defaults.begin() + 9);
    Rows twelve = defaults;
    // Two rows beyond the tenth, both above the score of 1 tried below. Such a table counts as
    // full, and its length of 12 must not come out as a rank.
    twelve.insert(twelve.end(), {{"", 0, 10}, {"", 0, 5}});
    struct Case {
        const char* what;
        // A reference to one of the tables above, which therefore have to outlive the cases.
        const Rows& rows;
        int64_t score, rank;
    } cases[] = {
        {"beats the best", defaults, 2000001, 0},
        {"equal to the best ranks below it", defaults, 2000000, 1},
        {"between rows", defaults, 1600000, 2},
        {"just beats the tenth", defaults, 5001, 9},
        {"equal to the tenth does not enter", defaults, 5000, -1},
        {"zero never enters the defaults", defaults, 0, -1},
        {"short table, between", shortTable, 60, 1},
        // A table with free rows takes a score below all of its rows, at
        // its end; a full one does not.
        {"short table, below all rows: at the end", shortTable, 40, 2},
        {"short table, equal to the last row: below it", shortTable, 50, 2},
        {"nine rows, below all: the tenth", nine, 0, 9},
        {"empty table: the first row", empty, 1000000, 0},
        {"empty table, a score of 0", empty, 0, 0},
        {"more than ten rows, below all: does not enter", twelve, 1, -1},
        {"unsorted: first row with a smaller score", unsorted, 30, 1},
        {"unsorted: beats the first", unsorted, 55, 0},
        {"unsorted, below all: at the end", unsorted, 5, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(HighscoreRank(c.rows, c.score), c.rank) << c.what;
}

TEST(HighscoreInsert, InsertsAndCutsToTen) {
    const HighscoreEntry me{"ME", 3, 42};
    const Rows defaults = defaultHighscores();

    Rows r = InsertHighscore(defaults, 0, me);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[0], me);
    EXPECT_EQ(r[1], defaults[0]);
    EXPECT_EQ(r[9], defaults[8]);  // the former tenth row is gone

    // The last index of a full table: the entry takes the place of the tenth row, and the nine
    // above stay where they are.
    r = InsertHighscore(defaults, 9, me);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[8], defaults[8]);
    EXPECT_EQ(r[9], me);

    const Rows three = {{"a", 1, 30}, {"b", 1, 20}, {"c", 1, 10}};
    EXPECT_EQ(InsertHighscore(three, 1, me), (Rows{three[0], me, three[1], three[2]}));
    // An index equal to the number of rows is valid and appends. That is the rank a short table
    // gives to a score below all of its rows.
    EXPECT_EQ(InsertHighscore(three, 3, me), (Rows{three[0], three[1], three[2], me}));
    EXPECT_EQ(InsertHighscore({}, 0, me), (Rows{me}));

    Rows twelve;
    for (int i = 0; i < 12; i++) twelve.push_back({"r" + std::to_string(i), 1, 100 - i});
    r = InsertHighscore(twelve, 0, me);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[0], me);
    // Thirteen rows are cut to ten, so three of the old ones go: the entry and the first nine,
    // indices 0 to 8, remain.
    EXPECT_EQ(r[9], twelve[8]);

    // An index outside 0 to the number of rows leaves the table as it is. Since -1 is what
    // HighscoreRank returns for a score that does not enter, a rank can be passed on without
    // checking it first.
    EXPECT_EQ(InsertHighscore(three, -1, me), three);
    EXPECT_EQ(InsertHighscore(three, 4, me), three);
}

// Takes one entry the whole way: defaults for the missing file, rank, insertion, save and decoding
// of the stored text. The default row of 5000 points is the one pushed out, so the ninth default
// row ends up last.
TEST(HighscoreInsert, NewEntryAfterMissingFileWritesTenRows) {
    fakes::MemFiles files;
    Rows table = LoadHighscores(files);
    const int64_t rank = HighscoreRank(table, 1400000);
    ASSERT_EQ(rank, 3);
    table = InsertHighscore(table, rank, {"NEW", 4, 1400000});
    SaveHighscores(files, table);
    Rows back;
    ASSERT_TRUE(decodeHighscores(files.files["highscore.json"], back));
    ASSERT_EQ(back.size(), 10u);
    EXPECT_EQ(back[3], (HighscoreEntry{"NEW", 4, 1400000}));
    EXPECT_EQ(back[9], defaultHighscores()[8]);
}

// ------------------------------------------------------------ score format ----

TEST(FormatScore, GroupsOfThreeDigits) {
    // Scores are padded with zeros to seven digits and get a dot before the last three and before
    // the last six. Further digits widen the front group without more dots, as in 1000.000.000.
    // Negative scores show as zero, including INT64_MIN, whose positive counterpart would not fit
    // into 64 bits.
    struct Case {
        int64_t score;
        const char* text;
    } cases[] = {
        {0, "0.000.000"},
        {-1, "0.000.000"},
        {INT64_MIN, "0.000.000"},
        {7, "0.000.007"},
        {999, "0.000.999"},
        {1000, "0.001.000"},
        {5000, "0.005.000"},
        {999999, "0.999.999"},
        {1000000, "1.000.000"},
        {2000000, "2.000.000"},
        {12345678, "12.345.678"},
        {1000000000, "1000.000.000"},
        {INT64_MAX, "9223372036854.775.807"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatScore(c.score), c.text) << c.score;
}

// ----------------------------------------------------------------- charset ----

TEST(HighscoreCharset, OrderAndLookup) {
    // The order is fixed here because name entry works with positions: 26 letters, the blank at
    // 26, the dash at 27 and the digits from 28 to 37.
    EXPECT_EQ(HighscoreNameCharset, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ -0123456789");
    EXPECT_EQ(indexOfRune(HighscoreNameCharset, U'A'), 0);
    EXPECT_EQ(indexOfRune(HighscoreNameCharset, U' '), 26);
    EXPECT_EQ(indexOfRune(HighscoreNameCharset, U'-'), 27);
    EXPECT_EQ(indexOfRune(HighscoreNameCharset, U'9'), 37);
    // The result for a character that is not in the set equals the index of A, so it does not tell
    // the two apart. Lower-case letters are not in the set.
    EXPECT_EQ(indexOfRune(HighscoreNameCharset, U'a'), 0);  // absent
    EXPECT_EQ(indexOfRune(U"ABA", U'A'), 0);                // the first one
    EXPECT_EQ(blankHighscoreName(), std::u32string(16, U' '));
}

TEST(HighscoreUtf8, CodePointsToUtf8) {
    EXPECT_EQ(runesToUtf8(U"AZ -09"), "AZ -09");
    // Covers encodings of one, two, three and four bytes.
    EXPECT_EQ(runesToUtf8(U"\u00e9\u20ac\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(runesToUtf8(std::u32string{0xD800, 0x110000}), kFFFD + kFFFD);
}
