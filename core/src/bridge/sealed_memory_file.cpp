// Sealed memory files. Linux only (memfd_create and file seals).
#include "bridge/sealed_memory_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "veloran/system_error.hpp"

namespace veloran {
namespace {

// What the reader needs: the size it reads is final and nobody can change the bytes under it.
constexpr int kRequiredSeals = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;

}  // namespace

Result<int> sealed_memory_file(std::span<const std::uint8_t> bytes) {
  const int fd = memfd_create("veloran-argument", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return Error{last_system_error_text()};
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      const int cause = count < 0 ? errno : EIO;
      close(fd);
      return Error{system_error_text(cause)};
    }
    written += static_cast<std::size_t>(count);
  }
  if (fcntl(fd, F_ADD_SEALS, kRequiredSeals | F_SEAL_SEAL) != 0) {
    const int cause = errno;
    close(fd);
    return Error{system_error_text(cause)};
  }
  return fd;
}

Result<Bytes> read_sealed_memory_file(int fd) {
  const int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 && errno != EINVAL) return Error{last_system_error_text()};
  // EINVAL: a file that cannot carry seals at all.
  if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals) return Error{kUnsealedArgumentText};
  struct stat info {};
  if (fstat(fd, &info) != 0) return Error{last_system_error_text()};
  Bytes bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Error{last_system_error_text()};
    if (count == 0) return Error{system_error_text(EIO)};
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

}  // namespace veloran
