// The USB microcontroller update of the firmware tool's dialog: the loader for a blank chip, then the boot
// image written into the chip's EEPROM and read back.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "orvane/COrvaneDlg.h"
#include "orvane/FirmwareFile.h"
#include "orvane/FlowHelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/screen.h"
#include "usbdevice/CHexResource.h"
#include "usbdevice/boot_image.h"
#include "usbdevice/loader_images.h"

using orvane::FlowError;

namespace {

constexpr size_t kEepromPacket = 64;
constexpr uint32_t kEepromWritePauseMs = 30;
// An image must hold its trailer; one larger than the 16-bit EEPROM address space would wrap onto its
// own start.
constexpr size_t kImageMinSize = bootimage::kProductIdFromEnd;
constexpr size_t kImageMaxSize = 0x10000;
constexpr const char* kImageFilter = "binary file (*.b6;*.c2;*.iic)|*.b6;*.c2;*.iic||";

FlowError notSuited(const std::string& name, const std::string& reason) {
  return orvane::FileError(orvane::kErrNotSuited, name, reason);
}

// The image kind a chip without firmware of this product id starts from.
uint8_t blankChipKind(uint16_t productId) {
  return productId == kBlankProductIdAn21 ? bootimage::kKindAn21 : bootimage::kKindFx2;
}

}  // namespace

void COrvaneDlg::UpdateUsbFirmware() {
  if (busy_ || !UpdateData()) return;
  const wdu::DeviceHandle dev = SelectedUsbHandle();
  if (!device_ || dev == 0) {
    AddLog("You need to select a device from the list");
    return;
  }
  busy_ = true;
  if (!programUnknownPcb_ || ConfirmUnknownPcb()) {
    const uint16_t productId = device_->GetProductId(dev);
    if (IsBlankProductId(productId) && DownloadLoader(dev) < 0) {
      AddLog("ERROR: Ram Download failed.");
    } else if (WriteUsbFirmware(dev) == 0) {
      firmwareWritten_ = true;
    }
  }
  cbProgramUnknownPcb->setChecked(false);
  busy_ = false;
}

// A failure of any step (holding the CPU, a RAM packet, a loader record) ends the download with a negative
// result, and the CPU stays held: a loader that did not arrive whole must not run.
int COrvaneDlg::DownloadLoader(wdu::DeviceHandle dev) {
  const bool an21 = device_->GetProductId(dev) == kBlankProductIdAn21;
  ui::ScopedCursor wait(ui::crHourGlass);
  AddLog("Sending loader...");
  CHexResource loader(an21 ? kLoaderAn21ResourceId : kLoaderFx2ResourceId);
  int type = loader.ReadRecord();
  if (type == intelhex::kNoRecord) {
    AddLog("ERROR: failed to open file.");
    return -1;
  }
  pbProgress->setMin(1);
  pbProgress->setMax(static_cast<int>(loader.GetTotalSize()));
  pbProgress->setPosition(0);
  auto hold = [&](bool on) {
    return an21 ? device_->HoldInResetAn21(dev, on) : device_->HoldInResetFx2(dev, on);
  };
  int result = hold(true);
  while (result == 0 && type == intelhex::kDataRecord) {
    const intelhex::HexRecord& record = loader.Record();
    if (device_->RamWrite(dev, record.address(), record.bytes()) < 0) {
      result = -1;
      break;
    }
    type = loader.ReadRecord();
    pbProgress->setPosition(static_cast<int>(loader.GetBytesRead()));
  }
  // Only a loader read to its end-of-file record is complete.
  if (result == 0 && type != intelhex::kEndOfFileRecord) result = -1;
  if (result == 0) result = hold(false);
  pbProgress->setPosition(0);
  Repaint();
  return result;
}

int COrvaneDlg::WriteUsbFirmware(wdu::DeviceHandle dev) {
  try {
    return WriteUsbSteps(dev);
  } catch (const FlowError& e) {
    LogLines(orvane::ErrorLogLines(orvane::Flow::UsbUpdate, e));
  } catch (const std::exception&) {
    LogLines(orvane::SystemExceptionLogLines(orvane::Flow::UsbUpdate));
  }
  pbProgress->setPosition(0);
  return -1;
}

bool COrvaneDlg::IsKnownProductId(uint16_t productId) {
  if (IsBlankProductId(productId)) return true;
  if (!device_->GetMutex()) return false;
  std::lock_guard lock(*device_->GetMutex());
  for (uint32_t i = 0; i < device_->GetDeviceCount(); ++i) {
    if (device_->GetProductId(device_->GetDeviceHandle(i)) == productId) return true;
  }
  return false;
}

// Both ids, and what to do: a chip without firmware takes its first image with the check box ticked; an id
// no chip has is more likely a file cut short or of another kind than one for a chip not attached.
std::string COrvaneDlg::ProductIdMismatch(std::span<const uint8_t> image, uint16_t fileProductId,
                                          uint16_t productId) {
  std::string reason =
      orvane::Format("product id 0x%04X in the file, the chip's is 0x%04X", fileProductId, productId);
  if (IsBlankProductId(productId)) {
    const uint8_t kind = blankChipKind(productId);
    if (image[0] != kind) {
      return reason + orvane::Format(
                          "; the chip is unprogrammed and needs an image of kind 0x%02X, the file's "
                          "is 0x%02X",
                          kind, image[0]);
    }
    return reason +
           "; the chip is unprogrammed: tick \"Program Unknown PCB\" to write it (after its warning)";
  }
  if (!IsKnownProductId(fileProductId))
    reason += "; no USB device has that id, so the file may be cut short or not meant for this chip";
  return reason;
}

int COrvaneDlg::WriteUsbSteps(wdu::DeviceHandle dev) {
  const std::optional<std::string> path = orvane::AskForFile(kImageFilter);
  if (!path) throw FlowError{orvane::kErrCancelled};
  const std::string name = std::filesystem::path(*path).filename().string();
  // Only a regular file is read: a FIFO chosen here would otherwise block the dialog for good.
  sys::Result<std::string> read = orvane::ReadFirmwareFile(*path);
  if (!read) throw orvane::FileError(orvane::kErrOpenFile, name, read.error());
  const std::vector<uint8_t> image(read.value().begin(), read.value().end());

  AddLog(orvane::Format("Update firmware of %s with %s", SelectedUsbLine().c_str(), path->c_str()));
  // Refused before anything is written: too small to hold its trailer, or too large for the EEPROM.
  if (image.size() < kImageMinSize) {
    throw notSuited(name, orvane::Format("%zu byte%s, too short to hold the product id and version at its "
                                         "end (%zu bytes at least)",
                                         image.size(), image.size() == 1 ? "" : "s", kImageMinSize));
  }
  if (image.size() > kImageMaxSize) {
    throw notSuited(
        name, orvane::Format("%zu bytes, larger than the EEPROM's %zu bytes", image.size(), kImageMaxSize));
  }

  const uint16_t productId = device_->GetProductId(dev);
  if (programUnknownPcb_) {
    if (IsBlankProductId(productId)) {
      const uint8_t kind = blankChipKind(productId);
      if (image[0] != kind)
        throw notSuited(name, orvane::Format("image kind 0x%02X, the chip needs 0x%02X", image[0], kind));
    }
  } else {
    const uint16_t fileProductId = GetImageProductId(image).value_or(0);
    if (fileProductId != productId) throw notSuited(name, ProductIdMismatch(image, fileProductId, productId));
    const orvane::VersionComparison comparison =
        orvane::CompareVersions(device_->GetDeviceVersion(dev), GetImageVersion(image).value_or(0));
    AddLog(comparison.logLine);
    AskOrCancel(comparison.question);
  }

  ui::ScopedCursor wait(ui::crHourGlass);
  const size_t size = image.size();
  const size_t packets = size / kEepromPacket + (size % kEepromPacket ? 1 : 0);
  AddLog("Sending new firmware...");
  pbProgress->setMin(1);
  pbProgress->setMax(static_cast<int>(packets));
  (void)device_->IicCommand55(dev);  // a loader has no IIC bus to hold: its answer does not matter
  auto packetSpan = [&](size_t n) {
    const size_t at = n * kEepromPacket;
    return std::pair{static_cast<uint16_t>(at), std::min(kEepromPacket, size - at)};
  };
  for (size_t n = 0; n < packets; ++n) {
    const auto [address, length] = packetSpan(n);
    if (device_->VendorA2Out(dev, address, 0, std::span<const uint8_t>(image.data() + address, length)) !=
        wdu::kSuccess)
      throw FlowError{orvane::kErrTransfer, static_cast<int>(n + 1)};
    sys::sleepMs(kEepromWritePauseMs);
    pbProgress->setPosition(static_cast<int>(n + 1));
    Repaint();
  }

  AddLog("Verifying new firmware...");
  pbProgress->setMin(1);
  pbProgress->setMax(static_cast<int>(packets));
  std::vector<uint8_t> readBack(size, 0);
  for (size_t n = 0; n < packets; ++n) {
    const auto [address, length] = packetSpan(n);
    uint32_t moved = 0;
    if (device_->VendorA2In(dev, address, 0, std::span<uint8_t>(readBack.data() + address, length), &moved) !=
            wdu::kSuccess ||
        moved != length)
      throw FlowError{orvane::kErrTransfer, static_cast<int>(n + 1)};
    pbProgress->setPosition(static_cast<int>(n + 1));
  }
  (void)device_->IicCommandAA(dev);  // as 55 above
  if (readBack != image) throw FlowError{orvane::kErrContentDiffers};
  AddLog("Verify OK");
  AddLog("Orvane success");
  pbProgress->setPosition(0);
  return 0;
}
