#ifndef QUILLFRAME_BENCH_DIMMED_MATCH_H
#define QUILLFRAME_BENCH_DIMMED_MATCH_H

#include <stddef.h>
#include <stdint.h>

/* Tells when the screen shows a picture of itself under a translucent black layer, as a region
 * overlay shows the frozen desktop: sample points of a reference grab are compared with later
 * grabs. Pixels are 32 bits, bytes B, G, R, unused (the X server's usual TrueColor layout). */

typedef struct {
    int x;
    int y;
    int width;
    int height;
} ScreenRect;

typedef struct {
    int x;
    int y;
    uint8_t rgb[3];
} SamplePoint;

typedef struct {
    SamplePoint* points;
    size_t count;
} SampleSet;

/* Points every `step` pixels of the reference whose brightest channel is at least `min_level`
 * (darker pixels look alike dimmed or black) and that lie outside every `excluded` rectangle
 * (windows on top of the desktop, which the picture will not show). 0, or -1 without memory. */
int sample_set_build(SampleSet* set, const uint8_t* pixels, int width, int height, int stride, int step, int min_level,
                     const ScreenRect* excluded, size_t excluded_count);

/* The share (0..1) of sample points whose pixel in `pixels` is the reference darkened by a black
 * layer of opacity `alpha`, within `tolerance` per channel; 0 for an empty set. */
double sample_set_dimmed_share(const SampleSet* set, const uint8_t* pixels, int stride, double alpha, int tolerance);

/* Keeps the points of at most `max_rows` of the rows `set` samples, spread evenly over them, so a
 * watcher can grab those rows alone. `rows` receives the screen rows kept (ascending); each point
 * of `kept` has as `y` the index of its row in `rows`. Returns how many rows, or -1 without memory. */
int sample_set_keep_rows(const SampleSet* set, SampleSet* kept, int* rows, int max_rows);

void sample_set_free(SampleSet* set);

/* Checks the two functions above on small pictures; 0 when all pass. */
int dimmed_match_self_test(void);

#endif
