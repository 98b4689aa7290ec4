// The TrueType bytes of third_party/dejavu/DejaVuSansMono.ttf, compiled in as
// an array (the build writes them out as font_bytes.inc), so that no font file
// is read at run time.
#include "font/font_data.h"

namespace shardfall {

namespace {

alignas(16) constexpr unsigned char kFont[] = {
#include "font_bytes.inc"
};

}  // namespace

const unsigned char* fontData() { return kFont; }
std::size_t fontSize() { return sizeof kFont; }

}  // namespace shardfall
