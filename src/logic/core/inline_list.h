// A list that keeps up to N elements in itself and moves to the heap only
// beyond that: for the few places of a frame that must not allocate in play
// but must still take any number in the rare frame that has more.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace shardfall {

template <typename T, size_t N>
class InlineList {
public:
    void push_back(const T& value) {
        if (!spilled_.empty() || size_ == N) {
            if (spilled_.empty()) spilled_.assign(inline_.begin(), inline_.end());
            spilled_.push_back(value);
        } else {
            inline_[size_] = value;
        }
        size_++;
    }
    // Room for `n` in all; only a list beyond N elements needs the heap.
    void reserve(size_t n) {
        if (n > N) spilled_.reserve(n);
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return spilled_.empty() ? inline_.data() : spilled_.data(); }
    const T* end() const { return begin() + size_; }

private:
    std::array<T, N> inline_{};
    std::vector<T> spilled_;
    size_t size_ = 0;
};

}  // namespace shardfall
