# The window fits its display and is remembered, under a window manager
# (openbox), on a portrait and on a 4K screen:
#  1. portrait 1080 × 1920, a damaged setting file: the game opens full
#     screen as by default; F11 gives a window inside the screen in the
#     screen's own shape, two thirds of it; the player resizes it; Escape;
#     the size and the mode are stored, the damaged file is kept beside; the
#     next start opens that window again, and F11 there is stored at once;
#  2. 4K, the last run left a window of no size: a 16:9 window two thirds of
#     the screen, inside it;
#  3. 16:9, the last run left a window as large as the screen (from a larger
#     display): it is fitted so that its frame, title bar and lower border
#     included, lies inside the screen;
#  4. the display shrinks from 1920 × 1080 to 1280 × 720 under a running
#     game in a window (xrandr sets a smaller mode, as when a laptop's lid
#     closes on a large monitor): the window is fitted into the smaller
#     display, frame and all, as at the start.
source "$(dirname "$0")/lib.sh" "$@"
e2e_require xwininfo openbox xrandr

# Waits up to 10 s for the window to take size $1 (WxH); prints the last
# geometry seen.
wait_size() {
    local g
    has_size() { g=$(e2e_geometry); [ "${g%%+*}" = "$1" ]; }
    e2e_wait_until 10 has_size "$1"
    echo "$g"
}

# Whether geometry $1 lies inside a screen of $2 × $3 pixels.
inside() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$2" ] && [ $((y + h)) -le "$3" ]
}

start_window_manager() { e2e_start_window_manager; }
stop_window_manager() { e2e_stop_window_manager; }

settings() { cat "$1/window_settings.json" 2>/dev/null; }
stored_as() {  # DIR FULLSCREEN WIDTH HEIGHT
    [ "$(settings "$1")" = "$(printf '{\n  "Fullscreen": %s,\n  "Width": %s,\n  "Height": %s\n}' "$2" "$3" "$4")" ]
}

# -------------------------------------------------------------- portrait --

e2e_start_x 1080x1920
start_window_manager
portrait=$(e2e_workdir_with_assets)
printf '{"Fullscreen": fal' >"$portrait/window_settings.json"
if e2e_start_game "$portrait" "portrait"; then
    e2e_check_eq "portrait, a damaged setting file: full screen" "$(wait_size 1080x1920)" "1080x1920+0+0"
    e2e_press F11
    g=$(wait_size 720x1280)
    e2e_check_eq "portrait: F11 gives a window in the screen's shape, two thirds of it" "${g%%+*}" 720x1280
    e2e_check "portrait: the window lies inside the screen ($g)" inside "$g" 1080 1920
    e2e_shot portrait-window >/dev/null
    xdotool windowsize "$E2E_WIN" 600 900
    e2e_check_eq "portrait: the player resized the window" "$(wait_size 600x900)" "$(e2e_geometry)"
    e2e_wait_until 5 stored_as "$portrait" false 600 900
    e2e_quit "portrait"
    e2e_check_empty_file "portrait: nothing on stderr" "$E2E_STDERR"
fi
e2e_check "portrait: the resized window is stored" stored_as "$portrait" false 600 900
e2e_check_eq "portrait: the damaged file is kept beside" \
    "$(cat "$portrait/window_settings.json.unreadable" 2>/dev/null)" '{"Fullscreen": fal'
if e2e_start_game "$portrait" "portrait again"; then
    g=$(wait_size 600x900)
    e2e_check_eq "portrait: the next start opens the stored window" "${g%%+*}" 600x900
    e2e_check "portrait: inside the screen ($g)" inside "$g" 1080 1920
    e2e_press F11
    e2e_check_eq "portrait: F11 makes it full screen" "$(wait_size 1080x1920)" "1080x1920+0+0"
    e2e_wait_until 5 stored_as "$portrait" true 600 900
    e2e_check "portrait: full screen is stored at once" stored_as "$portrait" true 600 900
    e2e_quit "portrait again"
fi
stop_window_manager
e2e_stop_x

# -------------------------------------------------------------------- 4K --

e2e_start_x 3840x2160
start_window_manager
big=$(e2e_workdir_with_assets)
printf '{"Fullscreen": false}' >"$big/window_settings.json"
if e2e_start_game "$big" "4K"; then
    g=$(wait_size 2560x1440)
    e2e_check_eq "4K: a 16:9 window, two thirds of the screen" "${g%%+*}" 2560x1440
    e2e_check "4K: the window lies inside the screen ($g)" inside "$g" 3840 2160
    e2e_shot 4k-window >/dev/null
    e2e_quit "4K"
    e2e_check_empty_file "4K: nothing on stderr" "$E2E_STDERR"
fi
stop_window_manager
e2e_stop_x

# ------------------------------------------------------- a frame to fit --

# The window with the frame the window manager put round it, as WxH+X+Y.
framed() {
    local left right top bottom w h x y
    IFS=', ' read -r left right top bottom <<<"$(xprop -id "$E2E_WIN" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/.* = //p')"
    IFS='x+' read -r w h x y <<<"$(e2e_geometry)"
    echo "$((w + ${left:-0} + ${right:-0}))x$((h + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))"
}
has_frame() { xprop -id "$E2E_WIN" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '; }
framed_inside() { has_frame && inside "$(framed)" 1920 1080; }

e2e_start_x 1920x1080
start_window_manager
large=$(e2e_workdir_with_assets)
printf '{"Fullscreen": false, "Width": 1920, "Height": 1080}' >"$large/window_settings.json"
if e2e_start_game "$large" "a stored window as large as the screen"; then
    e2e_wait_until 10 framed_inside
    e2e_check "a stored window as large as the screen: frame and all inside it ($(framed))" framed_inside
    e2e_shot framed-window >/dev/null
    e2e_quit "a stored window as large as the screen"
    e2e_check_empty_file "a stored window as large as the screen: nothing on stderr" "$E2E_STDERR"
fi

# ---------------------------------------------------- the display shrinks --

# Xvfb changes its screen's size within the one it started with, to a mode
# made for it (modes made by a client last as Xvfb runs with -noreset).
shrink_display() {  # WIDTH HEIGHT
    local output mode="shardfall-$1x$2"
    output=$(xrandr 2>/dev/null | awk '/ connected/ { print $1; exit }')
    xrandr --newmode "$mode" 60 "$1" $(($1 + 8)) $(($1 + 16)) $(($1 + 32)) "$2" $(($2 + 2)) $(($2 + 4)) $(($2 + 8)) &&
        xrandr --addmode "$output" "$mode" &&
        xrandr --output "$output" --mode "$mode" --fb "$1x$2"
}
framed_inside_small() { has_frame && inside "$(framed)" 1280 720; }

shrinking=$(e2e_workdir_with_assets)
printf '{"Fullscreen": false}' >"$shrinking/window_settings.json"
if e2e_start_game "$shrinking" "a display that shrinks"; then
    e2e_wait_until 10 framed_inside
    before=$(framed)
    e2e_check "a display that shrinks: xrandr sets 1280 x 720" shrink_display 1280 720
    e2e_check_eq "a display that shrinks: the screen is 1280 x 720" \
        "$(xdpyinfo | awk '/dimensions:/ { print $2; exit }')" 1280x720
    e2e_wait_until 10 framed_inside_small
    e2e_check "a display that shrinks: the window was $before, now $(framed), inside 1280 x 720" \
        framed_inside_small
    e2e_shot shrunk-display >/dev/null
    e2e_quit "a display that shrinks"
    e2e_check_empty_file "a display that shrinks: nothing on stderr" "$E2E_STDERR"
fi
stop_window_manager

e2e_finish
