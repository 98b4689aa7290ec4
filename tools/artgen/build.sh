#!/bin/sh
# Builds the art generator and regenerates Shardfall's pictures and the ship
# outline under assets/. Run from anywhere; extra arguments are passed on
# (picture names, to redraw only those).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$here/build"
mkdir -p "$out"
g++ -std=c++20 -O2 -Wall -Wextra -o "$out/artgen" \
    "$here"/main.cpp "$here"/art.cpp "$here"/ship.cpp "$here"/rock.cpp \
    "$here"/space.cpp "$here"/pickups.cpp "$here"/lettering.cpp \
    $(pkg-config --cflags --libs cairo)
"$out/artgen" "$root" "$@"
