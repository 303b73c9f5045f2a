// The explorer's record of a file or folder as it crosses the bridge. Names and paths are
// already text (invalid UTF-8 replaced); the raw bytes stay with the code that walks the disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "veloran/command.hpp"

namespace veloran {

struct AudioNode {
  std::string name;
  std::string path;
  bool is_directory = false;
  std::vector<AudioNode> children;  // sorted; always empty for a file
};

// A file node for a raw path: its last component (the whole path when it has none) as name.
AudioNode file_node(std::string_view raw_path);

Json to_json(const AudioNode& node);

}  // namespace veloran
