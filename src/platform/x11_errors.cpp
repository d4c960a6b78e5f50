/*
 * Splits Xlib's single process-wide error handler by connection. A watched display has its first
 * error code stored until it is taken; errors on other displays go on to the handler found at
 * installation. Xlib reports an error only when it reads the server's reply, so callers need a
 * round trip before taking the code.
 */
#include "platform/x11_errors.h"

#include <array>
#include <map>
#include <mutex>

namespace quillframe {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<Display*, int> first_error;  // 0 while the connection has had no error
    XErrorHandler previous = nullptr;
};

// Never destroyed: connections closed by other objects' destructors at exit still unregister here.
Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

int record_error(Display* display, XErrorEvent* event) {
    XErrorHandler previous = nullptr;
    {
        std::lock_guard guard(registry().mutex);
        auto it = registry().first_error.find(display);
        if (it != registry().first_error.end()) {
            // Later errors are often consequences of the first, so codes 8 and then 3 leave 8
            // stored.
            if (it->second == 0) it->second = event->error_code;
            return 0;
        }
        previous = registry().previous;
    }
    // Called with the lock released: a handler that exits the process runs destructors, and those
    // may unwatch displays and need the same mutex.
    return previous != nullptr ? previous(display, event) : 0;
}

void install_handler_once() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        XErrorHandler previous = XSetErrorHandler(record_error);
        std::lock_guard guard(registry().mutex);
        registry().previous = previous;
    });
}

}  // namespace

void watch_x11_errors(Display* display) {
    install_handler_once();
    std::lock_guard guard(registry().mutex);
    registry().first_error[display] = 0;
}

void unwatch_x11_errors(Display* display) {
    std::lock_guard guard(registry().mutex);
    registry().first_error.erase(display);
}

int take_x11_error(Display* display) {
    std::lock_guard guard(registry().mutex);
    auto it = registry().first_error.find(display);
    if (it == registry().first_error.end()) return 0;
    const int code = it->second;
    it->second = 0;
    return code;
}

std::string describe_x11_error(Display* display, int code) {
    std::array<char, 128> name{};
    XGetErrorText(display, code, name.data(), static_cast<int>(name.size()));
    return "X error " + std::to_string(code) + " (" + name.data() + ")";
}

}  // namespace quillframe
