#include "target_process.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

pid_t spawn_target(char* const argv[]) {
    pid_t pid = fork();
    if (pid != 0) {
        if (pid > 0) setpgid(pid, pid); /* also here, so the group exists before the parent signals it */
        return pid;
    }
    setpgid(0, 0);
    dup2(STDERR_FILENO, STDOUT_FILENO); /* the probe's own output is the one result line */
    execvp(argv[0], argv);
    fprintf(stderr, "startup probe: cannot run %s\n", argv[0]);
    _exit(127);
}

int target_running(pid_t pid, int* status) {
    pid_t done = waitpid(pid, status, WNOHANG);
    return done == 0 || (done < 0 && errno == EINTR);
}

void stop_target(pid_t pid, int grace_ms) {
    int status = 0;
    kill(-pid, SIGTERM);
    const struct timespec pause = {0, 10 * 1000 * 1000};
    for (int waited = 0; waited < grace_ms; waited += 10) {
        if (!target_running(pid, &status)) break;
        nanosleep(&pause, NULL);
    }
    /* Web processes of the target may outlive it for a moment: end the whole group. */
    kill(-pid, SIGKILL);
    if (target_running(pid, &status)) waitpid(pid, &status, 0);
}
