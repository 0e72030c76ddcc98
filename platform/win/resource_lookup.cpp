/*
 * Answers lookups by module handle and resource id. The find functions and the two text loaders
 * each hand a pointer to one of the bundle's tables to the same lookup, which first picks the
 * module's bundle and then scans that table. No bundle and no matching id come out alike: null
 * from the finders, an empty text from the loaders.
 */
#include "win/resource_lookup.h"

#include "qpm/pmwin.h"
#include "win/services.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace qpm::win::detail {

namespace {

const res::Bundle* bundleOf(HMODULE module) {
    return module == NULLHANDLE ? services().bundle : nullptr;
}

template <typename Resource>
const Resource* findById(std::span<const Resource> resources, ULONG id) {
    // The first match in table order wins. The entry's 16-bit id is widened for the comparison, so
    // 0x10001 does not match entry 1.
    const auto it = std::ranges::find_if(resources, [id](const Resource& r) { return r.id == id; });
    return it == resources.end() ? nullptr : &*it;
}

template <typename Resource>
const Resource* lookUp(HMODULE module, ULONG id, std::span<const Resource> res::Bundle::*table) {
    const res::Bundle* bundle = bundleOf(module);
    return bundle == nullptr ? nullptr : findById(bundle->*table, id);
}

// Copies at most cchMax - 1 characters and a terminating zero; answers the characters copied.
LONG loadText(HMODULE module, ULONG id, LONG cchMax, PSZ buffer,
              std::span<const res::StringEntry> res::Bundle::*table) {
    // With cchMax at 0, the subtraction below would give -1, which becomes a huge size once cast.
    if (buffer == nullptr || cchMax <= 0) {
        return 0;
    }
    const res::StringEntry* entry = lookUp(module, id, table);
    const std::string_view text = entry == nullptr ? std::string_view{} : entry->text;
    // For "Cancel" and a cchMax of 5, min(6, 4) copies "Canc", the zero goes to buffer[4] and the
    // answer is 4.
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(cchMax - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = '\0';
    return static_cast<LONG>(count);
}

} // namespace

const res::DialogTemplate* findDialogTemplate(HMODULE module, ULONG id) {
    return lookUp(module, id, &res::Bundle::dialogs);
}

const res::Menu* findMenu(HMODULE module, ULONG id) {
    return lookUp(module, id, &res::Bundle::menus);
}

const res::AcceleratorTable* findAcceleratorTable(HMODULE module, ULONG id) {
    return lookUp(module, id, &res::Bundle::acceleratorTables);
}

const res::Icon* findIcon(HMODULE module, ULONG id) {
    return lookUp(module, id, &res::Bundle::icons);
}

} // namespace qpm::win::detail

LONG WinLoadString(HAB /*hab*/, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
    return qpm::win::detail::loadText(hmod, id, cchMax, pchBuffer, &qpm::res::Bundle::strings);
}

LONG WinLoadMessage(HAB /*hab*/, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
    return qpm::win::detail::loadText(hmod, id, cchMax, pchBuffer, &qpm::res::Bundle::messages);
}
