// The IIC bus scan and the IIC board update against simulated chips and boards.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvane/orvane_test_support.h"

using orvanetest::BoardFirmware;
using orvanetest::OrvaneDlgTest;
using simusb::ChipKind;

namespace {

// The board every update test picks; expectBoardRunAndBusReleased checks that the final CD goes to
// this address.
constexpr uint8_t kBoardAddress = 0x24;
// Its extra 05h, below 10h, also means the version block is cleared before the program and only
// the version is written after it, with no header block.
const simusb::IicBoardIdentity kKeyboard{0xF080, 0x30, 0x05, 0x0102};  // 8-byte packets
// Extra 21h is 10h or more, so the 32-byte header block is written before the program and again in
// the final check.
const simusb::IicBoardIdentity kPbFaders{0xF090, 0xC0, 0x21, 0x0200};  // 32-byte packets

// wValue of the recorded setup packet, low byte first: the word address of a C0h transfer, 0x0180
// for the first program packet.
uint16_t value(const simusb::TransferRecord& t) {
  return static_cast<uint16_t>(t.setup[2] | (t.setup[3] << 8));
}
// The high byte of wIndex, which iicIndex fills with the IIC address; the low byte, setup[4], is
// the command the tests compare with 0xAA and 0xCD.
uint8_t addressOf(const simusb::TransferRecord& t) {
  return t.setup[5];
}

}  // namespace

// Each scan test gets a fresh simulated front panel; boards are added before it is plugged, since
// picking the USB device runs the scan.
class IicScan : public OrvaneDlgTest {
 protected:
  void SetUp() override {
    OrvaneDlgTest::SetUp();
    front = newFrontPanel();
  }
  std::shared_ptr<simusb::SimEzUsb> front;
};

TEST_F(IicScan, ListsEveryBoardWithItsTypeAndABootStateBoardWithItsIdBlock) {
  front->addBoard(kBoardAddress, kKeyboard);
  // Its ident reports the boot-state id, so the scan holds the bus, runs the board from its ID
  // block and lists the ID block's values with a trailing "   *".
  front->addBoard(0x30, {0xF080, 0x84, 0x05, 0x0101})->setBootState(true);
  front->addBoard(0x40, {0x1234, 0x10, 0x07, 0x0001});
  bus->plug(front);
  listDevices(1);
  bus->clearTransfers();
  const uint32_t start = time->tick();
  pickUsb(0);
  const ui::Strings& lines = dlg->lbIicDevices->items();
  ASSERT_EQ(lines.count(), 3);
  EXPECT_EQ(lines[0], " 24h  F080h  Main Keyboard 05h  0102h");
  EXPECT_EQ(lines[1], " 30h  F080h  VondarMK2 SoundPower 05h  0101h   *");
  // An id and code that PcbTypeName does not know still get a line, with the type written as
  // Unknown PCB.
  EXPECT_EQ(lines[2], " 40h  1234h  Unknown PCB 07h  0001h");
  // Each line's data is its IIC address, which UpdateIicFirmware reads back from the picked line.
  EXPECT_EQ(lines.data(1), 0x30u);
  EXPECT_EQ(dlg->BoardCount(), 3u);
  // The stored entry for the boot-state board is the ID block's, not the ident that reported
  // 0xFF3F.
  EXPECT_EQ(dlg->Board(0x30), (BoardEntry{0xF080, 0x84, 0x05, 0x0101}));
  EXPECT_TRUE(logHas("Please wait. Scanning for IIC PCB\xC2\xB4s."));
  EXPECT_TRUE(logHas("IIC PCB scan success."));
  // Every even address from 2 to 252, the IO delay after each; the boot-state board is held (55), run
  // from its ID block (CE) after a second; the bus is released (AA) at the end.
  const auto idents = a2(0xC1);
  // (252 - 2) / 2 + 1 = 126 idents, one for each even address.
  ASSERT_EQ(idents.size(), 126u);
  EXPECT_EQ(addressOf(idents.front()), 2);
  EXPECT_EQ(addressOf(idents.back()), 252);
  EXPECT_EQ(a2(0x55).size(), 1u);
  ASSERT_EQ(a2(0xCE).size(), 1u);
  EXPECT_EQ(addressOf(a2(0xCE)[0]), 0x30);
  // The last transfer's command byte: AA releases the bus after the loop.
  EXPECT_EQ(bus->transfers().back().setup[4], 0xAA);
  // 126 x 25 for the IO delays, 100 for the hold (55), the 1000 ms pause, 100 for CE and 100 for
  // AA: 4450 in all.
  EXPECT_EQ(time->tick() - start, 126u * 25 + 100 + 1000 + 100 + 100);
  // The scan leaves the update button off; it comes on only once a board line is picked.
  EXPECT_FALSE(dlg->btnUpdateIic->enabled());
  pickBoard(0);
  EXPECT_TRUE(dlg->btnUpdateIic->enabled());
}

TEST_F(IicScan, BlankChipIsNotScanned) {
  plugChip(simusb::blankEzUsb(ChipKind::AN21xx));
  listDevices(1);
  bus->clearTransfers();
  pickUsb(0);
  EXPECT_TRUE(logHas("IIC search not possible on unprogrammed uC"));
  // IsBlankProductId stops the scan before any ident is sent.
  EXPECT_TRUE(a2(0xC1).empty());
}

TEST_F(IicScan, FailingIdentEndsTheScanKeepsTheBoardsFoundAndReleasesTheBus) {
  front->addBoard(kBoardAddress, kKeyboard);
  // The ident at 0x40 fails after 0x24 has been read, so the scan throws there and the higher
  // addresses are never asked.
  front->addBoard(0x40, kKeyboard)->setIdentFails(true);
  bus->plug(front);
  listDevices(1);
  pickUsb(0);
  EXPECT_EQ(dlg->lbIicDevices->items().count(), 1);
  const auto lines = logLines();
  // logLines ends with an empty entry after the last line break, so the last written line sits at
  // size() - 2.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "ERROR: transfer failed.");
  EXPECT_EQ(lines[lines.size() - 2], "IIC PCB scan failed.");
  EXPECT_EQ(bus->transfers().back().setup[4], 0xAA);
  // The catch still sends AA, so the simulated panel no longer holds the bus.
  EXPECT_FALSE(front->iicHeld());
}

TEST_F(IicScan, ShortIdentReplyListsNoBoardAndTakesNothingFromTheBoardBefore) {
  front->addBoard(kBoardAddress, kKeyboard);
  // HookedChip passes transfers on to front and lets the test rewrite a reply afterwards.
  auto hooked = std::make_shared<orvanetest::HookedChip>(front);
  // The address after the board answers with its first two bytes only.
  hooked->after = [](const simusb::Setup& s, uint8_t* data, simusb::Reply& reply) {
    // index >> 8 is the IIC address; the hook touches only the ident at 0x26.
    if (orvanetest::isA2(s, 0xC1) && (s.index >> 8) == kBoardAddress + 2) {
      data[0] = 0xF0;
      data[1] = 0x80;
      // Two of the six bytes are moved; ReadIdent zero-fills its buffer, so code reads 0 and the
      // address is skipped.
      reply = simusb::Reply::ok(2);
    }
  };
  bus->plug(hooked);
  listDevices(1);
  pickUsb(0);
  EXPECT_EQ(dlg->lbIicDevices->items().count(), 1);
  // Code, extra and version stay zero: nothing of the 0x24 board's reply is left in the buffer.
  EXPECT_EQ(dlg->Board(kBoardAddress + 2), (BoardEntry{0xF080, 0, 0, 0}));
}

class IicUpdate : public OrvaneDlgTest {
 protected:
  // A programmed chip with the board at 0x24, listed, picked and its board picked.
  std::shared_ptr<simusb::SimIicBoard> plugAndPick(const simusb::IicBoardIdentity& identity) {
    return plugAndPickBoard(kBoardAddress, identity);
  }
  // Clearing the bus record here leaves only this update's transfers for the checks that follow.
  void update(const BoardFirmware& firmware) {
    chosenFile = writeFile("board.hex", firmware.hexText());
    bus->clearTransfers();
    ui::input::click(*dlg->btnUpdateIic);
  }
  // The update ended with the board run (CD) and the bus released (AA), whatever happened.
  void expectBoardRunAndBusReleased() {
    // UpdateIicFirmware sends CD and AA after its try block whatever was thrown, so they are the
    // last two transfers even after an error.
    const auto t = bus->transfers();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[t.size() - 2].setup[4], 0xCD);
    EXPECT_EQ(addressOf(t[t.size() - 2]), kBoardAddress);
    EXPECT_EQ(t.back().setup[4], 0xAA);
    EXPECT_FALSE(dlg->cbProgramUnknownPcb->checked());
  }
  std::vector<simusb::TransferRecord> programWrites() const {
    // The program packets: OUT transfers of command C0h from word 0x180 up; reads and the lower
    // header and version words are left out.
    std::vector<simusb::TransferRecord> out;
    for (const auto& t : a2(0xC0))
      if (!t.in && value(t) >= 0x180 && value(t) != 0xFFAA) out.push_back(t);
    return out;
  }
};

TEST_F(IicUpdate, EightKiBInEightBytePacketsLeavesTheBoardEqualToTheFile) {
  auto board = plugAndPick(kKeyboard);
  // 8192 bytes in 8-byte packets: 1024 packets, packet n at word 0x180 + 4n.
  const BoardFirmware firmware{{0xF080, 0x30, 0x05, 0x0103}, orvanetest::pattern(8192)};
  const uint32_t start = time->tick();
  update(firmware);
  EXPECT_TRUE(logHas("Verify OK. Orvane successful.")) << dlg->LogText();
  // The board's program memory matches the file's 8192 bytes exactly.
  EXPECT_EQ(board->program(8192), firmware.program);
  EXPECT_EQ(board->identity().version, 0x0103);
  // The final CD leaves the board out of its boot state.
  EXPECT_FALSE(board->inBootState());
  EXPECT_EQ(dlg->Board(kBoardAddress).version, 0x0103);
  EXPECT_TRUE(dlg->FirmwareWritten());
  // Progress is set back to 0 after a successful verify.
  EXPECT_EQ(dlg->pbProgress->position(), 0);
  // The question for an older board, the file chosen among HEX files in the current directory.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Current version older than file version.\nWe recommend to update.\nDo you want to update?");
  ASSERT_EQ(fileRequests.size(), 1u);
  EXPECT_EQ(fileRequests[0].filter, "intel HEX file (*.hex)|*.hex||");
  // AskForFile starts the open dialog in the current directory.
  EXPECT_EQ(fileRequests[0].initialDir, std::filesystem::current_path().string());
  const auto writes = programWrites();
  ASSERT_EQ(writes.size(), 1024u);
  EXPECT_EQ(value(writes[0]), 0x0180);
  // Each 8-byte packet is four words further on, so the second starts at 0x184.
  EXPECT_EQ(value(writes[1]), 0x0184);
  EXPECT_EQ(writes[1].data.size(), 8u);
  // The progress line shows the last packet in place.
  EXPECT_TRUE(logHas("Writing address: 0x117c"));
  EXPECT_TRUE(logHas("Reading address: 0x117c"));
  // The pauses: hold 100 + 1000, select 200, clear 100, 1024 x 25 writing, CE 100, 1024 x 25 reading,
  // select 200 + version 100 + CE 100, then CD 100 and AA 100.
  EXPECT_EQ(time->tick() - start, 100u + 1000 + 200 + 100 + 1024 * 25 + 100 + 1024 * 25 + 400 + 200);
  expectBoardRunAndBusReleased();
}

TEST_F(IicUpdate, EightKiBInThirtyTwoBytePacketsWritesTheHeaderBeforeAndAfter) {
  auto board = plugAndPick(kPbFaders);
  // Extra 21h selects 32-byte packets: 8192 / 32 = 256 packets, packet n at word 0x180 + 16n.
  const BoardFirmware firmware{{0xF090, 0xC0, 0x21, 0x0200}, orvanetest::pattern(8192, 3)};
  update(firmware);
  EXPECT_TRUE(logHas("Verify OK. Orvane successful.")) << dlg->LogText();
  EXPECT_EQ(board->program(8192), firmware.program);
  ASSERT_EQ(programWrites().size(), 256u);
  // The second packet starts at 0x180 + 32 / 2 = 0x190.
  EXPECT_EQ(value(programWrites()[1]), 0x0190);
  // The header block goes to word 0x17C before the program and to word 0x170 after it.
  std::vector<uint16_t> headerWords;
  for (const auto& t : a2(0xC0))
    if (!t.in && t.data.size() == 32 && value(t) < 0x180) headerWords.push_back(value(t));
  EXPECT_EQ(headerWords, (std::vector<uint16_t>{0x017C, 0x0170}));
  const auto h = firmware.header();
  const auto memory = board->memory();
  // Word 0x170 is byte 0x2E0, so the header written last sits at the file's header place, 0x2E0 to
  // 0x2FF.
  EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x2E0, memory.begin() + 0x300),
            std::vector<uint8_t>(h.begin(), h.end()));
  // File version 0x0200 equals the board's, so CompareVersions picks the same-version question.
  EXPECT_EQ(boxes[0].text, "Current version same as file version.\nDo you still want to update?");
}

// 100 / 8 gives 12 full packets and 4 bytes over, so 13 packets; the last starts at word 0x180 +
// 12 x 4 = 0x1B0.
TEST_F(IicUpdate, HundredByteProgramMakesThirteenPackets) {
  plugAndPick(kKeyboard);
  update({{0xF080, 0x30, 0x05, 0x0101}, orvanetest::pattern(100)});
  const auto writes = programWrites();
  ASSERT_EQ(writes.size(), 13u);
  EXPECT_EQ(value(writes.back()), 0x01B0);
  // The last packet carries bytes 96 to 99 and four zeros, because the program buffer is
  // zero-filled to 8192 bytes past the file's data.
  EXPECT_EQ(writes.back().data,
            (std::vector<uint8_t>{orvanetest::pattern(100)[96], orvanetest::pattern(100)[97],
                                  orvanetest::pattern(100)[98], orvanetest::pattern(100)[99], 0, 0, 0, 0}));
  // File version 0x0101 is below the board's 0x0102.
  EXPECT_EQ(boxes[0].text, "Current version newer than file version.\nDo you still want to update?");
}

// The keyboard's file for the playback faders' board, and files that differ from the board in one field.
struct OtherBoardsFile {
  const char* name;
  simusb::IicBoardIdentity board;
  BoardEntry file;
  const char* reason;
};
// gtest prints a failing row by its name instead of its bytes.
void PrintTo(const OtherBoardsFile& row, std::ostream* os) {
  *os << row.name;
}

class IicUpdateOtherBoardsFile : public IicUpdate, public testing::WithParamInterface<OtherBoardsFile> {};

// The identity check runs after the file is read and before the hold, so a refused file leaves no
// hold (55), no question and the board's memory as it was.
TEST_P(IicUpdateOtherBoardsFile, IsRefusedWithBothIdentitiesBeforeAnythingIsWritten) {
  auto board = plugAndPick(GetParam().board);
  const auto before = board->memory();
  update({GetParam().file, orvanetest::pattern(64)});
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "ERROR: HEX-file not suited for selected IIC device");
  EXPECT_EQ(lines[lines.size() - 2], std::string("board.hex: ") + GetParam().reason);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(board->memory(), before);
  EXPECT_TRUE(a2(0x55).empty());
  // The flag is set only after the last packet is written, so it stays false here.
  EXPECT_FALSE(dlg->FirmwareWritten());
  expectBoardRunAndBusReleased();
}

// The rows cover a whole other board, then code alone and extra alone; the version is not part of
// the match.
INSTANTIATE_TEST_SUITE_P(
    Files, IicUpdateOtherBoardsFile,
    testing::Values(
        OtherBoardsFile{
            "KeyboardsFileForThePlaybackFaders",
            kPbFaders,
            {0xF080, 0x30, 0x05, 0x0103},
            "id F080h, code 30h, extra 05h in the file; the board has id F090h, code C0h, extra 21h"},
        OtherBoardsFile{
            "AnotherCode",
            kKeyboard,
            {0xF080, 0x31, 0x05, 0x0103},
            "id F080h, code 31h, extra 05h in the file; the board has id F080h, code 30h, extra 05h"},
        OtherBoardsFile{
            "AnotherExtra",
            kKeyboard,
            {0xF080, 0x30, 0x21, 0x0103},
            "id F080h, code 30h, extra 21h in the file; the board has id F080h, code 30h, extra 05h"}),
    [](const testing::TestParamInfo<OtherBoardsFile>& info) { return std::string(info.param.name); });

// With the checkbox set the identity check is skipped: code 31h differs from the board's 30h, yet
// the update goes through after the warning.
TEST_F(IicUpdate, ProgramUnknownPcbWritesAnotherBoardsFileAfterTheWarning) {
  auto board = plugAndPick(kKeyboard);
  dlg->cbProgramUnknownPcb->setChecked(true);
  const BoardFirmware firmware{{0xF080, 0x31, 0x05, 0x0103}, orvanetest::pattern(64)};
  update(firmware);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, ui::MessageKind::Warning);
  // No is the warning's default button.
  EXPECT_EQ(boxes[0].defaultButton, ui::ModalResult::No);
  EXPECT_EQ(boxes[0].text,
            "Warning!\nThe checkmark \"Program Unknown PCB\" is set.\n If you select the wrong file your "
            "system may "
            "become non responsive.\nDo you want to continue anyway ?");
  EXPECT_TRUE(logHas("Verify OK. Orvane successful."));
  EXPECT_EQ(board->program(64), firmware.program);
  // The checkbox is cleared again after the update.
  expectBoardRunAndBusReleased();
}

TEST_F(IicUpdate, NoToAQuestionCancelsWithoutWriting) {
  auto board = plugAndPick(kKeyboard);
  // Every box is now answered No.
  answer = ui::ModalResult::No;
  update({{0xF080, 0x30, 0x05, 0x0103}, orvanetest::pattern(64)});
  EXPECT_TRUE(logHas("Action canceled by user"));
  EXPECT_TRUE(programWrites().empty());
  // Set again, since the previous update cleared it; the unknown-PCB warning is then the box
  // answered No.
  dlg->cbProgramUnknownPcb->setChecked(true);
  update({{0xF080, 0x30, 0x05, 0x0103}, orvanetest::pattern(64)});
  const auto lines = logLines();
  EXPECT_EQ(lines[lines.size() - 3], "Cancelled by user");
  EXPECT_EQ(lines[lines.size() - 2], "Action canceled by user");
  EXPECT_TRUE(programWrites().empty());
  expectBoardRunAndBusReleased();
  // A cancelled file dialog, and a file that is not there.
  chosenFile.reset();
  ui::input::click(*dlg->btnUpdateIic);
  // AskForFile returns nothing, which ends the update with the same cancel line.
  EXPECT_EQ(logLines()[logLines().size() - 2], "Action canceled by user");
}

TEST_F(IicUpdate, OneCorruptedByteGivesCodeThreeAfterTheFirmwareWasWritten) {
  auto board = plugAndPick(kKeyboard);
  // One byte of the board's memory comes back different, so the read-back no longer equals the
  // program.
  board->setCorruptedByte(1000);
  update({{0xF080, 0x30, 0x05, 0x0103}, orvanetest::pattern(8192)});
  const auto lines = logLines();
  EXPECT_EQ(lines[lines.size() - 3], "ERROR: device content different from file.");
  EXPECT_EQ(lines[lines.size() - 2], "Upload failed. Try uploading again.");
  // The program went out whole before the verify, so FirmwareWritten is true though the update
  // failed.
  EXPECT_TRUE(dlg->FirmwareWritten());
  EXPECT_FALSE(logHas("Verify OK. Orvane successful."));
  expectBoardRunAndBusReleased();
}

TEST_F(IicUpdate, VersionThatNeverTakesGivesIicCommandFailedAfterThreeAttempts) {
  auto board = plugAndPick(kKeyboard);
  // The version read back never equals the file's, so the final-check loop runs all three
  // attempts.
  board->setVersionNeverTakes(true);
  update({{0xF080, 0x30, 0x05, 0x0103}, orvanetest::pattern(256)});
  const auto lines = logLines();
  EXPECT_EQ(lines[lines.size() - 3], "ERROR: IIC command failed.");
  EXPECT_EQ(lines[lines.size() - 2], "Upload failed. Try uploading again.");
  // Three final checks, each reading the ID block back.
  int idBlockReads = 0;
  for (const auto& t : a2(0xC0))
    if (t.in && value(t) == 0x0178) ++idBlockReads;
  EXPECT_EQ(idBlockReads, 3);
  expectBoardRunAndBusReleased();
}

TEST_F(IicUpdate, FailingPacketIsNamedOnALineOfItsOwn) {
  auto front = newFrontPanel();
  front->addBoard(kBoardAddress, kKeyboard);
  auto hooked = std::make_shared<orvanetest::HookedChip>(front);
  hooked->before = [](const simusb::Setup& s, uint8_t*) -> std::optional<simusb::Reply> {
    // Word 0x188 is packet n = 2 (0x180 + 4 x 2), which the error names as packet 3.
    if (orvanetest::isA2(s, 0xC0) && !s.in() && s.value == 0x0188) return simusb::Reply::stall();
    return std::nullopt;
  };
  bus->plug(hooked);
  listDevices(1);
  pickUsb(0);
  pickBoard(0);
  update({{0xF080, 0x30, 0x05, 0x0103}, orvanetest::pattern(256)});
  const auto lines = logLines();
  // The in-place progress line shows the packet that failed, just above the error.
  EXPECT_EQ(lines[lines.size() - 4], "Writing address: 0x0188");
  EXPECT_EQ(lines[lines.size() - 3], "ERROR: transfer failed at packet 3.");
  EXPECT_EQ(lines[lines.size() - 2], "Upload failed. Try uploading again.");
  // The flag is set only after every packet was written, so a failed write leaves it false.
  EXPECT_TRUE(dlg->FirmwareWritten() == false);
  expectBoardRunAndBusReleased();
}

TEST_F(IicUpdate, HexFileWithAGapNeverYieldsMisplacedData) {
  auto board = plugAndPick(kKeyboard);
  BoardFirmware firmware{{0xF080, 0x30, 0x05, 0x0103}, {}};
  const auto h = firmware.header();
  const auto first = orvanetest::pattern(32, 5);
  const auto second = orvanetest::pattern(32, 6);
  // The second stretch lies 0x120 bytes after the first: beyond what 8 bits reach.
  chosenFile = writeFile("gap.hex", orvanetest::hexData(0x2E0, {h.begin(), h.end()}) +
                                        orvanetest::hexData(0x300, first) +
                                        orvanetest::hexData(0x420, second) + orvanetest::kEndOfFile);
  ui::input::click(*dlg->btnUpdateIic);
  EXPECT_TRUE(logHas("Verify OK. Orvane successful."));
  std::vector<uint8_t> expected(0x140, 0);
  std::copy(first.begin(), first.end(), expected.begin());
  // The second stretch starts 0x420 - 0x300 = 0x120 into the program.
  std::copy(second.begin(), second.end(), expected.begin() + 0x120);
  EXPECT_EQ(board->program(0x140), expected);
}

TEST_F(IicUpdate, NoBoardPickedAsksForOne) {
  bus->plug(newFrontPanel());
  listDevices(1);
  ui::input::click(*dlg->btnUpdateIic);  // disabled: nothing happens
  EXPECT_EQ(dlg->LogText(), "");
  // Called directly, the missing board selection is logged and no file is asked for.
  dlg->UpdateIicFirmware();
  EXPECT_TRUE(logHas("You need to select a device from the list"));
  EXPECT_TRUE(fileRequests.empty());
}

// The sample files shipped with the tool suit the boards the README's simulated console has.
TEST_F(IicUpdate, SampleFilesUpdateTheSimulatedBoards) {
  auto front = newFrontPanel();
  auto keyboard = front->addBoard(0x24, kKeyboard);
  auto faders = front->addBoard(0x26, kPbFaders);
  bus->plug(front);
  listDevices(1);
  pickUsb(0);
  ASSERT_EQ(dlg->lbIicDevices->items().count(), 2);
  // ORVANE_SAMPLES_DIR comes from the build as the samples' folder.
  const std::string samples = ORVANE_SAMPLES_DIR;
  pickBoard(0);
  chosenFile = samples + "/keyboard_f080_30_v0103.hex";
  ui::input::click(*dlg->btnUpdateIic);
  // The keyboard sample raises the board's version to 0103h.
  EXPECT_EQ(keyboard->identity(), (simusb::IicBoardIdentity{0xF080, 0x30, 0x05, 0x0103}));
  pickBoard(1);
  chosenFile = samples + "/pbfaders_f090_c0_v0201.hex";
  ui::input::click(*dlg->btnUpdateIic);
  EXPECT_EQ(faders->identity(), (simusb::IicBoardIdentity{0xF090, 0xC0, 0x21, 0x0201}));
  int verified = 0;
  for (const auto& line : logLines()) verified += line == "Verify OK. Orvane successful.";
  EXPECT_EQ(verified, 2) << dlg->LogText();
  // Neither sample has data below the header or from 0x4000 up.
  for (const auto& line : logLines()) EXPECT_EQ(line.find("not written"), std::string::npos) << line;
  const auto program = faders->program(16);
  EXPECT_EQ(std::string(program.begin(), program.end()), "ORVANE SAMPLE BO");
}

namespace {

// The keyboard sample's lines, each with its CR LF.
std::vector<std::string> keyboardSampleLines() {
  // Binary mode keeps each CR, so every line ends in CR LF as the damaged cases expect.
  std::ifstream in(std::string(ORVANE_SAMPLES_DIR) + "/keyboard_f080_30_v0103.hex", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    // A last line without a line feed is kept whole.
    const size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  // A count past the end stops at the last line.
  for (size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i];
  return text;
}
std::string joined(const std::vector<std::string>& lines) {
  return joined(lines, lines.size());
}

// The sample's lines with these inserted before line `before` (counted from 1).
std::vector<std::string> inserted(std::vector<std::string> lines, size_t before, const std::string& text) {
  // before - 1 is the 0-based index, so before = 1 inserts at the front.
  lines.insert(lines.begin() + static_cast<ptrdiff_t>(before - 1), text);
  return lines;
}

// The sample's last line: its end-of-file record.
size_t endOfFileLine(const std::vector<std::string>& lines) {
  // Inserting before this line places the records just ahead of the end-of-file record.
  return lines.size();
}

struct DamagedSample {
  const char* name;
  const char* file;
  std::string (*damage)(std::vector<std::string> lines);
  const char* reason;  // the log's line after the error
};

void PrintTo(const DamagedSample& row, std::ostream* os) {
  *os << row.name;
}

const DamagedSample kDamagedSamples[] = {
    {"CutAtALineBoundary", "keyboard_cut.hex",
     [](std::vector<std::string> lines) { return joined(lines, 60); },
     "keyboard_cut.hex: line 61: no end-of-file record"},
    {"Empty", "keyboard_empty.hex", [](std::vector<std::string>) { return std::string(); },
     "keyboard_empty.hex: the file is empty"},
    {"ChecksumChangedInTheMiddle", "keyboard_sum.hex",
     [](std::vector<std::string> lines) {
       std::string& line = lines[65];
       char& digit = line[line.size() - 3];  // the checksum's low digit, before CR LF
       // Flipping between 0 and 1 always changes the digit, so the checksum no longer matches.
       digit = digit == '0' ? '1' : '0';
       return joined(lines, lines.size());
     },
     "keyboard_sum.hex: line 66: checksum error"},
    {"LineFeedsAlone", "keyboard_lf.hex",
     [](std::vector<std::string> lines) {
       // Removes the CR before each LF.
       for (std::string& line : lines) line.erase(line.size() - 2, 1);
       return joined(lines, lines.size());
     },
     "keyboard_lf.hex: line 1: line does not end in CR LF"},
    {"ProgramLongerThanTheBoards", "keyboard_long.hex",
     [](std::vector<std::string> lines) {
       // The program goes on from its 2048 bytes to HEX address 0x23FF: 8448 bytes.
       return joined(
           inserted(lines, endOfFileLine(lines), orvanetest::hexData(0x0B00, orvanetest::pattern(0x1900))));
     },
     "keyboard_long.hex: line 515: program longer than the board's 8192 bytes"},
    {"ByteGivenTwice", "keyboard_twice.hex",
     [](std::vector<std::string> lines) { return joined(inserted(lines, endOfFileLine(lines), lines[5])); },
     "keyboard_twice.hex: line 131: gives the byte at 0x0330 again (first given at line 6)"},
    {"ByteOrderMark", "keyboard_bom.hex",
     [](std::vector<std::string> lines) { return "\xEF\xBB\xBF" + joined(lines); },
     "keyboard_bom.hex: line 1: begins with a UTF-8 byte-order mark (EF BB BF)"},
    {"CrCrLf", "keyboard_crcrlf.hex",
     [](std::vector<std::string> lines) {
       // Each CR LF becomes CR CR LF.
       for (std::string& line : lines) line = line.substr(0, line.size() - 2) + "\r\r\n";
       return joined(lines);
     },
     "keyboard_crcrlf.hex: line 1: line ends in CR CR LF"},
    {"NoIdBlock", "keyboard_noid.hex",
     [](std::vector<std::string> lines) {
       lines.erase(lines.begin() + 1);
       return joined(lines);
     },
     "keyboard_noid.hex: no ID block (12 bytes from 0x02F0): no data at 0x02F0"},
    {"IdBlockCut", "keyboard_idcut.hex",
     [](std::vector<std::string> lines) {
       // Eight bytes from 0x2F0 end at 0x2F7, four short of the 12-byte ID block.
       lines[1] = orvanetest::hexRecord(0x2F0, 0, {0xF0, 0x00, 0x80, 0x00, 0x30, 0x00, 0x05, 0x00});
       return joined(lines);
     },
     "keyboard_idcut.hex: ID block (12 bytes from 0x02F0) incomplete: the file's data ends at 0x02F7"},
    {"NoHeader", "keyboard_noheader.hex",
     [](std::vector<std::string> lines) {
       lines.erase(lines.begin());
       return joined(lines);
     },
     "keyboard_noheader.hex: no header (32 bytes from 0x02E0): no data at 0x02E0"},
    {"NoProgram", "keyboard_noprogram.hex",
     [](std::vector<std::string> lines) { return joined(lines, 2) + orvanetest::kEndOfFile; },
     "keyboard_noprogram.hex: no program: no data at 0x0300"},
};

}  // namespace

class IicUpdateDamagedSample : public IicUpdate, public testing::WithParamInterface<DamagedSample> {};

TEST_P(IicUpdateDamagedSample, IsRefusedBeforeAnyQuestionAndNothingOfTheUpdateReachesTheBoard) {
  const std::vector<std::string> sample = keyboardSampleLines();
  // The rows' line numbers count on this many lines.
  ASSERT_EQ(sample.size(), 131u);
  auto board = plugAndPick(kKeyboard);
  const auto before = board->memory();
  // The file is refused inside UpdateIicSteps before the question; the only transfers are the CD
  // and AA from UpdateIicFirmware's end.
  chosenFile = writeFile(GetParam().file, GetParam().damage(sample));
  bus->clearTransfers();
  ui::input::click(*dlg->btnUpdateIic);

  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "ERROR: Cannot read from HEX-file");
  EXPECT_EQ(lines[lines.size() - 2], GetParam().reason);
  EXPECT_TRUE(boxes.empty());
  for (const auto& line : lines) {
    // No "Updating" line and no sending line shows that the write was never begun.
    EXPECT_NE(line.rfind("Updating ", 0), 0u) << line;
    EXPECT_NE(line, "Please wait. Sending new firmware over IIC...");
  }
  // The bus carried only what ends every update: the board run (CD) and the bus released (AA).
  EXPECT_EQ(bus->transfers().size(), 2u);
  expectBoardRunAndBusReleased();
  EXPECT_EQ(board->memory(), before);
  // The scan's entry for the board is untouched: only the final-check loop rewrites it.
  EXPECT_EQ(dlg->Board(kBoardAddress), (BoardEntry{0xF080, 0x30, 0x05, 0x0102}));
  EXPECT_FALSE(dlg->FirmwareWritten());
}

INSTANTIATE_TEST_SUITE_P(Samples, IicUpdateDamagedSample, testing::ValuesIn(kDamagedSamples),
                         [](const testing::TestParamInfo<DamagedSample>& info) {
                           return std::string(info.param.name);
                         });

namespace {

// A keyboard file that updates the board: the sample changed in ways the board update takes, and the
// notes it logs before the question about what of the file is not written.
struct UpdatingFile {
  const char* name;
  std::string (*make)(std::vector<std::string> lines);
  std::vector<std::string> notes;
};

void PrintTo(const UpdatingFile& row, std::ostream* os) {
  *os << row.name;
}

const UpdatingFile kUpdatingFiles[] = {
    {"ProgramLinesSwapped",
     [](std::vector<std::string> lines) {
       std::swap(lines[2], lines[3]);  // the record at 0x310 before the one at 0x300
       return joined(lines);
     },
     {}},
    {"RecordAboveTheProgramInTheMiddle",
     [](std::vector<std::string> lines) {
       // 0x4200 lies from 0x4000 up, so its 16 bytes get a note wherever the record stands in the
       // file.
       return joined(inserted(lines, 60, orvanetest::hexData(0x4200, orvanetest::pattern(16, 9))));
     },
     {"keyboard.hex: 16 bytes from 0x4200 are not written"}},
    {"ExtendedLinearAddressAfterTheProgram",
     [](std::vector<std::string> lines) {
       // The type 04 record sets the upper 16 address bits to 0001h, so the data at 0x0400 lands
       // at 0x10400.
       return joined(
           inserted(lines, endOfFileLine(lines),
                    ":020000040001F9\r\n" + orvanetest::hexData(0x0400, orvanetest::pattern(16, 9))));
     },
     {"keyboard.hex: 16 bytes from 0x10400 are not written"}},
    {"ConfigurationRecordsAfterTheProgram",
     [](std::vector<std::string> lines) {
       // Both records lie from 0x4000 up, so they make one note: 2 + 16 = 18 bytes from the lowest
       // address, 0x400E.
       return joined(inserted(lines, endOfFileLine(lines),
                              orvanetest::hexRecord(0x400E, 0, {0x72, 0x3F}) +
                                  orvanetest::hexData(0x4200, orvanetest::pattern(16, 9))));
     },
     {"keyboard.hex: 18 bytes from 0x400E are not written"}},
    {"DataBelowTheHeaderAndAbove",
     [](std::vector<std::string> lines) {
       // Data below 0x2E0 and data from 0x4000 up are separate ranges, each with its own note, the
       // lower first.
       return orvanetest::hexData(0x0000, orvanetest::pattern(32, 9)) +
              joined(inserted(lines, endOfFileLine(lines), orvanetest::hexRecord(0x400E, 0, {0x72, 0x3F})));
     },
     {"keyboard.hex: 32 bytes from 0x0000 are not written",
      "keyboard.hex: 2 bytes from 0x400E are not written"}},
    {"RecordAcrossTheHeaderStart",
     [](std::vector<std::string> lines) {
       // The header's first line begun 8 bytes lower: those 8 are passed over, the rest is the header.
       std::vector<uint8_t> bytes = orvanetest::pattern(8, 9);
       // Bytes 0x40 to 0x4F follow the 8 pattern bytes, so the record spans 0x2D8 to 0x2EF and
       // takes the place of the header's first line.
       for (uint8_t b = 0x40; b <= 0x4F; ++b) bytes.push_back(b);
       lines[0] = orvanetest::hexRecord(0x2D8, 0, bytes);
       return joined(lines);
     },
     {"keyboard.hex: 8 bytes from 0x02D8 are not written"}},
    {"OneByteAboveTheProgram",
     [](std::vector<std::string> lines) {
       // A single byte takes the singular "is not written".
       return joined(inserted(lines, endOfFileLine(lines), orvanetest::hexRecord(0x4000, 0, {0x01})));
     },
     {"keyboard.hex: 1 byte from 0x4000 is not written"}},
};

}  // namespace

class IicUpdateFile : public IicUpdate, public testing::WithParamInterface<UpdatingFile> {};

TEST_P(IicUpdateFile, LeavesTheBoardHoldingTheFilesProgramByteForByteAndSaysWhatIsNotWritten) {
  auto board = plugAndPick(kKeyboard);
  const std::string text = GetParam().make(keyboardSampleLines());
  chosenFile = writeFile("keyboard.hex", text);
  // Clearing the log first leaves only this update's lines in logAtBoxes.
  ui::input::click(*dlg->btnClearLog);
  ui::input::click(*dlg->btnUpdateIic);

  EXPECT_TRUE(logHas("Verify OK. Orvane successful.")) << dlg->LogText();
  // The program as the file places it, read by the test's own parse: 2048 bytes from 0x300.
  const std::optional<orvanetest::PlacedHex> placed = orvanetest::placeHex(text);
  ASSERT_TRUE(placed.has_value());
  // 0x300 to 0x2300 is the 8192-byte program window; the sample fills its first 2048.
  const std::vector<uint8_t> program = placed->range(0x300, 0x2300);
  ASSERT_EQ(program.size(), 2048u);
  EXPECT_EQ(board->program(2048), program);
  EXPECT_EQ(board->identity(), (simusb::IicBoardIdentity{0xF080, 0x30, 0x05, 0x0103}));
  // The notes stand before the question, and nothing else says "not written".
  ASSERT_EQ(logAtBoxes.size(), 1u);
  std::vector<std::string> atQuestion = GetParam().notes;
  atQuestion.push_back("");  // after the last line's break
  // At the question the log holds exactly the notes: nothing else is logged before it.
  EXPECT_EQ(logAtBoxes[0], atQuestion);
  // The question's box covers the log: it says them too, above its own text; without them it is its own.
  std::string question;
  for (const std::string& note : GetParam().notes) question += note + "\n";
  if (!question.empty()) question += "\n";
  // The sample's 0103h is newer than the board's 0102h.
  question += "Current version older than file version.\nWe recommend to update.\nDo you want to update?";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, question);
  std::vector<std::string> notes;
  for (const auto& line : logLines())
    if (line.find("not written") != std::string::npos) notes.push_back(line);
  // The notes are logged once, before the question, and no later line repeats them.
  EXPECT_EQ(notes, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(Samples, IicUpdateFile, testing::ValuesIn(kUpdatingFiles),
                         [](const testing::TestParamInfo<UpdatingFile>& info) {
                           return std::string(info.param.name);
                         });

class IicUpdateUnreadable : public IicUpdate,
                            public testing::WithParamInterface<orvanetest::UnreadableCase> {};

TEST_P(IicUpdateUnreadable, FailsToOpenWithTheReasonAndNothingReachesTheBoard) {
  if (!orvanetest::UnreadableFile::canMake(GetParam().kind)) GTEST_SKIP() << "root reads every file";
  auto board = plugAndPick(kKeyboard);
  const auto before = board->memory();
  const std::filesystem::path path = dir_ / "firmware.hex";
  // The file is set up at path the way this row wants before the update opens it.
  const orvanetest::UnreadableFile file(GetParam().kind, path);
  chosenFile = path.string();
  bus->clearTransfers();
  ui::input::click(*dlg->btnUpdateIic);
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "ERROR: failed to open file");
  EXPECT_EQ(lines[lines.size() - 2], std::string("firmware.hex: ") + GetParam().reason);
  EXPECT_TRUE(boxes.empty());
  // Opening fails before any question or hold, so only CD and AA reach the bus.
  EXPECT_EQ(bus->transfers().size(), 2u);
  expectBoardRunAndBusReleased();
  EXPECT_EQ(board->memory(), before);
}

INSTANTIATE_TEST_SUITE_P(Files, IicUpdateUnreadable, testing::ValuesIn(orvanetest::kUnreadableCases),
                         orvanetest::unreadableCaseName);
