#ifndef QUILLFRAME_BENCH_FRAME_LOG_H
#define QUILLFRAME_BENCH_FRAME_LOG_H

#include <stddef.h>
#include <stdint.h>

/* One distinct picture of the watched window: when it was first seen and what it looked like. */
typedef struct {
    double t_ms;   /* milliseconds since the target was spawned, taken when the grab returned */
    uint64_t hash; /* content hash of the visible pixels, width and height */
    int uniform;   /* every pixel has the same colour (nothing drawn yet, or a plain page) */
} Frame;

/* Frames in the order seen; a grab equal to the previous one is not stored again. */
typedef struct {
    Frame* items;
    size_t count;
    size_t capacity;
    size_t grabs; /* every grab, stored or not */
} FrameLog;

/* What the log says about start-up; -1 where a moment never happened. */
typedef struct {
    double first_frame_ms;    /* the first grab of the mapped window */
    double first_nonblank_ms; /* the first frame that is not a single colour */
    double first_paint_ms;    /* the earliest frame equal to the final one */
    double final_since_ms;    /* when the final frame last appeared (it has not changed since) */
    size_t distinct_frames;
} PaintTimes;

void frame_log_init(FrameLog* log);
void frame_log_free(FrameLog* log);
/* Records a grab; returns 1 when it differs from the previous frame, 0 when unchanged, -1 out of memory. */
int frame_log_record(FrameLog* log, double t_ms, uint64_t hash, int uniform);
/* Time since the current (last) frame first appeared, or -1 before the first grab. */
double frame_log_unchanged_for(const FrameLog* log, double now_ms);
PaintTimes frame_log_analyse(const FrameLog* log);

/* Hashes `height` rows of `width` 32-bit pixels (padding bytes ignored) and tells if all are one colour. */
uint64_t frame_hash_pixels(const uint8_t* data, int width, int height, int bytes_per_line, int* uniform);

#endif
