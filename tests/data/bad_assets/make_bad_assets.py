#!/usr/bin/env python3
"""Makes the damaged asset files that the bad-asset end-to-end test and the
fuzzers use, from the decoder fixtures and the game's own pictures. Each file
keeps valid checksums, so that the damage reaches what reads the content.
Run from anywhere: python3 tests/data/bad_assets/make_bad_assets.py"""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, '..', '..', '..'))


def ogg_crc(page):
    c = 0
    for b in page:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04c11db7) & 0xffffffff if c & 0x80000000 else (c << 1) & 0xffffffff
    return c


def ogg_pages(b):
    pos = 0
    while pos + 27 <= len(b):
        segments = b[pos + 26]
        end = pos + 27 + segments + sum(b[pos + 27:pos + 27 + segments])
        yield pos, end
        pos = end


def ogg_fix_checksums(b):
    b = bytearray(b)
    for start, end in ogg_pages(b):
        b[start + 22:start + 26] = b'\0\0\0\0'
        b[start + 22:start + 26] = struct.pack('<I', ogg_crc(b[start:end]))
    return bytes(b)


def read(path):
    with open(os.path.join(root, path), 'rb') as f:
        return f.read()


def write(name, data):
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)


# A sound whose header says 1 frame per second.
ogg = bytearray(read('tests/data/audio/sine441_mono_44100.ogg'))
first_packet = 27 + ogg[26]
assert ogg[first_packet + 1:first_packet + 7] == b'vorbis'
ogg[first_packet + 12:first_packet + 16] = struct.pack('<I', 1)
write('rate_1hz.ogg', ogg_fix_checksums(ogg))

# A sound whose last page claims 2^52 frames (about 3,000 years). It has
# several pages of sound: with only one, the decoder takes the length from
# the page's packets and the claim does no harm.
ogg = bytearray(read('tests/data/audio/bursts_stereo_44100.ogg'))
last = list(ogg_pages(ogg))[-1][0]
ogg[last + 6:last + 14] = struct.pack('<q', 1 << 52)
write('length_2e52.ogg', ogg_fix_checksums(ogg))

# A picture whose header claims 30000 x 30000 pixels, with a little image data.
ihdr = b'IHDR' + struct.pack('>IIBBBBB', 30000, 30000, 8, 6, 0, 0, 0)
idat = b'IDAT' + zlib.compress(b'\0' * 64)
png = b'\x89PNG\r\n\x1a\n'
for body in (ihdr, idat, b'IEND'):
    png += struct.pack('>I', len(body) - 4) + body + struct.pack('>I', zlib.crc32(body))
write('huge_30000.png', png)


def png_file(width, height, idat_data, color_type=6, interlace=0):
    ihdr = b'IHDR' + struct.pack('>IIBBBBB', width, height, 8, color_type, 0, 0, interlace)
    out = b'\x89PNG\r\n\x1a\n'
    for body in (ihdr, b'IDAT' + idat_data, b'IEND'):
        out += struct.pack('>I', len(body) - 4) + body + struct.pack('>I', zlib.crc32(body))
    return out


def zlib_header(cmf, flg_level=0x80, dictionary=False):
    """Two header bytes with a valid check value."""
    flg = flg_level | (0x20 if dictionary else 0)
    flg += (31 - ((cmf << 8) | flg) % 31) % 31
    return bytes([cmf, flg])


# A picture claiming 8192 x 8192 pixels (256 MiB to decode into) whose image
# data is one row of zeros: 109 bytes in all.
write('bomb_8192.png', png_file(8192, 8192, zlib.compress(b'\0' * (1 + 8192 * 4), 9)))

# 16 x 16 pictures whose chunks are all sound but whose image data is not.
# Rows are a filter byte (0: none) and 64 bytes of pixels; the pixels repeat
# every 300 bytes, so the compressed data reaches back that far.
pattern = bytes((i * 37 + 11) % 256 for i in range(300))
pixels = (pattern * 4)[:16 * 64]
rows = b''.join(b'\0' + pixels[y * 64:(y + 1) * 64] for y in range(16))
good = zlib.compress(rows, 9)
assert good[0] >> 4 == 7  # a 32 KiB window, reached back 300 bytes
write('png_not_zlib.png', png_file(16, 16, rows))
write('png_too_little_data.png', png_file(16, 16, zlib.compress(rows[:8 * 65], 9)))
write('png_too_much_data.png', png_file(16, 16, zlib.compress(rows + rows[:4 * 65], 9)))
write('png_bad_filter.png', png_file(16, 16, zlib.compress(rows[:5 * 65] + b'\x05' + rows[5 * 65 + 1:], 9)))
write('png_bad_checksum.png', png_file(16, 16, good[:-1] + bytes([good[-1] ^ 1])))
write('png_window_too_large.png', png_file(16, 16, zlib_header(0x88) + good[2:]))
write('png_window_too_small.png', png_file(16, 16, zlib_header(0x08) + good[2:]))
write('png_preset_dictionary.png',
      png_file(16, 16, zlib_header(0x78, dictionary=True) + struct.pack('>I', zlib.adler32(b'dictionary')) + good[2:]))
write('png_data_after_end.png', png_file(16, 16, good + zlib.compress(b'more', 9)))

# Not damaged at all, but a sound whose decoding could cost more than the
# game can spare: 19 min 50 s of stereo silence at 192 kHz, within the length
# limit, 239 KB. Held whole at its own rate it would be 914 MB; resampled to
# 44,100 Hz it is 210 MB. Encoding it takes oggenc (vorbis-tools) a minute or
# two; it is made only when it is not there.
silence = os.path.join(here, 'silence_192khz_19m50s.ogg')
if not os.path.exists(silence):
    import subprocess
    encoder = subprocess.Popen(['oggenc', '-Q', '-q', '-1', '--serial', '1', '--raw', '--raw-rate=192000',
                                '--raw-chan=2', '-o', silence, '-'], stdin=subprocess.PIPE)
    second = bytes(192000 * 4)
    for _ in range(19 * 60 + 50):
        encoder.stdin.write(second)
    encoder.stdin.close()
    assert encoder.wait() == 0
