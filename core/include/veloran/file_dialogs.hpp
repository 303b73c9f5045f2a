// The native file chooser as the command handlers see it. Every call answers once, on the
// main context: a chosen path, nullopt when the user cancelled, or an error text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "veloran/result.hpp"

namespace veloran {

struct FileFilter {
  std::string name;                     // shown by the chooser, e.g. "Wave audio"
  std::vector<std::string> extensions;  // without dots, lower case, e.g. {"wav"}
};

using DialogAnswer = std::function<void(Result<std::optional<std::string>>)>;

class FileDialogs {
 public:
  FileDialogs() = default;
  FileDialogs(const FileDialogs&) = delete;
  FileDialogs& operator=(const FileDialogs&) = delete;
  FileDialogs(FileDialogs&&) = delete;
  FileDialogs& operator=(FileDialogs&&) = delete;
  virtual ~FileDialogs() = default;

  virtual void choose_folder(DialogAnswer answer) = 0;
  virtual void open_file(const FileFilter& filter, DialogAnswer answer) = 0;
  virtual void save_file(const FileFilter& filter, const std::string& default_name,
                         DialogAnswer answer) = 0;
};

}  // namespace veloran
