/*
 * Adds up memory and CPU time over a process and its descendants, read from /proc. It first takes
 * a snapshot of pids and their parents, grows the tree from the root through that snapshot, and
 * then reads the details of the members one by one. Processes can end between these steps, so a
 * lost descendant is skipped, while a lost root fails the call.
 */
#include "process_tree.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMaxProcesses = 4096, kMaxTree = 64 };

/* Returns 0 both for a file that cannot be opened and for an empty one. Longer content is cut at
   size - 1 bytes to leave room for the terminator, and a failed open leaves the buffer untouched. */
static size_t read_small_file(const char* path, char* buffer, size_t size) {
    FILE* file = fopen(path, "re");
    if (file == NULL) return 0;
    size_t length = fread(buffer, 1, size - 1, file);
    fclose(file);
    buffer[length] = '\0';
    return length;
}

/* Parent pid and CPU ticks (utime + stime) from /proc/<pid>/stat; the command name may hold
 * spaces and ')', so the fields are read after the last ')'. Returns -1 if the process is gone. */
static int read_stat(pid_t pid, pid_t* parent, long* cpu_ticks) {
    char path[64];
    char text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    if (read_small_file(path, text, sizeof text) == 0) return -1;
    const char* close = strrchr(text, ')');
    int parent_pid = -1;
    unsigned long user = 0;
    unsigned long system = 0;
    /* state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime */
    if (close == NULL ||
        sscanf(close + 1, " %*c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &parent_pid, &user, &system) != 3) {
        return -1;
    }
    *parent = (pid_t)parent_pid;
    *cpu_ticks = (long)(user + system);
    return 0;
}

static pid_t parent_of(pid_t pid) {
    pid_t parent = -1;
    long ticks = 0;
    return read_stat(pid, &parent, &ticks) == 0 ? parent : -1;
}

/* The names passed in start with a line break, so they match only at the start of a line. strtol
   skips the blanks and stops before "kB". */
static long field_kb(const char* text, const char* name) {
    const char* at = strstr(text, name);
    if (at == NULL) return -1;
    return strtol(at + strlen(name), NULL, 10);
}

void parse_memory_fields(const char* text, long* rss_kb, long* pss_kb, long* uss_kb) {
    *rss_kb = field_kb(text, "\nRss:");
    if (*rss_kb < 0) *rss_kb = field_kb(text, "\nVmRSS:");
    *pss_kb = field_kb(text, "\nPss:");
    const long clean = field_kb(text, "\nPrivate_Clean:");
    const long dirty = field_kb(text, "\nPrivate_Dirty:");
    *uss_kb = (clean < 0 || dirty < 0) ? -1 : clean + dirty;
}

static int add_process(pid_t pid, TreeUsage* out) {
    char path[64];
    char text[4096];
    long rss = -1;
    long pss = -1;
    long uss = -1;
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    /* Reading starts at text + 1 to keep a slot for the line break set below. The status file
       serves when the rollup yields nothing, but it has no Pss or Private fields. */
    if (read_small_file(path, text + 1, sizeof text - 1) == 0) {
        snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
        if (read_small_file(path, text + 1, sizeof text - 1) == 0) return -1;
    }
    text[0] = '\n'; /* so the first field also starts after a line break */
    parse_memory_fields(text, &rss, &pss, &uss);
    out->rss_kb += rss > 0 ? rss : 0;
    /* One unknown share makes the total unknown for good: 100, then -1, then 50 ends at -1, not at
       a partial sum of 150. The same holds for uss, whereas rss counts an unknown as 0. */
    out->pss_kb = (out->pss_kb < 0 || pss < 0) ? -1 : out->pss_kb + pss;
    out->uss_kb = (out->uss_kb < 0 || uss < 0) ? -1 : out->uss_kb + uss;
    out->processes++;
    pid_t parent = -1;
    long ticks = 0;
    /* At 100 ticks per second, 25 ticks give 25 * 1000 / 100 = 250 ms. */
    if (read_stat(pid, &parent, &ticks) == 0) out->cpu_ms += ticks * 1000 / sysconf(_SC_CLK_TCK);

    char comm[64] = "";
    snprintf(path, sizeof path, "/proc/%d/comm", (int)pid);
    read_small_file(path, comm, sizeof comm);
    comm[strcspn(comm, "\n")] = '\0';
    size_t used = strlen(out->names);
    /* Appends in tree order, as in "app+helper"; snprintf cuts the list when the array is full. */
    snprintf(out->names + used, sizeof out->names - used, "%s%s", used ? "+" : "", comm);
    return 0;
}

int tree_usage(pid_t root, TreeUsage* out) {
    /* Static arrays keep the snapshot off the stack but are shared between calls, so two calls
       must not overlap. */
    static pid_t pids[kMaxProcesses];
    static pid_t parents[kMaxProcesses];
    size_t count = 0;
    DIR* proc = opendir("/proc");
    if (proc == NULL) return -1;
    for (struct dirent* entry; (entry = readdir(proc)) != NULL && count < kMaxProcesses;) {
        char* end = NULL;
        long pid = strtol(entry->d_name, &end, 10);
        /* Skips entries that are not processes: "self" parses as 0, and "." does too. */
        if (pid <= 0 || *end != '\0') continue;
        pids[count] = (pid_t)pid;
        parents[count] = parent_of((pid_t)pid);
        count++;
    }
    closedir(proc);

    memset(out, 0, sizeof *out);
    pid_t tree[kMaxTree];
    size_t members = 0;
    tree[members++] = root;
    /* Breadth-first: every process whose parent is already in the tree joins it. */
    for (size_t next = 0; next < members; next++) {
        for (size_t i = 0; i < count && members < kMaxTree; i++) {
            /* With root 100, 101 a child of 100 and 102 a child of 101, the first pass adds 101
               and the second adds 102. Parents that could not be read are -1 and match no real
               pid. */
            if (parents[i] == tree[next]) tree[members++] = pids[i];
        }
    }
    if (add_process(root, out) != 0) return -1;
    /* Results are ignored here: add_process gives up before it touches the totals, so a descendant
       that has ended adds nothing. */
    for (size_t i = 1; i < members; i++) add_process(tree[i], out);
    return 0;
}
