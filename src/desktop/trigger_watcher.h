#pragma once

#include <chrono>
#include <functional>

namespace quillframe {

/// How often the watcher looks for the marker while a trigger is armed, and otherwise.
inline constexpr std::chrono::milliseconds kArmedTriggerPoll{150};
inline constexpr std::chrono::milliseconds kIdleTriggerPoll{500};

/// Starts, once per process, the thread that turns the trigger script's marker file into a
/// capture: it deletes the marker and calls `emit_capture` when a trigger is armed, and only
/// deletes it otherwise. Runs until TRIGGER_WATCHER_STOP is set. `emit_capture` runs on the
/// watcher thread.
void start_capture_trigger_watcher(std::function<void()> emit_capture);

}  // namespace quillframe
