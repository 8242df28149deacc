/*
 * Simulates EZ-USB chips and the IIC boards behind them for the simulated USB bus. Every request
 * reaches EzUsbChip::control, which holds the chip's mutex. It sends GET_DESCRIPTOR to
 * standardRequest and vendor requests to the RAM, EEPROM or IIC handlers. RAM writes that reach
 * the CPU control register start or stop the CPU, and code_ then records what runs: nothing, the
 * firmware or a recognised loader. That decides which requests are answered. IIC commands are
 * passed to an IicBoard, which has its own mutex, always taken while the chip's is held.
 */
#include "sim/usb/sim_ezusb.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace simusb {

namespace {

// Our RAM loaders, known by their runs of bytes in RAM and the FNV-1a hash of those bytes in address order
// (generated from the loaders' HEX text by usbdevice/loaders).
struct LoaderRun {
  uint16_t address;
  uint16_t length;
};
#include "loader_an21xx_runs.inc"
#include "loader_fx2_runs.inc"

// True when the bytes covered by runs, read run after run, hash to the given value; the hash
// starts at the FNV-1a 32-bit offset basis, and each byte is XORed in, then multiplied by the FNV
// prime.
template <size_t N>
bool holdsLoader(const std::vector<uint8_t>& ram, const LoaderRun (&runs)[N], uint32_t hash) {
  uint32_t h = 0x811C9DC5u;
  for (const LoaderRun& run : runs) {
    for (size_t i = 0; i < run.length; ++i) {
      h ^= ram[run.address + i];
      h *= 0x01000193u;
    }
  }
  return h == hash;
}

constexpr uint8_t kRequestDip = 0x00;
constexpr uint8_t kRequestRam = 0xA0;
constexpr uint8_t kRequestA2 = 0xA2;

constexpr uint8_t kIicHold = 0x55;
constexpr uint8_t kIicRelease = 0xAA;
constexpr uint8_t kIicSelect = 0xCC;
constexpr uint8_t kIicRun = 0xCD;
constexpr uint8_t kIicRefresh = 0xCE;
constexpr uint8_t kIicCf = 0xCF;
constexpr uint8_t kIicIdent = 0xC1;
constexpr uint8_t kIicWords = 0xC0;
constexpr size_t kIdentSize = 6;
// Word 0xFFAA would be byte 0x1FF54, far past the 0x4000-byte memory, so write must test for it
// before checking the range.
constexpr uint16_t kSelectWord = 0xFFAA;

// Byte 0x2F0 + 8 = 0x2F8; four bytes cover 0x2F8 to 0x2FB, where the version sits in the even
// bytes 0x2F8 (high) and 0x2FA (low).
constexpr size_t kVersionByte = SimIicBoard::kIdBlockByte + 8;  // version high; low two bytes on
constexpr size_t kVersionBytes = 4;
constexpr uint8_t kValidMark0 = 0xA5;
constexpr uint8_t kValidMark1 = 0x5A;

// One board's memory and state. Tests reach it through the SimIicBoard methods, and the chip
// reaches it through the command methods, each under mutex_.
class IicBoard : public SimIicBoard {
 public:
  // Memory starts as all 0xFF. The 16-byte ID block is zeroed with the identity in its even bytes,
  // and the validity marks are set, so the board starts out running its application (boot_ false).
  explicit IicBoard(const IicBoardIdentity& identity) : memory_(kMemoryBytes, 0xFF), identity_(identity) {
    uint8_t* id = &memory_[kIdBlockByte];
    std::fill(id, id + 16, 0x00);
    id[0] = static_cast<uint8_t>(identity.id >> 8);
    id[2] = static_cast<uint8_t>(identity.id);
    id[4] = identity.code;
    id[6] = identity.extra;
    id[8] = static_cast<uint8_t>(identity.version >> 8);
    id[10] = static_cast<uint8_t>(identity.version);
    memory_[kValidMarkByte] = kValidMark0;
    memory_[kValidMarkByte + 2] = kValidMark1;
  }

  // --- the commands the chip's firmware passes on ---
  std::optional<std::array<uint8_t, kIdentSize>> ident() const {
    std::lock_guard lock(mutex_);
    if (identFails_) return std::nullopt;
    // Identity 0xF080 reports F0 80; in the boot code it reports 0xFF3F whatever its ID block
    // says, while code, extra and version still come from identity_.
    const uint16_t id = boot_ ? kBootId : identity_.id;
    return std::array<uint8_t, kIdentSize>{static_cast<uint8_t>(id >> 8),
                                           static_cast<uint8_t>(id),
                                           identity_.code,
                                           identity_.extra,
                                           static_cast<uint8_t>(identity_.version >> 8),
                                           static_cast<uint8_t>(identity_.version)};
  }

  // The select word is taken only once armSelect has run, and only with exactly 2 bytes; the
  // arming is then used up. Other writes need a selected board and must fit in memory, or they
  // fail and the request stalls.
  bool write(uint16_t word, const uint8_t* data, size_t n) {
    std::lock_guard lock(mutex_);
    if (word == kSelectWord) {
      if (!armed_ || n != 2) return false;
      armed_ = false;
      selected_ = true;
      boot_ = true;  // the boot code takes over for programming
      return true;
    }
    // Word addresses count 2 bytes each, so word 0x180 starts at byte 0x300, the program's first
    // byte.
    const size_t start = 2 * static_cast<size_t>(word);
    if (!selected_ || start + n > kMemoryBytes) return false;
    for (size_t i = 0; i < n; ++i) {
      const size_t at = start + i;
      // The version bytes keep their old value while the rest of the write is stored.
      if (versionNeverTakes_ && at >= kVersionByte && at < kVersionByte + kVersionBytes) continue;
      uint8_t b = data[i];
      // The flip applies only to bytes written through the IIC path; setMemory stores bytes
      // unchanged.
      if (corruptOffset_ && at == kProgramByte + *corruptOffset_) b ^= corruptMask_;
      memory_[at] = b;
    }
    return true;
  }

  // Unlike write, read needs no selection; any range that fits in memory can be read.
  bool read(uint16_t word, uint8_t* out, size_t n) const {
    std::lock_guard lock(mutex_);
    const size_t start = 2 * static_cast<size_t>(word);
    if (start + n > kMemoryBytes) return false;
    std::copy_n(memory_.begin() + static_cast<ptrdiff_t>(start), n, out);
    return true;
  }

  void armSelect() {
    std::lock_guard lock(mutex_);
    armed_ = true;
  }

  // Drops arming and selection. With both marks intact the board leaves the boot code and takes
  // its identity from the ID block; otherwise it stays in boot and identity_ keeps its old value.
  void run() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    selected_ = false;
    boot_ = !(memory_[kValidMarkByte] == kValidMark0 && memory_[kValidMarkByte + 2] == kValidMark1);
    if (!boot_) identity_ = identityFromMemory();
  }

  // Unlike run, this reloads identity_ without checking the validity marks.
  void refreshIdent() {
    std::lock_guard lock(mutex_);
    identity_ = identityFromMemory();
  }

  // --- tests ---
  std::vector<uint8_t> memory() const override {
    std::lock_guard lock(mutex_);
    return memory_;
  }
  std::vector<uint8_t> program(size_t bytes) const override {
    std::lock_guard lock(mutex_);
    // Clamps the request to the 0x3D00 bytes from 0x300 to the end of memory.
    bytes = std::min(bytes, kMemoryBytes - kProgramByte);
    return {memory_.begin() + kProgramByte, memory_.begin() + static_cast<ptrdiff_t>(kProgramByte + bytes)};
  }
  void setMemory(size_t byteAddress, const std::vector<uint8_t>& bytes) override {
    std::lock_guard lock(mutex_);
    // An address equal to kMemoryBytes is allowed and copies nothing; the copy stops at the end of
    // memory.
    if (byteAddress > kMemoryBytes) return;
    const size_t n = std::min(bytes.size(), kMemoryBytes - byteAddress);
    std::copy_n(bytes.begin(), n, memory_.begin() + static_cast<ptrdiff_t>(byteAddress));
  }
  IicBoardIdentity identity() const override {
    std::lock_guard lock(mutex_);
    return identity_;
  }
  bool inBootState() const override {
    std::lock_guard lock(mutex_);
    return boot_;
  }
  bool selected() const override {
    std::lock_guard lock(mutex_);
    return selected_;
  }
  void setBootState(bool boot) override {
    std::lock_guard lock(mutex_);
    boot_ = boot;
  }
  void setCorruptedByte(std::optional<size_t> programOffset, uint8_t flipMask) override {
    std::lock_guard lock(mutex_);
    corruptOffset_ = programOffset;
    corruptMask_ = flipMask;
  }
  void setVersionNeverTakes(bool on) override {
    std::lock_guard lock(mutex_);
    versionNeverTakes_ = on;
  }
  void setIdentFails(bool on) override {
    std::lock_guard lock(mutex_);
    identFails_ = on;
  }

 private:
  // Reads the same even-byte layout the constructor writes: id from bytes 0 and 2 of the block,
  // version from bytes 8 and 10.
  IicBoardIdentity identityFromMemory() const {
    const uint8_t* id = &memory_[kIdBlockByte];
    return {static_cast<uint16_t>((id[0] << 8) | id[2]), id[4], id[6],
            static_cast<uint16_t>((id[8] << 8) | id[10])};
  }

  mutable std::mutex mutex_;
  std::vector<uint8_t> memory_;
  IicBoardIdentity identity_;
  bool boot_ = false;
  bool armed_ = false;
  bool selected_ = false;
  std::optional<size_t> corruptOffset_;
  uint8_t corruptMask_ = 0x01;
  bool versionNeverTakes_ = false;
  bool identFails_ = false;
};

// A chip holding 64 KiB of RAM, its EEPROM, its boards and any raw string overrides, all behind
// one mutex_.
class EzUsbChip : public SimEzUsb {
 public:
  // A chip with firmware starts running it, not held in reset, and RAM starts zeroed.
  explicit EzUsbChip(const EzUsbConfig& config)
      : config_(config),
        ram_(kEzUsbRamSize, 0x00),
        eeprom_(config.eepromSize, 0xFF),
        code_(config.firmware ? Code::Firmware : Code::None) {}

  wdu::DeviceInfo info() override {
    wdu::DeviceInfo d;
    d.vendorId = config_.vendorId;
    d.productId = config_.productId;
    d.bcdDevice = config_.bcdDevice;
    // BCD USB versions: 2.0 for FX2, 1.1 for AN21xx; class, subclass and protocol 0xFF mark the
    // device vendor-specific.
    d.bcdUsb = config_.kind == ChipKind::FX2 ? 0x0200 : 0x0110;
    d.deviceClass = 0xFF;
    d.deviceSubClass = 0xFF;
    d.deviceProtocol = 0xFF;
    d.iManufacturer = iManufacturer();
    d.iProduct = iProduct();
    wdu::InterfaceInfo interface;
    interface.alts.push_back(wdu::AltSettingInfo{});
    d.interfaces.push_back(interface);
    return d;
  }

  // Called under mutex_, so the private handlers below read and change state without locking
  // again.
  Reply control(const Setup& setup, uint8_t* data) override {
    std::lock_guard lock(mutex_);
    if (setup.standard()) return standardRequest(setup, data);
    if (!setup.vendor()) return Reply::stall();
    switch (setup.request) {
      case kRequestRam:
        return ramRequest(setup, data);
      case kRequestA2:
        return a2Request(setup, data);
      case kRequestDip:
        // The DIP byte needs the firmware; while the loader runs, this request stalls.
        if (!setup.in() || code_ != Code::Firmware) return Reply::stall();
        return answer(setup, data, &config_.dipSwitches, 1);
      default:
        return Reply::stall();
    }
  }

  EzUsbConfig config() const override { return config_; }

  // The board is made before the lock is taken; a board already at that address is replaced in the
  // map.
  std::shared_ptr<SimIicBoard> addBoard(uint8_t address, const IicBoardIdentity& identity) override {
    auto board = std::make_shared<IicBoard>(identity);
    std::lock_guard lock(mutex_);
    boards_[address] = board;
    return board;
  }
  std::shared_ptr<SimIicBoard> board(uint8_t address) const override {
    std::lock_guard lock(mutex_);
    auto found = boards_.find(address);
    return found == boards_.end() ? nullptr : found->second;
  }

  std::vector<uint8_t> eeprom() const override {
    std::lock_guard lock(mutex_);
    return eeprom_;
  }
  void setEeprom(size_t address, const std::vector<uint8_t>& bytes) override {
    std::lock_guard lock(mutex_);
    if (address > eeprom_.size()) return;
    const size_t n = std::min(bytes.size(), eeprom_.size() - address);
    std::copy_n(bytes.begin(), n, eeprom_.begin() + static_cast<ptrdiff_t>(address));
  }
  std::vector<uint8_t> ram(size_t address, size_t length) const override {
    std::lock_guard lock(mutex_);
    // address == kEzUsbRamSize yields an empty vector, as does a length clamped to zero.
    if (address > kEzUsbRamSize) return {};
    length = std::min(length, kEzUsbRamSize - address);
    return {ram_.begin() + static_cast<ptrdiff_t>(address),
            ram_.begin() + static_cast<ptrdiff_t>(address + length)};
  }
  bool cpuHeldInReset() const override {
    std::lock_guard lock(mutex_);
    return held_;
  }
  bool loaderRunning() const override {
    std::lock_guard lock(mutex_);
    return code_ == Code::Loader;
  }
  bool iicHeld() const override {
    std::lock_guard lock(mutex_);
    return iicHeld_;
  }
  void setRawStringDescriptor(uint8_t index, const std::vector<uint8_t>& raw) override {
    std::lock_guard lock(mutex_);
    rawStrings_[index] = raw;
  }

 private:
  enum class Code { None, Firmware, Loader };

  uint8_t iManufacturer() const { return config_.manufacturer.empty() ? 0 : 1; }
  uint8_t iProduct() const { return config_.product.empty() ? 0 : 2; }
  uint16_t cpuCs() const { return config_.kind == ChipKind::AN21xx ? kCpuCsAn21 : kCpuCsFx2; }

  // A raw override is tried before anything else, so it can replace even string 0. Indexes 1 and 2
  // are matched only when the string is non-empty, because iManufacturer and iProduct return 0 for
  // an empty one.
  Reply standardRequest(const Setup& setup, uint8_t* data) {
    if (!setup.in() || setup.request != kRequestGetDescriptor) return Reply::stall();
    const uint8_t type = static_cast<uint8_t>(setup.value >> 8);
    const uint8_t index = static_cast<uint8_t>(setup.value);
    if (type == kDescriptorDevice) return answer(setup, data, deviceDescriptor(info()));
    if (type != kDescriptorString) return Reply::stall();
    if (auto raw = rawStrings_.find(index); raw != rawStrings_.end()) return answer(setup, data, raw->second);
    if (index == 0) return answer(setup, data, languageDescriptor());
    if (index != 0 && index == iManufacturer())
      return answer(setup, data, stringDescriptor(config_.manufacturer));
    if (index != 0 && index == iProduct()) return answer(setup, data, stringDescriptor(config_.product));
    return Reply::stall();
  }

  // wValue + wLength may reach exactly 0x10000. On FX2, a write at 0xE5F0 of 32 bytes covers
  // 0xE600, so bit 0 of data[0x10] holds or releases the CPU.
  Reply ramRequest(const Setup& setup, uint8_t* data) {
    if (static_cast<size_t>(setup.value) + setup.length > kEzUsbRamSize) return Reply::stall();
    uint8_t* at = ram_.data() + setup.value;
    if (setup.in()) return answer(setup, data, at, setup.length);
    std::copy_n(data, setup.length, at);
    const uint16_t cs = cpuCs();
    if (cs >= setup.value && cs < setup.value + setup.length)
      setCpuReset((data[cs - setup.value] & 0x01) != 0);
    return Reply::ok(setup.length);
  }

  // Holding always stops any running code. Releasing acts only after a hold, so clearing bit 0 on
  // a running CPU changes nothing. The loader takes precedence over the firmware, and the hash is
  // computed over RAM as it stands at release.
  void setCpuReset(bool hold) {
    if (hold) {
      held_ = true;
      code_ = Code::None;
      return;
    }
    if (!held_) return;
    held_ = false;
    code_ = ramHoldsOurLoader() ? Code::Loader : config_.firmware ? Code::Firmware : Code::None;
  }

  bool ramHoldsOurLoader() const {
    return config_.kind == ChipKind::AN21xx ? holdsLoader(ram_, kLoaderRunsAn21, kLoaderHashAn21)
                                            : holdsLoader(ram_, kLoaderRunsFx2, kLoaderHashFx2);
  }

  // The order matters: with nothing running, even the EEPROM stalls; the loader answers wIndex 0
  // only; IIC needs the firmware.
  Reply a2Request(const Setup& setup, uint8_t* data) {
    if (code_ == Code::None) return Reply::stall();  // nothing runs that could answer
    if (setup.index == 0) return eepromRequest(setup, data);
    if (code_ == Code::Loader) return Reply::stall();  // the loader knows the EEPROM only
    return iicRequest(setup, data);
  }

  // As a serial EEPROM does, the part takes the address modulo its size: the upper bits are not decoded and
  // a transfer runs on from its last byte to its first.
  Reply eepromRequest(const Setup& setup, uint8_t* data) {
    // With a 0x4000-byte part, 32 bytes from 0x3FF0 touch 0x3FF0 to 0x3FFF, then 0x0000 to 0x000F.
    // An empty EEPROM stalls, so the modulo never divides by zero.
    if (setup.length > kEepromPacket || eeprom_.empty()) return Reply::stall();
    for (size_t i = 0; i < setup.length; ++i) {
      uint8_t& cell = eeprom_[(setup.value + i) % eeprom_.size()];
      if (setup.in()) {
        data[i] = cell;
      } else {
        cell = data[i];
      }
    }
    return Reply::ok(setup.length);
  }

  // The board is looked up before the command is decoded; hold and release need no board, while
  // the other commands stall or report zeros without one.
  Reply iicRequest(const Setup& setup, uint8_t* data) {
    const uint8_t address = static_cast<uint8_t>(setup.index >> 8);
    const uint8_t command = static_cast<uint8_t>(setup.index);
    auto found = boards_.find(address);
    IicBoard* board = found == boards_.end() ? nullptr : found->second.get();
    switch (command) {
      case kIicHold:
      case kIicRelease:
        if (setup.in()) return Reply::stall();
        // Only records the state that iicHeld reports; no other command checks it.
        iicHeld_ = command == kIicHold;
        return Reply::ok();
      case kIicIdent: {
        if (!setup.in()) return Reply::stall();
        std::array<uint8_t, kIdentSize> nobody{};  // code 0: no board at this address
        if (!board) return answer(setup, data, nobody.data(), nobody.size());
        auto ident = board->ident();
        if (!ident) return Reply::stall();
        return answer(setup, data, ident->data(), ident->size());
      }
      case kIicWords:
        if (!board) return Reply::stall();
        if (setup.in())
          return board->read(setup.value, data, setup.length) ? Reply::ok(setup.length) : Reply::stall();
        return board->write(setup.value, data, setup.length) ? Reply::ok(setup.length) : Reply::stall();
      case kIicSelect:
      case kIicRun:
      case kIicRefresh:
      case kIicCf:
        if (setup.in() || !board) return Reply::stall();
        if (command == kIicSelect) board->armSelect();
        // CF is accepted and acknowledged but changes nothing.
        if (command == kIicRun) board->run();
        if (command == kIicRefresh) board->refreshIdent();
        return Reply::ok();
      default:
        return Reply::stall();
    }
  }

  const EzUsbConfig config_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> ram_;
  std::vector<uint8_t> eeprom_;
  bool held_ = false;
  // What the CPU runs; set in the constructor and only by setCpuReset afterwards.
  Code code_;
  bool iicHeld_ = false;
  std::map<uint8_t, std::shared_ptr<IicBoard>> boards_;
  std::map<uint8_t, std::vector<uint8_t>> rawStrings_;
};

}  // namespace

// Returns the chip as its interface type; the concrete classes stay private to this file.
std::shared_ptr<SimEzUsb> makeEzUsb(const EzUsbConfig& config) {
  return std::make_shared<EzUsbChip>(config);
}

}  // namespace simusb
