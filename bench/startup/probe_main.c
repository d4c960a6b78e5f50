/* Start-up probe: runs a program on the current X display and watches its top-level window from
 * outside, grabbing its pixels every few milliseconds. It prints one line of key=value pairs:
 * when the window was mapped, its first non-blank frame, its first paint (the earliest frame equal
 * to the frame it settles on), and the memory and CPU time of the program's process tree one second after
 * spawn and one second after the final frame appeared.
 *
 * The final frame is the first one that holds still for the settle time and is not a single
 * colour: before a web page paints, the window shows the toolkit's plain background and then the
 * web view's plain white, each of which can last seconds on a loaded machine. */
#include "frame_log.h"
#include "probe_self_test.h"
#include "process_tree.h"
#include "target_process.h"
#include "x11_window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    double settle_ms;
    double timeout_ms;
    double poll_ms;
    double sample_at_ms;
    const char* title;
    const char* frames_path;
    const char* final_ppm_path;
    char** target_argv;
} ProbeOptions;

typedef struct {
    int taken;
    size_t frame_index; /* for the sample after the final frame: the frame it was taken on */
    TreeUsage usage;
} UsageSample;

static double now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

static void sleep_until(double deadline_ms) {
    struct timespec at = {(time_t)(deadline_ms / 1e3),
                          (long)((deadline_ms - (double)(time_t)(deadline_ms / 1e3) * 1e3) * 1e6)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) != 0) {
    }
}

static int usage(void) {
    fprintf(stderr,
            "usage: quillframe-startup-probe [--settle-ms N] [--timeout-ms N] [--poll-ms N] [--sample-at-ms N]\n"
            "       [--title TEXT] [--frames FILE] [--final-ppm FILE] -- PROGRAM [ARGS...]\n"
            "       quillframe-startup-probe --self-test\n");
    return 2;
}

static int parse_options(int argc, char** argv, ProbeOptions* options) {
    *options = (ProbeOptions){2000, 30000, 2, 1000, NULL, NULL, NULL, NULL};
    for (int i = 1; i < argc; i++) {
        const char* flag = argv[i];
        if (strcmp(flag, "--") == 0) {
            options->target_argv = i + 1 < argc ? &argv[i + 1] : NULL;
            break;
        }
        if (i + 1 >= argc) return -1;
        const char* value = argv[++i];
        if (strcmp(flag, "--settle-ms") == 0)
            options->settle_ms = atof(value);
        else if (strcmp(flag, "--timeout-ms") == 0)
            options->timeout_ms = atof(value);
        else if (strcmp(flag, "--poll-ms") == 0)
            options->poll_ms = atof(value);
        else if (strcmp(flag, "--sample-at-ms") == 0)
            options->sample_at_ms = atof(value);
        else if (strcmp(flag, "--title") == 0)
            options->title = value;
        else if (strcmp(flag, "--frames") == 0)
            options->frames_path = value;
        else if (strcmp(flag, "--final-ppm") == 0)
            options->final_ppm_path = value;
        else
            return -1;
    }
    if (options->target_argv == NULL || options->poll_ms <= 0) return -1;
    /* The after-paint sample is taken once the final frame has held this long, so settling must take longer. */
    if (options->settle_ms < options->sample_at_ms) options->settle_ms = options->sample_at_ms;
    return 0;
}

static void print_usage(const char* suffix, const UsageSample* sample) {
    const TreeUsage* m = &sample->usage;
    if (!sample->taken) {
        printf(" pss_kb_%s=-1 rss_kb_%s=-1 uss_kb_%s=-1 cpu_ms_%s=-1 procs_%s=0", suffix, suffix, suffix, suffix,
               suffix);
        return;
    }
    printf(" pss_kb_%s=%ld rss_kb_%s=%ld uss_kb_%s=%ld cpu_ms_%s=%ld procs_%s=%d names_%s=%s", suffix, m->pss_kb,
           suffix, m->rss_kb, suffix, m->uss_kb, suffix, m->cpu_ms, suffix, m->processes, suffix, m->names);
}

static void write_frames(const char* path, const FrameLog* log) {
    FILE* file = fopen(path, "we");
    if (file == NULL) return;
    fprintf(file, "t_ms\thash\tuniform\n");
    for (size_t i = 0; i < log->count; i++) {
        fprintf(file, "%.2f\t%016llx\t%d\n", log->items[i].t_ms, (unsigned long long)log->items[i].hash,
                log->items[i].uniform);
    }
    fclose(file);
}

/* Everything one watch of a target learns. */
typedef struct {
    FrameLog log;
    WindowGrabber grabber;
    double map_ms;
    UsageSample at_spawn;
    UsageSample after_final;
    int exit_status; /* wait status of a target that ended by itself */
} Watch;

/* Polls until the window's pixels have held still for the settle time; returns the outcome word. */
static const char* watch_target(const ProbeOptions* options, Display* display, pid_t pid, double start, Watch* w) {
    Window window = 0;
    for (double tick = start;; tick += options->poll_ms) {
        /* A grab that took longer than a period moves the schedule on instead of grabbing back to back. */
        const double late = now_ms();
        if (tick < late) tick = late;
        sleep_until(tick);
        const double t = now_ms() - start;
        if (t > options->timeout_ms) return window ? "unsettled" : "no-window";
        if (!target_running(pid, &w->exit_status)) return "exited";
        if (!w->at_spawn.taken && t >= options->sample_at_ms) {
            w->at_spawn.taken = tree_usage(pid, &w->at_spawn.usage) == 0;
        }
        if (window == 0) {
            window = find_client_window(display, pid, options->title);
            if (window == 0) continue;
            w->map_ms = now_ms() - start;
            if (grabber_open(&w->grabber, display, window) != 0) return "no-xshm";
        }
        uint64_t hash = 0;
        int uniform = 0;
        if (grabber_grab(&w->grabber, &hash, &uniform) != 0) continue; /* unmapped for a moment: keep watching */
        const double seen = now_ms() - start;
        if (frame_log_record(&w->log, seen, hash, uniform) < 0) return "out-of-memory";
        const double held = uniform ? -1 : frame_log_unchanged_for(&w->log, seen);
        const size_t current = w->log.count - 1;
        if (held >= options->sample_at_ms && (!w->after_final.taken || w->after_final.frame_index != current)) {
            w->after_final.taken = tree_usage(pid, &w->after_final.usage) == 0;
            w->after_final.frame_index = current;
        }
        if (held >= options->settle_ms && w->at_spawn.taken) return "ok";
    }
}

static void print_result(const char* outcome, const Watch* w) {
    const PaintTimes times = frame_log_analyse(&w->log);
    printf("status=%s", outcome);
    if (strcmp(outcome, "exited") == 0) printf(" exit_status=%d", w->exit_status);
    printf(
        " map_ms=%.1f first_frame_ms=%.1f first_nonblank_ms=%.1f first_paint_ms=%.1f final_since_ms=%.1f"
        " distinct_frames=%zu grabs=%zu",
        w->map_ms, times.first_frame_ms, times.first_nonblank_ms, times.first_paint_ms, times.final_since_ms,
        times.distinct_frames, w->log.grabs);
    print_usage("1s", &w->at_spawn);
    print_usage("final_1s", &w->after_final);
    printf("\n");
}

static int run_probe(const ProbeOptions* options) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "startup probe: cannot open the X display\n");
        return 1;
    }
    x11_tolerate_errors();
    Watch w;
    memset(&w, 0, sizeof w);
    frame_log_init(&w.log);
    w.map_ms = -1;

    const double start = now_ms();
    const pid_t pid = spawn_target(options->target_argv);
    if (pid < 0) return 1;
    const char* outcome = watch_target(options, display, pid, start, &w);
    if (options->final_ppm_path != NULL) grabber_write_ppm(&w.grabber, options->final_ppm_path);
    stop_target(pid, 2000);

    print_result(outcome, &w);
    if (options->frames_path != NULL) write_frames(options->frames_path, &w.log);
    grabber_close(&w.grabber);
    frame_log_free(&w.log);
    XCloseDisplay(display);
    return strcmp(outcome, "ok") == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--self-test") == 0) return probe_self_test();
    ProbeOptions options;
    if (parse_options(argc, argv, &options) != 0) return usage();
    return run_probe(&options);
}
