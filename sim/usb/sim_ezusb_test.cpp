/*
 * Tests a simulated EZ-USB chip of both kinds (FX2 and AN21xx) by driving it only through USB
 * control requests, then checking its answers and the state it exposes. The areas covered are
 * descriptors, the DIP byte, RAM, the CPU reset register, a recognised loader that serves the
 * EEPROM, and an IIC bridge to an attached board. The helpers build each Setup, turn any
 * non-success Reply into a stall, and split loader images into RAM writes of at most 64 bytes. A
 * loader only runs if the test holds the CPU in reset, writes the image, then releases it, in that
 * order.
 */
#include "sim/usb/sim_ezusb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

using simusb::ChipKind;
using simusb::SimEzUsb;
using simusb::SimIicBoard;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A request's outcome: stalled, or the bytes answered (IN).
struct Answer {
  bool stalled = false;
  std::vector<uint8_t> data;
};

// wLength is taken from data.size(), so for IN requests the vector's size is the buffer offered.
// Any status other than kSuccess counts as a stall and drops the data.
Answer request(SimEzUsb& chip, uint8_t type, uint8_t request, uint16_t value, uint16_t index,
               std::vector<uint8_t> data) {
  simusb::Setup setup{type, request, value, index, static_cast<uint16_t>(data.size())};
  simusb::Reply reply = chip.control(setup, data.data());
  if (reply.status != wdu::kSuccess) return {true, {}};
  // An IN buffer is trimmed to the bytes the chip returned: asking 255 for a 4-byte descriptor
  // leaves 4. OUT requests hand back the bytes sent.
  if (setup.in()) data.resize(reply.bytes);
  return {false, std::move(data)};
}
Answer out(SimEzUsb& chip, uint8_t req, uint16_t value, uint16_t index, std::vector<uint8_t> data = {}) {
  // Request type 0x40 is a vendor OUT request to the device.
  return request(chip, 0x40, req, value, index, std::move(data));
}
Answer in(SimEzUsb& chip, uint8_t type, uint8_t req, uint16_t value, uint16_t index, uint16_t length) {
  // The 0xEE fill marks the offered buffer; only the first reply.bytes of it are kept.
  return request(chip, type, req, value, index, std::vector<uint8_t>(length, 0xEE));
}

// Our loaders as the chip receives them: runs of bytes at their RAM addresses.
struct LoaderRun {
  uint16_t address;
  uint16_t length;
};
#include "loader_an21xx_bytes.inc"
#include "loader_an21xx_runs.inc"
#include "loader_fx2_bytes.inc"
#include "loader_fx2_runs.inc"

struct RamRun {
  uint16_t address;
  std::vector<uint8_t> bytes;
};

// The byte array holds all runs back to back, so each run takes the next run.length bytes from
// where the last one ended. The lengths must sum to no more than M.
template <size_t N, size_t M>
std::vector<RamRun> runsOf(const LoaderRun (&runs)[N], const uint8_t (&bytes)[M]) {
  std::vector<RamRun> out;
  size_t at = 0;
  for (const LoaderRun& run : runs) {
    out.push_back({run.address, {bytes + at, bytes + at + run.length}});
    at += run.length;
  }
  return out;
}

std::vector<RamRun> loaderImage(ChipKind kind) {
  return kind == ChipKind::FX2 ? runsOf(kLoaderRunsFx2, kLoaderBytesFx2)
                               : runsOf(kLoaderRunsAn21, kLoaderBytesAn21);
}

void writeRam(SimEzUsb& chip, const std::vector<RamRun>& image) {
  for (const RamRun& run : image) {
    // Each run goes out in packets of at most 64 bytes, the last one shorter. A 150-byte run at
    // 0x1000 is sent as 64 bytes at 0x1000, 64 at 0x1040 and 22 at 0x1080.
    for (size_t at = 0; at < run.bytes.size(); at += 64) {
      std::vector<uint8_t> packet(
          run.bytes.begin() + static_cast<ptrdiff_t>(at),
          run.bytes.begin() + static_cast<ptrdiff_t>(std::min(run.bytes.size(), at + 64)));
      // An ASSERT inside a void helper returns only from the helper, so a stall stops the
      // remaining writes but not the calling test.
      ASSERT_FALSE(out(chip, 0xA0, static_cast<uint16_t>(run.address + at), 0, packet).stalled);
    }
  }
}

void setReset(SimEzUsb& chip, bool hold) {
  // The CPU control register sits at a different RAM address per kind. Writing 1 holds the CPU and
  // 0 releases it.
  uint16_t cs = chip.config().kind == ChipKind::FX2 ? simusb::kCpuCsFx2 : simusb::kCpuCsAn21;
  ASSERT_FALSE(out(chip, 0xA0, cs, 0, {static_cast<uint8_t>(hold ? 1 : 0)}).stalled);
}

}  // namespace

TEST(SimEzUsb, DeviceDescriptorCarriesIdsAndStringIndexes) {
  auto chipPtr = simusb::makeEzUsb(simusb::programmedEzUsb(ChipKind::FX2, 0x1001, 0x0102, "Front"));
  SimEzUsb& chip = *chipPtr;
  auto d = in(chip, 0x80, 0x06, 0x0100, 0, 18);
  ASSERT_FALSE(d.stalled);
  ASSERT_EQ(d.data.size(), 18u);
  // Bytes 8 to 17 of the device descriptor: the vendor and product IDs and the device release as
  // little-endian words, then string indexes 1, 2 and 0, then one configuration.
  EXPECT_THAT(std::vector<uint8_t>(d.data.begin() + 8, d.data.end()),
              ElementsAre(0xBE, 0x11, 0x01, 0x10, 0x02, 0x01, 1, 2, 0, 1));
}

TEST(SimEzUsb, StringDescriptorsHonourWLength) {
  auto chipPtr = simusb::makeEzUsb(simusb::programmedEzUsb(ChipKind::FX2, 0x1001, 0x0102, "Front"));
  SimEzUsb& chip = *chipPtr;
  // String 0 is the language table: length 4, type 3, language ID 0x0409.
  EXPECT_THAT(in(chip, 0x80, 0x06, 0x0300, 0, 255).data, ElementsAre(4, 3, 0x09, 0x04));
  // A 1-byte request gets only the length byte. The length is 12: two header bytes plus five
  // UTF-16LE characters.
  EXPECT_THAT(in(chip, 0x80, 0x06, 0x0302, 0, 1).data, ElementsAre(12));
  EXPECT_THAT(in(chip, 0x80, 0x06, 0x0302, 0, 12).data,
              ElementsAre(12, 3, 'F', 0, 'r', 0, 'o', 0, 'n', 0, 't', 0));
  // A wLength shorter than the descriptor truncates the answer rather than stalling.
  EXPECT_EQ(in(chip, 0x80, 0x06, 0x0302, 0, 5).data.size(), 5u);
  EXPECT_TRUE(in(chip, 0x80, 0x06, 0x0305, 0, 255).stalled);
  // A raw descriptor whose length byte (0xFF) disagrees with its size is served as stored, three
  // bytes.
  chip.setRawStringDescriptor(2, {0xFF, 3, 'A'});
  EXPECT_THAT(in(chip, 0x80, 0x06, 0x0302, 0, 255).data, ElementsAre(0xFF, 3, 'A'));
}

TEST(SimEzUsb, BlankChipHasNoStringsNoDipByteAndStallsA2) {
  auto chipPtr = simusb::makeEzUsb(simusb::blankEzUsb(ChipKind::FX2));
  SimEzUsb& chip = *chipPtr;
  EXPECT_EQ(chip.info().iProduct, 0);
  EXPECT_TRUE(in(chip, 0x80, 0x06, 0x0302, 0, 255).stalled);
  // Vendor request 0x00 reads the DIP byte and 0xA2 is the EEPROM and IIC request; a blank chip
  // stalls both.
  EXPECT_TRUE(in(chip, 0xC0, 0x00, 0, 0, 1).stalled);
  EXPECT_TRUE(in(chip, 0xC0, 0xA2, 0, 0, 64).stalled);
  EXPECT_TRUE(out(chip, 0xA2, 0, 0x0055).stalled);
}

TEST(SimEzUsb, ProgrammedChipAnswersTheDipByte) {
  auto config = simusb::programmedEzUsb(ChipKind::AN21xx, 0x1002, 0x0100, "Keys");
  config.dipSwitches = 0x05;
  auto chipPtr = simusb::makeEzUsb(config);
  SimEzUsb& chip = *chipPtr;
  EXPECT_THAT(in(chip, 0xC0, 0x00, 0, 0, 1).data, ElementsAre(0x05));
}

TEST(SimEzUsb, RamWritesAndReadsAndRefusesToWrapPast64KiB) {
  auto chipPtr = simusb::makeEzUsb(simusb::blankEzUsb(ChipKind::FX2));
  SimEzUsb& chip = *chipPtr;
  ASSERT_FALSE(out(chip, 0xA0, 0x1000, 0, {1, 2, 3}).stalled);
  EXPECT_THAT(in(chip, 0xC0, 0xA0, 0x1000, 0, 3).data, ElementsAre(1, 2, 3));
  EXPECT_THAT(chip.ram(0x1000, 3), ElementsAre(1, 2, 3));
  // 0xFFFE plus 3 bytes would pass 0xFFFF and is refused. 0xFFFD plus 3 ends exactly at 0xFFFF and
  // is accepted.
  EXPECT_TRUE(out(chip, 0xA0, 0xFFFE, 0, {1, 2, 3}).stalled);
  EXPECT_FALSE(out(chip, 0xA0, 0xFFFD, 0, {1, 2, 3}).stalled);
}

class SimEzUsbKinds : public ::testing::TestWithParam<ChipKind> {
 protected:
  ChipKind ownKind() const { return GetParam(); }
  // Names the kind whose loader this chip must not accept.
  ChipKind otherKind() const { return GetParam() == ChipKind::FX2 ? ChipKind::AN21xx : ChipKind::FX2; }
};

TEST_P(SimEzUsbKinds, ResetRegisterHoldsAndReleasesTheCpu) {
  auto chipPtr = simusb::makeEzUsb(simusb::programmedEzUsb(GetParam(), 0x1001, 0x0100, "X"));
  SimEzUsb& chip = *chipPtr;
  setReset(chip, true);
  EXPECT_TRUE(chip.cpuHeldInReset());
  EXPECT_TRUE(in(chip, 0xC0, 0x00, 0, 0, 1).stalled);  // the firmware is not running
  setReset(chip, false);
  EXPECT_FALSE(chip.cpuHeldInReset());
  // Released, the programmed firmware answers the DIP request again, yet no loader is recognised
  // because none was written.
  EXPECT_FALSE(in(chip, 0xC0, 0x00, 0, 0, 1).stalled);
  EXPECT_FALSE(chip.loaderRunning());
}

TEST_P(SimEzUsbKinds, OurLoaderRunsAfterReleaseAndServesTheEepromOnly) {
  auto chipPtr = simusb::makeEzUsb(simusb::blankEzUsb(GetParam()));
  SimEzUsb& chip = *chipPtr;
  setReset(chip, true);
  // The image is written while the CPU is held; it is recognised only on release.
  writeRam(chip, loaderImage(ownKind()));
  EXPECT_FALSE(chip.loaderRunning());
  setReset(chip, false);
  ASSERT_TRUE(chip.loaderRunning());
  std::vector<uint8_t> data(64);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  EXPECT_FALSE(out(chip, 0xA2, 64, 0, data).stalled);
  EXPECT_EQ(in(chip, 0xC0, 0xA2, 64, 0, 64).data, data);
  auto eeprom = chip.eeprom();
  EXPECT_THAT(std::vector<uint8_t>(eeprom.begin() + 64, eeprom.begin() + 128), ElementsAreArray(data));
  // Under the loader only the EEPROM is served: the hold command (index 0x0055) and the IIC ident
  // read (0x02C1) stall.
  EXPECT_TRUE(out(chip, 0xA2, 0, 0x0055).stalled);
  EXPECT_TRUE(in(chip, 0xC0, 0xA2, 0, 0x02C1, 6).stalled);
  // Holding the CPU again stops the loader.
  setReset(chip, true);
  EXPECT_FALSE(chip.loaderRunning());
}

TEST_P(SimEzUsbKinds, LoaderOfTheOtherKindOrWithAChangedByteDoesNotRun) {
  auto changedFirst = loaderImage(ownKind());
  // Flipping bit 6 of the first byte or bit 0 of the last byte must keep the loader from running,
  // so the whole image has to match.
  changedFirst.front().bytes.front() ^= 0x40;
  auto changedLast = loaderImage(ownKind());
  changedLast.back().bytes.back() ^= 0x01;
  for (const auto& image : {loaderImage(otherKind()), changedFirst, changedLast}) {
    auto chipPtr = simusb::makeEzUsb(simusb::blankEzUsb(GetParam()));
    SimEzUsb& chip = *chipPtr;
    setReset(chip, true);
    writeRam(chip, image);
    setReset(chip, false);
    EXPECT_FALSE(chip.loaderRunning());
    // With no recognised loader on a blank chip, EEPROM reads stall.
    EXPECT_TRUE(in(chip, 0xC0, 0xA2, 0, 0, 64).stalled);
  }
}

// Runs each TEST_P once per chip kind.
INSTANTIATE_TEST_SUITE_P(BothKinds, SimEzUsbKinds, ::testing::Values(ChipKind::AN21xx, ChipKind::FX2));

TEST(SimEzUsb, EepromPacketsAreAtMost64BytesAndTheirAddressesWrapAtTheEepromsSize) {
  auto config = simusb::programmedEzUsb(ChipKind::FX2, 0x1001, 0x0100, "X");
  config.eepromSize = 256;
  auto chipPtr = simusb::makeEzUsb(config);
  SimEzUsb& chip = *chipPtr;
  // 64 bytes is the largest EEPROM packet, so 65 stalls.
  EXPECT_TRUE(out(chip, 0xA2, 0, 0, std::vector<uint8_t>(65, 1)).stalled);
  // Across the end onto the start, and past the part's size onto its start.
  EXPECT_FALSE(out(chip, 0xA2, 254, 0, {1, 2, 3, 4}).stalled);
  // On a 256-byte part, address 260 wraps to 4. The 4-byte write at 254 puts 1 and 2 at 254 and
  // 255, and 3 and 4 wraps to 0 and 1. Bytes 2 and 3 stay at 0xFF.
  EXPECT_FALSE(out(chip, 0xA2, 256 + 4, 0, {5}).stalled);
  const auto eeprom = chip.eeprom();
  ASSERT_EQ(eeprom.size(), 256u);
  EXPECT_EQ(std::vector<uint8_t>(eeprom.begin(), eeprom.begin() + 5),
            (std::vector<uint8_t>{3, 4, 0xFF, 0xFF, 5}));
  EXPECT_EQ(std::vector<uint8_t>(eeprom.end() - 2, eeprom.end()), (std::vector<uint8_t>{1, 2}));
  // The read address wraps the same way: 0xFFFE mod 256 is 254, so four bytes come back as 1, 2,
  // 3, 4.
  const Answer back = in(chip, 0xC0, 0xA2, 0xFFFE, 0, 4);
  ASSERT_FALSE(back.stalled);
  EXPECT_EQ(back.data, (std::vector<uint8_t>{1, 2, 3, 4}));
}

class SimIicBridge : public ::testing::Test {
 protected:
  SimIicBridge()
      : chipPtr(simusb::makeEzUsb(simusb::programmedEzUsb(ChipKind::FX2, 0x1001, 0x0100, "X"))),
        chip(*chipPtr),
        board(chip.addBoard(0x24, {0xF080, 0x30, 0x05, 0x0102})) {}
  void select() {
    // Select is two writes in this order: command 0xCC with no data, then a 0xC0 write of two zero
    // bytes at value 0xFFAA.
    ASSERT_FALSE(out(chip, 0xA2, 0, 0x24CC).stalled);
    ASSERT_FALSE(out(chip, 0xA2, 0xFFAA, 0x24C0, {0, 0}).stalled);
  }
  // chipPtr is declared before the chip reference, so it is built first and chip can bind to
  // *chipPtr.
  std::shared_ptr<SimEzUsb> chipPtr;
  SimEzUsb& chip;
  std::shared_ptr<SimIicBoard> board;
};

TEST_F(SimIicBridge, IdentReportsTheBoardOrNobody) {
  EXPECT_THAT(in(chip, 0xC0, 0xA2, 0, 0x24C1, 6).data, ElementsAre(0xF0, 0x80, 0x30, 0x05, 0x01, 0x02));
  // An address with no board reads six zeros rather than stalling, but a command sent to it (0xCD)
  // stalls.
  EXPECT_THAT(in(chip, 0xC0, 0xA2, 0, 0x26C1, 6).data, ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_TRUE(out(chip, 0xA2, 0, 0x26CD).stalled);  // nobody acknowledges
  board->setIdentFails(true);
  EXPECT_TRUE(in(chip, 0xC0, 0xA2, 0, 0x24C1, 6).stalled);
}

TEST_F(SimIicBridge, HoldAndReleaseCommands) {
  // Hold (0x0055) and release (0x00AA) carry no board address in the high byte.
  EXPECT_FALSE(out(chip, 0xA2, 0, 0x0055).stalled);
  EXPECT_TRUE(chip.iicHeld());
  EXPECT_FALSE(out(chip, 0xA2, 0, 0x00AA).stalled);
  EXPECT_FALSE(chip.iicHeld());
}

TEST_F(SimIicBridge, WritesNeedTheTwoStepSelect) {
  EXPECT_TRUE(out(chip, 0xA2, 0x0180, 0x24C0, {1, 2}).stalled);
  EXPECT_TRUE(out(chip, 0xA2, 0xFFAA, 0x24C0, {0, 0}).stalled);  // second step without the first
  select();
  EXPECT_TRUE(board->selected());
  // While selected, the first ident word reads 0xFF3F in place of 0xF080; the rest is unchanged.
  EXPECT_THAT(in(chip, 0xC0, 0xA2, 0, 0x24C1, 6).data, ElementsAre(0xFF, 0x3F, 0x30, 0x05, 0x01, 0x02));
  EXPECT_FALSE(out(chip, 0xA2, 0x0180, 0x24C0, {1, 2, 3, 4}).stalled);
  EXPECT_THAT(in(chip, 0xC0, 0xA2, 0x0180, 0x24C0, 4).data, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(board->program(4), ElementsAre(1, 2, 3, 4));
  // 0x2000 is past the board's memory, so the write stalls.
  EXPECT_TRUE(out(chip, 0xA2, 0x2000, 0x24C0, {1, 2}).stalled);  // past the board's memory
}

TEST_F(SimIicBridge, VersionWriteRefreshAndRun) {
  select();
  // The eight bytes at 0x017C are the version marks. All zero is not valid, so the run command
  // 0xCD leaves the board in its boot code.
  ASSERT_FALSE(out(chip, 0xA2, 0x017C, 0x24C0, {0, 0, 0, 0, 0, 0, 0, 0}).stalled);  // cleared marks
  ASSERT_FALSE(out(chip, 0xA2, 0, 0x24CD).stalled);
  EXPECT_TRUE(board->inBootState());  // no valid marks: stays in its boot code
  select();
  // These are four little-endian words, 0x0001, 0x0003, 0x00A5 and 0x005A. With the 0xA5/0x5A
  // marks in place, refresh (0xCE) takes version 0x0103 from the first two words.
  ASSERT_FALSE(out(chip, 0xA2, 0x017C, 0x24C0, {0x01, 0, 0x03, 0, 0xA5, 0, 0x5A, 0}).stalled);
  ASSERT_FALSE(out(chip, 0xA2, 0, 0x24CE).stalled);
  EXPECT_EQ(board->identity().version, 0x0103);
  // From 0x0178 the board holds its identity as little-endian 16-bit words, one value byte each:
  // F0, 80, 30, 05, 01, 03.
  EXPECT_THAT(in(chip, 0xC0, 0xA2, 0x0178, 0x24C0, 12).data,
              ElementsAre(0xF0, 0, 0x80, 0, 0x30, 0, 0x05, 0, 0x01, 0, 0x03, 0));
  ASSERT_FALSE(out(chip, 0xA2, 0, 0x24CD).stalled);
  EXPECT_FALSE(board->inBootState());
  EXPECT_THAT(in(chip, 0xC0, 0xA2, 0, 0x24C1, 6).data, ElementsAre(0xF0, 0x80, 0x30, 0x05, 0x01, 0x03));
}

TEST_F(SimIicBridge, InjectedFaults) {
  // The board is set to corrupt program byte 2 with 0x10, so the 3 written there reads back as
  // 0x13. It is also set never to take a new version, so 0x0102 stays despite valid marks.
  board->setCorruptedByte(2, 0x10);
  board->setVersionNeverTakes(true);
  select();
  ASSERT_FALSE(out(chip, 0xA2, 0x0180, 0x24C0, {1, 2, 3, 4}).stalled);
  EXPECT_THAT(board->program(4), ElementsAre(1, 2, 0x13, 4));
  ASSERT_FALSE(out(chip, 0xA2, 0x017C, 0x24C0, {0x09, 0, 0x09, 0, 0xA5, 0, 0x5A, 0}).stalled);
  ASSERT_FALSE(out(chip, 0xA2, 0, 0x24CE).stalled);
  EXPECT_EQ(board->identity().version, 0x0102);
}
