/*
 * Picks bright points from a reference grab and measures how many of them appear darkened by a
 * given opacity in a later grab. sample_set_build allocates the points, sample_set_keep_rows can
 * cut them down to a few rows for a strip holding just those rows, and sample_set_dimmed_share
 * compares either set with a picture of the matching layout. Points are stored row by row, and the
 * row reduction relies on that order. Each set owns its array until sample_set_free. The self-test
 * runs this path on 8 x 8 pictures.
 */
#include "dimmed_match.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const uint8_t* pixel_at(const uint8_t* pixels, int stride, int x, int y) {
    /* The operands are widened before multiplying, so the byte offset is not computed in int. */
    return pixels + (size_t)y * (size_t)stride + (size_t)x * 4;
}

static int inside(const ScreenRect* rect, int x, int y) {
    /* The right and bottom edges are exclusive: x 4 with width 4 covers columns 4 to 7. */
    return x >= rect->x && y >= rect->y && x < rect->x + rect->width && y < rect->y + rect->height;
}

static int excluded_point(const ScreenRect* excluded, size_t count, int x, int y) {
    for (size_t i = 0; i < count; i++) {
        if (inside(&excluded[i], x, y)) return 1;
    }
    return 0;
}

int sample_set_build(SampleSet* set, const uint8_t* pixels, int width, int height, int stride, int step, int min_level,
                     const ScreenRect* excluded, size_t excluded_count) {
    /* The set is made empty before any return, so it can be passed to sample_set_free whatever the
       result. */
    set->points = NULL;
    set->count = 0;
    if (step <= 0 || width <= 0 || height <= 0) return 0;
    /* An upper bound on the grid, so the loops need no check when appending. Width 1920 with step
       24 allows 81 columns, while the loop visits 80, from 12 to 1908. */
    const size_t capacity = (size_t)(width / step + 1) * (size_t)(height / step + 1);
    set->points = malloc(capacity * sizeof *set->points);
    if (set->points == NULL) return -1;
    for (int y = step / 2; y < height; y += step) {
        for (int x = step / 2; x < width; x += step) {
            const uint8_t* p = pixel_at(pixels, stride, x, y);
            const int level = p[0] > p[1] ? (p[0] > p[2] ? p[0] : p[2]) : (p[1] > p[2] ? p[1] : p[2]);
            if (level < min_level || excluded_point(excluded, excluded_count, x, y)) continue;
            SamplePoint* point = &set->points[set->count++];
            point->x = x;
            point->y = y;
            /* Grabs hold B, G, R, but points keep R, G, B; the comparison in
               sample_set_dimmed_share crosses the indexes the same way. */
            point->rgb[0] = p[2];
            point->rgb[1] = p[1];
            point->rgb[2] = p[0];
        }
    }
    return 0;
}

static int close_to(int value, double expected, int tolerance) {
    const double difference = (double)value - expected;
    return difference <= tolerance && difference >= -tolerance;
}

double sample_set_dimmed_share(const SampleSet* set, const uint8_t* pixels, int stride, double alpha, int tolerance) {
    /* Avoids dividing by zero below. */
    if (set->count == 0) return 0;
    size_t matching = 0;
    const double keep = 1.0 - alpha;
    for (size_t i = 0; i < set->count; i++) {
        const SamplePoint* point = &set->points[i];
        const uint8_t* p = pixel_at(pixels, stride, point->x, point->y);
        /* All three channels must agree. With alpha 0.45, a reference value of 200 is expected at
           110, so tolerance 6 accepts 104 to 116. */
        if (close_to(p[2], point->rgb[0] * keep, tolerance) && close_to(p[1], point->rgb[1] * keep, tolerance) &&
            close_to(p[0], point->rgb[2] * keep, tolerance)) {
            matching++;
        }
    }
    return (double)matching / (double)set->count;
}

/* The distinct rows of the points, which sample_set_build lists row by row. */
static int distinct_rows(const SampleSet* set, int* rows, size_t capacity) {
    size_t count = 0;
    for (size_t i = 0; i < set->count && count < capacity; i++) {
        /* Comparing with the last row found is enough because points of one row are adjacent. */
        if (count == 0 || rows[count - 1] != set->points[i].y) rows[count++] = set->points[i].y;
    }
    return (int)count;
}

int sample_set_keep_rows(const SampleSet* set, SampleSet* kept, int* rows, int max_rows) {
    kept->points = NULL;
    kept->count = 0;
    if (set->count == 0 || max_rows <= 0) return 0;
    int* all = malloc(set->count * sizeof *all);
    kept->points = malloc(set->count * sizeof *kept->points);
    if (all == NULL || kept->points == NULL) {
        free(all);
        /* Either allocation may be the one that failed; free accepts NULL. */
        free(kept->points);
        kept->points = NULL;
        return -1;
    }
    const int available = distinct_rows(set, all, set->count);
    const int chosen = available < max_rows ? available : max_rows;
    /* Eight available rows and three chosen give indexes 0, 2 and 5. As chosen never exceeds
       available, the indexes strictly increase and no row repeats. The caller's array needs room
       for max_rows entries. */
    for (int r = 0; r < chosen; r++) rows[r] = all[(size_t)r * (size_t)available / (size_t)chosen];
    free(all);
    for (size_t i = 0; i < set->count; i++) {
        for (int r = 0; r < chosen; r++) {
            /* The chosen rows are distinct, so a point is copied at most once and the array of
               set->count entries suffices. */
            if (set->points[i].y != rows[r]) continue;
            kept->points[kept->count] = set->points[i];
            /* y becomes the row's position in a strip of the chosen rows: with rows 0, 2 and 5, a
               point from row 5 gets y 2. */
            kept->points[kept->count++].y = r;
        }
    }
    return chosen;
}

void sample_set_free(SampleSet* set) {
    free(set->points);
    /* Clearing the pointer and count leaves a valid empty set, so freeing it again does no harm. */
    set->points = NULL;
    set->count = 0;
}

enum { kSide = 8, kStride = kSide * 4 };

/* A kSide x kSide picture: a bright gradient with one dark pixel at (1, 1). */
static void fill_reference(uint8_t* pixels) {
    for (int y = 0; y < kSide; y++) {
        for (int x = 0; x < kSide; x++) {
            uint8_t* p = pixels + y * kStride + x * 4;
            p[0] = (uint8_t)(100 + x * 10);
            p[1] = (uint8_t)(120 + y * 10);
            /* Red is the brightest channel throughout, since blue peaks at 170 and green at 190. A
               minimum level of 64 therefore drops just the dark pixel, and 255 drops everything. */
            p[2] = 200;
            p[3] = 0;
        }
    }
    memset(pixels + kStride + 4, 0, 4);
}

static void dim(uint8_t* pixels, int rows, double alpha) {
    for (int i = 0; i < rows * kStride; i++) {
        /* Adding 0.5 rounds to the nearest value instead of truncating. The fourth byte of each
           pixel is unused and stays as it is. */
        if (i % 4 != 3) pixels[i] = (uint8_t)(pixels[i] * (1.0 - alpha) + 0.5);
    }
}

static int expect(int condition, const char* what) {
    if (!condition) fprintf(stderr, "FAIL dimmed match: %s\n", what);
    return condition;
}

int dimmed_match_self_test(void) {
    uint8_t reference[kSide * kStride];
    uint8_t screen[kSide * kStride];
    fill_reference(reference);
    const ScreenRect window = {4, 0, 4, 8};
    SampleSet set;
    /* Results are combined with &= rather than &&, so later checks still run and report after one
       fails. */
    int ok = expect(sample_set_build(&set, reference, kSide, kSide, kStride, 1, 64, &window, 1) == 0, "builds");
    /* 64 pixels, less the dark one and the 32 under the window. */
    ok &= expect(set.count == 31, "keeps only bright points outside the window");

    memcpy(screen, reference, sizeof screen);
    ok &= expect(sample_set_dimmed_share(&set, screen, kStride, 0.45, 6) == 0, "the plain desktop does not match");
    dim(screen, kSide, 0.45);
    ok &= expect(sample_set_dimmed_share(&set, screen, kStride, 0.45, 6) == 1, "the dimmed desktop matches");
    ok &= expect(sample_set_dimmed_share(&set, screen, kStride, 0.2, 6) == 0, "another opacity does not match");
    /* Red is expected near 110, so black is far outside the tolerance. */
    memset(screen, 0, sizeof screen);
    ok &= expect(sample_set_dimmed_share(&set, screen, kStride, 0.45, 6) == 0, "a black window does not match");
    sample_set_free(&set);

    /* Rows 0..7 of the window-free half (x < 4) less the dark pixel: 31 points on 8 rows. */
    SampleSet again;
    SampleSet rows_only;
    int rows[3];
    ok &= expect(sample_set_build(&again, reference, kSide, kSide, kStride, 1, 64, &window, 1) == 0, "builds again");
    ok &= expect(sample_set_keep_rows(&again, &rows_only, rows, 3) == 3, "keeps three rows");
    ok &= expect(rows[0] == 0 && rows[1] == 2 && rows[2] == 5, "spreads the rows evenly");
    /* Rows 0, 2 and 5 have four points each; the dark pixel's row 1 is not among them. */
    ok &= expect(rows_only.count == 12 && rows_only.points[11].y == 2 && rows_only.points[11].x == 3,
                 "keeps the points of those rows, indexed by row");
    uint8_t strip[3 * kStride];
    /* Packs the chosen rows one below the other, the layout that the renumbered y values address. */
    for (int r = 0; r < 3; r++) memcpy(strip + r * kStride, reference + rows[r] * kStride, kStride);
    dim(strip, 3, 0.45);
    ok &= expect(sample_set_dimmed_share(&rows_only, strip, kStride, 0.45, 6) == 1, "the dimmed rows match");
    sample_set_free(&rows_only);
    sample_set_free(&again);

    SampleSet empty;
    ok &= expect(sample_set_build(&empty, reference, kSide, kSide, kStride, 1, 255, NULL, 0) == 0, "builds empty");
    ok &= expect(empty.count == 0 && sample_set_dimmed_share(&empty, screen, kStride, 0.45, 6) == 0, "empty set");
    sample_set_free(&empty);
    if (ok) printf("dimmed match self-test: all checks passed\n");
    return ok ? 0 : 1;
}
