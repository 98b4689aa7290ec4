# Sourced by the benchmark scripts: an X server of their own.
#
#   bench_start_x [WxH]   starts Xvfb (default 1920x1080, 24 bits) on a free
#                         display number and exports DISPLAY
#   bench_stop_x          stops it (also done when the script exits)

BENCH_XVFB_PID=
BENCH_XVFB_DIR=

bench_stop_x() {
    if [ -n "$BENCH_XVFB_PID" ]; then
        kill "$BENCH_XVFB_PID" 2>/dev/null || true
        wait "$BENCH_XVFB_PID" 2>/dev/null || true
        BENCH_XVFB_PID=
    fi
    if [ -n "$BENCH_XVFB_DIR" ]; then
        rm -rf "$BENCH_XVFB_DIR"
        BENCH_XVFB_DIR=
    fi
}

bench_start_x() {
    local size=${1:-1920x1080} i
    for tool in Xvfb xdpyinfo; do
        command -v "$tool" >/dev/null || { echo "'$tool' is missing: scripts/setup --bench installs it" >&2; return 1; }
    done
    bench_stop_x
    BENCH_XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/shardfall-xvfb.XXXXXX")
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$BENCH_XVFB_DIR/display" >"$BENCH_XVFB_DIR/log" 2>&1 &
    BENCH_XVFB_PID=$!
    for i in $(seq 100); do
        grep -q '^[0-9]\+$' "$BENCH_XVFB_DIR/display" 2>/dev/null && break
        kill -0 "$BENCH_XVFB_PID" 2>/dev/null || { echo "Xvfb did not start: $(cat "$BENCH_XVFB_DIR/log")" >&2; return 1; }
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$BENCH_XVFB_DIR/display")"
    xdpyinfo >/dev/null 2>&1 || { echo "display $DISPLAY does not answer" >&2; return 1; }
}
