/*
 * Formats log addresses, asks for a file starting in the current directory, picks the version
 * question from a three-way comparison and sets notes above a question.
 */
#include "orvane/FlowHelpers.h"

#include <filesystem>

#include "platform/ui/file_dialog.h"

namespace orvane {

std::string HexAddress(uint64_t address) {
  // Four digits at least, more when needed: 0x310 gives 0x0310, 0x10400 gives 0x10400.
  return Format("0x%04llX", static_cast<unsigned long long>(address));
}

std::optional<std::string> AskForFile(const char* filter) {
  ui::OpenDialog dialog(nullptr);
  dialog.filter = filter;
  std::error_code ec;
  // The error_code overload does not throw; on failure initialDir is left as the dialog had it.
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (!ec) dialog.initialDir = here.string();
  if (!dialog.execute()) return std::nullopt;
  return dialog.fileName;
}

VersionComparison CompareVersions(uint16_t current, uint16_t file) {
  if (current == file)
    return {"Current version same as file version",
            "Current version same as file version.\nDo you still want to update?"};
  if (current < file)
    return {"Current version older than file version",
            "Current version older than file version.\nWe recommend to update.\nDo you want to update?"};
  return {"Current version newer than file version",
          "Current version newer than file version.\nDo you still want to update?"};
}

std::string WithNotes(const std::vector<std::string>& notes, const std::string& question) {
  std::string text;
  for (const std::string& note : notes) text += note + "\n";
  // One note N and question Q give "N\n\nQ": the loop's line break plus the blank line.
  return notes.empty() ? question : text + "\n" + question;
}

}  // namespace orvane
