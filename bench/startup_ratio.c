/* Start-up time of the game against the graphics stack's own start: the
 * floor program, which opens its window and renderer as the game does and
 * draws a filled texture, and nothing else.
 *
 *   startup_ratio GAME WORKDIR FLOOR [-n RUNS]
 *
 * Each round launches GAME in WORKDIR, then FLOOR, and times each from
 * launch to the first drawn frame on the screen: the first moment at which
 * some pixel of the root window is neither black nor what it was before the
 * launch. The screen is read through the MIT-SHM extension every millisecond
 * or so; meanwhile the game's thread count is read from /proc. A program is
 * killed once its frame is seen.
 *
 * Prints one line per round and then the medians in milliseconds, their
 * ratio and the most threads the game had at once before its first frame:
 *   round 1: game 701.2 ms (12 threads), floor 612.3 ms
 *   MEDIAN game_ms 699.8
 *   MEDIAN floor_ms 610.0
 *   RATIO 1.147
 *   MAX threads 12
 * Exit status 0 when every round saw both frames, 1 otherwise.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int cmpDouble(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double median(double* v, int n) {
    qsort(v, (size_t)n, sizeof *v, cmpDouble);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/* Starts argv in dir with stdin, stdout and stderr on /dev/null. */
static pid_t spawn(const char* dir, char* const argv[]) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (dir && chdir(dir) != 0) _exit(127);
        execv(argv[0], argv);
        _exit(127);
    }
    return pid;
}

static int waitStatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

struct Screen {
    Display* display;
    Window root;
    XImage* image;
    XShmSegmentInfo shm;
    int width, height;
};

static int openScreen(struct Screen* s) {
    s->display = XOpenDisplay(NULL);
    if (!s->display) return fprintf(stderr, "startup_ratio: no display\n"), 0;
    if (!XShmQueryExtension(s->display)) return fprintf(stderr, "startup_ratio: no MIT-SHM\n"), 0;
    const int screen = DefaultScreen(s->display);
    s->root = RootWindow(s->display, screen);
    s->width = DisplayWidth(s->display, screen);
    s->height = DisplayHeight(s->display, screen);
    s->image = XShmCreateImage(s->display, DefaultVisual(s->display, screen), (unsigned)DefaultDepth(s->display, screen),
                               ZPixmap, NULL, &s->shm, (unsigned)s->width, (unsigned)s->height);
    if (!s->image) return fprintf(stderr, "startup_ratio: XShmCreateImage failed\n"), 0;
    s->shm.shmid = shmget(IPC_PRIVATE, (size_t)s->image->bytes_per_line * (size_t)s->height, IPC_CREAT | 0600);
    s->shm.shmaddr = s->image->data = shmat(s->shm.shmid, NULL, 0);
    s->shm.readOnly = False;
    if (s->shm.shmaddr == (void*)-1 || !XShmAttach(s->display, &s->shm))
        return fprintf(stderr, "startup_ratio: shared memory failed\n"), 0;
    shmctl(s->shm.shmid, IPC_RMID, NULL);
    return 1;
}

static void grab(struct Screen* s) {
    XShmGetImage(s->display, s->root, s->image, 0, 0, AllPlanes);
}

/* 32-bit pixels, RGB in the low 24 bits. */
static int drawn(const struct Screen* s, const unsigned char* before) {
    const size_t bytes = (size_t)s->image->bytes_per_line * (size_t)s->height;
    const uint32_t* now = (const uint32_t*)s->image->data;
    const uint32_t* old = (const uint32_t*)before;
    for (size_t i = 0; i < bytes / 4; i++)
        if ((now[i] & 0xffffff) != 0 && now[i] != old[i]) return 1;
    return 0;
}

/* Threads of process pid now, from /proc; 0 when it is gone. */
static int threadsOf(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    int threads = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "Threads: %d", &threads) == 1) break;
    fclose(f);
    return threads;
}

/* Milliseconds from launch to the first drawn frame; -1 when the program
 * ended first or nothing came within 30 s. The most threads the program had
 * at once meanwhile go to *threads. */
static double timeWindow(struct Screen* s, char* const argv[], const char* dir, unsigned char* before, int* threads) {
    grab(s);
    memcpy(before, s->image->data, (size_t)s->image->bytes_per_line * (size_t)s->height);
    const double start = nowMs();
    const pid_t pid = spawn(dir, argv);
    double seen = -1;
    *threads = 0;
    while (nowMs() - start < 30000) {
        const int now = threadsOf(pid);
        if (now > *threads) *threads = now;
        grab(s);
        if (drawn(s, before)) {
            seen = nowMs() - start;
            break;
        }
        if (waitpid(pid, NULL, WNOHANG) == pid) return -1;
        usleep(500);
    }
    kill(pid, SIGKILL);
    waitStatus(pid);
    /* Let the server drop the window before the next round. */
    XSync(s->display, False);
    usleep(300 * 1000);
    return seen;
}

int main(int argc, char** argv) {
    int runs = 5;
    if (argc < 4) {
        fprintf(stderr, "usage: %s GAME WORKDIR FLOOR [-n RUNS]\n", argv[0]);
        return 2;
    }
    for (int i = 4; i + 1 < argc; i++)
        if (strcmp(argv[i], "-n") == 0) runs = atoi(argv[i + 1]);
    if (runs < 1) runs = 1;
    if (runs > 64) runs = 64;

    struct Screen s;
    if (!openScreen(&s)) return 1;
    unsigned char* before = malloc((size_t)s.image->bytes_per_line * (size_t)s.height);
    char* gameArgv[] = {argv[1], NULL};
    char* floorArgv[] = {argv[3], "--seconds", "30", NULL};
    double game[64], floor[64];
    int ok = 1, most = 0;
    for (int r = 0; r < runs; r++) {
        int threads = 0, floorThreads = 0;
        game[r] = timeWindow(&s, gameArgv, argv[2], before, &threads);
        floor[r] = timeWindow(&s, floorArgv, NULL, before, &floorThreads);
        if (threads > most) most = threads;
        printf("round %d: game %.1f ms (%d threads), floor %.1f ms\n", r + 1, game[r], threads, floor[r]);
        fflush(stdout);
        if (game[r] < 0 || floor[r] < 0) ok = 0;
    }
    if (!ok) {
        fprintf(stderr, "startup_ratio: a round failed\n");
        return 1;
    }
    const double g = median(game, runs), f = median(floor, runs);
    printf("MEDIAN game_ms %.1f\nMEDIAN floor_ms %.1f\nRATIO %.3f\nMAX threads %d\n", g, f, g / f, most);
    return 0;
}
