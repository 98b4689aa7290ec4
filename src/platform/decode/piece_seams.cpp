#include "platform/decode/piece_seams.h"

#include <algorithm>
#include <cstddef>

namespace shardfall {

bool PiecesJoinUp(const std::vector<int64_t>& starts, const std::vector<PieceEdges>& edges) {
    const int64_t length = starts.back();
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        const auto expected = static_cast<size_t>(std::min(kSeamFrames, length - starts[i + 1])) * 2;
        // What the next piece heard from its start: its own frames, then
        // those past its end (a piece may be shorter than a seam).
        std::vector<int16_t> opening = edges[i + 1].head;
        const std::vector<int16_t>& beyond = edges[i + 1].beyond;
        const size_t missing = expected > opening.size() ? expected - opening.size() : 0;
        opening.insert(opening.end(), beyond.begin(),
                       beyond.begin() + static_cast<std::ptrdiff_t>(std::min(missing, beyond.size())));
        if (opening.size() < expected) return false;
        const std::vector<int16_t>& seam = edges[i].beyond;
        if (seam.size() != expected || !std::equal(seam.begin(), seam.end(), opening.begin())) return false;
    }
    return true;
}

}  // namespace shardfall
