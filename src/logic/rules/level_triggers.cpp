// The level triggers at work: what they see of the game, and what they
// release into it.
#include <string>

#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"
#include "logic/rules/level.h"

namespace shardfall {

TriggerAction releaseExtra(ExtraType type) {
    return [type](Game& game, Level&) { game.addExtra(type); };
}

TriggerAction releaseRandomExtra() {
    return [](Game& game, Level&) { game.addExtra(randomExtraType(game.services().random)); };
}

ExtraType randomExtraType(Random& random) {
    int64_t kind = random.intN(5);
    // A second draw for a life makes lives rare: 1/25 instead of 1/5.
    if (kind == ExtraLife) kind = random.intN(5);
    return static_cast<ExtraType>(kind);
}

namespace {

// Runs one list from its last element to its first. `reached` says whether
// the element's threshold is met; `step` is the element's step field.
template <typename Trigger, typename Reached, typename Step>
void runTriggers(std::vector<Trigger>& list, Game& game, Level& level, Reached reached, Step step) {
    for (size_t i = list.size(); i-- > 0;) {
        if (!reached(list[i])) continue;
        // A copy, so an action that changes this list cannot pull the
        // callable from under its own call.
        const TriggerAction action = list[i].Trigger;
        if (action) action(game, level);
        if (i >= list.size()) continue;
        if (list[i].Repeat) {
            list[i].StartAt += step(list[i]);
        } else {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace

void Level::DoTriggers(Game& game) {
    runTriggers(
        TriggerCompletedRocks, game, *this,
        [&](const shardfall::TriggerCompletedRocks& t) { return game.rockShotCounter >= t.StartAt + t.Rocks; },
        [](const shardfall::TriggerCompletedRocks& t) { return t.Rocks; });
    runTriggers(
        TriggerTime, game, *this,
        [&](const shardfall::TriggerTime& t) {
            // Whole seconds of the game clock, read afresh for each trigger.
            const int64_t nowSeconds = game.getTime() / kMsPerSecond;
            return game.levelStartTime + t.Seconds + t.StartAt < nowSeconds;
        },
        [](const shardfall::TriggerTime& t) { return t.Seconds; });
    runTriggers(
        TriggerPoints, game, *this,
        [&](const shardfall::TriggerPoints& t) { return game.collectedExtraPoints >= t.StartAt + t.Points; },
        [](const shardfall::TriggerPoints& t) { return t.Points; });
}

}  // namespace shardfall
