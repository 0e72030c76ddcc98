/*
 * Turns the URI of a port into a driver row with its settings, and back, leaving the syntax to the
 * rows of portDrivers(). Parsing offers the text to one row after another; formatting and wiring
 * go straight through the row kept in the PortUri. Parsing and formatting hand the drivers the
 * same portNames() pair.
 */
#include "options/port_uri.h"

#include "dos/com_name.h"
#include "options/port_drivers.h"

namespace qpm::options {
namespace {

std::optional<int> readComName(std::string_view name, std::string& why) {
    const dos::ComNameResult parsed = dos::parseComName(name);
    if (parsed.error) {
        why = *parsed.error;
        return std::nullopt;
    }
    return parsed.number;
}

// "use sim?..., none, tty:PATH or rfc2217://HOST:PORT"
std::string kindsHint() {
    std::string hint = "use ";
    const auto rows = portDrivers();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0) {
            // With four rows, i = 1 and 2 put a comma before the form and i = 3 puts "or".
            hint += i + 1 == rows.size() ? " or " : ", ";
        }
        hint += rows[i]->form;
    }
    return hint;
}

} // namespace

const serial::PortNames& portNames() {
    static const serial::PortNames names{&readComName, &dos::formatComName};
    return names;
}

PortUriResult parsePortUri(std::string_view text) {
    for (const serial::DriverRow* row : portDrivers()) {
        std::optional<serial::DriverUri> read = row->parse(text, portNames());
        // Empty means the text is not this driver's, so the next row is asked.
        if (!read) {
            continue;
        }
        // A row that claims the text but finds it faulty ends the search, so its own message is
        // the one reported.
        if (!read->ok()) {
            return {std::nullopt, std::move(read->error)};
        }
        return {PortUri{row, std::move(read->settings)}, {}};
    }
    if (text.empty()) {
        return {std::nullopt, "no URI after = (" + kindsHint() + ")"};
    }
    return {std::nullopt, "unknown kind of port (" + kindsHint() + ")"};
}

std::string formatPortUri(const PortUri& uri) {
    return uri.driver->format(uri.settings, portNames());
}

serial::Wiring wiringOf(const PortUri& uri) {
    // A row may leave `wiring` null; the default Wiring then stands in.
    return uri.driver->wiring ? uri.driver->wiring(uri.settings) : serial::Wiring{};
}

} // namespace qpm::options
