// Two tabs of the game share one stored table. Each tab's game stores a new
// entry into the table as its folder holds it (StoreHighscore), and the page
// keeps that folder in step with the browser's copy; but another tab may
// still save between the two. When a tab's new table reaches the browser's
// copy and finds there a table saved meanwhile, the rows this tab added go
// into that table, each where its score ranks there, as StoreHighscore
// would have put them had it read that table.
#pragma once

#include <string>

namespace shardfall {

// The table to store, as the files hold it (encodeHighscores): `base` is the
// table this tab read last, `ours` the one its game wrote after it, `theirs`
// the one saved meanwhile. The rows of `ours` that `base` lacks (when `base`
// is no usable table: that `theirs` lacks) go into `theirs` at their rank.
// `ours` as it is when it or `theirs` is no usable table.
std::string MergeHighscores(const std::string& base, const std::string& ours, const std::string& theirs);

}  // namespace shardfall
