/*
 * Turns an error raised in a scan or update flow into the lines the log shows. codeLines picks the
 * lines for the flow and error code, and falls back to the flow's system-exception lines when the
 * flow does not know the code. ErrorLogLines then adds the error's detail line. FileError fills
 * that detail with the file name and the reason.
 */
#include "orvane/OrvaneErrors.h"

namespace orvane {

namespace {

constexpr const char* kIicUploadFailed = "Upload failed. Try uploading again.";
constexpr const char* kScanFailed = "IIC PCB scan failed.";
constexpr const char* kUsbUploadFailed = "Upload failed. place program jumper and re-attach device.";
constexpr const char* kEraseFirst = "Erase device before reprogramming.";

// The end suffix differs per flow. With packet 3 and ".", the result is "ERROR: transfer failed at
// packet 3."; USB passes "".
std::string transferFailedAt(int packet, const char* end) {
  return "ERROR: transfer failed at packet " + std::to_string(packet) + end;
}

}  // namespace

std::vector<std::string> SystemExceptionLogLines(Flow flow) {
  // Only the scan flow adds kScanFailed after the exception line.
  switch (flow) {
    case Flow::IicScan:
      return {"System exception.", kScanFailed};
    case Flow::IicUpdate:
    case Flow::UsbUpdate:
      return {"System exception"};
  }
  // This is reached only by a Flow value outside the three enumerators, such as a cast integer.
  return {"System exception"};
}

namespace {

// A code the flow does not list breaks out of its case to the fallback. For example,
// kErrReadHexFile in UsbUpdate gives "System exception".
std::vector<std::string> codeLines(Flow flow, const FlowError& error) {
  switch (flow) {
    case Flow::IicScan:
      if (error.code == kErrIicCommand) return {"ERROR: IIC command failed.", kScanFailed};
      if (error.code == kErrTransfer) return {"ERROR: transfer failed.", kScanFailed};
      break;
    case Flow::IicUpdate:
      switch (error.code) {
        case kErrOpenFile:
          return {"ERROR: failed to open file"};
        case kErrNotSuited:
          return {"ERROR: HEX-file not suited for selected IIC device"};
        case kErrContentDiffers:
          return {"ERROR: device content different from file.", kIicUploadFailed};
        case kErrReadHexFile:
          return {"ERROR: Cannot read from HEX-file"};
        case kErrCancelled:
          return {"Action canceled by user"};
        case kErrNoSelection:
          return {"You need to select a device from the list"};
        case kErrIicCommand:
          return {"ERROR: IIC command failed.", kIicUploadFailed};
        case kErrTransfer:
          return {transferFailedAt(error.packet, "."), kIicUploadFailed};
        default:
          break;
      }
      break;
    case Flow::UsbUpdate:
      switch (error.code) {
        case kErrOpenFile:
          return {"ERROR: failed to open file."};
        case kErrNotSuited:
          return {"ERROR: File not suited for selected device."};
        case kErrContentDiffers:
          return {"ERROR: device content different from file.", kUsbUploadFailed, kEraseFirst};
        case kErrCancelled:
          return {"Action canceled by user."};
        case kErrTransfer:
          return {transferFailedAt(error.packet, ""), kUsbUploadFailed, kEraseFirst};
        default:
          break;
      }
      break;
  }
  return SystemExceptionLogLines(flow);
}

}  // namespace

FlowError FileError(uint16_t code, const std::string& fileName, const std::string& reason) {
  // The packet stays 0 because a file error belongs to no transfer packet.
  return FlowError{code, 0, fileName + ": " + reason};
}

std::vector<std::string> ErrorLogLines(Flow flow, const FlowError& error) {
  std::vector<std::string> lines = codeLines(flow, error);
  // The detail is appended even after fallback lines, so a detail raised with an unknown code
  // still appears.
  if (!error.detail.empty()) lines.push_back(error.detail);
  return lines;
}

}  // namespace orvane
