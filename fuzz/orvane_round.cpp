/*
 * Drives the firmware dialog through update rounds on a recorded simulated USB bus and checks what
 * each round wrote against what the input allows. OpenDialog must run first: it keeps the bus,
 * picks a temporary input path, installs file-dialog and message-box responders that answer from
 * g_cancelFile and g_answer, creates and shows the dialog, waits for a chip and selects it.
 * RunRound writes the fuzzed bytes to that path, sets the flags in those globals and either
 * updates the chip's EEPROM or scans the IIC bus and updates the first board. It then reads the
 * bus's transfers: EEPROM packets must carry the image's bytes at their offsets, and board program
 * writes the file's bytes at their full addresses, and either kind may appear only when the input
 * suits the target and the answers let the update go on.
 */
#include "fuzz/orvane_round.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/usb_session.h"
#include "orvane/CHexFile.h"
#include "orvane/COrvaneDlg.h"
#include "orvane/test_firmware.h"
#include "platform/sys/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_box.h"
#include "usbdevice/boot_image.h"

namespace fuzzorvane {

namespace {

// A vendor request that writes to the chip; its wIndex carries the board address and command.
constexpr uint8_t kRequestA2 = 0xA2;
constexpr uint8_t kWordsCommand = 0xC0;
// The select command's word, which is not a program write.
constexpr uint16_t kSelectWord = 0xFFAA;
// First word value of the program; lower values are the version or header block.
constexpr uint16_t kProgramWord = 0x0180;

fuzzusb::Control* g_bus = nullptr;
COrvaneDlg* g_dlg = nullptr;
std::string g_file;
bool g_cancelFile = false;
ui::ModalResult g_answer = ui::ModalResult::Yes;

uint16_t value(const fuzzusb::Transfer& t) {
  // wValue and wIndex sit little-endian in setup bytes 2-3 and 4-5.
  return static_cast<uint16_t>(t.setup[2] | (t.setup[3] << 8));
}
uint16_t index(const fuzzusb::Transfer& t) {
  return static_cast<uint16_t>(t.setup[4] | (t.setup[5] << 8));
}
bool vendorOutA2(const fuzzusb::Transfer& t) {
  // 0x40 is a vendor request from host to device; bulk transfers carry no setup.
  return !t.bulk && t.setup[0] == 0x40 && t.setup[1] == kRequestA2;
}

void writeInputFile(std::span<const uint8_t> bytes) {
  std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void checkBoardList() {
  const ui::Strings& items = g_dlg->lbIicDevices->items();
  FUZZ_CHECK(items.count() == static_cast<int>(g_dlg->BoardCount()) && items.count() <= 126,
             "one line per board found, at most one per address");
  for (int i = 0; i < items.count(); ++i) {
    const uint64_t address = items.data(i);
    FUZZ_CHECK(address >= 2 && address <= 252 && address % 2 == 0, "a board sits at an even IIC address");
  }
}

std::string fileName() {
  return std::filesystem::path(g_file).filename().string();
}

bool logEndsWith(const std::string& line) {
  const std::string log = g_dlg->LogText();
  const std::string end = line + "\r\n";
  return log.size() >= end.size() && log.compare(log.size() - end.size(), end.size(), end) == 0;
}

// Writes into a board's program memory: word writes (command C0) other than the select command's. What the
// file places where is read by a parse of its own (orvane/test_firmware.h), not by the tool's reader.
void checkIicUpdate(const std::string& text, uint8_t address, const BoardEntry& board, bool unknownPcb,
                    size_t firstTransfer) {
  const std::optional<CHexFile::FileFault> fault = CHexFile(text).CheckWhole();
  // The file's placed bytes are taken only when the tool's own check finds it whole; any fault
  // leaves placed empty, and the board takes nothing.
  const std::optional<orvanetest::PlacedHex> placed = fault ? std::nullopt : orvanetest::placeHex(text);
  auto given = [&](uint64_t at) { return placed && placed->has(at); };
  auto anyBetween = [&](uint64_t from, uint64_t to) {
    if (!placed) return false;
    const auto it = placed->bytes.lower_bound(from);
    return it != placed->bytes.end() && it->first < to;
  };
  // The board's layout: the ID block and the header whole to their last byte, the program from its first,
  // nothing past the program's 8192 bytes below 0x4000.
  const bool takes = placed && given(0x2F0) && given(0x2FB) && given(0x2E0) && given(0x2FF) && given(0x300) &&
                     !anyBetween(0x2300, 0x4000);
  std::vector<uint8_t> idBlock = placed ? placed->range(0x2F0, 0x2FC) : std::vector<uint8_t>{};
  // A short or missing ID block is padded with zeros to its 12 bytes.
  idBlock.resize(12, 0);
  const BoardEntry fromFile = BoardFromIdBlock(std::span<const uint8_t, 12>(idBlock.data(), 12));
  const bool suited =
      unknownPcb || (fromFile.id == board.id && fromFile.code == board.code && fromFile.extra == board.extra);
  const bool mayWrite = !g_cancelFile && takes && suited && g_answer == ui::ModalResult::Yes;
  std::vector<uint8_t> program = placed ? placed->range(0x300, 0x2300) : std::vector<uint8_t>{};
  // The program's length before padding, the part a verified update must have written.
  const size_t programSize = program.size();
  program.resize(8192, 0);

  // A file the board does not take is refused before any question, with its name and reason last in the log.
  if (!g_cancelFile && !takes) {
    FUZZ_CHECK(ui::shownMessageBoxes().empty(), "a HEX file the board does not take was asked about");
    const std::string log = g_dlg->LogText();
    const std::string name = "\r\n" + fileName() + ": ";
    const size_t last = log.rfind(name);
    // The last "\r\n<name>: " must be followed by exactly one line end, the one that ends the log.
    FUZZ_CHECK(last != std::string::npos && log.find("\r\n", last + 2) == log.size() - 2,
               "the log ends with the file's name and the reason");
    FUZZ_CHECK(!fault || logEndsWith(": " + CHexFile::Describe(*fault)),
               "the log ends with the damaged line and its reason");
  }

  std::vector<bool> written(8192, false);
  const auto transfers = g_bus->transfers();
  for (size_t k = firstTransfer; k < transfers.size(); ++k) {
    const fuzzusb::Transfer& t = transfers[k];
    // wIndex is the board address over command C0: board 0x24 gives 0x24C0.
    if (!vendorOutA2(t) || index(t) != ((address << 8) | kWordsCommand) || value(t) == kSelectWord) continue;
    FUZZ_CHECK(mayWrite, "a refused HEX file, or an answer No, wrote to the board");
    if (value(t) < kProgramWord) continue;  // the version or header block
    // Values count words from 0x0180: value 0x0190 is byte 32 of the program.
    const size_t offset = 2 * static_cast<size_t>(value(t) - kProgramWord);
    FUZZ_CHECK(offset + t.data.size() <= program.size(), "a program packet lies inside the program");
    FUZZ_CHECK(
        std::equal(t.data.begin(), t.data.end(), program.begin() + static_cast<std::ptrdiff_t>(offset)),
        "a program packet carries the file's bytes at their full addresses");
    std::fill_n(written.begin() + static_cast<std::ptrdiff_t>(offset), t.data.size(), true);
  }
  // Only an update the dialog reports as verified must have covered the whole program.
  if (g_dlg->LogText().find("Verify OK. Orvane successful.") == std::string::npos) return;
  FUZZ_CHECK(std::all_of(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(programSize),
                         [](bool w) { return w; }),
             "a verified update wrote the file's whole program");
  // Data below 0x2E0 or from 0x4000 up must be reported as not written.
  FUZZ_CHECK(!(anyBetween(0, 0x2E0) || anyBetween(0x4000, uint64_t{1} << 32)) ||
                 g_dlg->LogText().find(" not written\r\n") != std::string::npos,
             "data of the file that is not written is told");
}

void checkUsbUpdate(std::span<const uint8_t> image, uint16_t productId, bool unknownPcb,
                    size_t firstTransfer) {
  // An image must hold at least the bytes its product id is read from and at most 64 KiB.
  bool suited = image.size() >= bootimage::kProductIdFromEnd && image.size() <= 0x10000;
  if (suited && unknownPcb && IsBlankProductId(productId))
    suited = image[0] == (productId == kBlankProductIdAn21 ? bootimage::kKindAn21 : bootimage::kKindFx2);
  if (suited && !unknownPcb) suited = GetImageProductId(image) == productId;
  const bool mayWrite = suited && g_answer == ui::ModalResult::Yes && !g_cancelFile;

  const auto transfers = g_bus->transfers();
  for (size_t k = firstTransfer; k < transfers.size(); ++k) {
    const fuzzusb::Transfer& t = transfers[k];
    // A wIndex of 0 with data marks an EEPROM packet; wValue is its byte offset in the image.
    if (!vendorOutA2(t) || index(t) != 0 || t.data.empty()) continue;  // EEPROM packets
    FUZZ_CHECK(mayWrite, "a refused boot image, or an answer No, wrote to the EEPROM");
    FUZZ_CHECK(value(t) + t.data.size() <= image.size() &&
                   std::equal(t.data.begin(), t.data.end(), image.begin() + value(t)),
               "an EEPROM packet carries the image's bytes at its place");
  }
}

}  // namespace

void OpenDialog(fuzzusb::Control& bus) {
  g_bus = &bus;
  // The process id in the name keeps parallel runs apart.
  g_file = (std::filesystem::temp_directory_path() / ("orvane_flows_" + std::to_string(getpid()) + ".in"))
               .string();
  ui::app().reset();
  ui::app().setTitle("Orvane");
  ui::setFileDialogResponder([](const ui::FileDialogRequest&) -> std::optional<std::string> {
    if (g_cancelFile) return std::nullopt;
    return g_file;
  });
  ui::setMessageBoxResponder([](const ui::MessageBoxRequest&) { return g_answer; });
  g_dlg = ui::createForm<COrvaneDlg>();
  g_dlg->show();
  // The virtual clock starts only once the chip has been seen.
  if (!fuzz::WaitForDevices([] { return g_dlg->Device()->GetDeviceCount(); }, 1)) std::abort();
  fuzz::UseVirtualClock();
  g_dlg->RefreshUsbList();
  g_dlg->lbUsbDevices->setItemIndex(0);
}

namespace {

void playRound(std::span<const uint8_t> file, uint16_t productId, uint8_t flags) {
  const bool unknownPcb = flags & kUnknownPcb;
  g_answer = (flags & kAnswerNo) ? ui::ModalResult::No : ui::ModalResult::Yes;
  g_cancelFile = flags & kCancelFile;
  (void)ui::input::click(*g_dlg->btnClearLog);
  ui::clearShownMessageBoxes();

  if (flags & kUsbUpdate) {
    g_dlg->cbProgramUnknownPcb->setChecked(unknownPcb);
    g_dlg->UpdateUsbFirmware();
    // The USB check reads the bus's transfers from the first one recorded.
    checkUsbUpdate(file, productId, unknownPcb, 0);
    return;
  }
  g_dlg->ScanIicBus();
  checkBoardList();
  // With no board found there is nothing to update.
  if (g_dlg->lbIicDevices->items().count() == 0) return;
  g_dlg->lbIicDevices->setItemIndex(0);
  const auto address = static_cast<uint8_t>(g_dlg->lbIicDevices->items().data(0));
  const BoardEntry board = g_dlg->Board(address);
  // Transfers recorded so far belong to the scan and earlier rounds and are left out of the check.
  const size_t first = g_bus->transfers().size();
  g_dlg->cbProgramUnknownPcb->setChecked(unknownPcb);
  g_dlg->UpdateIicFirmware();
  checkIicUpdate(std::string(file.begin(), file.end()), address, board, unknownPcb, first);
}

}  // namespace

void RunRound(std::span<const uint8_t> file, uint16_t productId, uint8_t flags) {
  // The file dialog's responder hands the dialog this path.
  writeInputFile(file);
  playRound(file, productId, flags);
  // The file lives for its round only: the fuzzer and the seed maker end through _Exit, past any atexit.
  std::remove(g_file.c_str());
}

}  // namespace fuzzorvane
