// Decoding of named command arguments. Every mismatch gives the same shaped text so the
// interface's console shows which command and which key were wrong.
#include "veloran/command.hpp"

namespace veloran {

CommandArgs::CommandArgs(std::string command, Json object)
    : command_(std::move(command)), object_(std::move(object)) {}

CommandArgs::CommandArgs(std::string command, Json object, std::string raw_key, Bytes raw_bytes)
    : command_(std::move(command)),
      object_(std::move(object)),
      raw_key_(std::move(raw_key)),
      raw_bytes_(std::move(raw_bytes)) {}

Error CommandArgs::decoding_error(std::string_view key, std::string_view reason) const {
  return Error{"invalid args `" + std::string(key) + "` for command `" + command_ +
               "`: " + std::string(reason)};
}

const Json* CommandArgs::find(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(std::string(key));
  return it == object_.end() ? nullptr : &*it;
}

Result<std::string> CommandArgs::string(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (!value->is_string()) return decoding_error(key, "expected a string");
  return value->get<std::string>();
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return decoding_error(key, "expected a string or null");
  return std::optional<std::string>{value->get<std::string>()};
}

Result<std::uint64_t> CommandArgs::u64(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    const std::int64_t number = value->get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint64_t>(number);
    return decoding_error(key, "expected a non-negative integer");
  }
  if (value->is_number_float()) {
    // JavaScript sends whole numbers above 2^53 and some computed values as doubles.
    const double number = value->get<double>();
    if (number >= 0 && number == static_cast<double>(static_cast<std::uint64_t>(number)) &&
        number < 18446744073709551616.0) {
      return static_cast<std::uint64_t>(number);
    }
  }
  return decoding_error(key, "expected a non-negative integer");
}

Result<bool> CommandArgs::boolean(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (!value->is_boolean()) return decoding_error(key, "expected a boolean");
  return value->get<bool>();
}

Result<std::vector<std::string>> CommandArgs::strings(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (!value->is_array()) return decoding_error(key, "expected an array of strings");
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const Json& item : *value) {
    if (!item.is_string()) return decoding_error(key, "expected an array of strings");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

Result<Bytes> CommandArgs::take_bytes(std::string_view key) {
  if (raw_key_ && *raw_key_ == key) {
    raw_key_.reset();
    return std::move(raw_bytes_);
  }
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (!value->is_array()) return decoding_error(key, "expected an array of bytes");
  Bytes bytes;
  bytes.reserve(value->size());
  for (const Json& item : *value) {
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
        item.get<std::int64_t>() > 255) {
      return decoding_error(key, "expected an array of bytes");
    }
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return bytes;
}

}  // namespace veloran
