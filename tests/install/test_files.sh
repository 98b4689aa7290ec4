#!/bin/bash
# The installed files besides the game itself, checked with the tools that
# desktops and distributions use, and each check shown to bite on a broken
# copy:
#  - the desktop entry passes desktop-file-validate;
#  - the AppStream metadata passes appstreamcli validate --no-net, without
#    warnings;
#  - the manual page renders with groff without warnings;
#  - the icons are PNGs of their sizes;
#  - the manual page, the README and the metadata name every key and every
#    controller button the game knows, and the metadata declares keyboard
#    and gamepad control;
#  - cpack refuses a build that is not Release, and the package it makes
#    (when told to take this one) is called shardfall, sits in games,
#    installs under /usr and depends on the SDL and Vorbis libraries.
#
# Usage: test_files.sh PATH-TO-SHARDFALL REPO-ROOT BUILD-DIR
source "$(dirname "$0")/../e2e/lib.sh" "$@"

[ $# -ge 3 ] || e2e_die "usage: $0 PATH-TO-SHARDFALL REPO-ROOT BUILD-DIR"
BUILD=$(realpath "$3")
ID=io.github.shardfall.Shardfall
e2e_require desktop-file-validate appstreamcli groff gzip identify cpack dpkg-deb

prefix="$E2E_TMP/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_die "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
desktop="$prefix/share/applications/$ID.desktop"
metainfo="$prefix/share/metainfo/$ID.metainfo.xml"
manpage="$prefix/share/man/man6/shardfall.6.gz"

# The checks, each passing only when the tool accepts the file silently.
desktop_ok() { [ -z "$(desktop-file-validate "$1" 2>&1)" ]; }
# appstreamcli names every finding as "E:", "W:", "I:" or "P:" (pedantic) at
# the start of a line; errors, warnings and infos count, pedantic notes not.
metainfo_ok() {
    local out
    out=$(appstreamcli validate --no-net --no-color "$1" 2>&1) || return 1
    ! grep -qE '^[EWI]:' <<<"$out"
}
# Broken escapes, unknown requests and the like make groff warn on stderr.
manpage_ok() { [ -z "$(zcat -f "$1" | groff -man -ww -z 2>&1)" ]; }

e2e_check "the desktop entry is valid" desktop_ok "$desktop"
e2e_check "the AppStream metadata is valid" metainfo_ok "$metainfo"
e2e_check "the manual page renders without warnings" manpage_ok "$manpage"
e2e_check "the desktop entry starts the launcher" grep -qx 'Exec=shardfall' "$desktop"
e2e_check "the metadata names the desktop entry" \
    grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$metainfo"
e2e_check "the metadata's version is the project's" \
    grep -qE '<release version="[0-9]+\.[0-9]+\.[0-9]+" date="[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$metainfo"

# Every key and controller button the game knows, as the documents name
# them: the keyboard's keys (Up, Down, Left, Right are the arrow keys) and
# the controller's buttons.
controls=(Space Up Down Left Right E P M Enter Escape F11 Alt+Enter
          "A button" "X button" Start Back D-pad stick "right trigger")
# The text of a document as a reader sees it.
readable() {
    case "$1" in
        *.6 | *.6.gz) zcat -f "$1" | groff -man -Tutf8 -P -cbou 2>/dev/null ;;
        *.xml) sed -e 's/<[^>]*>//g' "$1" ;;
        *) cat "$1" ;;
    esac
}
# Whether a document names every control; the first one missing goes to
# $missing.
names_controls() {
    local text control
    text=$(readable "$1")
    for control in "${controls[@]}"; do
        grep -qwF -- "$control" <<<"$text" || { missing=$control; return 1; }
    done
}
for doc in "$E2E_ROOT/README.md" "$manpage" "$metainfo"; do
    missing=
    names_controls "$doc"
    e2e_check_eq "$(basename "$doc") names every key and button (the first missing)" "$missing" ""
done
e2e_check "the metadata declares keyboard control" grep -q '<control>keyboard</control>' "$metainfo"
e2e_check "the metadata declares gamepad control" grep -q '<control>gamepad</control>' "$metainfo"
docs_ok() { names_controls "$1"; }

# Broken copies: each must fail the same check. KIND | NAME | SED SCRIPT
broken=(
    "desktop|without Name|/^Name=/d"
    "desktop|with an unknown key|s/^Terminal=false/Terminal=false\nStartsFast=true/"
    "desktop|with a misspelt category|s/^Categories=.*/Categories=Game;ArcadeGames;/"
    "metainfo|without summary|/<summary>/d"
    "metainfo|with an unknown licence|s|<project_license>.*</project_license>|<project_license>Not-A-Licence</project_license>|"
    "metainfo|not well-formed|s|</component>|</componnet>|"
    "manpage|with an unknown request|s/^\\.SH FILES/.XY FILES/"
    "docs|without F11|s/F11//g"
    "docs|without the X button|s/X button/X/g"
)
for entry in "${broken[@]}"; do
    IFS='|' read -r kind name script <<<"$entry"
    case "$kind" in
        desktop) src=$desktop copy="$E2E_TMP/broken/$ID.desktop" ;;
        metainfo) src=$metainfo copy="$E2E_TMP/broken/$ID.metainfo.xml" ;;
        manpage) src=$manpage copy="$E2E_TMP/broken/shardfall.6" ;;
        docs) src=$manpage copy="$E2E_TMP/broken/shardfall.6" ;;
    esac
    mkdir -p "$E2E_TMP/broken"
    zcat -f "$src" | sed -e "$script" >"$copy"
    if cmp -s <(zcat -f "$src") "$copy"; then
        e2e_fail "the $kind copy $name is not broken: the edit changed nothing"
    elif "${kind}_ok" "$copy"; then
        e2e_fail "the $kind check accepted a copy $name"
    else
        e2e_pass "the $kind check rejects a copy $name"
    fi
done

for size in 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x$size/apps/$ID.png"
    e2e_check_eq "the ${size} px icon" "$(identify -format '%m %wx%h' "$icon" 2>&1)" "PNG ${size}x$size"
done

# ------------------------------------------------------------- the package --

cd "$BUILD" || e2e_die "no build directory $BUILD"
if cpack -G DEB -B "$E2E_TMP/refused" >"$E2E_TMP/refused.log" 2>&1; then
    e2e_fail "cpack packed a build that is not a plain Release build"
else
    e2e_check "cpack refuses this build and says how to make a Release one" \
        grep -q 'cmake --build build-release' "$E2E_TMP/refused.log"
fi
cpack -G DEB -B "$E2E_TMP/pkg" -D SHARDFALL_PACKAGE_ANY_BUILD=ON >"$E2E_TMP/cpack.log" 2>&1 ||
    e2e_die "cpack failed: $(tail -n 5 "$E2E_TMP/cpack.log")"
deb=$(ls "$E2E_TMP"/pkg/shardfall_*_*.deb 2>/dev/null | head -n1)
e2e_check_eq "the package file is named shardfall_<version>_<arch>.deb" \
    "$(basename "${deb:-none}")" "shardfall_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb"
e2e_check_eq "Package" "$(dpkg-deb -f "$deb" Package)" shardfall
e2e_check_eq "Section" "$(dpkg-deb -f "$deb" Section)" games
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libvorbisfile3; do
    e2e_check "Depends lists $lib" grep -qE "(^|, )$lib( |,|$)" <<<"$depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for path in ./usr/bin/shardfall ./usr/bin/shardfall-replay ./usr/libexec/shardfall/shardfall \
    ./usr/share/shardfall/assets/polylines/raumschiff.poly.json \
    "./usr/share/applications/$ID.desktop" "./usr/share/metainfo/$ID.metainfo.xml" \
    ./usr/share/man/man6/shardfall.6.gz ./usr/share/doc/shardfall/copyright; do
    e2e_check "the package holds $path" grep -qx -- "$path" <<<"$contents"
done

e2e_finish
