# A key held down in another window while the game gets the focus back is no
# press of the game's, under a real window manager (openbox): Escape held
# that way does not end a game in play, Space does not start one from the
# intro; once released, the next press of the same key counts.
source "$(dirname "$0")/lib.sh" "$@"
e2e_require openbox xprop

e2e_start_x
e2e_start_window_manager

dir=$(e2e_workdir_with_assets)
# A window: the size stays the same whatever openbox does with full screen.
printf '{\n  "Fullscreen": false,\n  "Width": 960,\n  "Height": 540\n}' >"$dir/window_settings.json"
e2e_start_game "$dir" || e2e_finish

# A second client's window, to hold the focus while a key goes down.
e2e_open_other_window 80x80+0+0
other=$E2E_OTHER_WIN

focused_on() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Gives window $1 the focus through the window manager, and waits until it
# has it and SDL has believed it (SDL waits 200 ms before it does).
activate() {
    xdotool windowactivate "$1" 2>/dev/null
    e2e_wait_until 10 focused_on "$1" || e2e_die "window $1 did not get the focus"
    sleep 0.5  # SDL's own 200 ms, and a frame or two
}

# The game window's top band, where the HUD shows in a game and the intro's
# backdrop otherwise.
band() {
    local g
    g=$(xdotool getwindowgeometry --shell "$E2E_WIN" | awk -F= '
        /^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH=/ { w = $2 }
        END { printf "%dx%d+%d+%d", w, 60, x, y }')
    e2e_shot_region "$1" "$g"
}

# ------------------------------------------------- Space on the intro --

activate "$E2E_WIN"
intro=$(band intro)
activate "$other"
xdotool keydown space
activate "$E2E_WIN"
sleep 0.5  # ticks enough to start a game, were Space a press
xdotool keyup space
sleep 0.3
e2e_check_eq "Space held across the focus change starts no game" \
    "$(e2e_pixels_differing "$(band intro-after)" "$intro")" 0

e2e_press space
started() { [ "$(e2e_pixels_differing "$(band started)" "$intro")" -gt 0 ]; }
e2e_check "a new press of Space starts the game" e2e_wait_until 10 started

# ------------------------------------------------ Escape in a game --

activate "$other"    # the game pauses
xdotool keydown Escape
activate "$E2E_WIN"
sleep 0.5  # ticks enough to end the game, were Escape a press
e2e_check_alive "Escape held across the focus change does not end the game"
xdotool keyup Escape
sleep 0.3
e2e_check_alive "nor does its release"
e2e_quit "a new press of Escape"
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"

e2e_close_other_window
e2e_stop_window_manager
e2e_finish
