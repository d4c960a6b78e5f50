#ifndef QUILLFRAME_BENCH_PROCESS_TREE_H
#define QUILLFRAME_BENCH_PROCESS_TREE_H

#include <stddef.h>
#include <sys/types.h>

/* Memory (KiB, from /proc/<pid>/smaps_rollup) and CPU time of a process and all its descendants. */
typedef struct {
    long pss_kb; /* proportional set size: shared pages divided among their users (-1 if unknown) */
    long rss_kb; /* resident set size, shared pages counted in full by every process */
    long uss_kb; /* private pages only (Private_Clean + Private_Dirty; -1 if unknown) */
    long cpu_ms; /* user + system time consumed so far by the processes still alive */
    int processes;
    char names[256]; /* comm of each process in the tree, joined by '+' */
} TreeUsage;

/* Sums the usage of `root` and every process below it; returns 0, or -1 if `root` is gone. */
int tree_usage(pid_t root, TreeUsage* out);

/* Reads the Rss/Pss/Private_* fields from the text of a smaps_rollup (or status) file; pure. */
void parse_memory_fields(const char* text, long* rss_kb, long* pss_kb, long* uss_kb);

#endif
