/* Overlay probe: runs a trigger command (a tray click sent over D-Bus, `flameshot gui`, ...) and
 * watches the X server from outside until a screenshot tool's overlay is up. It prints one line of
 * key=value pairs, all times in ms from the fork of the trigger:
 *   map_ms: a top-level window with the given title (covering the screen, if asked) was mapped;
 *   image_ms (with --dimmed-alpha): the screen first showed the desktop as it was before the
 *     trigger, under a black layer of that opacity, i.e. the overlay's first frame with the image;
 *   trigger_exit_ms: the trigger command ended (-1 if it was still running).
 * The desktop is sampled before the trigger, leaving out the windows then mapped (they are hidden
 * before a capture, so the frozen picture does not show them). */
#include "dimmed_match.h"
#include "screen_grab.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCandidates = 64, kMaxExcluded = 64, kSampleStep = 24, kMinLevel = 64, kTolerance = 10, kWatchedRows = 12 };
static const double kImageShare = 0.9;

typedef struct {
    const char* title;
    int cover_screen;
    double dimmed_alpha; /* < 0: no image check */
    double timeout_ms;
    double poll_ms;
    char** trigger_argv;
} ProbeOptions;

typedef struct {
    Window candidates[kMaxCandidates];
    size_t candidate_count;
    Window overlay;
    double map_ms;
    double image_ms;
    double trigger_exit_ms;
    int trigger_status;
    double last_share;
} ProbeState;

static double now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static int ignore_x_error(Display* display, XErrorEvent* event) {
    (void)display;
    (void)event;
    return 0;
}

static int usage(void) {
    fprintf(stderr,
            "usage: quillframe-overlay-probe [--title TEXT] [--cover-screen] [--dimmed-alpha A] [--timeout-ms N]\n"
            "       [--poll-ms N] -- TRIGGER [ARGS...]\n"
            "       quillframe-overlay-probe --self-test\n");
    return 2;
}

static int parse_options(int argc, char** argv, ProbeOptions* options) {
    *options = (ProbeOptions){NULL, 0, -1, 15000, 2, NULL};
    for (int i = 1; i < argc; i++) {
        const char* flag = argv[i];
        if (strcmp(flag, "--") == 0) {
            options->trigger_argv = i + 1 < argc ? &argv[i + 1] : NULL;
            break;
        }
        if (strcmp(flag, "--cover-screen") == 0) {
            options->cover_screen = 1;
            continue;
        }
        if (i + 1 >= argc) return -1;
        const char* value = argv[++i];
        if (strcmp(flag, "--title") == 0)
            options->title = value;
        else if (strcmp(flag, "--dimmed-alpha") == 0)
            options->dimmed_alpha = atof(value);
        else if (strcmp(flag, "--timeout-ms") == 0)
            options->timeout_ms = atof(value);
        else if (strcmp(flag, "--poll-ms") == 0)
            options->poll_ms = atof(value);
        else
            return -1;
    }
    return options->trigger_argv == NULL || options->poll_ms <= 0 ? -1 : 0;
}

/* Forks the trigger with its output discarded, so it never holds the probe's result pipe open. */
static pid_t spawn_trigger(char* const argv[]) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
    }
    execvp(argv[0], argv);
    _exit(127);
}

/* Compares the bytes of a title property with `title`, whatever its encoding (Latin-1 or UTF-8 text). */
static int title_is(Display* display, Window window, Atom property, const char* title) {
    XTextProperty text;
    if (!XGetTextProperty(display, window, &text, property) || text.value == NULL) return 0;
    const int same = text.format == 8 && text.nitems == strlen(title) && memcmp(text.value, title, text.nitems) == 0;
    XFree(text.value);
    return same;
}

static int is_overlay(Display* display, Window window, const ProbeOptions* options) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
    if (options->cover_screen) {
        const int screen = DefaultScreen(display);
        if (attributes.width < DisplayWidth(display, screen) || attributes.height < DisplayHeight(display, screen))
            return 0;
    }
    if (options->title == NULL) return 1;
    return title_is(display, window, XInternAtom(display, "_NET_WM_NAME", False), options->title) ||
           title_is(display, window, XA_WM_NAME, options->title);
}

static void take_events(Display* display, ProbeState* state) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && state->candidate_count < kMaxCandidates)
            state->candidates[state->candidate_count++] = event.xmap.window;
    }
}

static void find_overlay(Display* display, const ProbeOptions* options, ProbeState* state, double t) {
    for (size_t i = 0; i < state->candidate_count && state->overlay == 0; i++) {
        if (is_overlay(display, state->candidates[i], options)) {
            state->overlay = state->candidates[i];
            state->map_ms = t;
        }
    }
}

/* Only a few rows are grabbed each time: a full-screen grab every few milliseconds would load the
 * X server and slow down the very drawing being timed. */
static void check_image(RowGrab* grab, const SampleSet* samples, const ProbeOptions* options, ProbeState* state,
                        double start) {
    if (row_grab_take(grab) != 0) return;
    state->last_share = sample_set_dimmed_share(samples, (const uint8_t*)grab->image->data, grab->image->bytes_per_line,
                                                options->dimmed_alpha, kTolerance);
    if (state->last_share >= kImageShare) state->image_ms = now_ms() - start;
}

static int done(const ProbeOptions* options, const ProbeState* state) {
    return state->overlay != 0 && (options->dimmed_alpha < 0 || state->image_ms >= 0);
}

static void watch(Display* display, RowGrab* grab, const SampleSet* samples, const ProbeOptions* options,
                  ProbeState* state) {
    const double start = now_ms();
    const pid_t trigger = spawn_trigger(options->trigger_argv);
    struct pollfd x_connection = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        const double t = now_ms() - start;
        if (t > options->timeout_ms || done(options, state)) break;
        int status = 0;
        if (state->trigger_exit_ms < 0 && trigger > 0 && waitpid(trigger, &status, WNOHANG) == trigger) {
            state->trigger_exit_ms = t;
            state->trigger_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        take_events(display, state);
        if (state->overlay == 0) find_overlay(display, options, state, t);
        if (state->overlay != 0 && options->dimmed_alpha >= 0) check_image(grab, samples, options, state, start);
        if (!done(options, state)) poll(&x_connection, 1, (int)options->poll_ms);
    }
}

static const char* outcome(const ProbeOptions* options, const ProbeState* state) {
    if (state->overlay == 0) return "no-window";
    if (options->dimmed_alpha >= 0 && state->image_ms < 0) return "no-image";
    return "ok";
}

static int run_probe(const ProbeOptions* options) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "overlay probe: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    RowGrab rows_grab;
    SampleSet all_samples = {NULL, 0};
    SampleSet samples = {NULL, 0};
    int rows[kWatchedRows];
    memset(&rows_grab, 0, sizeof rows_grab);
    if (options->dimmed_alpha >= 0) {
        ScreenRect windows[kMaxExcluded];
        const size_t window_count = viewable_top_levels(display, windows, kMaxExcluded);
        int row_count = -1;
        XImage* screen = screen_grab(display);
        if (screen != NULL &&
            sample_set_build(&all_samples, (const uint8_t*)screen->data, screen->width, screen->height,
                             screen->bytes_per_line, kSampleStep, kMinLevel, windows, window_count) == 0) {
            row_count = sample_set_keep_rows(&all_samples, &samples, rows, kWatchedRows);
        }
        sample_set_free(&all_samples);
        if (screen != NULL) XDestroyImage(screen);
        if (row_count < 0 || row_grab_open(&rows_grab, display, rows, row_count) != 0) {
            fprintf(stderr, "overlay probe: cannot grab the screen\n");
            return 1;
        }
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    ProbeState state;
    memset(&state, 0, sizeof state);
    state.map_ms = state.image_ms = state.trigger_exit_ms = -1;
    watch(display, &rows_grab, &samples, options, &state);
    const char* result = outcome(options, &state);
    printf("status=%s map_ms=%.1f image_ms=%.1f trigger_exit_ms=%.1f trigger_status=%d samples=%zu share=%.3f\n",
           result, state.map_ms, state.image_ms, state.trigger_exit_ms, state.trigger_status, samples.count,
           state.last_share);
    sample_set_free(&samples);
    row_grab_close(&rows_grab);
    XCloseDisplay(display);
    return strcmp(result, "ok") == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--self-test") == 0) return dimmed_match_self_test();
    ProbeOptions options;
    if (parse_options(argc, argv, &options) != 0) return usage();
    return run_probe(&options);
}
