#pragma once

#include "shell/command_table.h"

#include <glib.h>

namespace quillframe {

/// Worker commands run on a GThreadPool; results hop back to the default main context.
class GlibScheduler final : public Scheduler {
public:
    GlibScheduler();
    ~GlibScheduler() override;
    GlibScheduler(const GlibScheduler&) = delete;
    GlibScheduler& operator=(const GlibScheduler&) = delete;

    void run_on_worker(std::function<void()> work) override;
    void run_on_main(std::function<void()> work) override;

private:
    GThreadPool* pool_ = nullptr;
};

}  // namespace quillframe
