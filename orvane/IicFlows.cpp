// The IIC bus scan and the IIC board update of the firmware tool's dialog.
#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "orvane/CHexFile.h"
#include "orvane/COrvaneDlg.h"
#include "orvane/FlowHelpers.h"
#include "orvane/PcbTypes.h"
#include "platform/sys/clock.h"

using orvane::FlowError;

namespace {

constexpr uint8_t kFirstAddress = 2;
constexpr uint8_t kLastAddress = 252;
constexpr uint8_t kCmdIdent = 0xC1;
constexpr uint8_t kCmdWords = 0xC0;
constexpr uint16_t kIdBlockWord = 0x0178;
constexpr uint16_t kProgramWord = 0x0180;
constexpr uint32_t kIdBlockByte = 0x2F0;
constexpr size_t kHeaderSize = CYDevice::kBlock32;
constexpr uint32_t kHeaderByte = 0x2E0;
constexpr uint32_t kProgramByte = 0x300;
constexpr size_t kProgramMax = 8192;
// From here up lie the words the board's program memory does not hold (ID, configuration and data-memory
// words, as toolchains for such word-addressed chips place them): passed over.
constexpr uint64_t kPassedOverFrom = 0x4000;
constexpr uint64_t kAddressEnd = uint64_t{1} << 32;
constexpr uint8_t kExtra32BytePackets = 0x10;
constexpr uint32_t kHoldPauseMs = 1000;
constexpr int kFinalCheckAttempts = 3;
constexpr const char* kHexFilter = "intel HEX file (*.hex)|*.hex||";

uint16_t iicIndex(uint8_t address, uint8_t command) {
  return static_cast<uint16_t>((address << 8) | command);
}

// What the board update takes from a HEX file, read whole before any question.
struct BoardFile {
  std::array<uint8_t, kIdBlockSize> idBlock{};
  std::array<uint8_t, kHeaderSize> header{};
  std::vector<uint8_t> program = std::vector<uint8_t>(kProgramMax, 0);
  size_t programSize = 0;
  std::vector<std::string> notes;  // data of the file that is not written, one line each
};

// Why a range the update needs cannot be read: no data at its start, or data that ends before its end.
std::string missingRange(const char* what, uint64_t start, size_t size, int read) {
  const std::string range = orvane::Format(" (%zu bytes from ", size) + orvane::HexAddress(start) + ")";
  if (read < 0) return std::string("no ") + what + range + ": no data at " + orvane::HexAddress(start);
  return std::string(what) + range + " incomplete: the file's data ends at " +
         orvane::HexAddress(start + read - 1);
}

// Counted in bytes: a record that reaches into the header from below has only its bytes below it passed over.
std::string notWritten(const std::string& name, const CHexFile::DataIn& data) {
  return name + ": " + std::to_string(data.bytes) + (data.bytes == 1 ? " byte from " : " bytes from ") +
         orvane::HexAddress(data.lowest) + (data.bytes == 1 ? " is not written" : " are not written");
}

// The ID block, the header and the program at their places, every data byte of the file at its full
// address: data past the program's end that the board's program memory would still hold is refused (code
// 4, with the first line that gives it), as are a missing or incomplete ID block or header and a program
// with no byte at its start. Data below the header and from 0x4000 up is not written; the notes say so.
BoardFile readBoardFile(const CHexFile& file, const std::string& name) {
  auto refuse = [&](const std::string& reason) {
    return orvane::FileError(orvane::kErrReadHexFile, name, reason);
  };
  const CHexFile::DataIn past = file.DataBetween(kProgramByte + kProgramMax, kPassedOverFrom);
  if (past.records != 0) {
    throw refuse(
        orvane::Format("line %zu: program longer than the board's %zu bytes", past.firstLine, kProgramMax));
  }
  BoardFile board;
  const int id = file.ReadRange(kIdBlockByte, board.idBlock);
  if (id != static_cast<int>(kIdBlockSize))
    throw refuse(missingRange("ID block", kIdBlockByte, kIdBlockSize, id));
  const int header = file.ReadRange(kHeaderByte, board.header);
  if (header != static_cast<int>(kHeaderSize))
    throw refuse(missingRange("header", kHeaderByte, kHeaderSize, header));
  const int program = file.ReadRange(kProgramByte, board.program);
  if (program < 0) throw refuse("no program: no data at " + orvane::HexAddress(kProgramByte));
  board.programSize = static_cast<size_t>(program);
  for (const CHexFile::DataIn& data :
       {file.DataBetween(0, kHeaderByte), file.DataBetween(kPassedOverFrom, kAddressEnd)}) {
    if (data.records != 0) board.notes.push_back(notWritten(name, data));
  }
  return board;
}

}  // namespace

void COrvaneDlg::IicStep(bool ok) {
  if (!ok) throw FlowError{orvane::kErrIicCommand};
}

// Zero-filled first: a reply shorter than asked leaves no bytes of the previous board behind.
BoardEntry COrvaneDlg::ReadIdent(wdu::DeviceHandle dev, uint8_t address) {
  std::array<uint8_t, kIdentSize> ident{};
  uint32_t moved = 0;
  if (device_->VendorA2In(dev, 0, iicIndex(address, kCmdIdent), ident, &moved) != wdu::kSuccess)
    throw FlowError{orvane::kErrTransfer};
  return BoardFromIdent(ident);
}

BoardEntry COrvaneDlg::ReadIdBlock(wdu::DeviceHandle dev, uint8_t address, int packetForError) {
  std::array<uint8_t, kIdBlockSize> block{};
  uint32_t moved = 0;
  if (device_->VendorA2In(dev, kIdBlockWord, iicIndex(address, kCmdWords), block, &moved) != wdu::kSuccess)
    throw FlowError{orvane::kErrTransfer, packetForError};
  return BoardFromIdBlock(block);
}

void COrvaneDlg::ScanIicBus() {
  ClearIicList();
  const wdu::DeviceHandle dev = SelectedUsbHandle();
  if (!device_ || dev == 0) return;
  if (IsBlankProductId(device_->GetProductId(dev))) {
    AddLog("IIC search not possible on unprogrammed uC");
    return;
  }
  busy_ = true;
  try {
    ScanIicBusSteps(dev);
  } catch (const FlowError& e) {
    LogLines(orvane::ErrorLogLines(orvane::Flow::IicScan, e));
    (void)device_->IicCommandAA(dev);  // the bus is released after a failed scan too; nothing more to do
  } catch (const std::exception&) {
    LogLines(orvane::SystemExceptionLogLines(orvane::Flow::IicScan));
  }
  busy_ = false;
  Repaint();
}

void COrvaneDlg::ScanIicBusSteps(wdu::DeviceHandle dev) {
  AddLog("Please wait. Scanning for IIC PCB\xC2\xB4s.");
  boardCount_ = 0;
  for (unsigned a = kFirstAddress; a <= kLastAddress; a += 2) {
    const auto address = static_cast<uint8_t>(a);
    BoardEntry& board = boards_[address];
    board = ReadIdent(dev, address);
    sys::sleepMs(static_cast<uint32_t>(ioDelay_));
    if (board.code == 0) continue;
    const bool bootState = board.id == kBootStateId;
    if (bootState) {
      IicStep(device_->IicCommand55(dev));
      sys::sleepMs(kHoldPauseMs);
      IicStep(device_->IicCommandCE(dev, address));
      board = ReadIdBlock(dev, address, 0);
    }
    lbIicDevices->items().add(IicListLine(address, board, bootState), address);
    ++boardCount_;
    Repaint();
  }
  btnUpdateIic->setEnabled(false);
  AddLog("IIC PCB scan success.");
  (void)device_->IicCommandAA(dev);  // releasing the bus: a failure leaves nothing to undo
  Repaint();
}

void COrvaneDlg::UpdateIicFirmware() {
  if (busy_ || !UpdateData()) return;
  const wdu::DeviceHandle dev = SelectedUsbHandle();
  const int boardIndex = lbIicDevices->itemIndex();
  if (!device_ || dev == 0 || boardIndex < 0) {
    LogLines(orvane::ErrorLogLines(orvane::Flow::IicUpdate, {orvane::kErrNoSelection}));
    return;
  }
  const auto address = static_cast<uint8_t>(lbIicDevices->items().data(boardIndex));
  busy_ = true;
  try {
    UpdateIicSteps(dev, address);
  } catch (const FlowError& e) {
    LogLines(orvane::ErrorLogLines(orvane::Flow::IicUpdate, e));
  } catch (const std::exception&) {
    LogLines(orvane::SystemExceptionLogLines(orvane::Flow::IicUpdate));
  }
  // Whatever happened, the board runs again and the bus is released.
  cbProgramUnknownPcb->setChecked(false);
  (void)device_->IicCommandCD(dev, address);  // nothing more can be done when these fail
  (void)device_->IicCommandAA(dev);
  busy_ = false;
  Repaint();
}

void COrvaneDlg::UpdateIicSteps(wdu::DeviceHandle dev, uint8_t address) {
  const std::optional<std::string> path = orvane::AskForFile(kHexFilter);
  if (!path) throw FlowError{orvane::kErrCancelled};
  const std::string name = std::filesystem::path(*path).filename().string();
  CHexFile file;
  if (const sys::Result<void> opened = file.Open(*path); !opened)
    throw orvane::FileError(orvane::kErrOpenFile, name, opened.error());
  // Checked to its end-of-file record and read whole before any question: a file cut short, damaged, or
  // with data the board cannot hold would otherwise be written short or misplaced and verified as if whole.
  if (const std::optional<CHexFile::FileFault> fault = file.CheckWhole())
    throw orvane::FileError(orvane::kErrReadHexFile, name, CHexFile::Describe(*fault));
  const BoardFile read = readBoardFile(file, name);
  file.Close();

  const BoardEntry fromFile = BoardFromIdBlock(read.idBlock);
  const BoardEntry board = boards_[address];
  const bool suited = fromFile.id == board.id && fromFile.code == board.code && fromFile.extra == board.extra;
  if (!programUnknownPcb_ && !suited) {
    throw orvane::FileError(
        orvane::kErrNotSuited, name,
        BoardIdentityText(fromFile) + " in the file; the board has " + BoardIdentityText(board));
  }
  // What of the file is not written is told before the question, so that it can be answered knowing it; the
  // question's box covers the log, so it says so too.
  LogLines(read.notes);
  if (!programUnknownPcb_) {
    AskOrCancel(
        orvane::WithNotes(read.notes, orvane::CompareVersions(board.version, fromFile.version).question));
  } else if (!ConfirmUnknownPcb()) {
    throw FlowError{orvane::kErrCancelled};
  }

  const size_t packetSize = fromFile.extra < kExtra32BytePackets ? 8 : 32;
  const std::array<uint8_t, kHeaderSize>& header = read.header;
  AddLog(orvane::Format("Updating %s with %s", std::string(PcbTypeName(board.id, board.code)).c_str(),
                        path->c_str()));
  AddLog("Please wait. Sending new firmware over IIC...");
  AddLog("Writing address: 0x----", 0, false);

  const std::vector<uint8_t>& program = read.program;
  const size_t size = read.programSize;
  const size_t packets = size / packetSize + (size % packetSize ? 1 : 0);
  pbProgress->setMin(0);
  pbProgress->setMax(static_cast<int>(size));

  IicStep(device_->IicCommand55(dev));
  sys::sleepMs(kHoldPauseMs);
  IicStep(device_->IicSelectDevice(dev, address));
  if (fromFile.extra >= kExtra32BytePackets) {
    IicStep(device_->IicWriteVersionBlock32(dev, address, header));
  } else {
    IicStep(device_->IicClearVersionBlock(dev, address));
  }

  const uint16_t index = iicIndex(address, kCmdWords);
  auto wordOf = [&](size_t n) { return static_cast<uint16_t>(kProgramWord + n * packetSize / 2); };
  for (size_t n = 0; n < packets; ++n) {
    pbProgress->setPosition(static_cast<int>(n * packetSize));
    const std::string at = orvane::Format("Writing address: 0x%04x", wordOf(n));
    AddLog(at, at.size(), false);
    const std::span<const uint8_t> packet(program.data() + n * packetSize, packetSize);
    if (device_->VendorA2Out(dev, wordOf(n), index, packet) != wdu::kSuccess)
      throw FlowError{orvane::kErrTransfer, static_cast<int>(n + 1)};
    sys::sleepMs(static_cast<uint32_t>(ioDelay_));
    Repaint();
  }
  AddLog("");
  firmwareWritten_ = true;

  AddLog("Please wait. Verifying firmware over IIC...");
  AddLog("Reading address: 0x----", 0, false);
  IicStep(device_->IicCommandCE(dev, address));
  std::vector<uint8_t> readBack(kProgramMax, 0);
  for (size_t n = 0; n < packets; ++n) {
    const std::string at = orvane::Format("Reading address: 0x%04x", wordOf(n));
    AddLog(at, at.size(), false);
    const std::span<uint8_t> packet(readBack.data() + n * packetSize, packetSize);
    uint32_t moved = 0;
    // A short answer is a failed read: its missing bytes would otherwise compare as zeros.
    if (device_->VendorA2In(dev, wordOf(n), index, packet, &moved) != wdu::kSuccess || moved != packetSize)
      throw FlowError{orvane::kErrTransfer, static_cast<int>(n + 1)};
    sys::sleepMs(static_cast<uint32_t>(ioDelay_));
  }
  AddLog("");
  if (!std::equal(program.begin(), program.begin() + static_cast<ptrdiff_t>(size), readBack.begin()))
    throw FlowError{orvane::kErrContentDiffers};

  bool versionTook = false;
  for (int attempt = 1; attempt <= kFinalCheckAttempts && !versionTook; ++attempt) {
    IicStep(device_->IicSelectDevice(dev, address));
    if (fromFile.extra >= kExtra32BytePackets) {
      IicStep(device_->IicWriteHeaderBlock32(dev, address, header));
    } else {
      IicStep(device_->IicWriteVersion(dev, address, fromFile.version));
    }
    IicStep(device_->IicCommandCE(dev, address));
    boards_[address] = ReadIdBlock(dev, address, attempt);
    versionTook = boards_[address].version == fromFile.version;
  }
  if (!versionTook) throw FlowError{orvane::kErrIicCommand};
  AddLog("Verify OK. Orvane successful.");
  pbProgress->setPosition(0);
}
