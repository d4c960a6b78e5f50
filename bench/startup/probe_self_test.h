#ifndef QUILLFRAME_BENCH_PROBE_SELF_TEST_H
#define QUILLFRAME_BENCH_PROBE_SELF_TEST_H

/* Checks the probe's pure parts (frame analysis, pixel hashing, /proc parsing); 0 when all pass. */
int probe_self_test(void);

#endif
