/*
 * Turns a launch path into the JSON the main window acts on: a folder's whole tree when the path
 * is a directory, otherwise a file node.
 */
#include "launch/launch_target.hpp"

#include <filesystem>
#include <system_error>

#include "files/audio_node.hpp"
#include "files/directory_tree.hpp"

namespace veloran {

Json launch_target(const std::string& raw_path) {
  std::error_code error;
  // The error_code form does not throw, so a missing or unreadable path simply counts as not a
  // folder and takes the file branch.
  if (std::filesystem::is_directory(raw_path, error)) {
    return Json{{"kind", "directory"}, {"tree", to_json(collect_directory(raw_path))}};
  }
  return Json{{"kind", "file"}, {"file", to_json(file_node(raw_path))}};
}

}  // namespace veloran
