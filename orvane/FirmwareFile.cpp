#include "orvane/FirmwareFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace orvane {

namespace {

std::string systemText(int error) {
  switch (error) {
    case ENOENT:
      return "no such file";
    case EACCES:
    case EPERM:
      return "no permission to read it";
    default:
      return std::generic_category().message(error);
  }
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

std::string tooLarge(size_t size) {
  return std::to_string(size) + " bytes, larger than the " + std::to_string(kMaxFirmwareFileSize >> 20) +
         " MiB the tool reads";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// O_NONBLOCK lets the open return at once for a FIFO without a writer; the type is asked of the open file
// before any read, so a pipe or a device is never read (it would block the dialog or never end).
sys::Result<std::string> ReadFirmwareFile(const std::string& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return sys::Error(systemText(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return sys::Error(systemText(errno));
  if (!S_ISREG(st.st_mode)) return sys::Error(std::string("not a regular file (") + kindOf(st.st_mode) + ")");
  if (static_cast<uintmax_t>(st.st_size) > kMaxFirmwareFileSize)
    return sys::Error(tooLarge(static_cast<size_t>(st.st_size)));
  std::string bytes;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return sys::Error(systemText(errno));
    if (n == 0) return bytes;
    // The file may have grown since it was asked for its size.
    if (bytes.size() + static_cast<size_t>(n) > kMaxFirmwareFileSize)
      return sys::Error(tooLarge(bytes.size() + static_cast<size_t>(n)));
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace orvane
