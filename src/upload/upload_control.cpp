/*
 * Stops a running transfer from another thread. The registry maps an id to its tokens; cancelling
 * the id cancels each of them, which sets a flag and runs the stop action the transfer registered.
 * That action runs with the token's non-recursive lock held, so it must not register or clear an
 * action on the same token.
 */
#include "upload/upload_control.h"

namespace quillframe {

void CancelToken::cancel() {
    cancelled_.store(true);
    // Under the lock, so the action never runs after its guard has cleared it (a socket closed
    // and its number reused).
    std::lock_guard lock(mutex_);
    if (action_) action_();
}

CancelToken::Hook CancelToken::on_cancel(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    action_ = std::move(action);
    // Catches a cancel that came before registration; if one arrives meanwhile, the action can run
    // twice.
    if (cancelled()) action_();
    return Hook(this);
}

void CancelToken::clear_action() {
    std::lock_guard lock(mutex_);
    action_ = nullptr;
}

void RunningUploads::add(const std::string& id, std::shared_ptr<CancelToken> token) {
    std::lock_guard lock(mutex_);
    running_.emplace(id, std::move(token));
}

bool RunningUploads::cancel(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto [first, last] = running_.equal_range(id);
    bool found = false;
    for (auto it = first; it != last; ++it) {
        it->second->cancel();
        found = true;
    }
    return found;
}

void RunningUploads::remove(const std::string& id, const CancelToken* token) {
    std::lock_guard lock(mutex_);
    auto [first, last] = running_.equal_range(id);
    for (auto it = first; it != last; ++it) {
        // Ids may repeat, so the pointer picks the entry.
        if (it->second.get() == token) {
            running_.erase(it);
            return;
        }
    }
}

}  // namespace quillframe
