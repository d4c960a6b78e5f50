#pragma once

#include <glib-object.h>

#include <utility>

namespace quillframe {

/// Owns one reference to a GObject; unrefs it when destroyed. Moves, never copies.
template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    /// Takes over a reference the caller already owns (a `_new` result, for example).
    explicit GObjectPtr(T* owned) : ptr_(owned) {}
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.ptr_, nullptr));
        return *this;
    }
    ~GObjectPtr() { reset(); }

    /// Adds a reference to a borrowed pointer.
    static GObjectPtr ref(T* borrowed) {
        if (borrowed != nullptr) g_object_ref(borrowed);
        return GObjectPtr(borrowed);
    }

    void reset(T* owned = nullptr) {
        T* old = std::exchange(ptr_, owned);
        if (old != nullptr) g_object_unref(old);
    }
    [[nodiscard]] T* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
};

/// Owns a g_malloc'd string.
class GCharPtr {
public:
    explicit GCharPtr(gchar* owned = nullptr) : ptr_(owned) {}
    GCharPtr(const GCharPtr&) = delete;
    GCharPtr& operator=(const GCharPtr&) = delete;
    ~GCharPtr() { g_free(ptr_); }
    [[nodiscard]] const gchar* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    gchar* ptr_;
};

}  // namespace quillframe
