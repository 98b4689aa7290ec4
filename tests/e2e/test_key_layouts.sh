# The keys on other keyboard layouts, with real key presses as each layout
# makes them (the display's own layout set with setxkbmap, or a keymap of the
# test's own loaded with xkbcomp):
#  1. Russian, switched to while the game runs: the keys in the places of O,
#     P and M (which type щ, з and ь) open the options screen, pause a game
#     and switch the sound off;
#  2. French (AZERTY): M is the key marked M, beside L, and the key in a US
#     keyboard's M place is the comma; the dead ^ is taken as a new key by
#     its place, "[";
#  3. German, with Compose on the Menu key and a dead key on the < > key:
#     while the options screen waits for a new key, Alt+Enter switches the
#     window and sets no key, Alt+Tab, Ctrl+Alt+Left and Super+D set none,
#     Super pressed and released alone is taken; the dead keys ^ and ´ and
#     Compose are taken by their places' names, which the next start keeps;
#     the dead key on < >, whose place has no name, is refused.
source "$(dirname "$0")/lib.sh" "$@"
e2e_require setxkbmap xkbcomp

e2e_start_x

# The rows of the options screen, from the top: music, effects, sound,
# window, then the keys of turn left, turn right, thrust, fire, fast
# bullets, pause and sound.
ROW_TURN_LEFT=4

# Moves the options screen's cursor from the top down to row $1.
to_row() {
    local i
    for ((i = 0; i < $1; i++)); do
        e2e_press Down 0.05
        e2e_nap 0.05
    done
}

# Presses the keys of xdotool's `key` ($@, keysyms, keycodes or chords),
# a little apart: the game reads at most a few a tick.
keys() {
    local k
    for k in "$@"; do
        xdotool key --delay 30 "$k"
        e2e_nap 0.3
    done
}

# Whether the file $1 holds the line $2 (its blanks as they are).
holds() { grep -qxF -- "$2" "$1" 2>/dev/null; }

# Whether the stored sound setting says off ($1 true) or on ($1 false).
muted_is() { holds "$dir/audio_settings.json" "  \"Muted\": $1"; }

# Opens the options screen from the intro with the key $1 and leaves it
# again with Escape: true when it was open (leaving it stores the keys in
# controls.json; Escape on the intro would end the game instead).
options_open_and_leave() {
    rm -f "$dir/controls.json"
    e2e_press "$1"
    e2e_nap 0.5
    e2e_press Escape
    has_controls() { [ -s "$dir/controls.json" ] || e2e_ended; }
    e2e_wait_until 20 has_controls && e2e_running
}

# ---- 1. Russian -------------------------------------------------------------
dir=$(e2e_workdir_with_assets)
setxkbmap -layout us
e2e_start_game "$dir" "the game on a US layout" || e2e_finish
e2e_wait_not_black 30 || e2e_die "the intro never showed"
setxkbmap -layout ru  # while the game runs
e2e_check "ru: the key of O (щ) opens the options screen" options_open_and_leave Cyrillic_shcha
e2e_press Cyrillic_softsign  # the key of M
e2e_check "ru: the key of M (ь) switches the sound off" e2e_wait_until 20 muted_is true
e2e_press space
e2e_check "ru: Space starts a game" e2e_wait_level_intro 30
e2e_press Cyrillic_ze  # the key of P
e2e_check "ru: the key of P (з) pauses the game" e2e_wait_paused 30
e2e_shot ru-paused >/dev/null
e2e_quit "ru"
e2e_check_empty_file "ru: nothing on stderr" "$E2E_STDERR"

# ---- 2. French --------------------------------------------------------------
dir=$(e2e_workdir_with_assets)
setxkbmap -layout fr
e2e_start_game "$dir" "the game on a French layout" || e2e_finish
e2e_wait_not_black 30 || e2e_die "the intro never showed"
e2e_press o
e2e_nap 0.5
to_row "$ROW_TURN_LEFT"
keys Return 34     # turn left: the dead ^, right of P
keys Down Return 58  # turn right: the key in a US keyboard's M place
e2e_shot fr-options >/dev/null
e2e_press Escape
has_keys() { holds "$dir/controls.json" '  "TurnLeft": "[",' && holds "$dir/controls.json" '  "TurnRight": ",",'; }
e2e_check "fr: the dead ^ is taken as [ and the key in M's place as the comma" e2e_wait_until 20 has_keys
e2e_press m  # the key marked M, beside L
e2e_check "fr: the key marked M switches the sound off" e2e_wait_until 20 muted_is true
e2e_quit "fr"
e2e_check_empty_file "fr: nothing on stderr" "$E2E_STDERR"

# ---- 3. German, setting keys --------------------------------------------------
KEYMAP="$E2E_TMP/de-compose.xkb"
cat >"$KEYMAP" <<'EOF'
xkb_keymap {
  xkb_keycodes { include "evdev+aliases(qwerty)" };
  xkb_types    { include "complete" };
  xkb_compat   { include "complete" };
  xkb_symbols  { include "pc+de+inet(evdev)"
                 key <MENU> { [ Multi_key ] };
                 key <LSGT> { [ dead_grave ] }; };
  xkb_geometry { include "pc(pc105)" };
};
EOF
xkbcomp -w 0 "$KEYMAP" "$DISPLAY" || e2e_die "xkbcomp cannot load the German keymap"
dir=$(e2e_workdir_with_assets)
e2e_start_game "$dir" "the game on a German layout" || e2e_finish
e2e_wait_not_black 30 || e2e_die "the intro never showed"
e2e_press o
e2e_nap 0.5
to_row $((ROW_TURN_LEFT + 2))
keys Return 135                       # thrust: Compose, on the Menu key
keys Down Return alt+Return 49        # fire: Alt+Enter, then the dead ^
has_window() { holds "$dir/window_settings.json" '  "Fullscreen": false,'; }
e2e_check "de: Alt+Enter switches the window while a key is awaited" e2e_wait_until 20 has_window
keys Down Return alt+Tab ctrl+alt+Left super+d 21  # fast bullets: combinations, then the dead ´
keys Down Return 94                   # pause: the dead key on < >, refused
e2e_shot de-refused >/dev/null
keys Super_L                          # then Super alone
e2e_press Escape
stored() {
    holds "$dir/controls.json" '  "Thrust": "Menu",' && holds "$dir/controls.json" '  "Fire": "`",' &&
        holds "$dir/controls.json" '  "FastBullets": "=",' && holds "$dir/controls.json" '  "Pause": "Left GUI",'
}
if e2e_wait_until 20 stored; then
    e2e_pass "de: Compose, the dead ^ and ´ and Super alone are taken, nothing else"
else
    e2e_fail "de: the keys stored are: $(cat "$dir/controls.json" 2>/dev/null)"
fi
cp "$dir/controls.json" "$E2E_TMP/controls-first.json"
e2e_quit "de"

# The next start reads them back: leaving the options screen stores the same.
e2e_start_game "$dir" "the second start on a German layout" || e2e_finish
e2e_wait_not_black 30 || e2e_die "the intro never showed"
e2e_check "de: the options screen opens again" options_open_and_leave o
e2e_check "de: the next start keeps every key" cmp -s "$dir/controls.json" "$E2E_TMP/controls-first.json"
e2e_quit "de, the second start"
e2e_check_empty_file "de: nothing on stderr" "$E2E_STDERR"
setxkbmap -layout us

e2e_finish
