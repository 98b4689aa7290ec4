// Motion of rocks, bullets and pick-ups, the vector helpers and the ship
// outline reader.
#include <gtest/gtest.h>

#include <cmath>

#include "fakes.h"
#include "logic/world/sprite.h"

using namespace shardfall;

// Checks one motion step of rocks, bullets and pick-ups by setting fields on a lone object,
// calling Update with a scroll offset and comparing positions and angles. The vector helpers are
// called directly with numbers whose results can be worked out by hand. The outline reader runs on
// an in-memory file map: a test puts a document under a path, loads it, then looks at the points
// or at the error text.
TEST(RockMotion, FoldsAngleIntoZeroToTwoPi) {
    struct Case {
        double angle, speed, expected;
    } cases[] = {
        {6.28, 0.01, 6.29 - kTwoPi},
        {0.0, -0.01, kTwoPi - 0.01},
        {kTwoPi - 0.5, 0.5, kTwoPi},  // lands exactly on 2π: stays
        {0.5, -0.5, 0.0},             // lands exactly on 0: stays
    };
    // The first two rows step past an end and come back by one full turn: 6.28 + 0.01 = 6.29 is
    // above 2π (about 6.2832), which leaves about 0.0068. The last two need strict comparisons at
    // both ends.
    for (const auto& c : cases) {
        Rock rock;
        rock.sprite.angle = c.angle;
        rock.rotationSpeed = c.speed;
        rock.Update(0, 0);
        EXPECT_DOUBLE_EQ(rock.sprite.angle, c.expected) << c.angle << " + " << c.speed;
    }
}

TEST(RockMotion, MovesByOwnVelocityPlusScroll) {
    Rock rock;
    rock.sprite.posX = 10;
    rock.sprite.posY = -5;
    rock.velocityX = 1.5;
    rock.velocityY = -2;
    rock.Update(0, 0);
    EXPECT_DOUBLE_EQ(rock.sprite.posX, 11.5);
    EXPECT_DOUBLE_EQ(rock.sprite.posY, -7);
    // Scroll comes on top of the rock's own velocity: 11.5 + 1.5 + 3 = 16 and -7 - 2 + 4 = -5.
    rock.Update(3, 4);
    EXPECT_DOUBLE_EQ(rock.sprite.posX, 16);
    EXPECT_DOUBLE_EQ(rock.sprite.posY, -5);
}

TEST(BulletMotion, MovesAndNeverTurns) {
    Bullet b;
    b.sprite.angle = 1.2;
    b.velocityX = 0;
    b.velocityY = -30;
    b.Update(2, 1);
    EXPECT_DOUBLE_EQ(b.sprite.posX, 2);
    EXPECT_DOUBLE_EQ(b.sprite.posY, -29);
    EXPECT_DOUBLE_EQ(b.sprite.angle, 1.2);
}

TEST(ExtraMotion, RingsFollowAndCounterRotate) {
    Extra e;
    e.sprite.posX = 100;
    e.sprite.posY = 50;
    e.velocityX = -1;
    e.velocityY = 0.5;
    e.rotationSpeed = 0.01;
    e.Update(2, 2);
    EXPECT_DOUBLE_EQ(e.sprite.posX, 101);
    EXPECT_DOUBLE_EQ(e.sprite.posY, 52.5);
    // The rings' positions were never set here, so finding them at 101 and 52.5 shows that Update
    // places them on the main sprite instead of moving each from where it was.
    EXPECT_DOUBLE_EQ(e.spriteInner.posX, 101);
    EXPECT_DOUBLE_EQ(e.spriteInner.posY, 52.5);
    EXPECT_DOUBLE_EQ(e.spriteOutter.posX, 101);
    EXPECT_DOUBLE_EQ(e.spriteOutter.posY, 52.5);
    // The inner ring turns backwards from 0, so its -0.1 is folded to just under a full turn.
    EXPECT_DOUBLE_EQ(e.spriteInner.angle, kTwoPi - 0.1);
    EXPECT_DOUBLE_EQ(e.spriteOutter.angle, 0.1);
    EXPECT_DOUBLE_EQ(e.sprite.angle, 0.01);
    // A further 100 steps of 0.1 turn each ring by about 10 radians, more than one turn, so both
    // have to fold on the way.
    for (int i = 0; i < 100; i++) e.Update(0, 0);
    EXPECT_GE(e.spriteInner.angle, 0);
    EXPECT_LE(e.spriteOutter.angle, kTwoPi);
}

TEST(VectorOps, LongerThanIsStrict) {
    // 12² + 16² = 400, so the length is exactly 20, and an equal length does not count as longer.
    EXPECT_FALSE(vecLongerThan(12, 16, 20));
    EXPECT_TRUE(vecLongerThan(12, 16.01, 20));
}

TEST(VectorOps, NormalizeAndRotate) {
    double x, y;
    // The input has length 50, so both parts are scaled by 20 / 50 = 0.4.
    normalizeVec(30, 40, 20, x, y);
    EXPECT_DOUBLE_EQ(x, 12);
    EXPECT_DOUBLE_EQ(y, 16);
    rotateVec(1, 0, kPi / 2, x, y);  // right turns to down the screen
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 1, 1e-15);
}

TEST(CollisionPolygon, ReadsPointsInOrder) {
    fakes::MemFiles files;
    // Covers keys in either case, an unknown key that is skipped, and a coordinate left out, which
    // reads as 0.
    files.files["p.json"] = R"([{"X": -0.8, "Y": 0}, {"x": 0.5, "y": -1, "Z": 7}, {"Y": 0.25}])";
    auto r = LoadCollisionPolygon(files, "p.json");
    ASSERT_TRUE(r.ok()) << r.error().text;
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[0], (Vector{-0.8, 0}));
    EXPECT_EQ((*r)[1], (Vector{0.5, -1}));
    EXPECT_EQ((*r)[2], (Vector{0, 0.25}));
}

TEST(CollisionPolygon, NullAndEmptyGiveNoOutline) {
    for (const char* doc : {"null", "[]", " null \n"}) {
        fakes::MemFiles files;
        files.files["p.json"] = doc;
        auto r = LoadCollisionPolygon(files, "p.json");
        ASSERT_TRUE(r.ok()) << doc;
        EXPECT_TRUE(r->empty()) << doc;
    }
}

TEST(CollisionPolygon, TheLastSpellingOfAKeyCounts) {
    fakes::MemFiles files;
    // The later x replaces the 2 with 1, while the later null leaves y at 3.
    files.files["p.json"] = R"([{"X": 2, "x": 1, "y": 3, "Y": null}])";
    auto r = LoadCollisionPolygon(files, "p.json");
    ASSERT_TRUE(r.ok()) << r.error().text;
    EXPECT_EQ(*r, (std::vector<Vector>{{1, 3}}));
}

TEST(CollisionPolygon, BadDocumentsAreErrorsNamingTheFile) {
    // The brackets are balanced, so the depth limit is what has to refuse this. A reader that
    // recursed once per bracket without a limit could exhaust the stack.
    const std::string deep = "[{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"X\": 1}]";
    struct Case {
        std::string doc;
        std::string error;  // after "parse p.json: ", or the whole text
    } cases[] = {
        {R"([{"X": "1", "Y": 0}])", "parse p.json: cannot read string as number X"},
        {R"([{"X": 1, "x": "1"}])", "parse p.json: cannot read string as number X"},
        {"", ""},
        {"[{\"X\": 1", ""},
        {"{\"X\": 1}", "parse p.json: cannot read object as a list of points"},
        {"[1, 2]", "parse p.json: cannot read number as a point"},
        {"[[1, 2]]", "parse p.json: cannot read array as a point"},
        {deep, "parse p.json: nested deeper than 64 levels"},
        {"[]" + std::string(1 << 20, ' '), "read p.json: file too large"},
    };
    for (const auto& c : cases) {
        fakes::MemFiles files;
        files.files["p.json"] = c.doc;
        auto r = LoadCollisionPolygon(files, "p.json");
        ASSERT_FALSE(r.ok()) << c.doc.substr(0, 40);
        // An empty expectation checks just the prefix, leaving the wording of the syntax error
        // open.
        if (c.error.empty()) {
            EXPECT_EQ(r.error().text.rfind("parse p.json: ", 0), 0u) << r.error().text;
        } else {
            EXPECT_EQ(r.error().text, c.error);
        }
    }
}

TEST(CollisionPolygon, MissingFileNamesPath) {
    fakes::MemFiles files;
    auto r = LoadCollisionPolygon(files, "assets/polylines/raumschiff.poly.json");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().text.find("assets/polylines/raumschiff.poly.json"), std::string::npos);
}
