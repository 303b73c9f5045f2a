// Safe whole-file replacement: temporary file in the target's folder, full write, fsync,
// rename. Renaming within one folder is atomic, so readers see the old file or the new one.
#include "files/file_save.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "files/path_text.hpp"
#include "veloran/system_error.hpp"

namespace veloran {
namespace {

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

struct TemporaryFile {
  std::string path;
  int fd;
};

// Mode 0666 lets the umask decide a new file's permissions, as for any created file.
std::optional<TemporaryFile> create_temporary(const std::string& folder, std::string_view name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    g_snprintf(suffix, sizeof suffix, ".%08x.tmp", g_random_int());
    // The name is shortened so the temporary name stays within the 255-byte limit.
    std::string temporary_name(1, '.');
    temporary_name.append(name.substr(0, 200)).append(suffix);
    std::string path = join_path(folder, temporary_name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TemporaryFile{std::move(path), fd};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Best effort: the rename is already visible; this only hastens it to the disk.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string resolve_save_target(const std::string& raw_path) {
  struct stat info {};
  if (::lstat(raw_path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return raw_path;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(raw_path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : raw_path;
}

Result<Done> write_file_safely(const std::string& raw_path, std::span<const std::uint8_t> bytes) {
  const std::string target = resolve_save_target(raw_path);
  const std::optional<std::string_view> name = file_name(target);
  if (!name) return Error{system_error_text(EISDIR)};
  const std::optional<std::string_view> parent = parent_path(target);
  const std::string folder = parent && !parent->empty() ? std::string(*parent) : ".";

  // Replacing a file by rename needs no write permission on it; asking for it keeps a
  // read-only file as protected as a write in place would.
  if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return Error{last_system_error_text()};
  }

  std::optional<TemporaryFile> temporary = create_temporary(folder, *name);
  if (!temporary) return Error{last_system_error_text()};

  struct stat existing {};
  bool ok = true;
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ok = ::fchmod(temporary->fd, existing.st_mode & 07777) == 0;
    // Only a privileged process may give the file back to another owner; otherwise the
    // saver owns the new version, as with any editor that saves by replacement.
    if (ok && ::fchown(temporary->fd, existing.st_uid, existing.st_gid) != 0) {
      ok = ::fchmod(temporary->fd, existing.st_mode & 0777) == 0;
    }
  }
  ok = ok && write_all(temporary->fd, bytes) && ::fsync(temporary->fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(temporary->fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary->path.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary->path.c_str());
    return Error{system_error_text(error)};
  }
  sync_folder(folder);
  return Done{};
}

Result<std::string> read_whole_file(const std::string& raw_path) {
  const int fd = ::open(raw_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{last_system_error_text()};
  std::string content;
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Error{system_error_text(error)};
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return content;
}

}  // namespace veloran
