// The command body decoder. The JSON parser is asked not to throw, so any bytes at all give a
// value or an error text.
#include "bridge/command_body.hpp"

#include "files/path_text.hpp"

namespace veloran {

Result<CommandArgs> parse_command_body(const std::string& command, const char* raw_key,
                                       const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t nothing = 0;
  if (data == nullptr) data = &nothing;  // an absent body is an empty one
  std::size_t json_size = size;
  std::size_t json_start = 0;
  if (raw_key != nullptr) {
    if (size < 4) return Error{"The command body is truncated."};
    json_size = static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8) |
                (static_cast<std::size_t>(data[2]) << 16) |
                (static_cast<std::size_t>(data[3]) << 24);
    json_start = 4;
    if (json_size > size - 4) return Error{"The command body is truncated."};
  }
  const std::uint8_t* json = data + json_start;
  return parse_command_arguments(
      command, std::string_view(reinterpret_cast<const char*>(json), json_size), raw_key,
      raw_key == nullptr ? Bytes() : Bytes(json + json_size, data + size));
}

Result<CommandArgs> parse_command_arguments(const std::string& command, std::string_view json,
                                            const char* raw_key, Bytes raw) {
  Json arguments = Json::parse(json.begin(), json.end(), nullptr, false);
  if (arguments.is_discarded() || !arguments.is_object()) {
    return Error{"invalid args for command `" + name_for_message(command) +
                 "`: expected one JSON object"};
  }
  if (raw_key == nullptr) return CommandArgs(command, std::move(arguments));
  return CommandArgs(command, std::move(arguments), raw_key, std::move(raw));
}

}  // namespace veloran
