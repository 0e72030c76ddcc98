// Which handler carries out each category-1 function on a terminal.
#include "serial/packets.h"
#include "serial/tty/dcb_functions.h"
#include "serial/tty/enhanced_functions.h"
#include "serial/tty/line_functions.h"
#include "serial/tty/modem_functions.h"
#include "serial/tty/rate_functions.h"
#include "serial/tty/session.h"
#include "serial/tty/status_functions.h"
#include "serial/tty/transmit_functions.h"

#include <utility>

namespace qpm::serial::tty {

namespace {

// Pairs of function code and handler, fixed at compile time, so a lookup needs no set-up and has
// no start-up order to respect. The order of the rows carries no meaning as long as each code
// stands in one row; were a code repeated, the earlier row would win. A function without a row
// here is unknown to handlerOf, whatever handler exists for it.
constexpr std::pair<std::uint8_t, Handler> kHandlers[] = {
    {fn::kSetBitRate, setBitRate},           {fn::kSetLineCtrl, setLineCtrl},
    {fn::kExtSetBitRate, extSetBitRate},     {fn::kTransmitImmediate, transmitImmediate},
    {fn::kSetBreakOff, setBreakOff},         {fn::kSetModemCtrl, setModemCtrl},
    {fn::kStopTransmit, stopTransmit},       {fn::kStartTransmit, startTransmit},
    {fn::kSetBreakOn, setBreakOn},           {fn::kSetDcbInfo, setDcbInfo},
    {fn::kSetEnhancedMode, setEnhancedMode}, {fn::kGetBitRate, getBitRate},
    {fn::kGetLineCtrl, getLineCtrl},         {fn::kExtGetBitRate, extGetBitRate},
    {fn::kGetComStatus, getComStatus},       {fn::kGetTransmitStatus, getTransmitStatus},
    {fn::kGetModemOutput, getModemOutput},   {fn::kGetModemInput, getModemInput},
    {fn::kGetInQueue, getInQueue},           {fn::kGetOutQueue, getOutQueue},
    {fn::kGetComError, getComError},         {fn::kGetComEvent, getComEvent},
    {fn::kGetDcbInfo, getDcbInfo},           {fn::kGetEnhancedMode, getEnhancedMode},
};

} // namespace

Handler handlerOf(std::uint8_t function) {
    for (const auto& [code, handler] : kHandlers) {
        if (code == function) {
            return handler;
        }
    }
    // Null is the answer for a code outside the table, so a caller has to test the result before
    // calling through it.
    return nullptr;
}

} // namespace qpm::serial::tty
