/*
 * Keeps the records in a map keyed by handle, so a pointer from find survives adding or removing
 * other windows, but not the removal of its own record.
 */
#include "win/window_table.h"

#include <utility>

namespace qpm::win::detail {

HWND WindowTable::add(Window window) {
    const HWND hwnd = next_++;
    window.hwnd = hwnd;
    windows_.emplace(hwnd, std::move(window));
    return hwnd;
}

Window* WindowTable::find(HWND hwnd) {
    const auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

Window* WindowTable::find(HWND hwnd, WindowKind kind) {
    Window* window = find(hwnd);
    return window != nullptr && window->kind == kind ? window : nullptr;
}

void WindowTable::remove(HWND hwnd) {
    windows_.erase(hwnd);
}

void WindowTable::clear() {
    windows_.clear();
    // The next window gets handle 2 again, so handles kept from before may name new windows.
    next_ = kFirstHandle;
}

} // namespace qpm::win::detail
