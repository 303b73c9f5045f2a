// A file written in pieces into a temporary file beside its target, which replaces the target
// only when the writer commits; until then (and after a failure or a discard) the previous
// file is untouched. Dialogs, extensions and the bridge belong to the commands, not here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "veloran/result.hpp"

namespace veloran {

class StagedFile {
 public:
  // Creates the temporary file in the target's folder. A symbolic link target is written
  // through to the file it names; an existing read-only target is refused.
  static Result<std::unique_ptr<StagedFile>> create(const std::string& raw_target);

  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // Adds bytes at the end of what was written so far.
  Result<std::monostate> append(std::span<const std::uint8_t> bytes);
  // Adds `length` bytes of the open file `source_fd` from `offset`, copied inside the kernel
  // where the file systems allow it (no pass through this process's memory), else read and
  // written in large blocks. Answers the bytes added: fewer when the source ends early.
  Result<std::uint64_t> append_file_range(int source_fd, std::uint64_t offset,
                                          std::uint64_t length);
  // Replaces bytes already written, such as a size field in a header written first.
  Result<std::monostate> overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Flushes, keeps an existing target's permission bits, and renames over the target.
  Result<std::monostate> commit();
  // Removes the temporary file; the target stays as it was.
  void discard();

  [[nodiscard]] const std::string& target() const { return target_; }
  [[nodiscard]] const std::string& temporary_path() const { return temporary_; }
  // Bytes appended so far.
  [[nodiscard]] std::uint64_t size() const { return size_; }

 private:
  StagedFile(std::string target, std::string folder, std::string temporary, int fd);

  std::string target_;
  std::string folder_;
  std::string temporary_;
  int fd_;
  std::uint64_t size_ = 0;
};

}  // namespace veloran
