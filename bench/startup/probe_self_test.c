/*
 * Runs fixed inputs through the frame log, the pixel hash and the memory field parser, and
 * compares the results with values worked out by hand. It needs no X server and no target process.
 * The checks are independent: a failing one reports to stderr and the rest still run, then the
 * tally decides the return value.
 */
#include "probe_self_test.h"

#include "frame_log.h"
#include "process_tree.h"

#include <stdio.h>
#include <string.h>

enum { kMaxFrames = 8 };

typedef struct {
    const char* name;
    size_t count;
    Frame frames[kMaxFrames]; /* t_ms, hash, uniform */
    double first_nonblank_ms;
    double first_paint_ms;
    double final_since_ms;
} AnalysisCase;

/* The expected times are first non-blank, first paint and final since. A lone plain frame has a
   first paint but no non-blank time, since it equals the final frame yet is uniform. In the last
   row hash 5 is already non-blank at 10, but hash 7 first shows at 70. */
static const AnalysisCase kAnalysisCases[] = {
    {"no frames", 0, {{0, 0, 0}}, -1, -1, -1},
    {"one plain frame", 1, {{10, 1, 1}}, -1, 10, 10},
    {"grey, white page, then the UI", 3, {{10, 1, 1}, {50, 2, 1}, {90, 3, 0}}, 90, 90, 90},
    {"UI, a flicker, the UI again", 4, {{10, 1, 1}, {40, 3, 0}, {45, 4, 0}, {60, 3, 0}}, 40, 40, 60},
    {"a partial UI before the final one", 3, {{10, 5, 0}, {30, 6, 0}, {70, 7, 0}}, 10, 70, 70},
};

/* Allows a difference below 1e-9 ms either way, so rounding cannot fail a case. */
static int same_time(double a, double b) {
    return a - b < 1e-9 && b - a < 1e-9;
}

static int check_analysis(const AnalysisCase* c) {
    FrameLog log;
    frame_log_init(&log);
    for (size_t i = 0; i < c->count; i++) {
        frame_log_record(&log, c->frames[i].t_ms, c->frames[i].hash, c->frames[i].uniform);
        /* The repeat must raise only `grabs`: three frames give 3 stored and 6 grabs. Its later
           time must not replace the first one. */
        frame_log_record(&log, c->frames[i].t_ms + 1, c->frames[i].hash, c->frames[i].uniform); /* repeat grab */
    }
    const PaintTimes t = frame_log_analyse(&log);
    const int ok = t.distinct_frames == c->count && log.grabs == 2 * c->count &&
                   same_time(t.first_nonblank_ms, c->first_nonblank_ms) &&
                   same_time(t.first_paint_ms, c->first_paint_ms) && same_time(t.final_since_ms, c->final_since_ms) &&
                   same_time(t.first_frame_ms, c->count ? c->frames[0].t_ms : -1);
    if (!ok) {
        fprintf(stderr, "FAIL analysis '%s': frames %zu nonblank %.1f paint %.1f final %.1f\n", c->name,
                t.distinct_frames, t.first_nonblank_ms, t.first_paint_ms, t.final_since_ms);
    }
    frame_log_free(&log);
    return ok;
}

/* A 3 x 2 image with 16 bytes per row (4 padding bytes); pixel bytes B, G, R, pad. */
static int check_hashing(void) {
    unsigned char image[32];
    memset(image, 0x80, sizeof image);
    int uniform = 0;
    const uint64_t plain = frame_hash_pixels(image, 3, 2, 16, &uniform);
    int ok = uniform == 1;

    image[3] = 0x00;  /* the padding byte of a pixel is not colour */
    image[12] = 0x11; /* neither is the row padding */
    ok &= frame_hash_pixels(image, 3, 2, 16, &uniform) == plain && uniform == 1;

    /* Byte 20 is 16 + 4, the blue byte of the second pixel in row 1. */
    image[20] = 0x81; /* one colour byte of the second row */
    const uint64_t changed = frame_hash_pixels(image, 3, 2, 16, &uniform);
    ok &= changed != plain && uniform == 0;
    /* The size is part of the hash, so a narrower view of the same buffer must differ. */
    ok &= frame_hash_pixels(image, 2, 2, 16, &uniform) != frame_hash_pixels(image, 3, 2, 16, &uniform);

    /* The same pixels in another order are another frame. */
    unsigned char swapped[32];
    memcpy(swapped, image, sizeof swapped);
    /* Trades the first two pixels of row 1, which differ only by the 0x81 set above. */
    memcpy(swapped + 16, image + 20, 4);
    memcpy(swapped + 20, image + 16, 4);
    ok &= frame_hash_pixels(swapped, 3, 2, 16, &uniform) != changed;
    if (!ok) fprintf(stderr, "FAIL pixel hashing\n");
    return ok;
}

static int check_memory_parsing(void) {
    long rss = 0;
    long pss = 0;
    long uss = 0;
    const char* rollup =
        "\n55d0-7ffe ---p 00000000 00:00 0 [rollup]\nRss:              120040 kB\nPss:               61234 kB\n"
        "Pss_Anon:          30000 kB\nShared_Clean:      50000 kB\nPrivate_Clean:      4000 kB\n"
        "Private_Dirty:     30100 kB\n";
    /* Private clean and dirty add up to 4000 + 30100 = 34100. Pss_Anon must not be taken for Pss,
       which the colon in the search name ensures. */
    parse_memory_fields(rollup, &rss, &pss, &uss);
    int ok = rss == 120040 && pss == 61234 && uss == 34100;
    /* Without an Rss line the parser falls back to VmRSS. The outputs still hold the values from
       the call before, so the -1 results also prove that absent fields are overwritten. */
    parse_memory_fields("\nName:\tx\nVmPeak:\t 9 kB\nVmRSS:\t   5120 kB\n", &rss, &pss, &uss);
    ok &= rss == 5120 && pss == -1 && uss == -1;
    parse_memory_fields("\n", &rss, &pss, &uss);
    ok &= rss == -1 && pss == -1 && uss == -1;
    if (!ok) fprintf(stderr, "FAIL memory parsing\n");
    return ok;
}

int probe_self_test(void) {
    int passed = 0;
    int failed = 0;
    for (size_t i = 0; i < sizeof kAnalysisCases / sizeof kAnalysisCases[0]; i++) {
        /* Five table rows and the two checks below make 7 passed when all is well. */
        check_analysis(&kAnalysisCases[i]) ? passed++ : failed++;
    }
    check_hashing() ? passed++ : failed++;
    check_memory_parsing() ? passed++ : failed++;
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
