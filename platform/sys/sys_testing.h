// Test support: an environment variable set (or unset) for one scope, signals with their default action for
// one scope, and a temporary folder.
#pragma once

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sys::testing {

class ScopedEnv {
 public:
  // value nullptr: the variable is unset for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (previous_) {
      ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// The signals' default action for the scope, whatever the test program was started with: a program started
// as `prog &` from a script ignores SIGINT and SIGQUIT, one started by nohup SIGHUP, and what it starts
// inherits what it ignores. A test whose processes must end by a signal sets it here.
class ScopedDefaultSignals {
 public:
  explicit ScopedDefaultSignals(std::initializer_list<int> signals) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal : signals) {
      struct sigaction before {};
      if (::sigaction(signal, &byDefault, &before) == 0) before_.emplace_back(signal, before);
    }
  }
  ~ScopedDefaultSignals() {
    for (auto it = before_.rbegin(); it != before_.rend(); ++it)
      (void)::sigaction(it->first, &it->second, nullptr);
  }
  ScopedDefaultSignals(const ScopedDefaultSignals&) = delete;
  ScopedDefaultSignals& operator=(const ScopedDefaultSignals&) = delete;

 private:
  std::vector<std::pair<int, struct sigaction>> before_;
};

// A new, empty folder under the system's temporary folder, removed with everything in it at the end of
// the scope (write permission given back first).
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole text of a file; nothing when it cannot be opened (a command that should have written it did not
// run).
inline std::optional<std::string> fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Words of a shell command line that wait until the file exists (a test's go-ahead), at most about 30 s of
// real time.
inline std::string waitForFileWords(const std::string& path) {
  return "i=0; while [ ! -e " + path + " ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done";
}

}  // namespace sys::testing
