# Centred texts sit where they are laid out at every screen size: the real
# game on a virtual screen of 1280×720, 1366×768, 1920×1080, 2560×1440 and
# 3840×2160. On the intro screen the ink of "Press space to start" (scale 2)
# and of the credit line (scale 1) must be centred on the screen's vertical
# centre line within one pixel. At the smallest and the largest size Space
# then starts a game, and the intro and level intro are kept as screenshots
# for the eye. Each size is a game on a display of its own, and no check
# depends on wall time: the sizes run as jobs (e2e_job), two at a
# time on an idle machine.
source "$(dirname "$0")/lib.sh" "$@"

e2e_require convert awk

# The backdrop's size decides where the texts stand: the intro screen draws it
# across the full width with its bottom on the screen's bottom edge.
read -r backdrop_w backdrop_h < <(identify -format '%w %h\n' "$E2E_ROOT/assets/images/intro_ground.png")
[ -n "${backdrop_h:-}" ] || e2e_die "cannot read the size of the intro backdrop"

# Each credit line is told apart by its length in characters; its ink is off
# the centre of its advance width by half the difference of the first
# glyph's left and the last glyph's right side bearing, in character cells
# (the face's units, 1233 a cell: "p" 190 and "e" 121, "c" 195 and "0" 133,
# "b" 193 and "!" 514; "-" and "p"/"d" are even).
credit_offset() {  # LENGTH → offset of the ink centre in cells
    case "$1" in
        19) echo "(190 - 121) / 2 / 1233" ;;  # press [p] for pause
        21) echo "(195 - 133) / 2 / 1233" ;;  # credits to Atari 2600
        8) echo "(193 - 514) / 2 / 1233" ;;   # be nice!
        *) echo 0 ;;                          # --- coded by Tobrin ---, press [m] to toggle sound
    esac
}

# awk with the screen's measures: ppu window pixels per screen unit, vy the
# top of the drawn logical screen, top the backdrop's top in screen units.
calc() { awk -v W="$W" -v ppu="$ppu" -v vy="$vy" -v top="$top" "BEGIN { $1 }"; }

check_centred() {  # WHAT BOX EXPECTED-CENTRE-PX
    local what=$1 box=$2 expected=$3 centre
    if [ -z "$box" ]; then
        e2e_fail "$what at ${W}x${H}: no ink found"
        return
    fi
    read -r x0 y0 x1 y1 <<<"$box"
    centre=$(awk -v a="$x0" -v b="$x1" 'BEGIN { printf "%.1f", (a + b + 1) / 2 }')
    if awk -v c="$centre" -v e="$expected" 'BEGIN { d = c - e; exit !(d <= 1 && d >= -1) }'; then
        e2e_pass "$what at ${W}x${H}: ink x $x0..$x1, centre $centre px, laid out at $expected"
    else
        e2e_fail "$what at ${W}x${H}: ink x $x0..$x1, centre $centre px, laid out at $expected"
    fi
}

# The intro at one screen size.
check_size() {  # WIDTHxHEIGHT
    local size=$1 W H lh ppu vy top centre band band_y press credit shot box cell length expected
    W=${size%x*}
    H=${size#*x}
    # The logical screen is 1920 units wide, its height follows the window's
    # aspect; SDL letterboxes the rest and centres the drawn part.
    lh=$((H * 1920 / W))
    ppu=$(awk -v W="$W" 'BEGIN { printf "%.9f", W / 1920 }')
    vy=$(awk -v H="$H" -v lh="$lh" -v p="$ppu" 'BEGIN { printf "%d", int((H - int(lh * p)) / 2) }')
    top=$(awk -v lh="$lh" -v bw="$backdrop_w" -v bh="$backdrop_h" 'BEGIN { printf "%.6f", lh - bh * 1920 / bw }')
    centre=$(calc 'printf "%.2f", 960 * ppu')
    # "Press space to start": line box from top - 60, 56 units high (scale
    # 2). The credit line: line box from the backdrop's top, 28 units high,
    # where the backdrop is still transparent. Both lie in one band of the
    # screen, which is all that is grabbed (whole 4K screenshots are slow).
    band=$(calc 'printf "%dx%d+0+%d", W, 92 * ppu, vy + (top - 62) * ppu')
    band_y=$(calc 'printf "%d", vy + (top - 62) * ppu')
    press=$(calc "printf \"%dx%d+%d+%d\", 1120 * ppu, 58 * ppu, 400 * ppu, vy + (top - 60) * ppu - $band_y")
    credit=$(calc "printf \"%dx%d+%d+%d\", 680 * ppu, 28 * ppu, 620 * ppu, vy + top * ppu - $band_y")

    e2e_start_x "$size"
    e2e_launch "$(e2e_workdir_with_assets)"
    # Ready once "Press space to start" and the credit line show: a frame
    # is drawn whole, and the look that shows them is the one measured.
    # (Only the band is grabbed: not e2e_wait_window, whose whole 4K
    # screenshots are slow.)
    press_shows() {
        e2e_running || return 0
        e2e_find_window || return 1
        shot=$(e2e_shot_region "intro-band-$size" "$band")
        [ -n "$(e2e_ink_box "$shot" "$press")" ] && [ -n "$(e2e_ink_box "$shot" "$credit")" ]
    }
    if ! E2E_POLL=0.25 e2e_wait_until "$E2E_STARTUP_TIMEOUT" press_shows || ! e2e_running; then
        e2e_fail "the intro did not show at $size; stderr: $(head -c 2000 "$E2E_STDERR")"
        e2e_stop_x
        return
    fi
    check_centred "\"Press space to start\"" "$(e2e_ink_box "$shot" "$press")" "$centre"
    box=$(e2e_ink_box "$shot" "$credit")
    if [ -n "$box" ]; then
        read -r x0 y0 x1 y1 <<<"$box"
        cell=$(calc 'printf "%.4f", 14 * ppu')
        length=$(awk -v w="$((x1 - x0 + 1))" -v c="$cell" 'BEGIN { printf "%d", w / c + 0.9 }')
        expected=$(calc "printf \"%.2f\", 960 * ppu + $(credit_offset "$length") * 14 * ppu")
        check_centred "the credit line ($length characters)" "$box" "$expected"
    else
        check_centred "the credit line" "" 0
    fi

    # The smallest and the largest screen, whole, for the eye: the intro and
    # the level intro of a new game.
    if [ "$size" = 1280x720 ] || [ "$size" = 3840x2160 ]; then
        e2e_shot "intro-$size" >/dev/null
        e2e_press space
        e2e_check "the level intro comes in at $size" e2e_wait_level_intro 30
        e2e_shot "level-intro-$size" >/dev/null
    fi
    e2e_check_alive "the game runs at $size"
    e2e_quit "$size"
    e2e_stop_x
}

for size in 1280x720 1366x768 1920x1080 2560x1440 3840x2160; do
    e2e_job "$size" check_size "$size"
done

e2e_finish
