#include "platform/sys/service_control.h"

#include <signal.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/process.h"

namespace sys {

ServiceSettings systemServiceSettings(const std::string& processName, const std::string& serviceName) {
  ServiceSettings s;
  s.processName = processName;
  s.stopCommand = "systemctl stop " + serviceName;
  s.startCommand = "systemctl start " + serviceName;
  return s;
}

bool ProcessServiceControl::running() {
  return !findProcesses(settings_.processName).empty();
}

namespace {

// Clears a pointer to a local when the function that set it returns or raises.
class ClearOnExit {
 public:
  explicit ClearOnExit(Command*& pointer) : pointer_(pointer) {}
  ~ClearOnExit() { pointer_ = nullptr; }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  Command*& pointer_;
};

// How the user ended a command at the terminal.
std::string terminalSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl-C";
    case SIGQUIT:
      return "Ctrl-\\";
    default:
      return "the terminal's hang-up";
  }
}

}  // namespace

Result<void> ProcessServiceControl::stop() {
  stopInterrupted_ = 0;
  // Watched before the command runs: a process that ends at once is not missed.
  std::vector<ProcessWatch> watches;
  for (pid_t pid : findProcesses(settings_.processName)) watches.emplace_back(pid);
  // In a process group of its own, so that nothing it started can outlive the wait (finishing later, it
  // would stop the service started again meanwhile); the group has the terminal's foreground while it runs,
  // where it may ask, and a Ctrl-C typed there ends it and then the program.
  Result<Command> started =
      Command::start(settings_.stopCommand, Command::TerminalSignals::End, Command::Group::Own);
  if (!started) return Error(started.error());
  Command& command = started.value();
  // A start() from within the wait (the program ends there) ends it first.
  stopping_ = &command;
  const ClearOnExit clear(stopping_);
  // A process that cannot be watched is not waited for; the command still is.
  const bool unwatchable =
      std::any_of(watches.begin(), watches.end(), [](const ProcessWatch& w) { return !w.valid(); });

  auto firstRunning = [&watches]() -> const ProcessWatch* {
    for (const ProcessWatch& w : watches) {
      if (w.running().value_or(false)) return &w;
    }
    return nullptr;
  };
  // A code of -1 is a command collected elsewhere: ended, its code unknown, not a failure.
  auto failed = [](const std::optional<int>& code) { return code && *code > 0; };
  const uint32_t start = tickCount();
  for (uint32_t pass = 0; pass < settings_.maxPolls && !timeExceeded(start, settings_.limitMs, tickCount());
       ++pass) {
    // A command that failed ends the wait (looked at on every pass): a service it did not stop is not
    // waited for. Its end is waited for after the process has gone too, so that a failure after the
    // stop is not taken for success.
    const std::optional<int> code = command.exitCode();
    if (failed(code)) break;
    if (const ProcessWatch* w = firstRunning()) {
      (void)w->waitForEnd(settings_.pollMs);
    } else if (code) {
      break;
    } else {
      (void)command.waitForEnd(settings_.pollMs);
    }
    if (whileWaiting) whileWaiting();
  }
  const std::optional<int> code = command.exitCode();
  // Whatever the wait found, nothing of the command runs on.
  const bool ended = command.end(Command::kEndGraceMs, whileWaiting);
  stopInterrupted_ = command.passedOn();
  const std::string limit = std::to_string(settings_.limitMs / 1000) + " s";
  const std::string quoted = "\"" + settings_.stopCommand + "\"";
  std::string error;
  if (stopInterrupted_ != 0) {
    error = quoted + " was interrupted by " + terminalSignalName(stopInterrupted_);
  } else if (failed(code)) {
    error = quoted + " ended with exit code " + std::to_string(*code);
  } else if (unwatchable) {
    error = "the process \"" + settings_.processName + "\" cannot be watched";
  } else if (firstRunning()) {
    error = "the process \"" + settings_.processName + "\" still runs after " + limit;
  }
  // What of the command outlived the wait, and whether it could be ended.
  std::string left;
  if (!code) {
    left = quoted + " did not end within " + limit + (ended ? " and was ended" : " and could not be ended");
  } else if (!ended) {
    left = quoted + " left processes that could not be ended";
  }
  if (!left.empty()) error += (error.empty() ? "" : "; ") + left;
  if (!error.empty()) return Error(error);
  return {};
}

Result<void> ProcessServiceControl::start() {
  // Nothing of a stop command may stop the service once it is started again.
  if (stopping_) (void)stopping_->end(Command::kEndGraceMs, whileWaiting);
  if (starting_) return waitForStart();
  // A second Ctrl-C, or the hang-up of the terminal the program was started from, while the program ends
  // must not end the command that starts the service again; it may still ask at that terminal (the service
  // manager asking for a password), so it stays in the program's process group, the terminal's foreground.
  Result<Command> command = Command::start(settings_.startCommand, Command::TerminalSignals::Ignored);
  if (!command) return Error(command.error());
  starting_ = &command.value();
  const ClearOnExit clear(starting_);
  startedAt_ = tickCount();
  return waitForStart();
}

Result<void> ProcessServiceControl::waitForStart() {
  Command& command = *starting_;
  while (!command.waitForEnd(settings_.pollMs)) {
    if (whileWaiting) whileWaiting();
    if (timeExceeded(startedAt_, settings_.limitMs, tickCount()))
      return Error("\"" + settings_.startCommand + "\" did not end within " +
                   std::to_string(settings_.limitMs / 1000) + " s");
  }
  const int code = *command.exitCode();
  if (code != 0)
    return Error("\"" + settings_.startCommand + "\" ended with exit code " + std::to_string(code));
  return {};
}

std::string ProcessServiceControl::startWait() const {
  if (!starting_) return {};
  const uint32_t spent = elapsedMs(startedAt_, tickCount());
  const uint32_t left = spent >= settings_.limitMs ? 0 : settings_.limitMs - spent;
  return "waiting for \"" + settings_.startCommand + "\" to end, at most " +
         std::to_string((left + 999) / 1000) + " s more";
}

}  // namespace sys
