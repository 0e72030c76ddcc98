/*
 * Sorts errno values into the operator's return codes and pairs each code with a text. Opening and
 * later requests have separate tables because the same errno means different things: ENODEV is no
 * device at open but a device failure once a request runs. The errno comes in as an argument, so
 * nothing here depends on the global one staying unchanged.
 */
#include "serial/tty/errno_rc.h"

#include "serial/port.h"

#include <grp.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // EWOULDBLOCK is how a non-waiting lock reports that another holder has it.
    case EBUSY:
    case EWOULDBLOCK:
        return kDeviceInUse;
    default:
        return kDeviceFailure;
    }
}

std::string errnoText(int err) {
    std::array<char, 128> buffer{};
    // The GNU strerror_r answers its text, which may or may not be in the buffer.
    return ::strerror_r(err, buffer.data(), buffer.size());
}

std::string openFailureReason(int err, const std::string& path) {
    std::string reason = errnoText(err);
    struct stat st {};
    // EROFS also maps to access denied but gets the plain text, since no group or mode bit would
    // help there.
    if ((err != EACCES && err != EPERM) || ::stat(path.c_str(), &st) != 0) {
        return reason;
    }
    std::array<char, 1024> buffer{};
    group entry{};
    group* found = nullptr;
    // A group without an entry gives 0 with a null result, so both are tested; the number then
    // stands in for the name.
    const bool named =
        ::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found;
    const std::string name = named ? std::string(found->gr_name) : std::to_string(st.st_gid);
    // Both bits are needed: 0660 leads to the group advice, 0640 to the permissions advice.
    const bool groupMayUse = (st.st_mode & S_IRGRP) != 0 && (st.st_mode & S_IWGRP) != 0;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    if (groupMayUse) {
        return reason + ": " + path + " is for the group " + name + " (mode " + mode +
               "); add the user to it (usermod -aG " + name + " USER) and log in again";
    }
    return reason + ": " + path + " (mode " + mode + ", group " + name +
           ") lets no group read and write it; change the device's permissions (a udev rule)";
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

Result openFailure(int err, const std::string& path) {
    return {openFailureRc(err), openFailureReason(err, path)};
}

Result requestFailure(int err) {
    return {requestFailureRc(err), errnoText(err)};
}

} // namespace qpm::serial::tty
