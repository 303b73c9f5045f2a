// The staged writer: mkstemp-style creation in the target's folder, appends with full writes,
// and fsync + rename at the end, so readers see the old file or the complete new one.
#include "files/staged_file.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "files/path_text.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

// Checks with lstat whether the path itself is a symbolic link, and if so resolves it with
// realpath, so the later rename replaces the file the link names and leaves the link in place.
// When the path is not a link, or lstat or realpath fails, the path is used as given.
std::string followed_link(const std::string& raw_path) {
  struct stat info {};
  if (::lstat(raw_path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return raw_path;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(raw_path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : raw_path;
}

}  // namespace

// Private, so every instance comes from create. The object owns fd and closes it in commit or
// discard.
StagedFile::StagedFile(std::string target, std::string folder, std::string temporary, int fd)
    : target_(std::move(target)),
      folder_(std::move(folder)),
      temporary_(std::move(temporary)),
      fd_(fd) {}

// A save that is never committed loses its temporary file here. After commit or discard, fd_ is -1
// and temporary_ is empty, so this does nothing.
StagedFile::~StagedFile() { discard(); }

// For "/music/take.wav" the folder is "/music" and the pattern is "/music/.take.wav.XXXXXX". A
// bare "take.wav" has parent "", so the folder becomes ".". "/" and paths ending in ".." have no
// name and get EISDIR.
Result<std::unique_ptr<StagedFile>> StagedFile::create(const std::string& raw_target) {
  std::string target = followed_link(raw_target);
  const std::optional<std::string_view> name = file_name(target);
  if (!name) return Error{system_error_text(EISDIR)};
  const std::optional<std::string_view> parent = parent_path(target);
  std::string folder = parent && !parent->empty() ? std::string(*parent) : ".";
  // Refuses only a target that exists but is not writable, using the errno of the second check. A
  // missing target passes, so a new file can be created.
  if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return Error{last_system_error_text()};
  }
  // A hidden name, shortened so that it stays within the 255-byte limit.
  std::string pattern = join_path(folder, "." + std::string(name->substr(0, 200)) + ".XXXXXX");
  // Replaces the XXXXXX in place in pattern's buffer, so pattern then holds the real temporary
  // path that is stored. The 0666 mode is still narrowed by the umask.
  const int fd = g_mkstemp_full(pattern.data(), O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return Error{last_system_error_text()};
  return std::unique_ptr<StagedFile>(
      new StagedFile(std::move(target), std::move(folder), std::move(pattern), fd));
}

Result<std::monostate> StagedFile::append(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Error{system_error_text(EBADF)};
  while (!bytes.empty()) {
    // write may take fewer bytes than offered; the loop sends the rest and retries after EINTR.
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error{last_system_error_text()};
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    size_ += static_cast<std::uint64_t>(written);
  }
  return std::monostate{};
}

Result<std::uint64_t> StagedFile::append_file_range(int source_fd, std::uint64_t offset,
                                                    std::uint64_t length) {
  if (fd_ < 0) return Error{system_error_text(EBADF)};
  std::uint64_t done = 0;
  while (done < length) {
    auto from = static_cast<off64_t>(offset + done);
    // The explicit source offset leaves source_fd's file position alone. The null destination
    // offset uses and advances fd_'s position, so the copy lands after earlier appends.
    const ssize_t copied = ::copy_file_range(source_fd, &from, fd_, nullptr, length - done, 0);
    if (copied < 0 && errno == EINTR) continue;
    // Falls back only when the very first copy fails. After a partial copy, any error is returned
    // instead.
    if (copied < 0 && done == 0 &&
        (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      break;  // these file systems cannot copy between each other: read and write instead
    }
    if (copied < 0) return Error{last_system_error_text()};
    // A zero result means the source ended early, so the count so far is answered.
    if (copied == 0) return done;
    done += static_cast<std::uint64_t>(copied);
    size_ += static_cast<std::uint64_t>(copied);
  }
  if (done == length) return done;
  constexpr std::uint64_t kBlockBytes = 8 * 1024 * 1024;
  // Reached only through the break, so done is 0 here. For a length of 1000 the buffer is 1000
  // bytes; larger lengths cap it at 8 MiB.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(kBlockBytes, length)));
  while (done < length) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - done));
    const ssize_t got = ::pread(source_fd, block.data(), want, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Error{last_system_error_text()};
    if (got == 0) return done;
    // append already adds to size_, so this loop adds only to done.
    if (Result<std::monostate> added = append({block.data(), static_cast<std::size_t>(got)});
        !added) {
      return added.take_error();
    }
    done += static_cast<std::uint64_t>(got);
  }
  return done;
}

Result<std::monostate> StagedFile::overwrite(std::uint64_t offset,
                                             std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Error{system_error_text(EBADF)};
  // Only bytes already appended may be replaced: with size_ 44, writing 4 bytes at offset 40
  // passes and 5 bytes fails. pwrite leaves the file position at the end for later appends.
  if (offset + bytes.size() > size_) return Error{system_error_text(EINVAL)};
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error{last_system_error_text()};
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return std::monostate{};
}

Result<std::monostate> StagedFile::commit() {
  if (fd_ < 0) return Error{system_error_text(EBADF)};
  struct stat existing {};
  int error = 0;
  // Copies only the 0777 permission bits of an existing regular file. A missing target keeps the
  // temporary file's own mode.
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd_, existing.st_mode & 0777) != 0) {
    error = errno;
  }
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  // Reset even on failure, so a second commit gets EBADF.
  fd_ = -1;
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary_.c_str());
    // Cleared after the unlink so the destructor does not unlink the name again.
    temporary_.clear();
    return Error{system_error_text(error)};
  }
  // Cleared so the destructor's discard cannot unlink the name again after the rename.
  temporary_.clear();
  // Best effort: the rename is visible already; this only hastens it to the disk.
  const int folder_fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return std::monostate{};
}

// Safe to call repeatedly: each step checks and resets its own state.
void StagedFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace veloran
