// Sprite drawing with shape registration, and the in-game frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "affine_check.h"
#include "game_fixture.h"

using namespace shardfall;
using namespace fakes;

// A sprite's position counts from the screen's centre in playfield units, and the view scale
// shrinks it: x is 960 + 100 × 0.5 = 1010 and y is 540 − 40 × 0.5 = 520. The collision circle has
// to share that centre with the drawn picture, or hits would not match what the player sees.
TEST(SpriteDraw, WorkedExampleRockAtViewScaleHalf) {
    RecordingScreen screen(1920, 1080);
    Collider collider;
    auto rock = std::make_shared<Rock>();
    rock->sprite.posX = 100;
    rock->sprite.posY = -40;
    rock->sprite.scale = 0.4;
    rock->sprite.image = image("asteroid", 200, 100);
    // The factor applies to half the picture's width, so the radius is 200 / 2 × 0.95 × 0.4 × 0.5
    // = 19. The height of 100 plays no part.
    rock->sprite.collisionCircleRadius = 0.95;
    // The back pointer ties the circle to its rock, so that a hit can be traced to the object
    // behind the picture.
    rock->sprite.rock = rock.get();
    rock->sprite.Draw(screen, 0.5, &collider);
    ASSERT_EQ(collider.rockCircles.size(), 1u);
    const RockCircle& c = collider.rockCircles[0];
    EXPECT_EQ(c.r, 19.0f);  // the width alone sets the radius
    EXPECT_EQ(c.x, 1010.0f);
    EXPECT_EQ(c.y, 520.0f);
    EXPECT_EQ(c.rock, rock);
    ASSERT_EQ(screen.calls.size(), 1u);
    // The image centre lands on (1010, 520), at 0.2 of its pixel size.
    EXPECT_TRUE(mapsTo(screen.calls[0].transform, 100, 50, 1010, 520)) << "centre";
    // The corner lies half the picture away, 100 × 0.2 = 20 across and 50 × 0.2 = 10 down.
    // Together with the centre this checks the scale as well as the place.
    EXPECT_TRUE(mapsTo(screen.calls[0].transform, 0, 0, 1010 - 20, 520 - 10)) << "corner";
}

// Picture and outline must turn by the same angle about the same centre, here (500, 400). With y
// growing downwards, a clockwise quarter turn takes the offset (-100, 0) to (0, -100), so the nose
// goes from (400, 400) to (500, 300).
TEST(SpriteDraw, RotationIsClockwiseAndShapesFollowIt) {
    RecordingScreen screen(1000, 800);
    Collider collider;
    Sprite ship;
    ship.image = image("raumschiff", 200, 100);
    ship.scale = 1;
    ship.angle = kPi / 2;
    // Vertices are given relative to the picture's centre, with 1 meaning half its width along x:
    // (-1, 0) is the nose at pixel (0, 50).
    ship.collisionPolygon = {{-1, 0}, {1, 1}, {1, -1}};
    ship.Draw(screen, 1, &collider);
    // Nose at pixel (0, 50) points left unturned; turned by π/2 it points up.
    EXPECT_TRUE(mapsTo(screen.calls[0].transform, 0, 50, 500, 300)) << "nose";
    // An outline of n vertices gives n edges, each from one vertex to the next, so the first edge
    // starts at the nose.
    ASSERT_EQ(collider.shipLines.size(), 3u);
    EXPECT_NEAR(collider.shipLines[0].x1, 500, 1e-3);
    EXPECT_NEAR(collider.shipLines[0].y1, 300, 1e-3);
    // The last edge closes the outline back to the first vertex.
    EXPECT_NEAR(collider.shipLines[2].x2, 500, 1e-3);
    EXPECT_NEAR(collider.shipLines[2].y2, 300, 1e-3);
}

TEST(SpriteDraw, OutlineVertexCountsAndHiddenSprites) {
    RecordingScreen screen;
    Collider collider;
    Sprite s;
    s.image = image("raumschiff", 100, 100);
    s.scale = 1;
    s.collisionPolygon = {{0.5, 0.5}};
    s.Draw(screen, 1, &collider);
    ASSERT_EQ(collider.shipLines.size(), 1u);  // one vertex: one edge to itself
    EXPECT_EQ(collider.shipLines[0].x1, collider.shipLines[0].x2);
    // Draw adds to the collider and does not empty it, so the edge from the first outline must go
    // before the empty outline is checked.
    collider.Clear();
    s.collisionPolygon.clear();
    s.Draw(screen, 1, &collider);
    EXPECT_TRUE(collider.shipLines.empty());

    // Scale 0: nothing drawn or registered; an extra hides its rings too.
    auto extra = std::make_shared<Extra>();
    // The main sprite's scale stays at its default of 0, while both rings below get 0.3. If the
    // rings followed their own scale alone, they would show up here.
    extra->sprite.image = image("extra_point", 400, 400);
    // Through this pointer the extra's main sprite reaches the two rings, which is why a single
    // Draw call handles all three pictures.
    extra->sprite.extra = extra.get();
    extra->spriteInner.image = image("extra_inner", 400, 400);
    extra->spriteInner.scale = 0.3;
    extra->spriteOutter.image = image("extra_outter", 400, 400);
    extra->spriteOutter.scale = 0.3;
    screen.calls.clear();
    extra->sprite.Draw(screen, 1, &collider);
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_TRUE(collider.extraCircles.empty());
    // Visible: rings first, then the picture, one circle.
    extra->sprite.scale = 0.3;
    extra->sprite.collisionCircleRadius = 0.95;
    extra->sprite.Draw(screen, 1, &collider);
    EXPECT_EQ(screen.names(), (std::vector<std::string>{"extra_inner", "extra_outter", "extra_point"}));
    ASSERT_EQ(collider.extraCircles.size(), 1u);
    // The radius is 400 × 0.95 × 0.5 × 0.3 = 57, taken from the main sprite. The rings are drawn
    // but add no circle.
    EXPECT_FLOAT_EQ(collider.extraCircles[0].r, 400 * 0.95 * 0.5 * 0.3);
}

TEST(SpriteDraw, ScreenPositionSpritesKeepTheirPlace) {
    RecordingScreen screen(1920, 1080);
    Sprite boom;
    boom.image = image("explosion", 100, 100);
    // With this flag the position is already in screen pixels: no centre is added and the view
    // scale leaves it alone. The size still follows the view scale, 2 × 0.5 = 1, so the left edge
    // lies 50 pixels from the centre, at 250.
    boom.noRelativeCoords = true;
    boom.posX = 300;
    boom.posY = 200;
    boom.scale = 2;
    // A null collider is allowed and means that the sprite is drawn without registering a shape.
    boom.Draw(screen, 0.5, nullptr);
    EXPECT_TRUE(mapsTo(screen.calls[0].transform, 50, 50, 300, 200)) << "centre";
    EXPECT_TRUE(mapsTo(screen.calls[0].transform, 0, 50, 250, 200)) << "edge";  // scale 2 × view 0.5
}

TEST(Background, FoldsIntoOneTile) {
    struct Case {
        // Folding keeps the offset between -512 and 0, both ends included, by moving it one tile:
        // 300 − 512 = -212 and -1000 + 512 = -488. A positive offset would leave a gap at the left
        // or top edge.
        int64_t pos, folded;
    } cases[] = {{0, 0}, {-512, -512}, {1, 1 - 512}, {-513, -1}, {300, -212}, {-1000, -488}};
    for (const auto& c : cases) {
        GameFixture f;
        f->backgroundPosX = c.pos;
        f->backgroundPosY = c.pos;
        f->renderBackground(f.screen);
        EXPECT_EQ(f->backgroundPosX, c.folded) << c.pos;
        EXPECT_EQ(f->backgroundPosY, c.folded) << c.pos;
    }
}

// Tiles start at the folded offset and repeat every 512 until the screen is covered. A fifth
// column would start at 1948, beyond the width of 1920, and a fifth row at 1536, beyond the height
// of 1080.
TEST(Background, ColumnsAndRowsCoverTheScreen) {
    GameFixture f;
    f->backgroundPosX = -100;
    f->backgroundPosY = -512;
    f->renderBackground(f.screen);
    std::vector<double> xs, ys;
    for (const auto& call : f.screen.calls) {
        // The top row yields the column positions and the left column the row positions. Exact
        // comparison works because the offsets are whole numbers.
        if (call.transform.ty == -512) xs.push_back(call.transform.tx);
        if (call.transform.tx == -100) ys.push_back(call.transform.ty);
        EXPECT_EQ(call.transform.a, 1);  // unscaled, unrotated
        EXPECT_EQ(call.transform.b, 0);
    }
    EXPECT_EQ(xs, (std::vector<double>{-100, 412, 924, 1436}));
    EXPECT_EQ(ys, (std::vector<double>{-512, 0, 512, 1024}));
}

TEST(Frame, DrawsInOrderAndRegistersShapes) {
    GameFixture f;
    f.startGame();
    Game& g = *f;
    g.playfieldHalfWidth = 1920;
    g.playfieldHalfHeight = 1080;
    g.levels[0]->MaxRocks = 0;  // no rock of the tick's own
    g.addRock();
    g.addRock();
    g.addExtra(ExtraZoom);
    f.clock.advance(1000);
    f.keyboard.hold(Key::Space);
    f.update();
    ASSERT_EQ(g.bullets.size(), 1u);
    // The shield must end later than the current game time, or its picture would be missing from
    // the expected order.
    g.shieldTill = g.getTime() + 5000;
    // Pausing comes after the tick that fires the bullet. Draw then adds the pause text over a
    // frame that still holds every object.
    g.paused = true;
    f.screen.calls.clear();
    g.Draw(f.screen);

    // The background tiles are left out of the list, since their number depends on the screen's
    // size and the offset.
    std::vector<std::string> names;
    for (const auto& n : f.screen.names())
        if (n != "background") names.push_back(n);
    const std::vector<std::string> expectedStart = {"asteroid", "asteroid", "extra_inner", "extra_outter",
                                                    "extra_zoom", "bullet", "raumschiff", "extra_shield"};
    // This has to stop the test on a short list, because the next line reads eight names from its
    // start.
    ASSERT_GE(names.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8), expectedStart);
    EXPECT_EQ(f.screen.calls.front().name, "background");
    EXPECT_EQ(f.screen.texts().back().name, "tea break!");  // the pause text is the last thing drawn
    EXPECT_DOUBLE_EQ(g.playfieldHalfWidth, 1920);  // 1920 / (2 × 0.5)
    EXPECT_DOUBLE_EQ(g.playfieldHalfHeight, 1080);
    EXPECT_EQ(g.collider->rockCircles.size(), 2u);
    EXPECT_EQ(g.collider->extraCircles.size(), 1u);
    EXPECT_EQ(g.collider->bulletPoints.size(), 1u);
    EXPECT_EQ(g.collider->shipLines.size(), g.ship.collisionPolygon.size());
    // A second frame replaces the shapes rather than adding to them.
    g.Draw(f.screen);
    EXPECT_EQ(g.collider->rockCircles.size(), 2u);
}

// Positions of 700 and 400 measured from the screen's centre would land right of and below it, so
// finding the picture's middle at exactly (700, 400) shows that they are taken as pixels.
TEST(Frame, ExplosionRegistersNothingAndIgnoresTheViewOrigin) {
    GameFixture f;
    f.startGame();
    Game& g = *f;
    g.explosion.scale = 1;
    g.explosion.posX = 700;
    g.explosion.posY = 400;
    f.screen.calls.clear();
    g.Draw(f.screen);
    auto boom = f.screen.images("explosion");
    ASSERT_EQ(boom.size(), 1u);
    EXPECT_TRUE(mapsTo(boom[0].transform, 256, 256, 700, 400)) << "explosion centre";
    EXPECT_TRUE(g.collider->rockCircles.empty());
}

TEST(Frame, OutsideAGameTheColliderIsUntouched) {
    GameFixture f;
    Game& g = *f;
    // A hand-made circle serves as a marker: a frame inside a game would clear it, while the intro
    // screen has to leave it in place.
    g.collider->AddRockCircle(1, 2, 3, nullptr);
    g.Draw(f.screen);  // intro screen
    EXPECT_EQ(g.collider->rockCircles.size(), 1u);
}

// ------------------------------------------------------- engine flames ----

namespace {

// The first picture drawn without a colour scale by the given name.
const DrawCall* plainImage(const RecordingScreen& screen, const std::string& name) {
    // Tinted copies of the same picture are passed over, so the transform found belongs to the
    // untinted one. The returned pointer goes into the screen's list of calls and must not be used
    // after that list is cleared or grows.
    for (const auto& c : screen.calls)
        if (c.kind == DrawCall::ImageCall && c.name == name && !c.hasColor) return &c;
    return nullptr;
}
const DrawCall* anyImage(const RecordingScreen& screen, const std::string& name) {
    for (const auto& c : screen.calls)
        if (c.kind == DrawCall::ImageCall && c.name == name) return &c;
    return nullptr;
}

}  // namespace

TEST(Flames, CentredOnTheTailTurningAndScalingWithTheShip) {
    struct Case {
        double angle, viewScale;
    } cases[] = {{kPi / 2, 0.5}, {0.3, 0.5}, {-2.0, 0.3}, {kPi, 0.8}};
    for (const auto& c : cases) {
        GameFixture f;
        f.startGame();
        // Flames depend on the last tick, so Up must be held during an update before Draw can show
        // any.
        f.keyboard.hold(Key::Up);
        f.update();
        Game& g = *f;
        // Angle and view scale are set after the tick, so that the frame uses exactly these
        // values.
        g.ship.angle = c.angle;
        g.scale = c.viewScale;
        f.screen.calls.clear();
        g.Draw(f.screen);
        const DrawCall* flame = anyImage(f.screen, "flame");
        const DrawCall* ship = plainImage(f.screen, "raumschiff");
        ASSERT_NE(flame, nullptr) << c.angle;
        ASSERT_NE(ship, nullptr);
        // The flames' picture (280 × 112) lies on the ship's (600 × 440) with
        // its centre on (600, 220), the middle of the ship picture's right
        // edge: flame point p is ship point p + (600 − 140, 220 − 56).
        for (const auto& [x, y] : {std::pair{140.0, 56.0}, {0.0, 0.0}, {280.0, 112.0}, {17.0, 90.0}}) {
            // Three points off one line fix an affine transform. The first three all lie on the
            // flame picture's diagonal, so (17, 90) is the one that makes the check complete.
            double sx = 0, sy = 0;
            ship->transform.apply(x + 460, y + 164, sx, sy);
            EXPECT_TRUE(mapsTo(flame->transform, x, y, sx, sy)) << c.angle << " point " << x << "," << y;
        }
    }
}

TEST(Flames, OnlyWhileTheLastTickThrust) {
    struct Case {
        const char* what;
        bool upBeforePause;  // held in the last tick that ran
        bool exploding;
        bool pausedThen;     // P in the next tick, Up still held, or pressed only now
        bool shown;
    } cases[] = {
        {"Up held, flying", true, false, false, true},
        {"nothing held", false, false, false, false},
        {"Up held while the ship explodes", true, true, false, false},
        {"a pause keeps the flames of the last tick", true, false, true, true},
        {"Up held only during the pause: none", false, false, true, false},
    };
    for (const auto& c : cases) {
        GameFixture f;
        f.startGame();
        Game& g = *f;
        // An explosion scale above 0 means that the ship is exploding, and the tick then gives no
        // thrust even with Up held.
        if (c.exploding) g.explosion.scale = 0.5;
        if (c.upBeforePause) f.keyboard.hold(Key::Up);
        f.update();
        if (c.pausedThen) {
            // P and Up reach the game in the same tick. That tick pauses and leaves the thrust
            // state as the tick before set it, whether on or off.
            f.keyboard.press(Key::P);
            f.keyboard.hold(Key::Up);
            f.update();
            ASSERT_TRUE(g.paused);
            // Up is let go before the frame is drawn, so flames seen in it can come from the
            // remembered state alone and not from the keyboard.
            f.keyboard.release(Key::Up);
        }
        f.screen.calls.clear();
        g.Draw(f.screen);
        EXPECT_EQ(anyImage(f.screen, "flame") != nullptr, c.shown) << c.what;
    }
}

TEST(Flames, BehindTheShipAfterTheBulletsAndNoShapeOfTheirOwn) {
    GameFixture f;
    f.startGame();
    Game& g = *f;
    f.clock.advance(1000);
    f.keyboard.hold(Key::Space);
    f.keyboard.hold(Key::Up);
    f.update();
    ASSERT_EQ(g.bullets.size(), 1u);
    f.screen.calls.clear();
    g.Draw(f.screen);
    std::vector<std::string> names;
    for (const auto& n : f.screen.names())
        if (n == "bullet" || n == "flame" || n == "raumschiff") names.push_back(n);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"bullet", "flame", "raumschiff"}));
    const size_t lines = g.collider->shipLines.size(), circles = g.collider->rockCircles.size() +
                                                                 g.collider->extraCircles.size(),
                 points = g.collider->bulletPoints.size();
    EXPECT_EQ(lines, g.ship.collisionPolygon.size());
    // The same frame without the flames registers the same shapes.
    g.thrusting = false;
    g.Draw(f.screen);
    EXPECT_EQ(g.collider->shipLines.size(), lines);
    EXPECT_EQ(g.collider->rockCircles.size() + g.collider->extraCircles.size(), circles);
    EXPECT_EQ(g.collider->bulletPoints.size(), points);
}

TEST(Flames, FlickerSlightlyTickByTickAndStandStillWhilePaused) {
    GameFixture f;
    f.startGame();
    Game& g = *f;
    f.keyboard.hold(Key::Up);
    std::vector<float> alphas;
    for (int i = 0; i < 8; i++) {
        f.step();
        const DrawCall* flame = anyImage(f.screen, "flame");
        ASSERT_NE(flame, nullptr);
        ASSERT_TRUE(flame->hasColor);
        EXPECT_EQ(flame->color.r, flame->color.a);  // a plain fade
        EXPECT_GE(flame->color.a, 0.8f);
        EXPECT_LE(flame->color.a, 1.0f);
        alphas.push_back(flame->color.a);
    }
    // At least two of the eight ticks must differ in strength; the pattern itself is left open.
    EXPECT_GT(*std::max_element(alphas.begin(), alphas.end()), *std::min_element(alphas.begin(), alphas.end()));
    // Paused, frame after frame is the same picture.
    f.keyboard.press(Key::P);
    f.step();
    ASSERT_TRUE(g.paused);
    // The strength is copied out of the pausing tick's own frame, because the pointer does not
    // outlive the next step. Up stays held throughout, so the flames must remain visible as well
    // as unchanged.
    const float frozen = anyImage(f.screen, "flame")->color.a;
    for (int i = 0; i < 5; i++) {
        f.step();
        ASSERT_NE(anyImage(f.screen, "flame"), nullptr);
        EXPECT_EQ(anyImage(f.screen, "flame")->color.a, frozen);
    }
}
