#!/bin/bash
# The installed game, started through its launcher:
#  1. `cmake --install` into one prefix, then the whole tree moved to another:
#     the launcher still finds the program and the assets, runs the game in
#     $HOME/.local/share/shardfall (made on the first start, assets linked
#     in), M stores audio_settings.json there and not in the working
#     directory, Escape ends it with status 0 and nothing on stderr;
#  2. moved once more and started with XDG_DATA_HOME: the data folder is made
#     there, and a stale assets link left by the earlier install is renewed;
#  3. a real assets folder that the player put in the data folder is used
#     and kept;
#  4. two launchers started at the same moment on a fresh home, 20 times
#     (the game replaced by a program that only reads the assets): the
#     installed tree stays as it was, `assets` links to the installed assets
#     and both games find them; a link that is right already is kept;
#  5. a data folder that cannot be made (a file in the way, a link to
#     nowhere) or entered, or no HOME at all: one dated line naming the
#     problem, status 1, no window.
#
# Usage: test_launcher.sh PATH-TO-SHARDFALL REPO-ROOT BUILD-DIR
source "$(dirname "$0")/../e2e/lib.sh" "$@"

[ $# -ge 3 ] || e2e_die "usage: $0 PATH-TO-SHARDFALL REPO-ROOT BUILD-DIR"
BUILD=$(realpath "$3")
DATED='^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} '
umask 022
# The failure cases run as an unprivileged user when this test runs as root,
# which needs the installed tree to be reachable for others.
chmod 755 "$E2E_TMP"

e2e_start_x

# ------------------------------------------------- install, then relocate --

cmake --install "$BUILD" --prefix "$E2E_TMP/first" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_die "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
mkdir -p "$E2E_TMP/moved"
mv "$E2E_TMP/first" "$E2E_TMP/moved/prefix"
prefix="$E2E_TMP/moved/prefix"
E2E_BIN="$prefix/bin/shardfall"

home="$E2E_TMP/home"
mkdir -p "$home"
data="$home/.local/share/shardfall"
work=$(e2e_workdir)
unset XDG_DATA_HOME

# Starts the launcher in the background (as e2e_launch does the game) with
# HOME and, if given, XDG_DATA_HOME.
launch() {  # HOME [XDG_DATA_HOME]
    if [ -n "${2:-}" ]; then
        HOME=$1 XDG_DATA_HOME=$2 e2e_launch "$work"
    else
        HOME=$1 e2e_launch "$work"
    fi
}

# Escape, then checks that the game ended with status 0 and said nothing.
escape_and_check() {  # WHICH-RUN
    e2e_quit "$1"
    e2e_check_empty_file "$1: nothing on stderr" "$E2E_STDERR"
}

launch "$home"
if e2e_wait_window; then
    e2e_pass "moved install: the window appeared"
    e2e_wait_not_black 10
    e2e_check_not_black "moved install: the intro screen shows" "$(e2e_shot moved-install)"
    e2e_press m
    e2e_wait_until 10 test -e "$data/audio_settings.json"
    e2e_check "M stored the sound setting in the data folder" test -f "$data/audio_settings.json"
    e2e_check_no_file "nothing stored in the working directory" "$work/audio_settings.json"
    escape_and_check "moved install"
else
    e2e_fail "moved install: no window appeared; stderr: $(head -c 2000 "$E2E_STDERR")"
fi
e2e_check_eq "the data folder was made with mode 0755" "$(stat -c %a "$data" 2>/dev/null)" 755
e2e_check "the data folder's assets is a link" test -L "$data/assets"
e2e_check_eq "the link leads to the moved install's assets" \
    "$(readlink -f "$data/assets")" "$(readlink -f "$prefix/share/shardfall/assets")"
e2e_check "the ship's outline is reachable from the data folder" \
    test -f "$data/assets/polylines/raumschiff.poly.json"

# -------------------------------- moved again; XDG_DATA_HOME; stale link --

mv "$prefix" "$E2E_TMP/moved/again"
prefix="$E2E_TMP/moved/again"
E2E_BIN="$prefix/bin/shardfall"
xdg="$E2E_TMP/xdg"
mkdir -p "$xdg/shardfall"
ln -s "$E2E_TMP/moved/prefix/share/shardfall/assets" "$xdg/shardfall/assets"  # now dangling

launch "$home" "$xdg"
if e2e_wait_window; then
    e2e_pass "XDG_DATA_HOME: the window appeared"
    escape_and_check "XDG_DATA_HOME"
else
    e2e_fail "XDG_DATA_HOME: no window appeared; stderr: $(head -c 2000 "$E2E_STDERR")"
fi
e2e_check_eq "the stale assets link was renewed" \
    "$(readlink -f "$xdg/shardfall/assets")" "$(readlink -f "$prefix/share/shardfall/assets")"

# ------------------------------------- a real assets folder of the player --

own="$E2E_TMP/own"
mkdir -p "$own/shardfall/assets/images"
launch "$home" "$own"
e2e_wait_exit 60 || e2e_fail "the game with the player's empty assets did not end within 60 s"
e2e_check_eq "the player's empty assets folder: status 1" "$E2E_STATUS" 1
e2e_check_match "the player's assets folder was used (the outline is missing)" "$E2E_STDERR" \
    "${DATED}.*assets/polylines/raumschiff\.poly\.json"
e2e_check "the player's assets folder is still a real folder" \
    test -d "$own/shardfall/assets/images" -a ! -L "$own/shardfall/assets"

# --------------------------------------------------- two starts at once --

# A copy of the installed launcher in a tree of its own, whose program only
# prints what it reads through `assets`: the link step is what is under test,
# and a start takes milliseconds instead of loading the whole game.
race="$E2E_TMP/race"
twin="$race/prefix"
mkdir -p "$twin/bin" "$twin/libexec/shardfall" "$twin/share/shardfall/assets"
cp "$prefix/bin/shardfall" "$twin/bin/shardfall"
printf 'the installed assets\n' >"$twin/share/shardfall/assets/marker"
printf '#!/bin/sh\nexec cat assets/marker\n' >"$twin/libexec/shardfall/shardfall"
chmod 755 "$twin/libexec/shardfall/shardfall"
twin_assets=$(readlink -f "$twin/share/shardfall/assets")
tree_before=$(find "$twin" | sort)

# Starts the launcher of the twin tree in the background with HOME, once
# the gate opens; its output goes to OUT.out and OUT.err, its pid to $!.
twin_start() {  # HOME OUT
    {
        echo >&"$ready"
        read -r -u "$gate" _
        HOME=$1 exec "$twin/bin/shardfall" >"$2.out" 2>"$2.err" </dev/null \
            {gate}<&- {ready}<&- {E2E_NAP_FD}<&-
    } &
}

# Waits for the start with pid PID; unless it ended with status 0, nothing on
# stderr and the marker read through `assets`, adds it to $bad_starts.
bad_starts=()
twin_wait() {  # PID OUT
    local status shown=
    wait "$1"
    status=$?
    read -r shown <"$2.out"
    if [ "$status" != 0 ] || [ -s "$2.err" ] || [ "$shown" != "the installed assets" ]; then
        bad_starts+=("${2##*/} (status $status: $(head -n 1 "$2.err"))")
    fi
}

# A check that every start since the last one went well.
check_twin_starts() {  # DESCRIPTION STARTS
    if [ ${#bad_starts[@]} -eq 0 ]; then
        e2e_pass "$1"
    else
        e2e_fail "$1: ${#bad_starts[@]} of $2 did not, such as ${bad_starts[*]:0:3}"
    fi
    bad_starts=()
}

# Each round, both launchers say they are ready and then wait at the gate,
# which opens for both at once.
mkfifo "$race/gate" "$race/ready"
exec {gate}<>"$race/gate" {ready}<>"$race/ready"
rounds=20
for round in $(seq "$rounds"); do
    twin_start "$race/home$round" "$race/$round-a"
    first=$!
    twin_start "$race/home$round" "$race/$round-b"
    second=$!
    read -r -u "$ready" _ && read -r -u "$ready" _
    printf 'go\ngo\n' >&"$gate"
    twin_wait "$first" "$race/$round-a"
    twin_wait "$second" "$race/$round-b"
done
e2e_check_eq "$rounds double starts: the installed tree is unchanged" \
    "$(diff <(printf '%s\n' "$tree_before") <(find "$twin" | sort) | grep '^[<>]')" ""
e2e_check_no_file "$rounds double starts: no assets inside the installed assets" "$twin/share/shardfall/assets/assets"
linked=$(find "$race" -path "$race/home*/.local/share/shardfall/assets" -type l -printf '%l\n' |
    grep -cxF "$twin_assets")
e2e_check_eq "$rounds double starts: every data folder's assets links to the installed assets" "$linked" "$rounds"
e2e_check_eq "$rounds double starts: no temporary link left behind" \
    "$(find "$race" -name '.assets.tmp.*' | head -n 3)" ""
check_twin_starts "$rounds double starts: every game read the installed assets" $((2 * rounds))

# A link that already leads to the installed assets is left as it is.
link="$race/home1/.local/share/shardfall/assets"
inode=$(stat -c %i "$link")
twin_start "$race/home1" "$race/again"
first=$!
read -r -u "$ready" _
printf 'go\n' >&"$gate"
twin_wait "$first" "$race/again"
exec {gate}<&- {ready}<&-
check_twin_starts "a start on a linked data folder: the game read the installed assets" 1
e2e_check_eq "a start on a linked data folder: the link was kept" "$(stat -c %i "$link")" "$inode"

# -------------------------------------------------------------- failures --

windows_before=$(e2e_windows_created)
printf 'not a folder\n' >"$E2E_TMP/file"
locked="$E2E_TMP/locked"
mkdir -p "$locked/shardfall"
chmod 700 "$locked/shardfall"
# Root may enter any folder: as root, the case runs as an unprivileged user
# (E2E_AS_PLAYER), who may not enter root's.
[ "$(id -u)" -eq 0 ] || chmod 000 "$locked/shardfall"
dangling="$E2E_TMP/dangling"
mkdir -p "$dangling"
ln -s "$E2E_TMP/gone/shardfall" "$dangling/shardfall"

# NAME | HOME | XDG_DATA_HOME | run as | expected line after the date
cases=(
    "XDG_DATA_HOME is a file|$home|$E2E_TMP/file|self|cannot create the data folder $E2E_TMP/file/shardfall: Not a directory"
    "data folder cannot be entered|$home|$locked|other|cannot enter the data folder $locked/shardfall: permission denied"
    "neither XDG_DATA_HOME nor HOME|||self|cannot find the data folder: neither XDG_DATA_HOME nor HOME is set"
    "data folder is a link to nowhere|$home|$dangling|self|cannot create the data folder $dangling/shardfall: it is a symbolic link to $E2E_TMP/gone/shardfall, which does not exist; remove the link or create its target"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name case_home case_xdg who expected <<<"$entry"
    E2E_AS_PLAYER=$([ "$who" = other ] && echo 1 || echo 0) e2e_launch "$work" \
        env -u HOME -u XDG_DATA_HOME ${case_home:+HOME="$case_home"} ${case_xdg:+XDG_DATA_HOME="$case_xdg"}
    e2e_wait_exit 60 || e2e_fail "$name: the launcher did not end within 60 s"
    e2e_check_eq "$name: status" "$E2E_STATUS" 1
    e2e_check_lines "$name: one line on stderr" "$E2E_STDERR" 1
    e2e_check_match "$name: the line is dated and names the folder" "$E2E_STDERR" \
        "${DATED}$(printf '%s' "$expected" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
done
chmod 700 "$locked/shardfall"
e2e_sync_windows || e2e_die "the window log does not answer"
e2e_check_eq "no window opened in the failure cases" "$(e2e_windows_created)" "$windows_before"

e2e_finish
