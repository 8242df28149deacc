#include "platform/sys/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/sys/clock.h"

extern char** environ;

namespace sys {

namespace {

// A pass of the wait for an ended command's group; the real time at most for processes sent KILL.
constexpr uint32_t kEndPassMs = 100;
constexpr int kKilledMs = 5000;

// A process may end while its /proc files are read: any failure reads as an empty text (a stream
// would raise on the read error instead).
std::string readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char chunk[512];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) text.clear();
      break;
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// The state letter of /proc/PID/stat: it follows the command name in brackets, which may itself hold
// blanks and brackets, so it is looked for after the last ')'.
char processState(const std::string& stat) {
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '?';
  return stat[close + 2];
}

bool hasName(const std::string& dir, std::string_view name) {
  std::string comm = readFile(dir + "/comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  if (comm == name) return true;
  // The first word of the command line ends at its NUL; its file name follows the last '/'.
  const std::string cmdline = readFile(dir + "/cmdline");
  std::string first = cmdline.substr(0, cmdline.find('\0'));
  const size_t slash = first.rfind('/');
  if (slash != std::string::npos) first.erase(0, slash + 1);
  return !first.empty() && first == name;
}

// Calls look(pid, its /proc folder, its stat text) for every process that has not ended. A process may end
// while it is looked at: its files then read empty and it does not count.
template <typename Look>
void forEachRunningProcess(Look&& look) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    const std::string stat = readFile(dir + "/stat");
    const char state = processState(stat);
    if (state == 'Z' || state == 'X' || state == '?') continue;
    look(static_cast<pid_t>(pid), dir, stat);
  }
  ::closedir(proc);
}

int openProcess(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The controlling terminal, when this program's group has its foreground; else -1.
int foregroundTerminal() {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && ::tcgetpgrp(fd) != ::getpgrp()) closeIfOpen(fd);
  return fd;
}

// Gives the terminal's foreground back to this program's group, from the group that has it only: what
// another has taken since (a shell that saw this program stopped) is not taken from it.
void takeBackTerminal(int terminal, pid_t group) {
  if (terminal < 0 || ::tcgetpgrp(terminal) != group) return;
  // From the background, as this program is now, the change is allowed while SIGTTOU is blocked.
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  (void)pthread_sigmask(SIG_BLOCK, &ttou, &before);
  (void)::tcsetpgrp(terminal, ::getpgrp());
  (void)pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Processes sent KILL end at once, but in real time, which the tick source may not give them: each that
// living() still names is waited for, at most kKilledMs of real time in all. What still runs then.
template <typename Living>
std::vector<pid_t> waitForKilled(std::vector<pid_t> left, Living&& living) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKilledMs);
  while (!left.empty()) {
    const auto rest =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (rest <= 0) break;
    const int fd = openProcess(left.front());
    if (fd >= 0) {
      pollfd ended{fd, POLLIN, 0};
      (void)::poll(&ended, 1, static_cast<int>(std::min<long long>(rest, 100)));
      ::close(fd);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    left = living();
  }
  return left;
}

}  // namespace

std::string commandLine(pid_t pid) {
  return readFile("/proc/" + std::to_string(pid) + "/cmdline");
}

std::vector<pid_t> findProcesses(std::string_view name) {
  std::vector<pid_t> found;
  if (name.empty()) return found;
  forEachRunningProcess([&](pid_t pid, const std::string& dir, const std::string&) {
    if (hasName(dir, name)) found.push_back(pid);
  });
  return found;
}

std::vector<pid_t> processGroupMembers(pid_t group) {
  std::vector<pid_t> found;
  if (group <= 0) return found;
  forEachRunningProcess([&](pid_t pid, const std::string&, const std::string& stat) {
    // After the state: the parent's id, then the group's.
    long parent = 0, itsGroup = 0;
    if (std::sscanf(stat.c_str() + stat.rfind(')') + 3, " %ld %ld", &parent, &itsGroup) == 2 &&
        itsGroup == group)
      found.push_back(pid);
  });
  return found;
}

ProcessWatch::ProcessWatch(pid_t pid) : pid_(pid), fd_(pid > 0 ? openProcess(pid) : -1) {}

ProcessWatch::~ProcessWatch() {
  if (fd_ >= 0) ::close(fd_);
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), fd_(std::exchange(other.fd_, -1)) {}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    pid_ = std::exchange(other.pid_, -1);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// The watch's descriptor becomes readable when the process ends.
std::optional<bool> ProcessWatch::running() const {
  if (fd_ < 0) return std::nullopt;
  return !sys::clock().waitReadable(fd_, 0);
}

bool ProcessWatch::waitForEnd(uint32_t ms) const {
  if (fd_ < 0) return true;
  return sys::waitReadable(fd_, ms);
}

Result<Command> Command::start(const std::string& commandLine, TerminalSignals terminalSignals, Group group) {
  std::string line = commandLine;
  char sh[] = "sh";
  char dashC[] = "-c";
  char* argv[] = {sh, dashC, line.data(), nullptr};
  auto failed = [&commandLine](int error) {
    return Error("cannot run \"" + commandLine + "\": " + std::strerror(error));
  };
  // The terminal's foreground goes to a group of the command's own only from this program's group.
  int terminal = -1;
  if (group == Group::Own) terminal = foregroundTerminal();
  // The child tells why its exec failed through this pipe; a successful exec closes it.
  int execError[2];
  if (::pipe2(execError, O_CLOEXEC) != 0) {
    const int error = errno;
    closeIfOpen(terminal);
    return failed(error);
  }
  // No signal is let through between the fork and the exec: no handler of this program runs in the child,
  // and the child may take the terminal's foreground from its new group (SIGTTOU blocked).
  sigset_t all, before;
  sigfillset(&all);
  (void)pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here: other threads' locks may be held in this copy.
    if (group == Group::Own) {
      (void)::setpgid(0, 0);
      if (terminal >= 0) (void)::tcsetpgrp(terminal, ::getpid());
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
      // Handlers are this program's; ignored signals stay ignored, as an exec keeps them.
      if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
          action.sa_handler != SIG_DFL) {
        action.sa_handler = SIG_DFL;
        action.sa_flags = 0;
        (void)::sigaction(signal, &action, nullptr);
      }
    }
    if (terminalSignals == TerminalSignals::Ignored) {
      action.sa_handler = SIG_IGN;
      action.sa_flags = 0;
      for (int signal : {SIGINT, SIGQUIT, SIGHUP}) (void)::sigaction(signal, &action, nullptr);
    }
    // Signals this program blocks (to read them itself) would stay blocked in the command and what it starts.
    sigset_t none;
    sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve("/bin/sh", argv, environ);
    const int error = errno;
    (void)!::write(execError[1], &error, sizeof error);
    ::_exit(127);
  }
  const int forkError = errno;
  (void)pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(execError[1]);
  if (pid < 0) {
    ::close(execError[0]);
    closeIfOpen(terminal);
    return failed(forkError);
  }
  int error = 0;
  ssize_t n;
  while ((n = ::read(execError[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(execError[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    takeBackTerminal(terminal, pid);
    closeIfOpen(terminal);
    return failed(error);
  }
  // Our own child stays queryable until it is collected, so the watch cannot miss a quick end. Its new
  // group was made before the exec, so it is there for end() now.
  return Command(pid, ProcessWatch(pid), group, terminal);
}

Command::~Command() {
  if (pid_ <= 0) return;
  // One in a group of its own is ended with that group; one that has ended is collected; one in the
  // program's group still running is left to run on.
  if (ownGroup_) {
    (void)end(kEndGraceMs);
  } else if (!exitCode_) {
    (void)exitCode();
  }
}

Command::Command(Command&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      watch_(std::move(other.watch_)),
      ownGroup_(other.ownGroup_),
      terminal_(std::exchange(other.terminal_, -1)),
      collected_(other.collected_),
      exitCode_(other.exitCode_),
      passedOn_(other.passedOn_) {}

std::optional<int> Command::exitCode() {
  if (exitCode_ || pid_ <= 0) return exitCode_;
  // The leader of a group of its own is left uncollected until end(): while its id is taken, no other
  // process can get it, nor lead a group of that id that end() would reach.
  siginfo_t info{};
  const int options = WEXITED | WNOHANG | (ownGroup_ ? WNOWAIT : 0);
  int r;
  while ((r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, options)) < 0 && errno == EINTR) {
  }
  if (r == 0 && info.si_pid == pid_) {
    const bool bySignal = info.si_code != CLD_EXITED;
    exitCode_ = bySignal ? 128 + info.si_status : info.si_status;
    collected_ = !ownGroup_;
    ended(bySignal ? info.si_status : 0);
  } else if (r < 0 && errno == ECHILD) {
    exitCode_ = -1;  // collected elsewhere: ended, its code unknown
    collected_ = true;
    ended(0);
  }
  return exitCode_;
}

void Command::ended(int signal) {
  if (terminal_ < 0) return;
  // It ended holding the terminal's foreground: a Ctrl-C, Ctrl-\ or hang-up that ended it was meant for the
  // program's group too, as when the program had the foreground itself.
  const bool hadForeground = ::tcgetpgrp(terminal_) == pid_;
  takeBackTerminal(terminal_, pid_);
  closeIfOpen(terminal_);
  if (!hadForeground || (signal != SIGINT && signal != SIGQUIT && signal != SIGHUP)) return;
  // One this program ignores would not have ended it either.
  struct sigaction action {};
  if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) passedOn_ = signal;
  (void)::kill(::getpid(), signal);
}

bool Command::waitForEnd(uint32_t ms) {
  if (exitCode()) return true;
  // The watch tells when it ended (where it can); the exit code is what counts.
  if (watch_.valid()) {
    (void)watch_.waitForEnd(ms);
  } else {
    sys::sleepMs(ms);
  }
  return exitCode().has_value();
}

std::vector<pid_t> Command::living() {
  std::vector<pid_t> found;
  if (ownGroup_) found = processGroupMembers(pid_);
  // Its own process counts whatever the look at the group found (a system without /proc).
  if (!exitCode() && std::find(found.begin(), found.end(), pid_) == found.end())
    found.insert(found.begin(), pid_);
  return found;
}

void Command::collect() {
  if (collected_ || pid_ <= 0 || !exitCode()) return;
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  collected_ = true;
}

bool Command::end(uint32_t graceMs, const std::function<void()>& eachPass) {
  if (pid_ <= 0) return true;
  std::vector<pid_t> left = living();
  if (!left.empty()) {
    const pid_t target = ownGroup_ ? -pid_ : pid_;
    (void)::kill(target, SIGTERM);
    (void)::kill(target, SIGCONT);
    const uint32_t start = tickCount();
    while (!left.empty() && !timeExceeded(start, graceMs, tickCount())) {
      const uint32_t ms = std::min(kEndPassMs, graceMs + 1 - elapsedMs(start, tickCount()));
      if (const ProcessWatch watch(left.front()); watch.valid()) {
        (void)watch.waitForEnd(ms);
      } else {
        sleepMs(ms);
      }
      if (eachPass) eachPass();
      left = living();
    }
    if (!left.empty()) {
      (void)::kill(target, SIGKILL);
      left = waitForKilled(left, [this] { return living(); });
    }
  }
  // Its end, by itself or by the signals, is what the program waits for last.
  (void)exitCode();
  collect();
  return left.empty();
}

}  // namespace sys
