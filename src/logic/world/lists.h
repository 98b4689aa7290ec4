// The game's ordered object lists: lookups and removal by identity.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace shardfall {

template <typename T>
bool inList(const std::vector<std::shared_ptr<T>>& list, const T* object) {
    return std::any_of(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; });
}

// Removes the first entry that is `object`, keeping the order of the rest;
// does nothing when it is not in the list.
template <typename T>
void removeFirst(std::vector<std::shared_ptr<T>>& list, const T* object) {
    auto it = std::find_if(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; });
    if (it != list.end()) list.erase(it);
}

}  // namespace shardfall
