// Reader of the Intel HEX files that carry an IIC board's firmware: records read one after another from
// the file's position, the check that the file is whole, and byte ranges of the data the file places at
// full addresses. Works on text in memory too, so the parsing can be driven on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sys/result.h"
#include "usbdevice/intel_hex.h"

class CHexFile {
 public:
  // ReadRange's result when no data byte stands at the start (the value of intelhex::kNoColon, as the
  // reader has always given it).
  static constexpr int kStartNotFound = -2;

  CHexFile() = default;
  // A reader over text in memory.
  explicit CHexFile(std::string text);

  // Why a file fails the whole-file check.
  enum class Fault {
    Empty,             // the file holds nothing at all
    NoEndOfFile,       // the text ends before an end-of-file record
    NotARecord,        // the line does not begin with ':'
    ByteOrderMark,     // the line begins with a UTF-8 byte-order mark (EF BB BF)
    BadDigit,          // a character other than 0-9 and A-F where a digit stands
    CutShort,          // the line ends before the digits its count says
    BadChecksum,       // the record's bytes do not sum to zero
    NoCrLf,            // the record is not followed by exactly CR LF
    CrCrLf,            // the record is followed by CR CR LF
    BadAddressRecord,  // an extended address record (type 02 or 04) without exactly two address bytes
    ByteGivenTwice,    // a data byte at an address an earlier record gave already
  };
  struct FileFault {
    size_t line = 0;  // counted from 1; for NoEndOfFile the line after the last
    Fault fault = Fault::NoEndOfFile;
    uint64_t address = 0;  // ByteGivenTwice: the lowest byte given again, at its full address
    size_t firstLine = 0;  // ByteGivenTwice: the line that gave it first
  };

  // Reads the file whole (orvane::ReadFirmwareFile: a regular file only, 4 MiB at most); the reason when
  // it cannot. The position starts at 0.
  [[nodiscard]] sys::Result<void> Open(const std::string& path);
  void Close();

  // The first fault of the file, walking every line from the start as the record reader steps, to the
  // end-of-file record: a line that is no whole record followed by CR LF, an extended address record
  // without its address, a data byte given twice, or the missing end-of-file record; nothing when the file
  // is whole. What follows the end-of-file record (its own line end too) is not looked at.
  [[nodiscard]] std::optional<FileFault> CheckWhole() const { return fault_; }
  // "line 61: no end-of-file record" (an empty file: "the file is empty"): the fault in words fit for the
  // log.
  static std::string Describe(const FileFault& fault);

  // Parses the record at the position: its type, or intelhex::kNoRecord at the end of the file,
  // kNoColon, kMalformed or kBadChecksum. Digits are upper case only and every line must end in exactly
  // CR LF: the next record is looked for two characters after the checksum.
  [[nodiscard]] int ReadRecord();
  // The last record read.
  const intelhex::HexRecord& Record() const { return record_; }
  void Rewind() { position_ = 0; }
  uint32_t Position() const { return position_; }

  // Fills the buffer with the data bytes the file places in [start, start + buffer size), each at its
  // offset from the start, whatever the order of the records; bytes no record gives stay 0. Every data
  // record is placed at its full address: the extended segment address (type 02, base = value x 16, the
  // record's offset wrapping within 64 KiB) or extended linear address (type 04, base = value x 65536)
  // last given applies. Returns the count of bytes from the start to the end of the last byte copied,
  // kStartNotFound (the buffer all 0) when no data byte stands at the start, or the error of the first
  // record the reader refuses (wherever it lies: a damaged line never shortens the data unnoticed). Data
  // after the end-of-file record does not count.
  [[nodiscard]] int ReadRange(uint64_t start, std::span<uint8_t> buffer) const;

  // The data records that give bytes in [from, to) at their full addresses.
  struct DataIn {
    size_t records = 0;    // how many
    size_t bytes = 0;      // the bytes they give in [from, to) (a record reaching out of it counts in part)
    size_t firstLine = 0;  // the first of them in the file
    uint64_t lowest = 0;   // the lowest of those bytes' addresses
  };
  [[nodiscard]] DataIn DataBetween(uint64_t from, uint64_t to) const;

 private:
  // A run of a data record's bytes at consecutive full addresses (a record whose segment offset wraps
  // gives two).
  struct Run {
    size_t line = 0;
    uint64_t address = 0;
    size_t at = 0;  // its first byte in bytes_
    size_t count = 0;
  };
  // Walks the text once, as the record reader steps: the runs of data, the reader's first refusal, the
  // file's first fault.
  void Parse();

  std::string text_;
  uint32_t position_ = 0;
  intelhex::HexRecord record_;
  std::vector<Run> runs_;
  std::vector<uint8_t> bytes_;
  int readerError_ = 0;
  std::optional<FileFault> fault_;
};
