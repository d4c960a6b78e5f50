/*
 * Turns a stream of window grabs into start-up times. The pixels of a grab become a hash and a
 * one-colour flag, the log stores a frame only when its hash differs from the last stored one, and
 * the analysis compares the stored frames with the final one. A log must be initialised before its
 * first record; freeing it makes it empty and ready for use again.
 */
#include "frame_log.h"

#include <stdlib.h>
#include <string.h>

/* The colour bytes of a 32-bit X pixel; the fourth byte of a depth-24 image is padding. */
static const uint32_t kColourMask = 0x00ffffffu;

void frame_log_init(FrameLog* log) {
    memset(log, 0, sizeof *log);
}

void frame_log_free(FrameLog* log) {
    free(log->items);
    frame_log_init(log);
}

int frame_log_record(FrameLog* log, double t_ms, uint64_t hash, int uniform) {
    log->grabs++;
    /* Only the last frame is compared, so A, B, A gives three entries and the return to A gets its
       own time. */
    if (log->count > 0 && log->items[log->count - 1].hash == hash) return 0;
    if (log->count == log->capacity) {
        size_t capacity = log->capacity ? log->capacity * 2 : 64;
        /* A separate pointer keeps the old array reachable when realloc fails, so the log stays
           valid. */
        Frame* grown = realloc(log->items, capacity * sizeof *grown);
        if (grown == NULL) return -1;
        log->items = grown;
        log->capacity = capacity;
    }
    log->items[log->count++] = (Frame){t_ms, hash, uniform};
    return 1;
}

double frame_log_unchanged_for(const FrameLog* log, double now_ms) {
    if (log->count == 0) return -1;
    return now_ms - log->items[log->count - 1].t_ms;
}

PaintTimes frame_log_analyse(const FrameLog* log) {
    PaintTimes times = {-1, -1, -1, -1, log->count};
    if (log->count == 0) return times;
    const Frame* final = &log->items[log->count - 1];
    times.first_frame_ms = log->items[0].t_ms;
    times.final_since_ms = final->t_ms;
    for (size_t i = 0; i < log->count; i++) {
        const Frame* frame = &log->items[i];
        if (times.first_nonblank_ms < 0 && !frame->uniform) times.first_nonblank_ms = frame->t_ms;
        /* Hashes 1, 3, 4, 3 at 10, 40, 45, 60 ms give a first paint of 40, while the final frame
           dates from 60. */
        if (times.first_paint_ms < 0 && frame->hash == final->hash) times.first_paint_ms = frame->t_ms;
    }
    return times;
}

static uint64_t mix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdull;
}

uint64_t frame_hash_pixels(const uint8_t* data, int width, int height, int bytes_per_line, int* uniform) {
    uint64_t hash = mix(mix(0x84222325cbf29ce4ull, (uint64_t)width), (uint64_t)height);
    /* Stays 1 for an image without pixels, as nothing clears it. */
    int same = 1;
    uint32_t first = 0;
    if (width > 0 && height > 0) memcpy(&first, data, sizeof first);
    first &= kColourMask;
    for (int y = 0; y < height; y++) {
        const uint8_t* row = data + (size_t)y * (size_t)bytes_per_line;
        uint64_t row_hash = 0;
        for (int x = 0; x < width; x++) {
            uint32_t pixel;
            memcpy(&pixel, row + (size_t)x * 4, sizeof pixel);
            pixel &= kColourMask;
            same &= pixel == first;
            row_hash = (row_hash ^ pixel) * 0x100000001b3ull;
        }
        /* Mixing row by row keeps the padding at the end of a row out of the hash and makes row
           order count. */
        hash = mix(hash, row_hash);
    }
    *uniform = same;
    return hash;
}
