// What the dialog's flows share: formatted log text, the file question, the version question.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// printf-style text of a log line or a list line.
template <class... Args>
std::string Format(const char* fmt, Args... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// A HEX file's byte address as the log shows it: 0x0310, 0x10400.
std::string HexAddress(uint64_t address);

// Asks for a file to read (open dialog with this filter, starting in the current directory); nothing when
// the user cancels.
std::optional<std::string> AskForFile(const char* filter);

// The comparison of the version on the device with the file's: the log line that says it, and the Yes/No
// question asked about it.
struct VersionComparison {
  std::string logLine;
  std::string question;
};
VersionComparison CompareVersions(uint16_t current, uint16_t file);
// The question with the notes on what of the file is not written above it, a blank line between; the
// question alone when there are none.
std::string WithNotes(const std::vector<std::string>& notes, const std::string& question);

}  // namespace orvane
