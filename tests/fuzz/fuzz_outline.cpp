// The ship's outline reader on any bytes: points or an error, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes.h"
#include "logic/world/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fakes::MemFiles files;
    files.files["outline.json"] = std::string(reinterpret_cast<const char*>(data), size);
    auto points = shardfall::LoadCollisionPolygon(files, "outline.json");
    if (!points.ok() && points.error().text.empty()) std::abort();  // every error says what went wrong
    return 0;
}
