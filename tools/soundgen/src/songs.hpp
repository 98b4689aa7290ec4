#pragma once

#include "song.hpp"

namespace soundgen {

// Menu music: E minor, 100 BPM, calm and spacious, ends on a held chord.
Song introSong();

// Playing music: A minor (lifting to B minor for the last third), 140 BPM.
Song inGameSong();

}  // namespace soundgen
