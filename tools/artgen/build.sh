#!/bin/sh
# Builds the art generator and regenerates Shardfall's pictures and the ship
# outline under assets/ and the application icons under packaging/icons/. Run from anywhere. Extra arguments are picture names
# (without .png) to redraw only those.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$here/build"

# The lettering is cut from DejaVu Sans Bold; any other font would silently
# change the pictures, so refuse to run without it.
if ! fc-match -f '%{family}' 'DejaVu Sans:bold' | grep -q 'DejaVu Sans'; then
    echo "artgen: DejaVu Sans Bold not found (install fonts-dejavu-core)" >&2
    exit 1
fi

mkdir -p "$out"
g++ -std=c++20 -O2 -Wall -Wextra -o "$out/artgen" \
    "$here"/main.cpp "$here"/art.cpp "$here"/ship.cpp "$here"/rock.cpp \
    "$here"/space.cpp "$here"/pickups.cpp "$here"/lettering.cpp "$here"/icon.cpp \
    $(pkg-config --cflags --libs cairo)
"$out/artgen" "$root" "$@"
