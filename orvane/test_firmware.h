// Firmware files made for a test or a benchmark: Intel HEX text of a board's firmware and boot images.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/COrvaneDlg.h"

namespace orvanetest {

// Intel HEX text of data records (16 bytes each, upper-case digits, CR LF) and the end-of-file record.
inline std::string hexRecord(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
  char buf[16];
  std::string line = ":";
  uint8_t sum = static_cast<uint8_t>(data.size() + (address >> 8) + (address & 0xFF) + type);
  std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  line += buf;
  for (uint8_t b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
    sum = static_cast<uint8_t>(sum + b);
  }
  std::snprintf(buf, sizeof buf, "%02X", static_cast<uint8_t>(-sum));
  return line + buf + "\r\n";
}

inline std::string hexData(uint16_t address, const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 16) {
    std::vector<uint8_t> chunk(bytes.begin() + static_cast<ptrdiff_t>(at),
                               bytes.begin() + static_cast<ptrdiff_t>(std::min(bytes.size(), at + 16)));
    text += hexRecord(static_cast<uint16_t>(address + at), 0, chunk);
  }
  return text;
}

inline const std::string kEndOfFile = ":00000001FF\r\n";

// A board's firmware file: the header block (with the ID block and the validity marks) and the program.
struct BoardFirmware {
  BoardEntry identity;
  std::vector<uint8_t> program;

  std::array<uint8_t, 32> header() const {
    std::array<uint8_t, 32> h{};
    for (size_t i = 0; i < 16; ++i) h[i] = static_cast<uint8_t>(0x40 + i);
    uint8_t* id = h.data() + 16;
    id[0] = static_cast<uint8_t>(identity.id >> 8);
    id[2] = static_cast<uint8_t>(identity.id);
    id[4] = identity.code;
    id[6] = identity.extra;
    id[8] = static_cast<uint8_t>(identity.version >> 8);
    id[10] = static_cast<uint8_t>(identity.version);
    id[12] = 0xA5;
    id[14] = 0x5A;
    return h;
  }
  std::string hexText() const {
    auto h = header();
    return hexData(0x2E0, {h.begin(), h.end()}) + hexData(0x300, program) + kEndOfFile;
  }
};

// Where a HEX text puts its data bytes, read here on its own, apart from the tool's reader: each data
// record's bytes at their full addresses (the last extended segment address, type 02, or extended linear
// address, type 04, applied as Intel HEX defines them), up to the end-of-file record. Nothing when a line
// before it is no record of ':' and upper-case digits with its checksum, followed by CR LF, or an address
// record lacks its two bytes.
struct PlacedHex {
  struct Byte {
    uint8_t value = 0;
    size_t line = 0;  // the line that gives it, counted from 1
  };
  std::map<uint64_t, Byte> bytes;
  bool givenTwice = false;  // some byte is given by two records (the later one is not kept)

  // The bytes from `from` to the last one given below `to`, gaps as 0.
  std::vector<uint8_t> range(uint64_t from, uint64_t to) const {
    std::vector<uint8_t> out;
    for (auto it = bytes.lower_bound(from); it != bytes.end() && it->first < to; ++it) {
      out.resize(it->first - from + 1, 0);
      out.back() = it->second.value;
    }
    return out;
  }
  bool has(uint64_t address) const { return bytes.count(address) != 0; }
};

inline std::optional<PlacedHex> placeHex(std::string_view text) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  PlacedHex placed;
  uint64_t base = 0;
  bool segment = false;
  size_t at = 0;
  for (size_t line = 1;; ++line) {
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    auto byte = [&](size_t i) {
      const size_t p = at + 1 + 2 * i;
      if (p + 1 >= text.size() || digit(text[p]) < 0 || digit(text[p + 1]) < 0) return -1;
      return digit(text[p]) * 16 + digit(text[p + 1]);
    };
    if (byte(0) < 0) return std::nullopt;
    const size_t count = static_cast<size_t>(byte(0));
    std::vector<int> record;  // count, address high and low, type, the data, the checksum
    int sum = 0;
    for (size_t i = 0; i < count + 5; ++i) {
      record.push_back(byte(i));
      if (record.back() < 0) return std::nullopt;
      sum += record.back();
    }
    if (sum % 256 != 0) return std::nullopt;
    const int type = record[3];
    if (type == 1) return placed;
    const size_t end = at + 1 + 2 * (count + 5);
    if (text.substr(end, 2) != "\r\n") return std::nullopt;
    at = end + 2;
    if (type == 2 || type == 4) {
      if (count != 2) return std::nullopt;
      const uint64_t value = static_cast<uint64_t>(record[4] * 256 + record[5]);
      segment = type == 2;
      base = segment ? value * 16 : value * 65536;
    } else if (type == 0) {
      const uint64_t offset = static_cast<uint64_t>(record[1] * 256 + record[2]);
      for (size_t i = 0; i < count; ++i) {
        const uint64_t address =
            segment ? base + (offset + i) % 65536 : (base + offset + i) % (uint64_t{1} << 32);
        const bool fresh =
            placed.bytes.emplace(address, PlacedHex::Byte{static_cast<uint8_t>(record[4 + i]), line}).second;
        placed.givenTwice = placed.givenTwice || !fresh;
      }
    }
  }
}

// Bytes that differ from their neighbours and from their offset's low byte.
inline std::vector<uint8_t> pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 12345;
  for (auto& b : v) {
    x = x * 1103515245u + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// A boot image: kind byte, 8 header bytes, one load record with the body, then the trailer words
// (trailer word, product id, version) and five closing bytes.
inline std::vector<uint8_t> bootImage(uint8_t kind, uint16_t productId, uint16_t version, size_t bodySize) {
  std::vector<uint8_t> image = {kind, 0xB4, 0x04, 0x13, 0x86, 0x00, 0x00, 0x00, 0x00};
  image.push_back(static_cast<uint8_t>(bodySize >> 8));
  image.push_back(static_cast<uint8_t>(bodySize));
  image.push_back(0x00);
  image.push_back(0x00);
  auto body = pattern(bodySize, 7);
  image.insert(image.end(), body.begin(), body.end());
  const uint8_t trailer[] = {0x12,
                             0x34,
                             static_cast<uint8_t>(productId >> 8),
                             static_cast<uint8_t>(productId),
                             static_cast<uint8_t>(version >> 8),
                             static_cast<uint8_t>(version),
                             0x80,
                             0x01,
                             0xE6,
                             0x00,
                             0x00};
  image.insert(image.end(), std::begin(trailer), std::end(trailer));
  return image;
}

}  // namespace orvanetest
