#include "probe/lab.h"

#include "probe/interrupt.h"
#include "probe/report.h"
#include "probe/report_file.h"

#include "options/port_uri.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>

namespace qpm::probe {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kJsonFd = 3; // where a child writes its JSON report

struct Child {
    std::string target; // as given on the command line
    pid_t pid = -1;
    int outFd = -1;
    int jsonFd = -1;
    std::string out, json;
    SteadyClock::time_point started;
    bool terminated = false, killed = false, ended = false;
    int status = 0; // the child's exit status, or kExitNoPort when it did not end by itself
    std::string problem;
};

// The port as the user named it: the URI, or "COMn = URI" from the port map.
std::string targetText(const ProbeOptions& options, const ProbeTarget& t) {
    if (t.com == 0) {
        return t.uri;
    }
    return "COM" + std::to_string(t.com) + " = " +
           options::formatPortUri(options.ports[static_cast<std::size_t>(t.com - 1)]);
}

// The names of all targets, one given twice or more told apart by its place among its equals.
std::vector<std::string> targetNames(const ProbeOptions& options) {
    std::vector<std::string> names;
    for (const ProbeTarget& t : options.targets) {
        names.push_back(targetText(options, t));
    }
    std::vector<std::string> told = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto same = std::count(names.begin(), names.end(), names[i]);
        if (same > 1) {
            const auto place =
                std::count(names.begin(), names.begin() + static_cast<long>(i), names[i]) + 1;
            told[i] += " #" + std::to_string(place);
        }
    }
    return told;
}

// Starts the child; on failure `child.problem` says why. The child is this process forked, not
// the program started again: it has no libraries to load and link, which would cost more than
// the probe of a local port itself, times the number of ports.
void start(Child& child, const std::vector<std::string>& args, const ChildProbe& probe,
           std::ostream& out, std::ostream& err) {
    int output[2], json[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        child.problem = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    if (::pipe2(json, O_CLOEXEC) != 0) {
        child.problem = std::string("pipe: ") + std::strerror(errno);
        ::close(output[0]);
        ::close(output[1]);
        return;
    }
    // Nothing buffered may be written twice, once by each process.
    out.flush();
    err.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Standard output and the report to the pipes; no other descriptor of the parent's
        // (the other children's pipes) stays open here.
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(json[1], kJsonFd);
        ::close_range(kJsonFd + 1, ~0U, 0);
        // The child runs only the probe and then leaves through _exit, which skips the exit
        // handlers and destructors of the copied process; the streams therefore have to be flushed
        // by hand.
        const int status = probe(args);
        out.flush();
        err.flush();
        ::_exit(status);
    }
    ::close(output[1]);
    ::close(json[1]);
    if (pid < 0) {
        child.problem = std::string("cannot start: ") + std::strerror(errno);
        ::close(output[0]);
        ::close(json[0]);
        return;
    }
    // Both write ends are closed in the parent by now. If one stayed open, read() would never
    // report the end, the descriptor would never become -1 and reap() would never return true.
    child.pid = pid;
    child.outFd = output[0];
    child.jsonFd = json[0];
    child.started = SteadyClock::now();
}

// Reads what is there; closes the descriptor at its end.
void drain(int& fd, std::string& into) {
    // Takes at most 4096 bytes a call; the rest waits for the next round. The pipes are blocking,
    // so this is called only after poll() has reported the descriptor.
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(fd);
        fd = -1;
    }
}

// Two steps, each taken once: SIGTERM past the limit, SIGKILL when the grace is over too. If the
// limit were 60 s and the grace 10 s, they would go out after 60 s and after 70 s, counted from
// the child's own start.
void enforceLimit(Child& c) {
    const auto age = SteadyClock::now() - c.started;
    if (!c.terminated && age > kChildLimit) {
        ::kill(c.pid, SIGTERM);
        c.terminated = true;
        c.problem = "no result within " + std::to_string(kChildLimit.count()) +
                    " s: ended (SIGTERM), its port put back as far as it could";
    } else if (c.terminated && !c.killed && age > kChildLimit + kChildGrace) {
        ::kill(c.pid, SIGKILL);
        c.killed = true;
        c.problem = "no result within " + std::to_string(kChildLimit.count()) +
                    " s and no end after SIGTERM: killed";
    }
}

// True once the child has ended and both its outputs are read.
bool reap(Child& c) {
    // A child that never started counts as finished, so one failed start does not hold up the run.
    if (c.ended || c.pid < 0) {
        return true;
    }
    // Text can still sit in a pipe after the child has exited, so the exit status is collected
    // only once both pipes are at their end.
    if (c.outFd >= 0 || c.jsonFd >= 0) {
        return false;
    }
    int status = 0;
    const pid_t done = ::waitpid(c.pid, &status, WNOHANG);
    if (done != c.pid) {
        return false;
    }
    // The pid is given up here and may be reused, so ended also keeps later signals from being
    // sent to it.
    c.ended = true;
    if (WIFEXITED(status)) {
        c.status = WEXITSTATUS(status);
    } else {
        c.status = kExitNoPort;
        if (c.problem.empty()) {
            c.problem = "ended by signal " + std::to_string(WTERMSIG(status));
        }
    }
    return true;
}

// Runs every child to its end; the tables come out in the order the ports were given, each as
// soon as it and every one before it are done.
void runAll(std::vector<Child>& children, std::ostream& out) {
    std::size_t printed = 0;
    bool passedOn = false;
    for (;;) {
        // SIGINT or SIGTERM for the parent: every child is told to stop and put its port back,
        // and the parent waits for them (still bounded by their time limit).
        if (interruptSignal() != 0 && !passedOn) {
            passedOn = true;
            for (const Child& c : children) {
                if (c.pid > 0 && !c.ended) {
                    ::kill(c.pid, SIGTERM);
                }
            }
        }
        std::vector<pollfd> fds;
        for (const Child& c : children) {
            for (int fd : {c.outFd, c.jsonFd}) {
                if (fd >= 0) {
                    fds.push_back({fd, POLLIN, 0});
                }
            }
        }
        if (!fds.empty()) {
            (void)::poll(fds.data(), fds.size(), 100);
        }
        bool all = true;
        for (std::size_t i = 0; i < children.size(); ++i) {
            Child& c = children[i];
            for (const pollfd& p : fds) {
                if (p.revents == 0) {
                    continue;
                }
                if (p.fd == c.outFd) {
                    drain(c.outFd, c.out);
                } else if (p.fd == c.jsonFd) {
                    drain(c.jsonFd, c.json);
                }
            }
            if (c.pid >= 0 && !c.ended) {
                enforceLimit(c);
            }
            if (!reap(c)) {
                all = false;
            }
        }
        while (printed < children.size() && reap(children[printed])) {
            const Child& c = children[printed++];
            out << "== " << escapedForTerminal(c.target) << "\n";
            out << c.out;
            if (!c.problem.empty()) {
                out << "  " << escapedForTerminal(c.problem) << "\n";
            }
            out << "\n" << std::flush;
        }
        if (all) {
            return;
        }
        if (fds.empty()) {
            ::usleep(20000); // only ends to wait for
        }
    }
}

std::string cell(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

} // namespace

std::vector<std::string> childArguments(const ProbeOptions& options, const ProbeTarget& target) {
    // A URI is handed on as given, so that the child's table is headed by it.
    std::vector<std::string> args = {"--probe", target.uri};
    if (target.com != 0) {
        args[1] = "COM" + std::to_string(target.com);
        args.insert(args.end(), options.portArgs.begin(), options.portArgs.end());
    }
    if (options.lines) {
        args.push_back("--lines");
    }
    args.push_back("--json");
    args.push_back("/dev/fd/" + std::to_string(kJsonFd));
    return args;
}

int probeLab(const ProbeOptions& options, ReportFile& report, const ChildProbe& probe,
             std::ostream& out, std::ostream& err) {
    InterruptGuard guard;
    std::vector<Child> children(options.targets.size());
    const std::vector<std::string> names = targetNames(options);
    for (std::size_t i = 0; i < options.targets.size(); ++i) {
        children[i].target = names[i];
        start(children[i], childArguments(options, options.targets[i]), probe, out, err);
        if (!children[i].problem.empty()) {
            err << "quorvel: --probe " << children[i].target << ": " << children[i].problem << "\n";
            children[i].status = kExitNoPort;
        }
    }
    runAll(children, out);

    // The summary: one line per port, in the order given.
    static const Verdict kColumns[] = {Verdict::kHonoured,
                                       Verdict::kCoupled,
                                       Verdict::kRefused,
                                       Verdict::kClaimsButDoesNot,
                                       Verdict::kChangedThoughRefused,
                                       Verdict::kFails,
                                       Verdict::kNotThere,
                                       Verdict::kSkipped};
    std::vector<std::string> shown;
    std::size_t width = 4;
    for (const Child& c : children) {
        shown.push_back(escapedForTerminal(c.target));
        width = std::max(width, shown.back().size());
    }
    // Each count under its heading, right-aligned, two spaces apart.
    auto number = [&out](int n, const std::string& heading) {
        const std::string text = std::to_string(n);
        out << "  " << std::string(heading.size() - std::min(heading.size(), text.size()), ' ')
            << text;
    };
    out << "Summary of " << children.size() << " ports\n" << cell("Port", width);
    for (Verdict v : kColumns) {
        out << "  " << verdictText(v);
    }
    out << "  not restored  exit\n";
    std::vector<int> statuses;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Child& c = children[i];
        Counts counts;
        out << cell(shown[i], width);
        if (c.json.find("\"probed\": false") != std::string::npos) {
            // Counts of nothing would read as a clean port: its table above says why.
            out << "  not probed (see its table)  exit " << c.status << "\n";
        } else if (readCounts(c.json, counts)) {
            for (Verdict v : kColumns) {
                number(counts.byVerdict[static_cast<int>(v)], verdictText(v));
            }
            number(counts.notRestored, "not restored");
            number(c.status, "exit");
            out << "\n";
        } else {
            out << "  no result: "
                << escapedForTerminal(c.problem.empty() ? "the child wrote no report" : c.problem)
                << "  exit " << c.status << "\n";
        }
        statuses.push_back(c.status);
    }
    out << std::flush;
    if (options.json) {
        std::ostringstream json;
        json << "{\"ports\": [\n";
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Child& c = children[i];
            Counts counts;
            json << (i ? ",\n" : "") << "{\"target\": " << jsonQuoted(c.target) << ", ";
            if (readCounts(c.json, counts)) {
                std::string own = c.json.substr(1); // after its opening brace
                while (!own.empty() && own.back() == '\n') {
                    own.pop_back();
                }
                json << own;
            } else {
                json << "\"probed\": false, \"problem\": " << jsonQuoted(c.problem)
                     << ", \"exit\": " << c.status << "}";
            }
        }
        json << "\n]}\n";
        if (*options.json == "-") {
            out << json.str() << std::flush;
        } else if (auto why = report.write(json.str())) {
            err << "quorvel: --json " << *options.json << ": " << *why << "\n";
            return kExitNoPort;
        }
    }
    if (interruptSignal() != 0) {
        return 128 + interruptSignal();
    }
    return combinedExitStatus(statuses);
}

} // namespace qpm::probe
