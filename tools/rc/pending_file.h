// An output file written beside its target under a name of its own and put in the target's place
// only when asked to, so that a failed or interrupted compile never leaves half a file in the
// target's place, and a failed one leaves no temporary file behind either.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvrc {

class PendingFile {
  public:
    // Writes `contents` to a new file in the directory of `target`; error() tells when that fails.
    PendingFile(std::string target, std::string_view contents);
    ~PendingFile(); // removes the temporary file unless it became the target
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // "cannot write TARGET (reason)" once anything failed.
    const std::optional<std::string>& error() const { return error_; }

    // Renames the written file over the target; false (and error() set) when that fails.
    bool commit();

  private:
    bool fail(int code);

    std::string target_;
    std::string temporary_; // empty when there is none left to remove
    std::optional<std::string> error_;
};

} // namespace qvrc
