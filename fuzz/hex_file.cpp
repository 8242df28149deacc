// The firmware tool's reader of IIC board HEX files: records one after another, the whole-file check made
// when the file is opened, and the byte ranges of the data the file places at full addresses. The check
// agrees with the record reader about the first line that fails, and with a reading of the text of its own
// (orvane/test_firmware.h) about whether the file is whole; for a whole file a range read holds exactly
// the bytes that reading places there, and the count of records in an address range is theirs too. Any
// range read answers a size inside its buffer or an error, leaves nothing past what it reports, and reads
// the same twice.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "orvane/CHexFile.h"
#include "orvane/test_firmware.h"

namespace {

using orvanetest::PlacedHex;

void checkRange(const CHexFile& file, const std::optional<PlacedHex>& placed, uint64_t start, size_t length) {
  std::vector<uint8_t> buffer(length, 0xEE);
  const int result = file.ReadRange(start, buffer);
  if (result < 0) {
    // kNoColon and kStartNotFound are one value, so only the other refusals tell of a record.
    FUZZ_CHECK(result == CHexFile::kStartNotFound || result == intelhex::kMalformed ||
                   result == intelhex::kBadChecksum,
               "a refusal is one of the reader's codes");
  } else {
    FUZZ_CHECK(static_cast<size_t>(result) <= length, "a range read stays in its buffer");
    FUZZ_CHECK(std::all_of(buffer.begin() + result, buffer.end(), [](uint8_t b) { return b == 0; }),
               "nothing lies past what the read reports");
  }
  std::vector<uint8_t> again(length, 0x11);
  FUZZ_CHECK(file.ReadRange(start, again) == result && again == buffer, "a range reads the same twice");
  if (!placed) return;
  // A whole file: exactly the bytes the file places in the range, wherever its records stand.
  std::vector<uint8_t> expected = placed->range(start, start + length);
  const int expectedResult =
      placed->has(start) ? static_cast<int>(expected.size()) : CHexFile::kStartNotFound;
  if (expectedResult < 0) expected.clear();
  expected.resize(length, 0);
  FUZZ_CHECK(result == expectedResult, "a range read reports the end of the file's last byte in it");
  FUZZ_CHECK(buffer == expected, "a range read holds the file's bytes at their full addresses");
}

void checkDataBetween(const CHexFile& file, const PlacedHex& placed, uint64_t from, uint64_t to) {
  std::set<size_t> lines;
  size_t bytes = 0;
  for (auto it = placed.bytes.lower_bound(from); it != placed.bytes.end() && it->first < to; ++it, ++bytes)
    lines.insert(it->second.line);
  const CHexFile::DataIn in = file.DataBetween(from, to);
  FUZZ_CHECK(in.records == lines.size(), "the records giving bytes in a range are counted once each");
  FUZZ_CHECK(in.bytes == bytes, "the bytes in a range are counted, none of a record outside it");
  if (lines.empty()) return;
  FUZZ_CHECK(in.firstLine == *lines.begin(), "the first record in a range is the first in the file");
  FUZZ_CHECK(in.lowest == placed.bytes.lower_bound(from)->first, "the lowest byte in a range");
}

// The whole-file check agrees with the record reader: a whole file reads record by record to its
// end-of-file record; a refused one reads without a fault up to the line named, and that line fails in
// the reader as the reason says (a line end or the bytes a record places are the reader's to miss).
void checkWhole(CHexFile& file, size_t size) {
  const std::optional<CHexFile::FileFault> fault = file.CheckWhole();
  FUZZ_CHECK(!fault || (fault->line >= 1 && fault->line <= size + 1), "a fault names a line of the file");
  FUZZ_CHECK(!fault || (fault->fault == CHexFile::Fault::Empty) == (size == 0),
             "an empty file, and only one, is empty");
  FUZZ_CHECK(!fault || fault->fault == CHexFile::Fault::Empty ||
                 CHexFile::Describe(*fault).rfind("line " + std::to_string(fault->line) + ": ", 0) == 0,
             "the description names the line");
  FUZZ_CHECK(!fault || fault->fault != CHexFile::Fault::ByteGivenTwice || fault->firstLine < fault->line,
             "a byte is given again after the line that gave it first");
  file.Rewind();
  const size_t lastGood = fault ? fault->line - 1 : size + 1;
  size_t line = 1;
  for (; line <= lastGood; ++line) {
    const uint32_t before = file.Position();
    const int type = file.ReadRecord();
    if (!fault) {
      FUZZ_CHECK(type >= 0, "a whole file reads without a refused record");
      if (type == intelhex::kEndOfFileRecord) break;
      FUZZ_CHECK(file.Position() > before, "an accepted record moves on");
      continue;
    }
    FUZZ_CHECK(type >= 0 && type != intelhex::kEndOfFileRecord, "the lines before the fault read as records");
  }
  if (!fault) {
    FUZZ_CHECK(line <= lastGood, "a whole file has its end-of-file record");
    return;
  }
  const int type = file.ReadRecord();
  switch (fault->fault) {
    case CHexFile::Fault::Empty:
    case CHexFile::Fault::NoEndOfFile:
      FUZZ_CHECK(type == intelhex::kNoRecord, "no end-of-file record: the text ends there");
      break;
    case CHexFile::Fault::NotARecord:
    case CHexFile::Fault::ByteOrderMark:
      FUZZ_CHECK(type == intelhex::kNoColon, "not a record: no ':'");
      break;
    case CHexFile::Fault::BadDigit:
    case CHexFile::Fault::CutShort:
      FUZZ_CHECK(type == intelhex::kMalformed, "a bad digit or a short record is malformed");
      break;
    case CHexFile::Fault::BadChecksum:
      FUZZ_CHECK(type == intelhex::kBadChecksum, "a checksum error");
      break;
    case CHexFile::Fault::NoCrLf:
    case CHexFile::Fault::CrCrLf:
      FUZZ_CHECK(type >= 0 && type != intelhex::kEndOfFileRecord, "a line without CR LF holds a record");
      break;
    case CHexFile::Fault::BadAddressRecord:
      FUZZ_CHECK((type == 2 || type == 4) && file.Record().count != 2, "an address record of another size");
      break;
    case CHexFile::Fault::ByteGivenTwice:
      FUZZ_CHECK(type == intelhex::kDataRecord, "a byte given twice is a data record's");
      break;
  }
}

}  // namespace

// Input: a start address and a length for one more range (16 bits each), then the file's text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ByteStream in(data, size);
  const uint32_t start = in.word();
  const size_t length = in.word() % 8193;
  const auto bytes = in.rest();
  const std::string text(bytes.begin(), bytes.end());
  CHexFile file(text);
  checkWhole(file, text.size());
  const bool whole = !file.CheckWhole();
  std::optional<PlacedHex> placed = orvanetest::placeHex(text);
  FUZZ_CHECK(whole == (placed && !placed->givenTwice),
             "the check and a reading of the text of its own agree");
  if (!whole) placed.reset();
  // The ID block, the header block, the program, and one more range.
  const std::pair<uint64_t, size_t> ranges[] = {{0x2F0, 12}, {0x2E0, 32}, {0x300, 8192}, {start, length}};
  for (const auto& [at, n] : ranges) checkRange(file, placed, at, n);
  if (placed) {
    checkDataBetween(file, *placed, 0, 0x2E0);
    checkDataBetween(file, *placed, 0x2300, 0x4000);
    checkDataBetween(file, *placed, 0x4000, uint64_t{1} << 32);
    checkDataBetween(file, *placed, start, start + length);
  }
  return 0;
}
