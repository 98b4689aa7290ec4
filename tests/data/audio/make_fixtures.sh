#!/bin/bash
# Regenerates the small Ogg Vorbis files the decoder tests read.
# Needs sox and oggenc (vorbis-tools). Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make() {  # name rate channels seconds sox-synth-args...
    local name=$1 rate=$2 channels=$3 seconds=$4
    shift 4
    sox -n -r "$rate" -c "$channels" -b 16 "$tmp/$name.wav" synth "$seconds" "$@" vol 0.5
    oggenc -Q -q 2 --serial 1 -o "$name.ogg" "$tmp/$name.wav"
}

# One second of a 441 Hz sine: 882 zero crossings per second.
make sine441_mono_44100 44100 1 1 sine 441
make sine441_mono_22050 22050 1 1 sine 441
make sine441_mono_48000 48000 1 1 sine 441
# Left 441 Hz, right 882 Hz.
make sine441_882_stereo_22050 22050 2 1 sine 441 sine 882
make sine441_882_stereo_44100 44100 2 1 sine 441 sine 882
# Three channels: not a format the game plays.
make three_channels 44100 3 0.2 sine 441 sine 882 sine 1323
