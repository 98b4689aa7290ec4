# The pilot of the end-to-end tests that play a game to its end: it flies
# the ship of the first level into the rocks, so that its three lives are
# lost within seconds, not whenever rocks happen to find a ship that drifts.
# It sees what screenshots show and answers each with keys to press.
#
# Each look at the screen comes in as
#     look MS HEIGHT
#     ...ImageMagick's list of the screenshot's bright parts...
#     end
# MS: when the screenshot was taken, in milliseconds of any clock. The list
# is what `convert SHOT -scale 480x -colorspace gray -threshold 15% -define
# connected-components:verbose=true -define connected-components:area-threshold=15
# -connected-components 8 null:`
# prints (480 pixels for the game's 1920 units, HEIGHT pixels high): one
# line a part, "ID: WxH+X+Y CX,CY AREA COLOUR". Bright parts of a rock's
# size are rocks, small upright ones at the top right are the life icons,
# and the one over the screen's centre is the ship (with whatever is drawn
# over it), which is passed by.
#
# Each answer is one line, "TURN THRUST ICONS": hold Right for TURN ticks
# (Left for -TURN; none for 0), and Up: THRUST -1 holds it from then on
# (through the turn, if it is held already); 0 lets it go before the turn;
# a number of ticks lets it go before the turn and holds it that long after
# it. ICONS: the life icons seen (none once the game is over).
#
# What it knows of the first level: the view shows 0.5 screen units per
# world unit; a level starts (also after a lost life) with the ship at rest,
# its nose up; Right turns the ship 0.05 radians a tick clockwise, Left back;
# Up adds 1 world unit a tick to its speed along the nose, up to 20, and
# nothing slows it; 60 ticks a second; rocks come in from beyond the edges,
# drifting at 0.75 to 1.5 units a tick towards where the ship was.
#
# How it flies: at rest, two looks at the nearest rock give its drift, and
# the nose turns to where the ship, thrusting from rest, meets it. In
# flight, with Up held, the rock's motion on the screen shows the ship's own
# (the world streams past at the ship's speed): where the rock will pass the
# ship if nothing changes, and the sideways thrust that brings that point
# onto the ship in the time left; the nose turns so much off the ship's
# course. When the rock is as good as on the ship, or vanishes there (it
# explodes), Up is let go: the ship keeps its speed, and stands still when
# the level starts again. A rock missed or lost: with Up let go, a rock's
# motion shows the ship's course; the ship turns round, thrusts its speed
# away and starts again at rest.
BEGIN {
    PI = 3.141592653589793
    UNITS = 4          # screen units per pixel of the look (1920 / 480)
    SCALE = 0.5        # screen units per world unit
    TURN = 0.05        # radians per tick
    TOP = 20           # world units per tick
    ROCK = 100         # least area of a rock in the look (a whole one: 200),
    EDGE = 15          # of one at the edge of the screen
    BIG = 1500         # and the most (the level's intro, an explosion)
    BASELINE = 8       # ticks between the two looks at rest
    SETTLE = 20        # ticks of thrust from rest before looks steer
    LAG = 4            # ticks from a look to the keys that answer it
    PULL = 3           # how hard a miss is pulled in (3 times what just does)
    MOST = 15          # ticks of a turn at most, between two looks in flight
    NEAR = 400         # world units: a rock this near that will pass within
    HIT = 150          # this of the ship's centre hits it
    COAST = 240        # ticks to wait for the level to start again after that
    rest(1)
    heading = PI / 2
    lives = -1
}

function wrap(a) {
    while (a > PI) a -= 2 * PI
    while (a <= -PI) a += 2 * PI
    return a
}

function round(x) { return x < 0 ? -int(-x + 0.5) : int(x + 0.5) }

function abs(x) { return x < 0 ? -x : x }

# World units covered in K ticks of thrust from rest.
function travel(k) { return k <= TOP ? k * (k + 1) / 2 : TOP * (TOP + 1) / 2 + TOP * (k - TOP) }

# The rock seen nearest to (X, Y): its index, 0 when none is seen.
function nearest(x, y,    i, best, d, bd) {
    best = 0
    for (i = 1; i <= n; i++) {
        d = (rx[i] - x) ^ 2 + (ry[i] - y) ^ 2
        if (best == 0 || d < bd) { best = i; bd = d }
    }
    return best
}

# The turn (ticks, signed) from the heading that points the nose to where a
# rock at (PX, PY) drifting by (WX, WY) a tick meets the ship thrusting from
# rest after the turn. Iterated: where they meet sets the turn, and the turn
# how long it takes.
function aim(px, py, wx, wy,    t, j, ax, ay, ticks, k) {
    t = 60
    for (j = 0; j < 6; j++) {
        ax = px + wx * t; ay = py + wy * t
        # The nose points along (-cos h, -sin h).
        ticks = round(wrap(atan2(-ay, -ax) - heading) / TURN)
        for (k = 0; travel(k) < sqrt(ax * ax + ay * ay) - 150; k++) ;
        t = abs(ticks) + k + 6
    }
    return ticks
}

function answer(turn, thrust) {
    heading += turn * TURN
    up = thrust < 0
    print turn, thrust, icons
    fflush()
    # What it thought, for the test's log.
    printf "%d %s rocks %d lives %d heading %.2f rock %s,%s moving %.1f,%.1f: %d %d\n",
        now, mode, n, lives, heading, px, py, ux, uy, turn, thrust > "/dev/stderr"
}

function coast() {
    mode = "coast"
    until = now + COAST
    answer(0, 0)
}

# Up let go, two looks at a rock give the ship's course (as the rock's motion
# on the screen: its own drift is small), which braking then takes away.
function measure() { mode = "measure"; mx = ""; tries = 0; answer(0, 0) }

# Turns round against the course (VX, VY) and thrusts the speed away.
function brake(vx, vy,    speed) {
    speed = sqrt(vx * vx + vy * vy)
    mode = "brake"
    turn = round(wrap(atan2(vy, vx) + PI - heading) / TURN)
    until = now + abs(turn) + speed + 10
    answer(turn, round(speed))
}

# At rest: STILL when surely (a level starts), else after braking.
function rest(still_) { mode = "rest"; first = 0; still = still_; odd = 0 }

$1 == "look" {
    if (start == "") start = $2
    now = ($2 - start) * 0.06    # ticks since the first look
    h = $3
    n = 0; icons = 0; covered = 0
    next
}

$1 ~ /^[0-9]+:$/ && $NF ~ /255/ {
    split($2, box, /[x+]/)
    split($3, c, /,/)
    area = $4
    if (box[3] <= 240 && box[3] + box[1] > 240 && box[4] <= h / 2 && box[4] + box[2] > h / 2) next
    if (box[4] < 20 && box[3] + box[1] > 400) {
        if (box[4] + box[2] <= 20 && area >= 25 && area <= 90 && box[2] > box[1]) { icons++; next }
        # Something over the icons: they cannot be counted.
        covered = 1
    }
    # A rock coming in over an edge shows only a part of itself; one inside
    # is round (a line of text is not).
    edge = box[3] == 0 || box[4] == 0 || box[3] + box[1] >= 480 || box[4] + box[2] >= h
    if (area <= BIG && (edge ? area >= EDGE : area >= ROCK && box[1] >= 12 && box[2] >= 12)) {
        n++
        rx[n] = (c[1] * UNITS - 960) / SCALE; ry[n] = (c[2] - h / 2) * UNITS / SCALE
    }
    next
}

$1 == "end" { decide(); then = now }

function decide() {
    # No life icon: no game (over, or not yet shown). No key either: the
    # arrows would write a name.
    if (!covered && icons == 0) { answer(0, 0); return }
    # Fewer life icons (and no rock over them): the level started again,
    # with the ship at rest and its nose up.
    if (!covered) {
        if (lives < 0) lives = icons
        if (icons < lives) {
            lives = icons
            heading = PI / 2
            if (up) {
                # Up was held (a rock that was not followed hit the ship):
                # it has thrust up since, for about half a look.
                brake(0, (now - then) / 2 + 6); return
            }
            rest(1); answer(0, 0); return
        }
    }

    if (mode == "coast" || mode == "brake") {
        if (now < until) { answer(0, 0); return }
        # Missed (coast), or stopped (brake).
        if (mode == "coast") { measure(); return }
        rest(0)
    }

    if (mode == "measure") {
        # (After three looks without one, the course last seen.)
        if (n == 0) { if (++tries >= 3) brake(vx, vy); else answer(0, 0); return }
        if (mx == "") {
            i = nearest(0, 0)
            mx = rx[i]; my = ry[i]; mt = now
            answer(0, 0); return
        }
        dt = now - mt
        i = nearest(mx + vx * dt, my + vy * dt)
        nux = (rx[i] - mx) / dt; nuy = (ry[i] - my) / dt
        mx = rx[i]; my = ry[i]; mt = now
        # Unlike the course last seen by far: another rock, look again.
        if ((nux - vx) ^ 2 + (nuy - vy) ^ 2 > 10 ^ 2 && ++tries < 3) { answer(0, 0); return }
        brake(nux, nuy); return
    }

    if (mode == "rest") {
        # Only rocks far out: what the level's intro draws round the ship
        # fades in and out in parts.
        j = n; n = 0
        for (i = 1; i <= j; i++)
            if (abs(rx[i]) > 500 || abs(ry[i]) > 400) { n++; rx[n] = rx[i]; ry[n] = ry[i] }
        if (n == 0) { first = 0; answer(0, 0); return }
        if (!first) {
            i = nearest(0, 0)
            fx = rx[i]; fy = ry[i]; ft = now; first = 1
            answer(0, 0); return
        }
        if (now - ft < BASELINE) { answer(0, 0); return }
        i = nearest(fx, fy)
        wx = (rx[i] - fx) / (now - ft); wy = (ry[i] - fy) / (now - ft)
        fx = rx[i]; fy = ry[i]; ft = now
        if (wx * wx + wy * wy > 4) {
            # Faster than rocks drift: after a lost life, not the same rock
            # (look again), unless it is so again; after braking, the ship
            # still moves that fast.
            if (still && !odd++) answer(0, 0); else brake(wx, wy)
            return
        }
        turn = aim(rx[i], ry[i], wx, wy)
        mode = "hunt"; tracked = 0; px = ""
        thrustFrom = now + LAG + abs(turn)
        answer(turn, -1); return
    }

    # Hunting, Up held.
    if (now < thrustFrom + SETTLE) { answer(0, -1); return }
    if (px == "") {
        # Not seen again within a second: lost.
        if (now > thrustFrom + SETTLE + 60) { measure(); return }
        if (n == 0) { answer(0, -1); return }
        # The rock aimed at, where it is now if the ship has thrust along
        # its nose since (the world streams the other way); its motion until
        # it is seen twice.
        k = now - thrustFrom
        speed = k < TOP ? k : TOP
        i = nearest(fx + wx * (now - ft) + travel(k) * cos(heading), fy + wy * (now - ft) + travel(k) * sin(heading))
        px = rx[i]; py = ry[i]; pt = now
        ux = wx + speed * cos(heading); uy = wy + speed * sin(heading)
        answer(0, -1); return
    }
    dt = now - pt
    i = nearest(px + ux * dt, py + uy * dt)
    if (i) { nux = (rx[i] - px) / dt; nuy = (ry[i] - py) / dt }
    # The rock followed is gone, or what is nearest where it should be moves
    # otherwise (the explosion stands still on the screen): if it was to
    # reach the ship by now, it did. Else it is lost.
    if (i == 0 || (nux - ux) ^ 2 + (nuy - uy) ^ 2 > (tracked ? 8 : 12) ^ 2) {
        if ((px + ux * dt) ^ 2 + (py + uy * dt) ^ 2 < 600 ^ 2) { coast(); return }
        if (!tracked) { px = ""; answer(0, -1); return }
        measure(); return
    }
    ux = nux; uy = nuy
    px = rx[i]; py = ry[i]; pt = now
    # The world's course: the rock's motion less its own drift.
    vx = ux - wx; vy = uy - wy
    # After thrust from rest the ship flies where its nose points.
    if (!tracked++) heading = atan2(vy, vx)
    uu = ux * ux + uy * uy
    tgo = -(px * ux + py * uy) / uu
    # Where it passes the ship if nothing changes.
    cx = px + ux * tgo; cy = py + uy * tgo
    if (tgo > 0 && px * px + py * py < NEAR * NEAR && cx * cx + cy * cy < HIT * HIT) { coast(); return }
    if (tgo <= 0) {
        # Going away: thrust towards it.
        want = atan2(-py, -px)
    } else {
        # The sideways thrust that brings that point onto the ship in the
        # time left, as a turn off the course.
        a = PULL * sqrt(cx * cx + cy * cy) / (tgo * tgo)
        e = a >= 1 ? PI / 2 : atan2(a, sqrt(1 - a * a))
        psi = atan2(vy, vx)
        want = psi + (wrap(atan2(-cy, -cx) - psi) > 0 ? e : -e)
    }
    turn = round(wrap(want - heading) / TURN)
    if (turn > MOST) turn = MOST
    if (turn < -MOST) turn = -MOST
    answer(turn, -1)
}
