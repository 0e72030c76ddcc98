#include "serial/tty/errno_rc.h"

#include "serial/port.h"

#include <cerrno>

namespace qpm::serial::tty {

std::uint32_t openFailureRc(int err) {
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
    case ENOTTY: // a path that is not a terminal is no serial device
        return kNoDevice;
    case EACCES:
    case EPERM:
    case EROFS:
        return kAccessDenied;
    case EBUSY:
    case EWOULDBLOCK:
        return kDeviceInUse;
    default:
        return kDeviceFailure;
    }
}

std::uint32_t requestFailureRc(int err) {
    switch (err) {
    case ENOTTY:
    case ENOSYS:
    case EOPNOTSUPP:
        return kBadCommand;
    case EINVAL:
    case ERANGE:
        return kInvalidParameter;
    default: // EIO, ENXIO, ENODEV, EPIPE, ... : the device is gone or broken
        return kDeviceFailure;
    }
}

} // namespace qpm::serial::tty
