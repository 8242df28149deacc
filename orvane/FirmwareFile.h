// Reading a firmware file the user chose (an IIC board's HEX file, a boot image) whole into memory: only a
// regular file, opened so that a FIFO or a device cannot block the dialog, and refused with the reason.
#pragma once

#include <cstddef>
#include <string>

#include "platform/sys/result.h"

namespace orvane {

// A file larger than this is no firmware file: it is refused before anything of it is read.
inline constexpr size_t kMaxFirmwareFileSize = size_t{4} << 20;

// The file's bytes, or why not, in words fit for the log after the file's name: "no such file", "no
// permission to read it", "not a regular file (a FIFO)", "52428800 bytes, larger than the 4 MiB the tool
// reads", or the system's text of any other failure.
sys::Result<std::string> ReadFirmwareFile(const std::string& path);

}  // namespace orvane
