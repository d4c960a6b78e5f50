#ifndef QUILLFRAME_BENCH_TARGET_PROCESS_H
#define QUILLFRAME_BENCH_TARGET_PROCESS_H

#include <sys/types.h>

/* Starts argv[0] in its own process group, its standard output sent to standard error. -1 on failure. */
pid_t spawn_target(char* const argv[]);
/* 1 while the target runs; 0 once it has exited (its status stored in *status). */
int target_running(pid_t pid, int* status);
/* Ends the target's whole process group: SIGTERM, then SIGKILL after `grace_ms`. */
void stop_target(pid_t pid, int grace_ms);

#endif
