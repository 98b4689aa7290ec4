/* Start-up time of the game against oggdec decoding the game's five sound
 * files one after another.
 *
 *   startup_ratio GAME WORKDIR OGGFILE... [-n RUNS]
 *
 * Each round first runs oggdec over every OGGFILE in turn (writing to
 * /dev/null) and times the whole sequence, then launches GAME in WORKDIR and
 * times launch -> the first drawn frame on the screen: the first moment at
 * which some pixel of the root window is neither black nor what it was
 * before the launch. The screen is read through the MIT-SHM extension every
 * millisecond or so. The game is killed once its frame is seen.
 *
 * Prints one line per round and then the medians in milliseconds:
 *   round 1: oggdec 612.3 ms, window 401.2 ms
 *   MEDIAN oggdec_ms 610.0
 *   MEDIAN window_ms 399.8
 *   RATIO 0.655
 * Exit status 0 when every round saw a frame, 1 otherwise.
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

static double timeOggdec(char* const* files, int count) {
    const double start = nowMs();
    for (int i = 0; i < count; i++) {
        char* argv[] = {"/usr/bin/oggdec", "-Q", "-o", "/dev/null", files[i], NULL};
        const int status = waitStatus(spawn(NULL, argv));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "startup_ratio: oggdec %s failed\n", files[i]);
            return -1;
        }
    }
    return nowMs() - start;
}

/* Milliseconds from launch to the first drawn frame; -1 when the game ended
 * first or nothing came within 30 s. */
static double timeWindow(struct Screen* s, char* game, const char* dir, unsigned char* before) {
    grab(s);
    memcpy(before, s->image->data, (size_t)s->image->bytes_per_line * (size_t)s->height);
    char* argv[] = {game, NULL};
    const double start = nowMs();
    const pid_t pid = spawn(dir, argv);
    double seen = -1;
    while (nowMs() - start < 30000) {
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
    char* files[16];
    int nfiles = 0;
    if (argc < 4) {
        fprintf(stderr, "usage: %s GAME WORKDIR OGGFILE... [-n RUNS]\n", argv[0]);
        return 2;
    }
    for (int i = 3; i < argc; i++) {
        if (strcmp(argv[i], "-n") == 0 && i + 1 < argc) runs = atoi(argv[++i]);
        else if (nfiles < 16) files[nfiles++] = argv[i];
    }
    if (runs < 1) runs = 1;
    if (runs > 64) runs = 64;

    struct Screen s;
    if (!openScreen(&s)) return 1;
    unsigned char* before = malloc((size_t)s.image->bytes_per_line * (size_t)s.height);
    double oggdec[64], window[64];
    int ok = 1;
    for (int r = 0; r < runs; r++) {
        oggdec[r] = timeOggdec(files, nfiles);
        window[r] = timeWindow(&s, argv[1], argv[2], before);
        printf("round %d: oggdec %.1f ms, window %.1f ms\n", r + 1, oggdec[r], window[r]);
        fflush(stdout);
        if (oggdec[r] < 0 || window[r] < 0) ok = 0;
    }
    if (!ok) {
        fprintf(stderr, "startup_ratio: a round failed\n");
        return 1;
    }
    const double o = median(oggdec, runs), w = median(window, runs);
    printf("MEDIAN oggdec_ms %.1f\nMEDIAN window_ms %.1f\nRATIO %.3f\n", o, w, w / o);
    return 0;
}
