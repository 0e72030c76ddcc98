// The gate every category-1 request of every driver passes: the function must be in the list
// (serial/functions.h), else 22; its packets must be long enough for its row, else 87. The
// driver's handler then gets the parameter packet decoded and fills the answer, which the gate
// writes into the data packet only when the handler succeeds, never past the row's length.
//
// A driver calls
//     dispatch(function, parm, data, [&](auto on, auto&... packets) {
//         return handle(on, <the driver's own state>, packets...);
//     });
// and has one `handle` per row, chosen by the function's tag On<code>, taking what the row has:
//     std::uint32_t handle(On<fn::kSetModemCtrl>, State&, const ModemStatus& parm, ComError& out);
//     std::uint32_t handle(On<fn::kGetBitRate>, State&, BitRate& out);
//     std::uint32_t handle(On<fn::kSetBitRate>, State&, const BitRate& parm);
//     std::uint32_t handle(On<fn::kStopTransmit>, State&);
// The whole parameter packet is read before the handler runs and the data packet written after
// it, so the two may share storage.
#pragma once

#include "serial/functions.h"
#include "serial/port.h"

#include <cstdint>
#include <span>
#include <type_traits>

namespace qpm::serial {

// The tag that picks a driver's handler for one function.
template <std::uint8_t Code> struct On { static constexpr std::uint8_t kCode = Code; };

namespace dispatch_detail {

template <class P> constexpr bool kHas = !std::is_same_v<P, PacketRule<NoPacket>>;

template <class Row, class Handler>
std::uint32_t run(std::span<const std::uint8_t> parm, std::span<std::uint8_t> data,
                  Handler& handler) {
    using P = typename Row::Parm;
    using D = typename Row::Data;
    if (parm.size() < P::kMin || data.size() < D::kMin) {
        return kInvalidParameter;
    }
    const auto room = data.first(data.size() < D::kMax ? data.size() : D::kMax);
    const On<Row::kCode> on;
    if constexpr (kHas<P> && kHas<D>) {
        const typename P::Value in = P::read(parm);
        typename D::Value out{};
        const std::uint32_t rc = handler(on, in, out);
        if (rc == kOk) {
            D::write(out, room);
        }
        return rc;
    } else if constexpr (kHas<P>) {
        const typename P::Value in = P::read(parm);
        return handler(on, in);
    } else if constexpr (kHas<D>) {
        typename D::Value out{};
        const std::uint32_t rc = handler(on, out);
        if (rc == kOk) {
            D::write(out, room);
        }
        return rc;
    } else {
        return handler(on);
    }
}

template <class Handler, class... Rows>
std::uint32_t dispatchIn(FunctionList<Rows...>, std::uint8_t function,
                         std::span<const std::uint8_t> parm, std::span<std::uint8_t> data,
                         Handler& handler) {
    std::uint32_t rc = kBadCommand;
    (void)((function == Rows::kCode && (rc = run<Rows>(parm, data, handler), true)) || ...);
    return rc;
}

} // namespace dispatch_detail

// Carries out `function` through `handler` (see above); 22 for a function not in the list, 87
// for a packet too short for it. The data packet is left untouched unless the handler succeeds.
template <class Handler>
std::uint32_t dispatch(std::uint8_t function, std::span<const std::uint8_t> parm,
                       std::span<std::uint8_t> data, Handler&& handler) {
    return dispatch_detail::dispatchIn(Functions{}, function, parm, data, handler);
}

} // namespace qpm::serial
