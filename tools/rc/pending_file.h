// An output file written beside its target under a name of its own and put in the target's place
// only when asked to, so that a failed or interrupted compile never leaves half a file in the
// target's place, and a failed one leaves no temporary file behind either.
//
// Only a regular file (or a name not yet taken) is replaced so. A device or a FIFO named as the
// target is written into when asked to, as `-o /dev/null` means: renaming over it would put a
// regular file in the place of the machine's device. A directory or a socket takes no output and
// is refused before anything is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvrc {

class PendingFile {
  public:
    // Writes `contents` to a new file in the directory of `target` (or opens a device or FIFO and
    // holds them for it); error() tells when that fails.
    PendingFile(std::string target, std::string_view contents);
    ~PendingFile(); // removes the temporary file unless it became the target
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // "cannot write TARGET (reason)" once anything failed.
    const std::optional<std::string>& error() const { return error_; }

    // Renames the written file over the target, or writes a device or FIFO; false (and error()
    // set) when that fails.
    bool commit();

  private:
    bool fail(int code);
    bool fail(const std::string& reason);
    void openTarget();
    bool writeIntoTarget();

    std::string target_;
    std::string temporary_; // empty when there is none left to remove
    std::string direct_;    // the contents, for a device or FIFO written at commit()
    int targetFd_ = -1;     // the device or FIFO, open from the start for commit()
    std::optional<std::string> error_;
};

} // namespace qvrc
