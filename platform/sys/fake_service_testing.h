// Test support: a fake system service. Its process is a real one with a name of its own (a sleeping
// process started under that name), and the shell commands that stop and start it are the service's
// commands. Whatever runs under the name is ended when the object goes. While the object lives the signals
// its commands and the tests end processes with take their default action, whatever the test program was
// started with (its commands would inherit what it ignores).
#pragma once

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/process.h"
#include "platform/sys/service_control.h"
#include "platform/sys/sys_testing.h"

namespace sys::testing {

class FakeService {
 public:
  FakeService()
      : name_(uniqueName()),
        pidFile_((std::filesystem::temp_directory_path() / (name_ + ".pid")).string()),
        notedFile_((std::filesystem::temp_directory_path() / (name_ + ".noted")).string()) {}
  ~FakeService() {
    // What a command noted and left running (a test that failed) does not outlive the test either: a
    // process in the group a noted process leads.
    const std::vector<pid_t> noted = notedPids();
    for (pid_t pid : noted) {
      if (runs(pid) && std::find(noted.begin(), noted.end(), ::getpgid(pid)) != noted.end())
        ::kill(pid, SIGKILL);
    }
    std::remove(notedFile_.c_str());
    for (pid_t pid : findProcesses(name_)) ::kill(pid, SIGKILL);
    // The last instance started may not carry the name yet (its shell has not reached the exec): it is
    // found by the process id its start command noted, and is ours while its command line names us.
    if (const auto pid = startedPid(); pid && instanceCommandLine(*pid).find(name_) != std::string::npos) {
      ::kill(*pid, SIGKILL);
    }
    std::remove(pidFile_.c_str());
  }
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  const std::string& name() const { return name_; }
  // Starts an instance in the background and notes its process id; beforeName runs in the instance's
  // shell before it takes the name (a slow start).
  std::string startCommand(const std::string& beforeName = "") const {
    return "bash -c '" + beforeName + "exec -a " + name_ +
           " sleep 300' </dev/null >/dev/null 2>&1 & echo $! > " + pidFile_;
  }
  // The process id the last start command noted.
  std::optional<pid_t> startedPid() const {
    std::ifstream in(pidFile_);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    return std::nullopt;
  }
  // Ends the instance the start command started.
  std::string stopCommand() const { return "kill $(cat " + pidFile_ + ")"; }
  // Ends the instance and returns once it has ended (or is a zombie), at most about 10 s later: what
  // follows in a stop command comes after the service's end.
  std::string stopAndWaitCommand() const {
    return "p=$(cat " + pidFile_ + "); kill $p; i=0; while [ $i -lt 1000 ] && [ -e /proc/$p ] && " +
           "! grep -q ') Z' /proc/$p/stat 2>/dev/null; do sleep 0.01; i=$((i+1)); done";
  }
  // A start command that runs under the service's name and does not end by itself.
  std::string hangingCommand() const { return "exec bash -c 'exec -a " + name_ + " sleep 300'"; }

  // Words of a shell command line that note a process id (the shell's own unless given, `$!` for the job
  // it started last) for notedPids(). A noted process that still runs when the object goes is ended then
  // if it is in the group of a noted one (the stop commands, which lead their groups).
  std::string note(const std::string& pid = "$$") const { return "echo " + pid + " >> " + notedFile_; }
  // Words of a shell command line that write the noted ids of processes still running (a zombie does not
  // count) into the file at path, one a line: what of the noted commands runs when these words run.
  std::string listNotedRunning(const std::string& path) const {
    return "for p in $(cat " + notedFile_ + "); do if [ -e /proc/$p ] && ! grep -q ') Z' /proc/$p/stat " +
           "2>/dev/null; then echo $p; fi; done > " + path;
  }
  // The ids noted so far, in their order.
  std::vector<pid_t> notedPids() const {
    std::ifstream in(notedFile_);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
  }
  // Waits (real time, bounded) until n ids have been noted.
  bool waitForNotedPids(size_t n) const {
    for (int i = 0; i < 10000; ++i) {
      if (notedPids().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // True while the process runs (an ended one not yet collected does not).
  static bool runs(pid_t pid) { return ProcessWatch(pid).running().value_or(false); }
  // Waits (real time, bounded) until none of the processes runs.
  static bool waitUntilEnded(const std::vector<pid_t>& pids) {
    for (int i = 0; i < 10000; ++i) {
      if (std::none_of(pids.begin(), pids.end(), runs)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  ServiceSettings settings() const { return {name_, stopCommand(), startCommand()}; }

  // Starts an instance as a test's set-up does, and waits (real time, bounded) until it runs and its start
  // command has ended: the instance may take its name before that command has noted its id, which the stop
  // command reads.
  bool launch() {
    Result<Command> c = Command::start(startCommand());
    if (!c.ok()) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!c.value().waitForEnd(100)) {
      if (std::chrono::steady_clock::now() > end) return false;
    }
    return c.value().exitCode() == 0 && startedPid().has_value() && waitUntilRunning(true);
  }
  // Waits (real time, bounded) until the service's process runs, or until none does.
  bool waitUntilRunning(bool running) const {
    for (int i = 0; i < 5000; ++i) {
      if (findProcesses(name_).empty() != running) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  // The instance's command line. A process in the middle of an exec (the start command's shell becoming
  // bash, bash becoming the named sleep) reads an empty one for a moment: it is read again while the
  // process runs, so the instance is not taken for another process and left running.
  static std::string instanceCommandLine(pid_t pid) {
    const ProcessWatch watch(pid);
    std::string line = commandLine(pid);
    for (int i = 0; i < 5000 && line.empty() && watch.running().value_or(false); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      line = commandLine(pid);
    }
    return line;
  }
  static std::string uniqueName() {
    static std::atomic<int> counter{0};
    return "fakesvc-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  }
  ScopedDefaultSignals byDefault_{SIGTERM, SIGINT, SIGQUIT, SIGHUP};
  std::string name_;
  std::string pidFile_;
  std::string notedFile_;
};

}  // namespace sys::testing
