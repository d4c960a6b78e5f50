/*
 * Carries closures across threads by giving GLib a heap-allocated std::function as a plain
 * pointer. The callback that receives the pointer takes ownership and frees it after the call, so
 * each closure must be delivered exactly once.
 */
#include "shell/glib_scheduler.h"

#include <memory>
#include <utility>

namespace quillframe {

namespace {

constexpr int kWorkerThreads = 4;

void run_task(gpointer data, gpointer /*user_data*/) {
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
    (*work)();
}

gboolean run_idle(gpointer data) {
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
    (*work)();
    // Removing the source keeps GLib from calling again with the pointer just freed.
    return G_SOURCE_REMOVE;
}

}  // namespace

GlibScheduler::GlibScheduler() {
    pool_ = g_thread_pool_new(run_task, nullptr, kWorkerThreads, FALSE, nullptr);
}

GlibScheduler::~GlibScheduler() {
    // Not immediate, but waiting: queued work still runs, and the destructor blocks until the last
    // task ends.
    if (pool_ != nullptr) g_thread_pool_free(pool_, FALSE, TRUE);
}

void GlibScheduler::run_on_worker(std::function<void()> work) {
    g_thread_pool_push(pool_, new std::function<void()>(std::move(work)), nullptr);
}

void GlibScheduler::run_on_main(std::function<void()> work) {
    // Default priority ranks above GLib's usual idle priority, so results do not queue behind idle
    // work.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_idle, new std::function<void()>(std::move(work)), nullptr);
}

}  // namespace quillframe
