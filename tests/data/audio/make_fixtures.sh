#!/bin/bash
# Regenerates the small Ogg Vorbis files the decoder tests read.
# Needs sox, python3 and oggenc (vorbis-tools). Run from anywhere.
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

# Three seconds of stereo: a rising tone left, a falling one right, and a
# burst of noise every 0.37 s, which makes the encoder switch between long
# and short blocks (the piecewise decoding must get both right).
python3 - "$tmp/bursts.raw" <<'PY'
import math, random, struct, sys
random.seed(7)
rate, out = 44100, bytearray()
for n in range(rate * 3):
    t = n / rate
    l = 0.3 * math.sin(2 * math.pi * (200 * t + 150 * t * t))
    r = 0.3 * math.sin(2 * math.pi * (900 * t - 120 * t * t))
    if (t % 0.37) < 0.02:
        l += random.uniform(-0.6, 0.6)
        r += random.uniform(-0.6, 0.6)
    out += struct.pack('<hh', int(max(-1, min(1, l)) * 32767), int(max(-1, min(1, r)) * 32767))
open(sys.argv[1], 'wb').write(out)
PY
oggenc -Q -q 2 --serial 1 --raw --raw-rate=44100 --raw-chan=2 -o bursts_stereo_44100.ogg "$tmp/bursts.raw"

# Six seconds of mono noise over a 300 Hz tone, quiet for 0.3 s on either
# side of 2 s and 4 s, where the pieces of a stream cut in three meet: a
# piece that lands elsewhere joins up with its neighbours all the same.
python3 - "$tmp/quiet_seams.raw" <<'PY'
import math, random, struct, sys
random.seed(11)
rate, out = 44100, bytearray()
for n in range(rate * 6):
    t = n / rate
    quiet = any(abs(t - seam) < 0.3 for seam in (2.0, 4.0))
    v = 0.0 if quiet else random.uniform(-0.4, 0.4) + 0.3 * math.sin(2 * math.pi * 300 * t)
    out += struct.pack('<h', int(v * 32767))
open(sys.argv[1], 'wb').write(out)
PY
oggenc -Q -q 0 --serial 1 --raw --raw-rate=44100 --raw-chan=1 -o quiet_seams_mono_44100.ogg "$tmp/quiet_seams.raw"

# Twenty seconds of mono at 44,100 Hz, a second of the 441 Hz sine and then
# silence, whose first page of sound has lost its granule position (-1, "no
# packet ends here"; the checksums made right again). Decoding it in one pass
# starts at the second page of sound, a decoder that starts where opening the
# file left it at the first: a damaged file whose pieces must still give what
# one pass gives.
python3 - "$tmp/tone_then_silence.raw" <<'PY'
import math, struct, sys
rate = 44100
out = bytearray()
for n in range(rate * 20):
    out += struct.pack('<h', int(0.5 * 32767 * math.sin(2 * math.pi * 441 * n / rate)) if n < rate else 0)
open(sys.argv[1], 'wb').write(out)
PY
oggenc -Q -q -1 --serial 1 --raw --raw-rate=44100 --raw-chan=1 -o "$tmp/tone_then_silence.ogg" "$tmp/tone_then_silence.raw"
python3 - "$tmp/tone_then_silence.ogg" first_sound_page_unpositioned.ogg <<'PY'
import struct, sys


def crc(page):
    c = 0
    for b in page:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04c11db7) & 0xffffffff if c & 0x80000000 else (c << 1) & 0xffffffff
    return c


b = bytearray(open(sys.argv[1], 'rb').read())
pages, pos = [], 0
while pos < len(b):
    segments = b[pos + 26]
    pages.append((pos, pos + 27 + segments + sum(b[pos + 27:pos + 27 + segments])))
    pos = pages[-1][1]
first_sound = pages[2][0]  # after the two pages of headers
b[first_sound + 6:first_sound + 14] = struct.pack('<q', -1)
for start, end in pages:
    b[start + 22:start + 26] = b'\0\0\0\0'
    b[start + 22:start + 26] = struct.pack('<I', crc(b[start:end]))
open(sys.argv[2], 'wb').write(b)
PY
