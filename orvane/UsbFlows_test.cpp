// The USB microcontroller update against simulated chips: the loader for blank chips, the EEPROM write and
// its read-back, and the power message at Close.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "orvane/orvane_test_support.h"
#include "platform/ui/screen.h"
#include "usbdevice/loader_images.h"

using orvanetest::bootImage;
using orvanetest::OrvaneDlgTest;
using simusb::ChipKind;

namespace {

// Reads wValue from bytes 2 and 3 of the setup packet, low byte first as in USB setup packets; for
// example 0x00 and 0xE6 give 0xE600.
uint16_t value(const simusb::TransferRecord& t) {
  return static_cast<uint16_t>(t.setup[2] | (t.setup[3] << 8));
}
// Matches a vendor OUT request (0x40) with request 0xA2 and wIndex 0. The A2 requests with another
// wIndex carry other commands, so they are not counted as EEPROM writes.
bool isEepromWrite(const simusb::TransferRecord& t) {
  return t.setup[0] == 0x40 && t.setup[1] == 0xA2 && t.setup[4] == 0 && t.setup[5] == 0;
}
// The IN counterpart (0xC0) of isEepromWrite: the read-back packets of the same EEPROM command.
bool isEepromRead(const simusb::TransferRecord& t) {
  return t.setup[0] == 0xC0 && t.setup[1] == 0xA2 && t.setup[4] == 0 && t.setup[5] == 0;
}

}  // namespace

class UsbUpdate : public OrvaneDlgTest {
 protected:
  // Lists the chip, picks it and runs the update with this image.
  void update(const std::vector<uint8_t>& image, const std::string& name = "console.c2") {
    // The file dialog responder returns chosenFile, so the dialog's file request picks this image.
    chosenFile = writeFile(name, image);
    // Clears the listing and picking traffic, so that transfers() holds only what the update
    // sends.
    bus->clearTransfers();
    // The tests check the outcome right after the click, so the whole flow has ended, with boxes
    // answered by answer, when the click returns.
    ui::input::click(*dlg->btnUpdateUsb);
  }
  void plugAndPick(std::shared_ptr<simusb::Device> chip) {
    bus->plug(std::move(chip));
    listDevices(1);
    pickUsb(0);
  }
  // Only the transfers since the last clearTransfers are looked at, which is the current update's
  // traffic.
  std::vector<simusb::TransferRecord> eepromWrites() const {
    std::vector<simusb::TransferRecord> out;
    for (const auto& t : bus->transfers())
      if (isEepromWrite(t)) out.push_back(t);
    return out;
  }
  std::vector<std::string> lastLines(size_t n) const {
    auto lines = logLines();
    // LogText ends with a line break, so splitLines yields a trailing empty element that would
    // otherwise count as a line.
    lines.pop_back();  // the empty line after the last break
    // The min clamps n, so asking for more lines than the log holds returns the whole log instead
    // of starting before begin.
    return {lines.end() - static_cast<ptrdiff_t>(std::min(n, lines.size())), lines.end()};
  }
};

TEST_F(UsbUpdate, BlankFx2GetsTheLoaderThenTheImageAndItsEepromEqualsTheImage) {
  auto chip = bus->newEzUsb(simusb::blankEzUsb(ChipKind::FX2));
  plugAndPick(chip);
  // A blank chip reports its own id, not the image's 0x1001, so the box is needed to write it. The
  // test without it expects a refusal.
  dlg->cbProgramUnknownPcb->setChecked(true);
  // Kind 0xC2, product id 0x1001, version 0x0103 and 4000 payload bytes. The image is 24 bytes
  // longer than the payload, so it holds 4024 bytes.
  const auto image = bootImage(0xC2, 0x1001, 0x0103, 4000);
  update(image);
  EXPECT_TRUE(chip->loaderRunning());
  const auto eeprom = chip->eeprom();
  // Asserted first so that begin() + image.size() stays inside the EEPROM vector.
  ASSERT_GE(eeprom.size(), image.size());
  EXPECT_EQ(std::vector<uint8_t>(eeprom.begin(), eeprom.begin() + static_cast<ptrdiff_t>(image.size())),
            image);
  EXPECT_TRUE(dlg->FirmwareWritten());
  // The flow unticks the box again after a write.
  EXPECT_FALSE(dlg->cbProgramUnknownPcb->checked());
  EXPECT_EQ(lastLines(2), (std::vector<std::string>{"Verify OK", "Orvane success"}));
  // The order on the wire: E600 <- 1, the loader's records into RAM, E600 <- 0, then the A2 requests.
  const auto t = bus->transfers();
  size_t i = 0;
  auto isCpuCs = [](const simusb::TransferRecord& r, uint8_t v) {
    return r.setup[1] == 0xA0 && value(r) == 0xE600 && r.data == std::vector<uint8_t>{v};
  };
  while (i < t.size() && t[i].setup[1] != 0xA0) ++i;
  ASSERT_LT(i, t.size());
  EXPECT_TRUE(isCpuCs(t[i], 1));
  size_t records = 0;
  // Counts the loader's records until the E600 <- 0 write; every transfer in between must be
  // another 0xA0 request.
  for (++i; i < t.size() && !isCpuCs(t[i], 0); ++i) {
    ASSERT_EQ(t[i].setup[1], 0xA0);
    ++records;
  }
  ASSERT_LT(i, t.size());
  EXPECT_GT(records, 0u);
  // After the release, only the A2 requests to the running loader may follow.
  for (++i; i < t.size(); ++i) EXPECT_EQ(t[i].setup[1], 0xA2);
  // In 64-byte packets, the 4024 bytes need (4024 + 63) / 64 = 63 writes: 62 full packets and one
  // of 56 bytes.
  EXPECT_EQ(eepromWrites().size(), (image.size() + 63) / 64);
  EXPECT_EQ(boxes.size(), 1u);  // the warning only: blank chips are checked by their image's kind
}

TEST_F(UsbUpdate, BlankAn21GetsItsOwnLoaderThroughItsOwnResetRegister) {
  auto chip = bus->newEzUsb(simusb::blankEzUsb(ChipKind::AN21xx));
  plugAndPick(chip);
  dlg->cbProgramUnknownPcb->setChecked(true);
  // 300 payload bytes, so the image is 324 bytes, the length compared below.
  const auto image = bootImage(0xB6, 0x1002, 0x0100, 300);
  update(image, "keys.b6");
  EXPECT_TRUE(chip->loaderRunning());
  const auto eeprom = chip->eeprom();
  EXPECT_EQ(std::vector<uint8_t>(eeprom.begin(), eeprom.begin() + 300 + 24), image);
  bool held = false;
  // True if any 0xA0 request addressed 0x7F92, this chip kind's reset register named in the test.
  for (const auto& t : bus->transfers()) held = held || (t.setup[1] == 0xA0 && value(t) == 0x7F92);
  EXPECT_TRUE(held);
}

TEST_F(UsbUpdate, B6ImageOnAnFx2IsRefusedAfterTheLoader) {
  auto chip = bus->newEzUsb(simusb::blankEzUsb(ChipKind::FX2));
  plugAndPick(chip);
  dlg->cbProgramUnknownPcb->setChecked(true);
  // The kind check comes only after the loader is running, so the loader still runs although
  // nothing is written.
  update(bootImage(0xB6, 0x1001, 0x0103, 100), "keys.b6");
  EXPECT_TRUE(chip->loaderRunning());
  EXPECT_EQ(
      lastLines(3),
      (std::vector<std::string>{
          "Update firmware of 8613  Unprogrammed USB uC  v00.00  DIPS:0 with " + *chosenFile,
          "ERROR: File not suited for selected device.", "keys.b6: image kind 0xB6, the chip needs 0xC2"}));
  EXPECT_TRUE(eepromWrites().empty());
  EXPECT_FALSE(dlg->FirmwareWritten());
}

TEST_F(UsbUpdate, BlankChipWithoutTheCheckBoxNeedsAnImageForItsBlankId) {
  auto chip = bus->newEzUsb(simusb::blankEzUsb(ChipKind::FX2));
  plugAndPick(chip);
  // 0x8613 is the blank FX2's own id, so no box is needed. Version 0x0001 is above the blank
  // chip's v00.00, so the older-version warning appears.
  update(bootImage(0xC2, 0x8613, 0x0001, 100));
  EXPECT_TRUE(logHas("Current version older than file version"));
  EXPECT_EQ(lastLines(2), (std::vector<std::string>{"Verify OK", "Orvane success"}));
}

TEST_F(UsbUpdate, ImagesTooSmallOrTooLargeAreRefusedBeforeAnythingIsWritten) {
  auto chip = newFrontPanel();
  plugAndPick(chip);
  // A snapshot for the final check that none of the sizes changed the EEPROM.
  const auto before = chip->eeprom();
  // Nine bytes is the minimum for the trailer, and 0x10001 is the first size past the 65536-byte
  // limit.
  const std::pair<size_t, const char*> sizes[] = {
      {0, "0 bytes, too short to hold the product id and version at its end (9 bytes at least)"},
      {1, "1 byte, too short to hold the product id and version at its end (9 bytes at least)"},
      {8, "8 bytes, too short to hold the product id and version at its end (9 bytes at least)"},
      {0x10001, "65537 bytes, larger than the EEPROM's 65536 bytes"},
      {300000, "300000 bytes, larger than the EEPROM's 65536 bytes"},
  };
  for (const auto& [size, reason] : sizes) {
    dlg->cbProgramUnknownPcb->setChecked(true);  // a programmed chip gets no other test then
    // Every byte is 0xC2; only the length matters, because the size check refuses the image before
    // anything else.
    update(std::vector<uint8_t>(size, 0xC2));
    EXPECT_EQ(lastLines(2), (std::vector<std::string>{"ERROR: File not suited for selected device.",
                                                      std::string("console.c2: ") + reason}))
        << size;
    EXPECT_TRUE(eepromWrites().empty()) << size;
  }
  // None of the refused sizes reached the chip, neither in part nor whole.
  EXPECT_EQ(chip->eeprom(), before);
  EXPECT_FALSE(dlg->FirmwareWritten());
}

namespace {

// The sample image cut short: its last bytes are no trailer.
std::vector<uint8_t> sampleImageCutTo(size_t size) {
  // If the sample cannot be opened, the stream yields nothing and the image stays empty.
  std::ifstream in(std::string(ORVANE_SAMPLES_DIR) + "/front_panel_1001_v0103.c2", std::ios::binary);
  std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only shortens the image, so a size above the file's length keeps the whole file.
  image.resize(std::min(image.size(), size));
  return image;
}

// An image whose product id is not the chip's, without "Program Unknown PCB": what the reason says.
struct ForeignImage {
  const char* name;
  simusb::EzUsbConfig chip;  // the chip picked
  // When true, a second chip lets the reason tell an unknown product id apart from one that some
  // attached device has.
  bool secondChip;           // a programmed FX2 with product id 1002 attached too
  std::vector<uint8_t> image;
  // The second line the log must end with, after the "console.c2: " prefix.
  const char* reason;
};
// gtest prints a row by its name alone instead of dumping its bytes.
void PrintTo(const ForeignImage& row, std::ostream* os) {
  *os << row.name;
}

const simusb::EzUsbConfig kFrontPanel = simusb::programmedEzUsb(ChipKind::FX2, 0x1001, 0x0102, "Front panel");

// Each row is one refusal case. The cut-short sample's last bytes are not a trailer, so the id
// read there (0xD7DD) is one no device has.
const ForeignImage kForeignImages[] = {
    {"AnotherChipsImage", kFrontPanel, true, bootImage(0xC2, 0x1002, 0x0103, 100),
     "product id 0x1002 in the file, the chip's is 0x1001"},
    {"ImageForNoChipAttached", kFrontPanel, false, bootImage(0xC2, 0x1002, 0x0103, 100),
     "product id 0x1002 in the file, the chip's is 0x1001; no USB device has that id, so the file may be cut "
     "short or not meant for this chip"},
    {"ImageCutShort", kFrontPanel, true, sampleImageCutTo(2000),
     "product id 0xD7DD in the file, the chip's is 0x1001; no USB device has that id, so the file may be cut "
     "short or not meant for this chip"},
    {"BlankFx2", simusb::blankEzUsb(ChipKind::FX2), true, bootImage(0xC2, 0x1001, 0x0103, 100),
     "product id 0x1001 in the file, the chip's is 0x8613; the chip is unprogrammed: tick \"Program Unknown "
     "PCB\" to write it (after its warning)"},
    {"BlankAn21WithAnImageItTakes", simusb::blankEzUsb(ChipKind::AN21xx), false,
     bootImage(0xB6, 0x1003, 0x0103, 100),
     "product id 0x1003 in the file, the chip's is 0x2235; the chip is unprogrammed: tick \"Program Unknown "
     "PCB\" to write it (after its warning)"},
    {"BlankFx2WithAnImageOfTheOtherKind", simusb::blankEzUsb(ChipKind::FX2), false,
     bootImage(0xB6, 0x1003, 0x0103, 100),
     "product id 0x1003 in the file, the chip's is 0x8613; the chip is unprogrammed and needs an image of "
     "kind 0xC2, the file's is 0xB6"},
};

}  // namespace

class UsbUpdateForeignImage : public UsbUpdate, public testing::WithParamInterface<ForeignImage> {};

TEST_P(UsbUpdateForeignImage, IsRefusedWithBothProductIdsAndWhatToDo) {
  bus->plug(bus->newEzUsb(GetParam().chip));
  if (GetParam().secondChip) plugChip(simusb::programmedEzUsb(ChipKind::FX2, 0x1002, 0x0100, "Keys"));
  listDevices(GetParam().secondChip ? 2 : 1);
  pickUsb(0);
  update(GetParam().image);
  EXPECT_EQ(lastLines(2), (std::vector<std::string>{"ERROR: File not suited for selected device.",
                                                    std::string("console.c2: ") + GetParam().reason}));
  // No box: the product id refusal ends the flow before the version warning.
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(eepromWrites().empty());
  EXPECT_FALSE(dlg->FirmwareWritten());
}

// Each instance is named after its row, for example
// Images/UsbUpdateForeignImage.IsRefusedWithBothProductIdsAndWhatToDo/AnotherChipsImage.
INSTANTIATE_TEST_SUITE_P(Images, UsbUpdateForeignImage, testing::ValuesIn(kForeignImages),
                         [](const testing::TestParamInfo<ForeignImage>& info) {
                           return std::string(info.param.name);
                         });

// A part smaller than the image takes the address modulo its size: the write wraps onto the image's start,
// and the read-back finds it.
TEST_F(UsbUpdate, EepromSmallerThanTheImageFailsTheReadBack) {
  auto chip = newFrontPanel();
  // A 16 KiB EEPROM, while the image is 0x4000 + 100 + 24 = 16508 bytes.
  ASSERT_EQ(chip->config().eepromSize, 0x4000u);
  plugAndPick(chip);
  const auto image = bootImage(0xC2, 0x1001, 0x0103, 0x4000 + 100);
  update(image);
  // All (16508 + 63) / 64 = 258 packets are still sent; the failure shows up only in the
  // read-back.
  EXPECT_EQ(eepromWrites().size(), (image.size() + 63) / 64);
  EXPECT_EQ(lastLines(3),
            (std::vector<std::string>{"ERROR: device content different from file.",
                                      "Upload failed. place program jumper and re-attach device.",
                                      "Erase device before reprogramming."}));
  EXPECT_FALSE(dlg->FirmwareWritten());
}

class UsbUpdateUnreadable : public UsbUpdate,
                            public testing::WithParamInterface<orvanetest::UnreadableCase> {};

// A FIFO among them: the dialog must not wait for a writer that never comes.
TEST_P(UsbUpdateUnreadable, FailsToOpenWithTheReasonAndWritesNothing) {
  // The NoPermission file cannot be made unreadable for root.
  if (!orvanetest::UnreadableFile::canMake(GetParam().kind)) GTEST_SKIP() << "root reads every file";
  plugAndPick(newFrontPanel());
  const std::filesystem::path path = dir_ / "x.c2";
  // The file lives until the end of the test and is removed with it.
  const orvanetest::UnreadableFile file(GetParam().kind, path);
  // Set by hand instead of through update(), which would write the file and replace the unreadable
  // one.
  chosenFile = path.string();
  bus->clearTransfers();
  ui::input::click(*dlg->btnUpdateUsb);
  EXPECT_EQ(lastLines(2), (std::vector<std::string>{"ERROR: failed to open file.",
                                                    std::string("x.c2: ") + GetParam().reason}));
  EXPECT_TRUE(boxes.empty());
  // The open fails before any USB traffic, so not even the loader or a version query is sent.
  EXPECT_TRUE(bus->transfers().empty());
  EXPECT_FALSE(dlg->FirmwareWritten());
}

INSTANTIATE_TEST_SUITE_P(Files, UsbUpdateUnreadable, testing::ValuesIn(orvanetest::kUnreadableCases),
                         orvanetest::unreadableCaseName);

TEST_F(UsbUpdate, ImageOf130BytesIsThreePacketsWrittenWithPausesAndReadBackWithout) {
  plugAndPick(newFrontPanel());
  // 106 payload bytes plus the 24-byte trailer give exactly 130 bytes.
  const auto image = bootImage(0xC2, 0x1001, 0x0103, 130 - 24);
  ASSERT_EQ(image.size(), 130u);
  const uint32_t start = time->tick();
  update(image);
  const auto writes = eepromWrites();
  ASSERT_EQ(writes.size(), 3u);
  // wValue holds the EEPROM byte address: 0, 64 and 128. The last packet carries the remaining 130
  // - 128 = 2 bytes.
  EXPECT_EQ(value(writes[0]), 0);
  EXPECT_EQ(value(writes[1]), 64);
  EXPECT_EQ(value(writes[2]), 128);
  EXPECT_EQ(writes[2].data.size(), 2u);
  // Each write is followed by a 30-tick pause on the virtual clock.
  EXPECT_EQ(writes[1].tick - writes[0].tick, 30u);
  std::vector<uint32_t> readTicks;
  for (const auto& t : bus->transfers())
    if (isEepromRead(t)) readTicks.push_back(t.tick);
  ASSERT_EQ(readTicks.size(), 3u);
  // All three reads happen at the same tick, so the read-back pauses nowhere.
  EXPECT_EQ(readTicks[2], readTicks[0]);
  // 55 (100 ms), three writes of 30 ms, AA (100 ms).
  EXPECT_EQ(time->tick() - start, 100u + 3 * 30 + 100);
  // The file's 0x0103 is above the chip's 0x0102, which gives the older-version box.
  EXPECT_EQ(boxes[0].text,
            "Current version older than file version.\nWe recommend to update.\nDo you want to update?");
  ASSERT_EQ(fileRequests.size(), 1u);
  EXPECT_EQ(fileRequests[0].filter, "binary file (*.b6;*.c2;*.iic)|*.b6;*.c2;*.iic||");
  // The chip is shown by its product id, name, version 0x0102 as v01.02 and DIP byte 5.
  EXPECT_TRUE(logHas("Update firmware of 1001  Front panel  v01.02  DIPS:5 with " + *chosenFile));
}

TEST_F(UsbUpdate, ContentThatReadsBackDifferentGivesCodeThree) {
  auto hooked = std::make_shared<orvanetest::HookedChip>(newFrontPanel());
  hooked->after = [](const simusb::Setup& s, uint8_t* data, simusb::Reply&) {
    // Flips bit 4 of byte 5 in the read-back at address 64, so EEPROM byte 69 reads differently
    // from the file.
    if (s.in() && s.request == 0xA2 && s.index == 0 && s.value == 64) data[5] ^= 0x10;
  };
  plugAndPick(hooked);
  // The same version as the chip's 0x0102, so the box asks about the same version.
  update(bootImage(0xC2, 0x1001, 0x0102, 200));
  EXPECT_EQ(lastLines(3),
            (std::vector<std::string>{"ERROR: device content different from file.",
                                      "Upload failed. place program jumper and re-attach device.",
                                      "Erase device before reprogramming."}));
  EXPECT_FALSE(dlg->FirmwareWritten());
  EXPECT_EQ(boxes[0].text, "Current version same as file version.\nDo you still want to update?");
}

TEST_F(UsbUpdate, FailingPacketIsNamed) {
  auto hooked = std::make_shared<orvanetest::HookedChip>(newFrontPanel());
  hooked->before = [](const simusb::Setup& s, uint8_t*) -> std::optional<simusb::Reply> {
    // Stalls the write at address 64; packets are counted from 1, so this is packet 2.
    if (!s.in() && s.request == 0xA2 && s.index == 0 && s.value == 64) return simusb::Reply::stall();
    return std::nullopt;
  };
  plugAndPick(hooked);
  update(bootImage(0xC2, 0x1001, 0x0101, 200));
  EXPECT_EQ(lastLines(3),
            (std::vector<std::string>{"ERROR: transfer failed at packet 2",
                                      "Upload failed. place program jumper and re-attach device.",
                                      "Erase device before reprogramming."}));
  EXPECT_EQ(boxes[0].text, "Current version newer than file version.\nDo you still want to update?");
}

TEST_F(UsbUpdate, CancelledFileDialogLogsItAndClearsTheCheckBox) {
  plugAndPick(newFrontPanel());
  dlg->cbProgramUnknownPcb->setChecked(true);
  // With no chosen file, the responder returns nullopt, as a cancelled file dialog does.
  chosenFile.reset();
  ui::input::click(*dlg->btnUpdateUsb);
  EXPECT_EQ(lastLines(1), (std::vector<std::string>{"Action canceled by user."}));
  EXPECT_FALSE(dlg->cbProgramUnknownPcb->checked());
  // No to the warning: the flow ends before the file dialog.
  dlg->cbProgramUnknownPcb->setChecked(true);
  answer = ui::ModalResult::No;
  ui::input::click(*dlg->btnUpdateUsb);
  EXPECT_EQ(lastLines(1), (std::vector<std::string>{"Cancelled by user"}));
  // Still the one request from the first click; the No answer ended the flow before any file
  // dialog.
  EXPECT_EQ(fileRequests.size(), 1u);
  EXPECT_FALSE(dlg->cbProgramUnknownPcb->checked());
}

TEST_F(UsbUpdate, NoDevicePickedAsksForOne) {
  // Plugged and listed but never picked.
  plugChip(simusb::blankEzUsb(ChipKind::FX2));
  listDevices(1);
  ui::input::click(*dlg->btnUpdateUsb);
  EXPECT_EQ(lastLines(1), (std::vector<std::string>{"You need to select a device from the list"}));
}

// A loader that does not arrive whole is never started, and no firmware follows it.
class LoaderFailure : public UsbUpdate, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoaderFailure, EndsTheUpdateWithTheCpuHeldAndNothingWritten) {
  auto chip = bus->newEzUsb(simusb::blankEzUsb(ChipKind::FX2));
  auto hooked = std::make_shared<orvanetest::HookedChip>(chip);
  const std::string which = GetParam();
  // Stalls one 0xA0 step per case: the hold write E600 <- 1, the record at address 0x0100, or the
  // release E600 <- 0.
  hooked->before = [which](const simusb::Setup& s, uint8_t* data) -> std::optional<simusb::Reply> {
    if (s.request != 0xA0) return std::nullopt;
    if (which == "hold" && s.value == 0xE600 && data[0] == 1) return simusb::Reply::stall();
    if (which == "record" && s.value == 0x0100) return simusb::Reply::stall();
    if (which == "release" && s.value == 0xE600 && data[0] == 0) return simusb::Reply::stall();
    return std::nullopt;
  };
  plugAndPick(hooked);
  dlg->cbProgramUnknownPcb->setChecked(true);
  update(bootImage(0xC2, 0x1001, 0x0103, 100));
  EXPECT_EQ(lastLines(1), (std::vector<std::string>{"ERROR: Ram Download failed."}));
  EXPECT_FALSE(chip->loaderRunning());
  EXPECT_TRUE(eepromWrites().empty());
  // The loader is sent before the file dialog, so a failed loader ends the flow before any file is
  // asked for.
  EXPECT_TRUE(fileRequests.empty());
  EXPECT_FALSE(dlg->FirmwareWritten());
  // The progress bar and cursor are reset on this failure path too.
  EXPECT_EQ(dlg->pbProgress->position(), dlg->pbProgress->min());  // empty again
  EXPECT_EQ(ui::screen().cursor(), ui::crDefault);
  // Checked only in the record case, where the hold was written and the release never sent.
  if (which == "record") {
    EXPECT_TRUE(chip->cpuHeldInReset());
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, LoaderFailure, ::testing::Values("hold", "record", "release"));

TEST_F(UsbUpdate, CloseAfterAWriteTellsToPowerCycleTheConsole) {
  plugAndPick(newFrontPanel());
  update(bootImage(0xC2, 0x1001, 0x0103, 100));
  ASSERT_TRUE(dlg->FirmwareWritten());
  // Drops the version warning box from the update, so only the box from closing is counted.
  boxes.clear();
  // The close box too, not only the Close button.
  ASSERT_TRUE(ui::input::clickCloseBox(*dlg));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, ui::MessageKind::Error);
  EXPECT_EQ(boxes[0].text, "Turn off the power NOW and restart the console to activate the new firmware!");
}

TEST_F(UsbUpdate, SampleImageUpdatesTheSimulatedChip) {
  auto chip = newFrontPanel();
  plugAndPick(chip);
  // The sample file from disk instead of a built image, so the real file format goes through the
  // flow.
  chosenFile = std::string(ORVANE_SAMPLES_DIR) + "/front_panel_1001_v0103.c2";
  ui::input::click(*dlg->btnUpdateUsb);
  EXPECT_EQ(lastLines(2), (std::vector<std::string>{"Verify OK", "Orvane success"})) << dlg->LogText();
  // The first EEPROM byte is the image kind 0xC2.
  EXPECT_EQ(chip->eeprom()[0], 0xC2);
}
