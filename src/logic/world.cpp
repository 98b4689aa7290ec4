/*
 * Gives nine Game methods empty bodies: calling them changes nothing, and the four output
 * references of the first stay unwritten.
 */
#include "game.h"

namespace shardfall {

void Game::getNewObjectFroumOutterSpaceParameters(double, double, double, double&, double&, double&, double&) {}
void Game::addRock() {}
void Game::addExtra(ExtraType) {}
void Game::addBullet() {}
void Game::splitRock(const RockPtr&) {}
void Game::removeRock(const Rock*) {}
void Game::beamRocks() {}
void Game::removeOldExtras() {}
void Game::removeOldBullets() {}

}  // namespace shardfall
