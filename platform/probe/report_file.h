// The file --json names. It is looked at before the port is touched, so that a report that
// could not be written is known before anything changes, and written once the run is over:
//
// - a regular file (or none yet) is replaced only by a whole report: the report is written
//   beside it under a name of its own and renamed over it, so an earlier report stays as it was
//   until then, and stays for good when the write fails (a full disk, the file size limit);
// - a FIFO or a device is written into directly, as `--json /dev/stdout` or a pipe's reader
//   expect; a FIFO is opened at once without blocking (one that no process reads is refused),
//   and kept open until the report is in it, so its reader does not see an end before it;
// - a descriptor of this process named as a file (/dev/stdout, /dev/fd/N) is written through,
//   where its other writer has got to;
// - a directory or a socket is refused.
#pragma once

#include <optional>
#include <string>

namespace qpm::probe {

class ReportFile {
  public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(ReportFile&& other) noexcept;
    ReportFile& operator=(ReportFile&& other) noexcept;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Looks at `name` and, for a FIFO or a device, opens it. Answers why no report can be
    // written there ("Is a directory", ...), or nothing.
    std::optional<std::string> open(const std::string& name);
    // Puts `text` there; answers why it could not ("cannot write (No space left on device)"),
    // or nothing. An earlier regular file is then as it was.
    std::optional<std::string> write(const std::string& text);

  private:
    int makeTemporary(std::string& name) const;
    std::optional<std::string> tryDirectory() const;

    std::string path_; // a regular file: the one that is replaced (a symbolic link followed)
    int fd_ = -1;      // a FIFO or a device, open since open()
};

} // namespace qpm::probe
