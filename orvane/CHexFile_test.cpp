/*
 * Checks CHexFile on text built in memory, either by the test-support helpers or written out
 * literally. The tests cover the record reader's stepping and its upper-case and CR LF rules,
 * range reads set against placeHex's own placement of the same text, DataBetween's counts and
 * Open's refusals. A table of damaged texts checks that CheckWhole names each one's first fault.
 * Each parameter row carries a name that PrintTo prints and the instantiation uses as the test's
 * name.
 */
#include "orvane/CHexFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "orvane/orvane_test_support.h"

using orvanetest::hexData;
using orvanetest::hexRecord;
using orvanetest::kEndOfFile;

namespace {

// Values count up from first and wrap past 255 through the cast.
std::vector<uint8_t> bytesFrom(uint8_t first, size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

}  // namespace

TEST(CHexFile, RecordsAreReadOneAfterAnother) {
  CHexFile file(":0300000002 05F303\r\n" + kEndOfFile);
  EXPECT_EQ(file.ReadRecord(), intelhex::kMalformed);  // a blank inside the record

  // Count 03, address 0000, type 00, data 02 05 33. The checksum C3 makes the sum 0x3D + 0xC3 wrap
  // to zero.
  CHexFile good(":03000000020533C3\r\n" + kEndOfFile);
  ASSERT_EQ(good.ReadRecord(), intelhex::kDataRecord);
  EXPECT_EQ(good.Record().count, 3);
  EXPECT_EQ(good.Record().data[2], 0x33);
  EXPECT_EQ(good.ReadRecord(), intelhex::kEndOfFileRecord);
  EXPECT_EQ(good.ReadRecord(), intelhex::kNoRecord);
  // Rewind only resets the position, so the first record reads again.
  good.Rewind();
  EXPECT_EQ(good.ReadRecord(), intelhex::kDataRecord);
}

TEST(CHexFile, DigitsAreUpperCaseOnlyAndLinesEndInCrLf) {
  CHexFile lower(":03000000020533c3\r\n");
  EXPECT_EQ(lower.ReadRecord(), intelhex::kMalformed);
  CHexFile badSum(":03000000020533C4\r\n");
  // C4 is one more than the sum needs, so only the checksum fails.
  EXPECT_EQ(badSum.ReadRecord(), intelhex::kBadChecksum);
  // Line feeds alone: the next record is looked for one character too far.
  CHexFile lineFeeds(":03000000020533C3\n:03000300010203F4\n");
  EXPECT_EQ(lineFeeds.ReadRecord(), intelhex::kDataRecord);
  EXPECT_EQ(lineFeeds.ReadRecord(), intelhex::kNoColon);
  std::vector<uint8_t> buffer(3);
  // Parse met the same refusal, so ReadRange returns readerError_, which is kNoColon.
  // kStartNotFound shares that value, so the expectation holds without any start being looked up.
  EXPECT_EQ(lineFeeds.ReadRange(0x0003, buffer), CHexFile::kStartNotFound);
}

TEST(CHexFile, RangeStartsInsideARecordAndIsCutAtTheBuffersEnd) {
  CHexFile file(hexData(0x2E0, bytesFrom(0x10, 48)) + kEndOfFile);
  std::vector<uint8_t> id(12);
  // 0x2F0 is 16 bytes into the data, so the bytes read begin at 0x10 + 16 = 0x20.
  ASSERT_EQ(file.ReadRange(0x2F0, id), 12);
  EXPECT_EQ(id, bytesFrom(0x20, 12));
  std::vector<uint8_t> all(100, 0xEE);
  ASSERT_EQ(file.ReadRange(0x2E8, all), 40);  // to the end of the last record
  EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 40), bytesFrom(0x18, 40));
  EXPECT_EQ(all[40], 0);  // zero-filled beyond
}

TEST(CHexFile, RecordsAfterAGapLandAtTheirOwnOffsetAndTheGapStaysZero) {
  // The second stretch starts 0x110 bytes after the first: an offset that does not fit 8 bits.
  CHexFile file(hexData(0x300, bytesFrom(1, 16)) + hexData(0x410, bytesFrom(0x80, 16)) + kEndOfFile);
  std::vector<uint8_t> program(8192, 0xEE);
  // The data ends at 0x420, so the count is 0x420 - 0x300 = 0x120. The 0x100 bytes from 0x310 to
  // 0x410 stay 0, though the buffer was filled with 0xEE.
  ASSERT_EQ(file.ReadRange(0x300, program), 0x120);
  EXPECT_EQ(std::vector<uint8_t>(program.begin(), program.begin() + 16), bytesFrom(1, 16));
  EXPECT_EQ(std::vector<uint8_t>(program.begin() + 16, program.begin() + 0x110),
            std::vector<uint8_t>(0x100, 0));
  EXPECT_EQ(std::vector<uint8_t>(program.begin() + 0x110, program.begin() + 0x120), bytesFrom(0x80, 16));
}

TEST(CHexFile, StartInAGapOrBeyondEveryRecordIsNotFound) {
  CHexFile file(hexData(0x310, bytesFrom(1, 16)) + kEndOfFile);
  std::vector<uint8_t> buffer(32, 0xEE);
  // 0x300 lies below the data and 0x400 above it, so neither start is found.
  EXPECT_EQ(file.ReadRange(0x300, buffer), CHexFile::kStartNotFound);
  EXPECT_EQ(buffer, std::vector<uint8_t>(32, 0));  // nothing of the record the range reaches
  EXPECT_EQ(file.ReadRange(0x400, buffer), CHexFile::kStartNotFound);
}

namespace {

// A range read of a HEX text, set against where the text puts its bytes by the tests' own reading of it.
struct PlacementCase {
  const char* name;
  std::string text;
  uint64_t start;
  size_t length;
};

void PrintTo(const PlacementCase& row, std::ostream* os) {
  *os << row.name;
}

// An extended linear address record (type 04) at address 0, carrying the upper 16 bits high byte
// first.
std::string linear(uint16_t upper) {
  return hexRecord(0, 4, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
}
// The same with type 02, carrying a segment paragraph.
std::string segment(uint16_t paragraph) {
  return hexRecord(0, 2, {static_cast<uint8_t>(paragraph >> 8), static_cast<uint8_t>(paragraph)});
}

}  // namespace

class CHexFilePlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(CHexFilePlacement, RangeHoldsTheBytesTheFilePutsThereAtTheirFullAddresses) {
  const PlacementCase& row = GetParam();
  const std::optional<orvanetest::PlacedHex> placed = orvanetest::placeHex(row.text);
  ASSERT_TRUE(placed.has_value());
  // The expectation comes from placeHex's own reading. Its size stands as the count ReadRange must
  // return when the start holds a byte; when the start is missing, the whole buffer must be 0.
  std::vector<uint8_t> expected = placed->range(row.start, row.start + row.length);
  const int expectedResult =
      placed->has(row.start) ? static_cast<int>(expected.size()) : CHexFile::kStartNotFound;
  if (expectedResult < 0) expected.clear();
  expected.resize(row.length, 0);

  const CHexFile file(row.text);
  // Every row is also a whole file, so no fault may show.
  EXPECT_FALSE(file.CheckWhole().has_value());
  std::vector<uint8_t> buffer(row.length, 0xEE);
  EXPECT_EQ(file.ReadRange(row.start, buffer), expectedResult);
  EXPECT_EQ(buffer, expected);
}

// Segment 0x0030 makes base 0x300, so the record at offset 0xFFF8 puts its first eight bytes at
// 0x102F8 and wraps the other eight to 0x300; two rows read each part. Linear 0xFFFF makes base
// 0xFFFF0000, so the same record's last eight bytes wrap to address 0.
INSTANTIATE_TEST_SUITE_P(
    Files, CHexFilePlacement,
    testing::Values(
        PlacementCase{"LinesSwapped",
                      hexData(0x310, bytesFrom(0x80, 16)) + hexData(0x300, bytesFrom(1, 16)) + kEndOfFile,
                      0x300, 64},
        PlacementCase{"RecordAboveTheProgramBetweenItsHalves",
                      hexData(0x300, bytesFrom(1, 32)) + hexData(0x4200, bytesFrom(0xA0, 16)) +
                          hexData(0x320, bytesFrom(0x40, 32)) + kEndOfFile,
                      0x300, 8192},
        PlacementCase{"ExtendedLinearAddressLiftsTheNextRecords",
                      hexData(0x300, bytesFrom(1, 0x200)) + linear(1) + hexData(0x0400, bytesFrom(0x90, 16)) +
                          kEndOfFile,
                      0x300, 8192},
        PlacementCase{"ExtendedLinearAddressRecordAfterTheGap",
                      hexData(0x300, bytesFrom(1, 0x200)) + linear(1) + hexData(0x0400, bytesFrom(0x90, 16)) +
                          kEndOfFile,
                      0x10400, 16},
        PlacementCase{"ExtendedLinearAddressZeroAgain",
                      linear(1) + hexData(0x0300, bytesFrom(0x90, 16)) + linear(0) +
                          hexData(0x300, bytesFrom(1, 16)) + kEndOfFile,
                      0x300, 32},
        PlacementCase{"ExtendedSegmentAddress",
                      segment(0x1000) + hexData(0x0300, bytesFrom(0x90, 16)) + linear(0) +
                          hexData(0x300, bytesFrom(1, 16)) + kEndOfFile,
                      0x10300, 16},
        PlacementCase{"SegmentOffsetWrapsWithin64KiB",
                      segment(0x0030) + hexRecord(0xFFF8, 0, bytesFrom(1, 16)) + kEndOfFile, 0x300, 16},
        PlacementCase{"SegmentOffsetBeforeTheWrap",
                      segment(0x0030) + hexRecord(0xFFF8, 0, bytesFrom(1, 16)) + kEndOfFile, 0x102F8, 16},
        PlacementCase{"LinearAddressWrapsAt4GiB",
                      linear(0xFFFF) + hexRecord(0xFFF8, 0, bytesFrom(1, 16)) + kEndOfFile, 0, 16}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(CHexFile, DataBetweenCountsTheRecordsTheirBytesFirstLineAndLowestByte) {
  // Line 1 at 0x300, line 2 at 0x4200, line 3 at 0x310, line 4 the linear address, line 5 at 0x1400E.
  const CHexFile file(hexData(0x300, bytesFrom(1, 16)) + hexData(0x4200, bytesFrom(2, 16)) +
                      hexData(0x310, bytesFrom(3, 16)) + linear(1) + hexData(0x400E, bytesFrom(4, 2)) +
                      kEndOfFile);
  const CHexFile::DataIn above = file.DataBetween(0x4000, uint64_t{1} << 32);
  EXPECT_EQ(above.records, 2u);
  EXPECT_EQ(above.bytes, 16u + 2);
  EXPECT_EQ(above.firstLine, 2u);
  EXPECT_EQ(above.lowest, 0x4200u);
  const CHexFile::DataIn program = file.DataBetween(0x308, 0x318);
  EXPECT_EQ(program.records, 2u);
  EXPECT_EQ(program.bytes, 16u);  // the second half of line 1, the first of line 3
  EXPECT_EQ(program.firstLine, 1u);
  EXPECT_EQ(program.lowest, 0x308u);
  // Nothing lies below 0x300.
  EXPECT_EQ(file.DataBetween(0, 0x300).records, 0u);
  // A record whose segment offset wraps is one record, from its lowest byte.
  const CHexFile wrapped(segment(0x0030) + hexRecord(0xFFF8, 0, bytesFrom(1, 16)) + kEndOfFile);
  const CHexFile::DataIn both = wrapped.DataBetween(0, uint64_t{1} << 32);
  EXPECT_EQ(both.records, 1u);
  EXPECT_EQ(both.bytes, 16u);
  EXPECT_EQ(both.lowest, 0x300u);
  const CHexFile::DataIn below = wrapped.DataBetween(0, 0x10000);
  EXPECT_EQ(below.records, 1u);
  EXPECT_EQ(below.bytes, 8u);  // the bytes before the wrap lie at 0x102F8
}

TEST(CHexFile, DamagedLineAfterTheStartFailsTheRangeInsteadOfShorteningIt) {
  std::string text = hexData(0x300, bytesFrom(1, 48)) + kEndOfFile;
  text[text.find(":10032000") + 12] ^= 0x01;  // a data digit of the third record
  CHexFile file(text);
  std::vector<uint8_t> program(8192);
  // The first two records are sound, yet the damaged third fails the whole range rather than
  // ending it at 0x320.
  EXPECT_EQ(file.ReadRange(0x300, program), intelhex::kBadChecksum);
}

TEST(CHexFile, ReadingEndsAtTheEndOfFileRecordAndPassesOverOtherTypes) {
  // A type 04 record of zero comes before the data, and a type 00 record with no bytes comes after
  // it. Text follows the end-of-file record. Only the 16 data bytes count.
  std::string text = hexRecord(0, 4, {0x00, 0x00}) + hexData(0x300, bytesFrom(1, 16)) +
                     hexRecord(0x310, 0, {}) + kEndOfFile + "trailing text";
  CHexFile file(text);
  std::vector<uint8_t> program(64);
  EXPECT_EQ(file.ReadRange(0x300, program), 16);
}

TEST(CHexFile, OpenReadsTheFileAndRefusesWhatIsNotThere) {
  CHexFile file;
  // The message is ReadFirmwareFile's, passed on by Open.
  EXPECT_EQ(file.Open("/nonexistent/firmware.hex").error(), "no such file");
  const auto path =
      std::filesystem::temp_directory_path() / ("chexfile_" + std::to_string(::getpid()) + ".hex");
  std::ofstream(path, std::ios::binary) << hexData(0x300, bytesFrom(1, 4)) << kEndOfFile;
  ASSERT_TRUE(file.Open(path.string()));
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(file.ReadRange(0x300, buffer), 4);
  std::filesystem::remove(path);
}

namespace {

struct DamagedText {
  const char* name;
  std::string text;
  size_t line;
  CHexFile::Fault fault;
  std::string description = "";  // Describe's words, where the row checks them
};

void PrintTo(const DamagedText& row, std::ostream* os) {
  *os << row.name;
}

// Two data records of 16 bytes: 45 characters a line with its CR LF.
std::string twoLines() {
  // Each of the two lines is 43 characters before its CR LF.
  return hexData(0x300, bytesFrom(1, 32));
}

// The text with the digit at pos changed to another.
std::string digitChanged(std::string text, size_t pos) {
  // A '0' becomes '1' and any other character becomes '0', so the text always changes.
  text[pos] = text[pos] == '0' ? '1' : '0';
  return text;
}

}  // namespace

class CheckWholeFault : public testing::TestWithParam<DamagedText> {};

TEST_P(CheckWholeFault, NamesTheFirstFailingLineAndItsReason) {
  const CHexFile file(GetParam().text);
  const auto fault = file.CheckWhole();
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->line, GetParam().line);
  EXPECT_EQ(fault->fault, GetParam().fault);
  if (!GetParam().description.empty()) {
    EXPECT_EQ(CHexFile::Describe(*fault), GetParam().description);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CheckWholeFault,
    testing::Values(
        DamagedText{"CutAtALineBoundary", twoLines(), 3, CHexFile::Fault::NoEndOfFile},
        DamagedText{"Empty", "", 1, CHexFile::Fault::Empty, "the file is empty"},
        DamagedText{"ChecksumChanged", digitChanged(twoLines(), 45 + 42) + kEndOfFile, 2,
                    CHexFile::Fault::BadChecksum},
        DamagedText{"LineFeedsAlone", ":03000000020533C3\n" + kEndOfFile, 1, CHexFile::Fault::NoCrLf},
        DamagedText{"CarriageReturnsAlone", ":03000000020533C3\r" + kEndOfFile, 1, CHexFile::Fault::NoCrLf},
        DamagedText{"MoreAfterTheChecksum", ":03000000020533C300\r\n" + kEndOfFile, 1,
                    CHexFile::Fault::NoCrLf},
        DamagedText{"LastRecordWithoutLineEnd", ":03000000020533C3", 1, CHexFile::Fault::NoCrLf},
        DamagedText{"LowerCaseDigit", twoLines() + ":03000000020533c3\r\n" + kEndOfFile, 3,
                    CHexFile::Fault::BadDigit},
        DamagedText{"BlankInside", ":0300000002 05F303\r\n" + kEndOfFile, 1, CHexFile::Fault::BadDigit},
        DamagedText{"BlankLine", twoLines() + "\r\n" + kEndOfFile, 3, CHexFile::Fault::NotARecord},
        DamagedText{"CountLargerThanTheLine", ":10030000AB\r\n" + kEndOfFile, 1, CHexFile::Fault::CutShort},
        DamagedText{"CutInsideALine", twoLines().substr(0, 60), 2, CHexFile::Fault::CutShort},
        DamagedText{"EndOfFileRecordCut", twoLines() + ":00000001F", 3, CHexFile::Fault::CutShort},
        DamagedText{"ByteOrderMark", "\xEF\xBB\xBF" + twoLines() + kEndOfFile, 1,
                    CHexFile::Fault::ByteOrderMark, "line 1: begins with a UTF-8 byte-order mark (EF BB BF)"},
        DamagedText{"CrCrLf", ":03000000020533C3\r\r\n" + kEndOfFile, 1, CHexFile::Fault::CrCrLf,
                    "line 1: line ends in CR CR LF"},
        DamagedText{"LinearAddressOfOneByte", twoLines() + hexRecord(0, 4, {0x01}) + kEndOfFile, 3,
                    CHexFile::Fault::BadAddressRecord,
                    "line 3: extended address record without exactly two address bytes"},
        DamagedText{"SegmentAddressOfThreeBytes", hexRecord(0, 2, {0, 1, 2}) + twoLines() + kEndOfFile, 1,
                    CHexFile::Fault::BadAddressRecord},
        DamagedText{
            "ByteGivenTwice",
            twoLines() + hexData(0x400, bytesFrom(1, 16)) + hexRecord(0x30C, 0, bytesFrom(9, 8)) + kEndOfFile,
            4, CHexFile::Fault::ByteGivenTwice,
            "line 4: gives the byte at 0x030C again (first given at line 1)"},
        DamagedText{"ByteGivenTwiceAcrossALinearAddress",
                    linear(1) + twoLines() + linear(0) + hexRecord(0x0300, 0, {1}) + linear(1) +
                        hexRecord(0x0308, 0, bytesFrom(1, 16)) + kEndOfFile,
                    7, CHexFile::Fault::ByteGivenTwice,
                    "line 7: gives the byte at 0x10308 again (first given at line 2)"}),
    [](const testing::TestParamInfo<DamagedText>& info) { return std::string(info.param.name); });

TEST(CHexFile, CheckWholeTakesAFileToItsEndOfFileRecordAndLeavesWhatFollows) {
  // An extended-address record, the end-of-file record without a line end, and text after it.
  EXPECT_FALSE(CHexFile(hexRecord(0, 4, {0x00, 0x00}) + twoLines() + ":00000001FF").CheckWhole());
  // Text after the end-of-file record, even a broken record, is never read.
  EXPECT_FALSE(CHexFile(twoLines() + kEndOfFile + "not HEX\n:zz\r\n").CheckWhole());
}

TEST(CHexFile, OpenReadsOnlyARegularFile) {
  sys::testing::TempFolder folder("chexfile_");
  const auto fifo = folder.path() / "firmware.hex";
  // Opening a FIFO for reading normally waits for a writer, so Open must refuse it without opening
  // it.
  const orvanetest::FifoWithoutWriter writerless(fifo);
  CHexFile file;
  EXPECT_EQ(file.Open(fifo.string()).error(), "not a regular file (a FIFO)");  // at once, with no writer
  EXPECT_EQ(file.Open(folder.path().string()).error(), "not a regular file (a folder)");
}
