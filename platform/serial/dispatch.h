// The gate every category-1 request of every driver passes: the function must be in the list
// (serial/functions.h), else 22; its packets must be long enough for its row, else 87. The
// driver's handler then gets the parameter packet decoded and fills the answer, which the gate
// writes into the data packet only when the handler succeeds, never past the row's length.
//
// Every driver has the same shape: its session class (a `Port`) has one public `handle` per row,
// chosen by the function's tag On<code>, taking what the row has,
//     Result handle(On<fn::kSetModemCtrl>, const ModemStatus& parm, ComError& out);
//     Result handle(On<fn::kGetBitRate>, BitRate& out);
//     Result handle(On<fn::kSetBitRate>, const BitRate& parm);
//     Result handle(On<fn::kStopTransmit>);
// (a handler may answer a bare code, std::uint32_t, as well: serial/result.h) and its `ioctl` is
//     return dispatch(function, parm, data, *this);
// A session that lacks a handler does not compile; the message names the function:
//     ... NoHandlerFor<qpm::serial::HandlerMessage{"no handler for 72h ASYNC_GETCOMMEVENT"}> ...
// The whole parameter packet is read before the handler runs and the data packet written after
// it, so the two may share storage.
#pragma once

#include "serial/functions.h"
#include "serial/port.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qpm::serial {

// The tag that picks a driver's handler for one function.
template <std::uint8_t Code> struct On { static constexpr std::uint8_t kCode = Code; };

// What the gate answers before any handler runs: 22 for a function not in the list, 87 for a
// packet too short for it, 0 when the request may go on. For a driver that must refuse every
// request for a reason of its own, and still give the gate's answer first.
inline Result gateRefusal(std::uint8_t function, std::size_t parmSize, std::size_t dataSize) {
    const FunctionLayout* layout = layoutOf(function);
    if (layout == nullptr) {
        return {kBadCommand, "no such function"};
    }
    if (parmSize < layout->parmMin) {
        return {kInvalidParameter, "parameter packet too short"};
    }
    if (dataSize < layout->dataMin) {
        return {kInvalidParameter, "data packet too short"};
    }
    return kOk;
}

// The text of the complaint about a missing handler: "no handler for 72h ASYNC_GETCOMMEVENT".
struct HandlerMessage {
    char text[64];
};

namespace dispatch_detail {

template <class P> constexpr bool kHas = !std::is_same_v<P, PacketRule<NoPacket>>;

constexpr HandlerMessage missingHandler(std::uint8_t code, const char* name) {
    HandlerMessage m{};
    const char* hex = "0123456789ABCDEF";
    std::size_t i = 0;
    for (const char* p = "no handler for "; *p != '\0'; ++p) {
        m.text[i++] = *p;
    }
    m.text[i++] = hex[code >> 4];
    m.text[i++] = hex[code & 0xF];
    m.text[i++] = 'h';
    m.text[i++] = ' ';
    for (const char* p = name; *p != '\0' && i + 1 < sizeof m.text; ++p) {
        m.text[i++] = *p;
    }
    return m;
}

// Named in the compiler's message when a driver lacks a handler; never true.
template <HandlerMessage> constexpr bool NoHandlerFor = false;

// Whether the driver has the handler the row asks for.
template <class Row, class Driver>
constexpr bool kHandled = [] {
    using P = typename Row::Parm;
    using D = typename Row::Data;
    using Tag = On<Row::kCode>;
    if constexpr (kHas<P> && kHas<D>) {
        return requires(Driver & d, const typename P::Value& in, typename D::Value& out) {
            { d.handle(Tag{}, in, out) } -> std::convertible_to<Result>;
        };
    } else if constexpr (kHas<P>) {
        return requires(Driver & d, const typename P::Value& in) {
            { d.handle(Tag{}, in) } -> std::convertible_to<Result>;
        };
    } else if constexpr (kHas<D>) {
        return requires(Driver & d, typename D::Value & out) {
            { d.handle(Tag{}, out) } -> std::convertible_to<Result>;
        };
    } else {
        return requires(Driver & d) {
            { d.handle(Tag{}) } -> std::convertible_to<Result>;
        };
    }
}();

// Stops the build when the driver lacks the row's handler, naming the function in the note.
template <class Row, class Driver> constexpr bool requireHandler() {
    static_assert(kHandled<Row, Driver> ||
                      NoHandlerFor<missingHandler(Row::kCode, Row::kName.text)>,
                  "a driver lacks a handler: the note below names its function");
    return true;
}

template <class... Rows> std::tuple<Rows...> asTuple(FunctionList<Rows...>);
template <std::size_t I> using RowAt = std::tuple_element_t<I, decltype(asTuple(Functions{}))>;

// Every row by its index, so that the compiler's message names only the row it stops at.
template <class Driver, std::size_t... I>
constexpr bool requireHandlers(std::index_sequence<I...>) {
    return (requireHandler<RowAt<I>, Driver>() && ...);
}

template <class Row, class Driver>
Result run(std::span<const std::uint8_t> parm, std::span<std::uint8_t> data, Driver& driver) {
    if constexpr (!kHandled<Row, Driver>) {
        return kBadCommand; // not built: requireHandlers() has stopped the build
    } else {
        using P = typename Row::Parm;
        using D = typename Row::Data;
        if (parm.size() < P::kMin || data.size() < D::kMin) {
            return gateRefusal(Row::kCode, parm.size(), data.size());
        }
        const auto room = data.first(data.size() < D::kMax ? data.size() : D::kMax);
        const On<Row::kCode> on;
        if constexpr (kHas<P> && kHas<D>) {
            const typename P::Value in = P::read(parm);
            typename D::Value out{};
            Result rc = driver.handle(on, in, out);
            if (rc.ok()) {
                D::write(out, room);
            }
            return rc;
        } else if constexpr (kHas<P>) {
            const typename P::Value in = P::read(parm);
            return driver.handle(on, in);
        } else if constexpr (kHas<D>) {
            typename D::Value out{};
            Result rc = driver.handle(on, out);
            if (rc.ok()) {
                D::write(out, room);
            }
            return rc;
        } else {
            return driver.handle(on);
        }
    }
}

template <class Driver, class... Rows>
Result dispatchIn(FunctionList<Rows...>, std::uint8_t function, std::span<const std::uint8_t> parm,
                  std::span<std::uint8_t> data, Driver& driver) {
    Result rc;
    const bool taken =
        ((function == Rows::kCode && (rc = run<Rows>(parm, data, driver), true)) || ...);
    return taken ? rc : gateRefusal(function, parm.size(), data.size());
}

} // namespace dispatch_detail

// Carries out `function` through the driver's handlers (see above); 22 for a function not in
// the list, 87 for a packet too short for it. The data packet is left untouched unless the
// handler succeeds.
template <class Driver>
Result dispatch(std::uint8_t function, std::span<const std::uint8_t> parm,
                std::span<std::uint8_t> data, Driver& driver) {
    (void)dispatch_detail::requireHandlers<Driver>(
        std::make_index_sequence<kFunctionLayouts.size()>{});
    return dispatch_detail::dispatchIn(Functions{}, function, parm, data, driver);
}

} // namespace qpm::serial
