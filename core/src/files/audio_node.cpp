// Conversion of explorer nodes to their JSON record: name, path, kind, children, in that order.
#include "files/audio_node.hpp"

#include "files/path_text.hpp"

namespace veloran {

AudioNode file_node(std::string_view raw_path) {
  return AudioNode{lossy_utf8(display_name(raw_path)), lossy_utf8(raw_path), false, {}};
}

Json to_json(const AudioNode& node) {
  Json children = Json::array();
  for (const AudioNode& child : node.children) children.push_back(to_json(child));
  Json record = Json::object();
  record["name"] = node.name;
  record["path"] = node.path;
  record["kind"] = node.is_directory ? "directory" : "file";
  record["children"] = std::move(children);
  return record;
}

}  // namespace veloran
