/*
 * Turns Intel HEX text held in memory into runs of data bytes at full addresses, plus the first
 * fault of a whole-file walk, and answers range and count queries from those runs. Parse runs
 * whenever the text is set (construction, Open, Close) and refills runs_, bytes_, readerError_ and
 * fault_; each Run indexes bytes_ through its at field. ReadRecord steps through the same text
 * separately, from position_, and never touches what Parse stored.
 */
#include "orvane/CHexFile.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>

#include "orvane/FirmwareFile.h"
#include "orvane/FlowHelpers.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kExtendedSegmentAddress = 2;
constexpr int kExtendedLinearAddress = 4;
constexpr uint8_t kAddressRecordCount = 2;
constexpr uint64_t kSegmentWindow = 0x10000;          // a segment's offsets wrap within 64 KiB
constexpr uint64_t kLinearSpace = uint64_t{1} << 32;  // linear addresses wrap at 4 GiB

// The fault of a record the parser refuses.
CHexFile::Fault refusedFault(int type, std::string_view record) {
  // A missing colon is told apart from a leading byte-order mark so that the log can name the
  // mark.
  if (type == intelhex::kBadChecksum) return CHexFile::Fault::BadChecksum;
  if (type == intelhex::kNoColon) {
    return record.starts_with(kByteOrderMark) ? CHexFile::Fault::ByteOrderMark : CHexFile::Fault::NotARecord;
  }
  // Malformed: cut short by its line's end (or the text's), or holding a character that is no digit,
  // whichever comes first.
  const size_t limit = std::min(record.size(), intelhex::recordChars(255));
  // Other refusals are sorted by scanning past the first character, at most one longest record's
  // length. ':10030000AB\r\n' meets '\r' first and is CutShort; ':0300000002 05F303' meets the
  // blank first and is BadDigit.
  for (size_t i = 1; i < limit; ++i) {
    if (record[i] == '\r' || record[i] == '\n') return CHexFile::Fault::CutShort;
    if (!intelhex::IsHexDigit(record[i], intelhex::Digits::UpperCaseOnly)) return CHexFile::Fault::BadDigit;
  }
  // Finding neither within reach means the text itself ran out, as with a trailing ':00000001F'.
  return CHexFile::Fault::CutShort;
}

}  // namespace

CHexFile::CHexFile(std::string text) : text_(std::move(text)) {
  Parse();
}

sys::Result<void> CHexFile::Open(const std::string& path) {
  // Clearing first means a failed read leaves an empty, re-parsed reader rather than the previous
  // file's data.
  Close();
  sys::Result<std::string> read = orvane::ReadFirmwareFile(path);
  if (!read) return sys::Error(read.error());
  text_ = std::move(read).value();
  Parse();
  return {};
}

void CHexFile::Close() {
  text_.clear();
  position_ = 0;
  Parse();
}

int CHexFile::ReadRecord() {
  if (position_ >= text_.size()) return intelhex::kNoRecord;
  const std::string_view rest = std::string_view(text_).substr(position_);
  const int type = intelhex::ParseHexRecord(rest, record_, intelhex::Digits::UpperCaseOnly);
  if (type < 0) return type;
  // The next record is sought two characters past the checksum, whatever stands there. With
  // LF-only lines, ':03000000020533C3\n' is 17 characters plus one, so the position lands at 19.
  // That is a digit of the second record, and the next read gives kNoColon.
  const size_t next = position_ + intelhex::recordChars(record_.count) + kLineEnd.size();
  position_ = static_cast<uint32_t>(std::min(next, text_.size()));
  return type;
}

void CHexFile::Parse() {
  runs_.clear();
  bytes_.clear();
  readerError_ = 0;
  fault_.reset();
  auto fail = [&](FileFault fault) {
    if (!fault_) fault_ = fault;
  };
  // The bytes given so far, as disjoint stretches: first address -> (end, line that gave them).
  std::map<uint64_t, std::pair<uint64_t, size_t>> given;
  auto give = [&](const Run& run) {
    const uint64_t end = run.address + run.count;
    auto next = given.upper_bound(run.address);
    if (next != given.begin()) {
      const auto before = std::prev(next);
      if (before->second.first > run.address)
        return fail({run.line, Fault::ByteGivenTwice, run.address, before->second.second});
    }
    if (next != given.end() && next->first < end)
      return fail({run.line, Fault::ByteGivenTwice, next->first, next->second.second});
    given.emplace(run.address, std::pair{end, run.line});
  };

  uint64_t base = 0;
  bool segment = false;
  const std::string_view text(text_);
  intelhex::HexRecord record;
  size_t at = 0;
  if (text.empty()) return fail({1, Fault::Empty});
  for (size_t line = 1;; ++line) {
    if (at >= text.size()) return fail({line, Fault::NoEndOfFile});
    const std::string_view rest = text.substr(at);
    const int type = intelhex::ParseHexRecord(rest, record, intelhex::Digits::UpperCaseOnly);
    if (type < 0) {
      // Kept so that every ReadRange fails with it, wherever the damaged line lies.
      readerError_ = type;
      return fail({line, refusedFault(type, rest)});
    }
    if (type == intelhex::kEndOfFileRecord) return;
    // The parser took the record, so the text holds its characters; the line end may be wrong. The
    // reader looks for the next record two characters on whatever stands there, and so does this walk.
    const size_t end = intelhex::recordChars(record.count);
    if (rest.substr(end, kLineEnd.size()) != kLineEnd)
      fail({line, rest.substr(end).starts_with("\r\r\n") ? Fault::CrCrLf : Fault::NoCrLf});
    // Stepping two characters regardless keeps this walk in step with ReadRecord. A step past the
    // text's end gives NoEndOfFile on the next pass, unless an earlier fault already stands.
    at += end + kLineEnd.size();

    if (type == kExtendedSegmentAddress || type == kExtendedLinearAddress) {
      if (record.count != kAddressRecordCount) {
        fail({line, Fault::BadAddressRecord});
        continue;
      }
      const uint64_t value = (uint64_t{record.data[0]} << 8) | record.data[1];
      segment = type == kExtendedSegmentAddress;
      // Segment 0x1000 and linear 0x0001 both give base 0x10000.
      base = segment ? value << 4 : value << 16;
      continue;
    }
    if (type != intelhex::kDataRecord) continue;
    const size_t first = runs_.size();
    for (size_t i = 0; i < record.count; ++i) {
      const uint64_t offset = record.address() + i;
      // Segment 0x0030 (base 0x300) with offset 0xFFF8 puts eight bytes at 0x102F8 and wraps the
      // ninth to 0x300. Linear 0xFFFF (base 0xFFFF0000) wraps offset 0x10000 to address 0.
      const uint64_t address = segment ? base + offset % kSegmentWindow : (base + offset) % kLinearSpace;
      // A run starts at each record's first byte and at any break in its addresses, so a wrapping
      // record gives two runs on one line.
      if (runs_.size() == first || runs_.back().address + runs_.back().count != address)
        runs_.push_back({line, address, bytes_.size(), 0});
      ++runs_.back().count;
      bytes_.push_back(record.data[i]);
    }
    if (fault_) continue;  // bytes given twice are looked for in a file whole so far
    for (size_t r = first; r < runs_.size(); ++r) give(runs_[r]);
  }
}

std::string CHexFile::Describe(const FileFault& fault) {
  std::string reason;
  switch (fault.fault) {
    case Fault::Empty:
      return "the file is empty";
    case Fault::NoEndOfFile:
      reason = "no end-of-file record";
      break;
    case Fault::NotARecord:
      reason = "not a record (no ':' at its start)";
      break;
    case Fault::ByteOrderMark:
      reason = "begins with a UTF-8 byte-order mark (EF BB BF)";
      break;
    case Fault::BadDigit:
      reason = "a digit other than 0-9 and A-F";
      break;
    case Fault::CutShort:
      reason = "record shorter than its count";
      break;
    case Fault::BadChecksum:
      reason = "checksum error";
      break;
    case Fault::NoCrLf:
      reason = "line does not end in CR LF";
      break;
    case Fault::CrCrLf:
      reason = "line ends in CR CR LF";
      break;
    case Fault::BadAddressRecord:
      reason = "extended address record without exactly two address bytes";
      break;
    case Fault::ByteGivenTwice:
      reason = "gives the byte at " + orvane::HexAddress(fault.address) + " again (first given at line " +
               std::to_string(fault.firstLine) + ")";
      break;
  }
  return "line " + std::to_string(fault.line) + ": " + reason;
}

int CHexFile::ReadRange(uint64_t start, std::span<uint8_t> buffer) const {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  // A refusal anywhere in the file fails every range.
  if (readerError_ != 0) return readerError_;
  const uint64_t stop = start + buffer.size();
  bool found = false;
  uint64_t end = 0;
  for (const Run& run : runs_) {
    const uint64_t runEnd = run.address + run.count;
    found = found || (run.address <= start && start < runEnd);
    const uint64_t from = std::max(run.address, start);
    const uint64_t to = std::min(runEnd, stop);
    if (from >= to) continue;
    std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(run.at + (from - run.address)), to - from,
                buffer.begin() + static_cast<ptrdiff_t>(from - start));
    // For 48 bytes from 0x2E0 read from 0x2E8 into 100 bytes, the last copy ends at 0x310, so end
    // is 40.
    end = std::max(end, to - start);
  }
  if (!found) {  // nothing is given for a range that has no start
    // Clears bytes copied from runs beyond a gap, as when data at 0x310 is read from 0x300.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    return kStartNotFound;
  }
  return static_cast<int>(end);
}

CHexFile::DataIn CHexFile::DataBetween(uint64_t from, uint64_t to) const {
  DataIn in;
  size_t lastLine = 0;
  // A wrapping record's two runs share a line and so count once. lowest comes from whichever
  // overlapping run lies lowest, which may be the second.
  for (const Run& run : runs_) {
    const uint64_t low = std::max(run.address, from);
    const uint64_t high = std::min(run.address + run.count, to);
    if (low >= high) continue;
    in.bytes += high - low;
    if (in.records == 0 || low < in.lowest) in.lowest = low;
    if (in.records == 0) in.firstLine = run.line;
    if (run.line != lastLine) ++in.records;  // a record's runs follow one another
    lastLine = run.line;
  }
  return in;
}
