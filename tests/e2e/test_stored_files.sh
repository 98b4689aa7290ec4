# Damaged, odd and unreachable stored files under the real game: with each
# pair of a bad "highscore.json" and a bad "audio_settings.json" the game
# opens its window, Escape ends it with status 0, nothing is reported, and
# neither file is changed. (The unit tests read a longer list of variants
# through the same file layer; these are the ones that once crashed, hung or
# stalled the game, and the unreachable ones.) The starts are independent
# and no check depends on wall time: they run as jobs (e2e_job), two at a
# time on an idle machine, each on a display of its own.
source "$(dirname "$0")/lib.sh" "$@"
e2e_require setpriv

brackets() { head -c "$2" /dev/zero | tr '\0' "$1"; }
deep_then_key() {  # OPEN TAIL CLOSE
    printf '%s' "$1"; brackets '[' 100000; brackets ']' 100000; printf '%s%s' "$2" "$3"
}
many_keys() {  # OPEN LAST CLOSE
    printf '%s' "$1"; seq 0 399999 | awk '{ printf "\"k%d\":0,", $1 }'; printf '%s%s' "$2" "$3"
}
table='[{"Name":"KEEP","Level":3,"Score":77}]'
setting='{"Muted": true}'

# What a stored file is from outside: its kind, mode and bytes.
snapshot() {
    if [ -L "$1" ]; then echo "link to $(readlink "$1")"
    elif [ -p "$1" ]; then echo fifo
    elif [ -d "$1" ]; then echo directory
    elif [ -f "$1" ]; then echo "file $(stat -c %a "$1") $(cksum <"$1")"
    else echo missing
    fi
}

# One start, on a display of its own, with the table and the setting as the
# functions $2 and $3 leave them in the work dir.
start_with() {  # DESCRIPTION TABLE-SETUP SETTING-SETUP [as-player]
    local what=$1 dir before_t before_s
    dir=$(e2e_workdir_with_assets)
    "$2" "$dir/highscore.json" "$dir"
    "$3" "$dir/audio_settings.json" "$dir"
    before_t=$(snapshot "$dir/highscore.json")
    before_s=$(snapshot "$dir/audio_settings.json")
    e2e_start_x
    if E2E_AS_PLAYER=${4:-0} e2e_start_game "$dir" "$what"; then
        e2e_pass "$what: the window opened"
        [ "$E2E_JOB" = start1 ] && e2e_shot intro-1 >/dev/null
        e2e_quit "$what"
    fi
    e2e_check_empty_file "$what: nothing on stderr" "$E2E_STDERR"
    e2e_check_eq "$what: the table is unchanged" "$(snapshot "$dir/highscore.json")" "$before_t"
    e2e_check_eq "$what: the setting is unchanged" "$(snapshot "$dir/audio_settings.json")" "$before_s"
    e2e_stop_x
}

# Each takes the file's path and the work dir.
deep_table() { deep_then_key '[{"x": ' ', "Name": "A"' '}]' >"$1"; }
deep_setting() { deep_then_key '{"x": ' ', "Muted": true' '}' >"$1"; }
fifo() { mkfifo "$1"; }
fifty_megabytes() { { printf '%s' "$table"; head -c $((50 << 20)) /dev/zero | tr '\0' ' '; } >"$1"; }
many_keys_setting() { many_keys '{' '"Muted": true' '}' >"$1"; }
damaged_text_table() { printf '[{"Name":"A\\ud800\\u0000B\xff","Level":1,"Score":2}]\0' >"$1"; }
wrong_kinds_setting() { printf '{"Vol\xffume": "\\udfff", "Muted": "yes", "muted": 1}' >"$1"; }
linked_table() {
    mkdir -p "$2/store" && printf '%s' "$table" >"$2/store/table.json"
    ln -s store/table.json "$1"
}
directory() { mkdir "$1"; }
# No permission to read the table, in a directory the player cannot write to.
unreadable_table() {
    printf '%s' "$table" >"$1" && chmod 000 "$1" && chown 65534:65534 "$1" 2>/dev/null
}
setting_in_read_only_directory() {
    printf '%s' "$setting" >"$1" && chown 65534:65534 "$1" "$2" 2>/dev/null
    chmod 555 "$2"
    chmod o+x "$E2E_TMP"  # the player passes through to the work dir
}

e2e_job start1 start_with "deep nesting followed by a key, in both" deep_table deep_setting
e2e_job start2 start_with "a FIFO table, 400k keys in the setting" fifo many_keys_setting
e2e_job start3 start_with "a 50 MB table, a FIFO setting" fifty_megabytes fifo
e2e_job start4 start_with "surrogates, NUL and bad UTF-8; wrong kinds" damaged_text_table wrong_kinds_setting
e2e_job start5 start_with "a linked table, a directory for the setting" linked_table directory
e2e_job start6 start_with "no permission, a read-only directory (as an ordinary user)" \
    unreadable_table setting_in_read_only_directory 1
e2e_jobs_wait
# The test's own clean-up needs to enter the read-only directory again.
chmod -R u+w "$E2E_TMP" 2>/dev/null || true

e2e_finish
