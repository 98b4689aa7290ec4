// Pictures known by their size alone: each file is read and checked as the
// game's own loader checks it (a damaged file is refused the same way), but
// never decoded, for a game played again without a window.
#pragma once

#include "logic/core/loaders.h"
#include "logic/core/platform.h"

namespace shardfall {

class PngSizeLoader : public ImageLoader {
public:
    explicit PngSizeLoader(Files& files) : files_(files) {}
    Result<ImageRef> load(const std::string& path) override;

private:
    Files& files_;
};

}  // namespace shardfall
