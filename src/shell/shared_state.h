/*
 * A locked map from a type to one shared object of that type. The lock protects the map, not the
 * objects in it.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace quillframe {

/// Process-wide state registered by type; the first registration of a type wins.
class SharedState {
public:
    template <typename T>
    bool manage(std::shared_ptr<T> value) {
        std::lock_guard guard(mutex_);
        // Emplace leaves an existing entry alone, and the false it yields tells the caller the new
        // value was not kept.
        return slots_.emplace(std::type_index(typeid(T)), std::move(value)).second;
    }

    template <typename T>
    std::shared_ptr<T> get() const {
        std::lock_guard guard(mutex_);
        auto it = slots_.find(std::type_index(typeid(T)));
        // The cast from void is valid because manage files each value under the same T. A type
        // registered with a null pointer looks the same as one never registered.
        return it == slots_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace quillframe
