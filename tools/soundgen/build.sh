#!/bin/sh
# Builds the sound generator and renders assets/music/*.ogg.
# Usage: tools/soundgen/build.sh        (from anywhere)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$(nproc)" >/dev/null
mkdir -p "$root/assets/music"
"$here/build/soundgen" "$root/assets/music" "$@"
