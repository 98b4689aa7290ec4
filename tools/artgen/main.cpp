// Shardfall art generator: paints every picture the game ships with and
// writes the ship's collision outline. The output depends only on this code
// (fixed seeds), so running it twice gives the same bytes.
//
// Usage: artgen <repo root> [name...]
// Writes <root>/assets/images/*.png, <root>/assets/polylines/raumschiff.poly.json
// and the application icons <root>/packaging/icons/<size>.png. Names limit
// the run to those pictures ("icons" for the icons).
#include "pictures.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

using artgen::Canvas;
using artgen::Status;

Status makeDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Status::failure(dir.string() + ": " + ec.message());
    return Status::success();
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// The collision outline in half-extents of the picture: X is -1 at the left
// edge and +1 at the right, Y is -1 at the top and +1 at the bottom.
Status writeShipOutline(const std::filesystem::path& file) {
    const double halfW = artgen::kShipWidth / 2.0;
    const double halfH = artgen::kShipHeight / 2.0;
    nlohmann::json points = nlohmann::json::array();
    for (const artgen::Point& p : artgen::shipSilhouette()) {
        points.push_back({{"X", round4((p.x - halfW) / halfW)}, {"Y", round4((p.y - halfH) / halfH)}});
    }
    std::ofstream out(file, std::ios::binary);
    if (!out) return Status::failure(file.string() + ": cannot open for writing");
    out << points.dump(2) << '\n';
    out.close();
    if (!out) return Status::failure(file.string() + ": write failed");
    return Status::success();
}

struct Picture {
    std::string name;
    std::function<Canvas()> paint;
    // Sprites fade to nothing in their outermost pixels so no glow is cut off
    // hard where the picture ends; full-bleed pictures keep their edges.
    bool softEdges = true;
};

void softenEdges(Canvas& canvas) {
    const double w = canvas.width();
    const double h = canvas.height();
    canvas.fade([w, h](double x, double y) {
        const double edge = std::min(std::min(x, w - x), std::min(y, h - y));
        return artgen::smoothstep(0.0, 4.0, edge);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : ".";
    const std::filesystem::path images = root / "assets" / "images";
    const std::filesystem::path polylines = root / "assets" / "polylines";
    const std::filesystem::path icons = root / "packaging" / "icons";
    for (const auto& dir : {images, polylines, icons}) {
        if (const Status s = makeDir(dir); !s.ok) {
            std::fprintf(stderr, "artgen: %s\n", s.message.c_str());
            return 1;
        }
    }

    std::vector<Picture> pictures{
        {"raumschiff", artgen::makeShip},
        {"flame", artgen::makeFlame},
        {"bullet", artgen::makeBullet},
        {"asteroid", artgen::makeAsteroid},
        {"explosion", artgen::makeExplosion},
        {"background", artgen::makeBackground, false},
        {"extra_outter", artgen::makeOuterRing},
        {"extra_inner", artgen::makeInnerRing},
        {"extra_shield", artgen::makeShieldExtra},
        {"extra_point", artgen::makePointExtra},
        {"extra_life", artgen::makeLifeExtra},
        {"extra_zoom", artgen::makeZoomExtra},
        {"extra_bullet", artgen::makeBulletExtra},
        {"intro_ground", artgen::makeIntroGround, false},
        {"logo", artgen::makeLogo},
        {"level", artgen::makeLevelWord},
    };
    for (int d = 0; d <= 9; ++d) {
        pictures.push_back({std::to_string(d), [d] { return artgen::makeDigit(d); }});
    }

    // Only the named pictures when names follow the root (handy while drawing).
    std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);
    const auto wanted = [&only](const std::string& name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    // The icons are drawn from the finished rock, and from the ship with its
    // exhaust lit and a nebula backdrop, which are no game pictures.
    const std::vector<std::string> iconSources{"asteroid"};
    std::map<std::string, Canvas> kept;
    int failures = 0;
    for (const Picture& pic : pictures) {
        const bool forIcons = wanted("icons") && std::find(iconSources.begin(), iconSources.end(),
                                                           pic.name) != iconSources.end();
        if (!wanted(pic.name) && !forIcons) continue;
        Canvas canvas = pic.paint();
        if (pic.softEdges) softenEdges(canvas);
        if (wanted(pic.name)) {
            const Status s = canvas.writePng((images / (pic.name + ".png")).string());
            if (!s.ok) {
                std::fprintf(stderr, "artgen: %s\n", s.message.c_str());
                ++failures;
            }
        }
        if (forIcons) kept.emplace(pic.name, std::move(canvas));
    }
    if (wanted("icons")) {
        Canvas ship = artgen::makeShipUnderThrust();
        softenEdges(ship);
        const Canvas backdrop = artgen::makeIconBackdrop();
        for (const int size : {48, 64, 128, 192, 256, 512}) {
            const Canvas icon = artgen::makeIcon(size, ship, kept.at("asteroid"), backdrop);
            const Status s = icon.writePng((icons / (std::to_string(size) + ".png")).string());
            if (!s.ok) {
                std::fprintf(stderr, "artgen: %s\n", s.message.c_str());
                ++failures;
            }
        }
    }
    if (only.empty()) {
        if (const Status s = writeShipOutline(polylines / "raumschiff.poly.json"); !s.ok) {
            std::fprintf(stderr, "artgen: %s\n", s.message.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
