#pragma once

#include <glib.h>

namespace quillframe {

/// Owns a main context and makes it this thread's default while alive, so asynchronous GIO
/// calls made on the thread are dispatched by a loop the thread runs itself.
class ThreadMainContext {
public:
    ThreadMainContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
    ThreadMainContext(const ThreadMainContext&) = delete;
    ThreadMainContext& operator=(const ThreadMainContext&) = delete;
    ~ThreadMainContext() {
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    [[nodiscard]] GMainContext* get() const { return context_; }

private:
    GMainContext* context_;
};

}  // namespace quillframe
