// Decoding of named command arguments. Every mismatch gives the same shaped text so the
// interface's console shows which command and which key were wrong.
#include <cmath>

#include "files/path_text.hpp"
#include "veloran/command.hpp"

namespace veloran {

CommandArgs::CommandArgs(std::string command, Json object)
    : command_(std::move(command)), object_(std::move(object)) {}

// The raw bytes travel beside the JSON object. take_bytes hands them out the first time their key
// is asked for.
CommandArgs::CommandArgs(std::string command, Json object, std::string raw_key, Bytes raw_bytes)
    : command_(std::move(command)),
      object_(std::move(object)),
      raw_key_(std::move(raw_key)),
      raw_bytes_(std::move(raw_bytes)) {}

// kind_ only changes the wording of decoding errors, so a mismatch here names an operation rather
// than a command.
CommandArgs CommandArgs::for_window_operation(std::string operation, Json object) {
  CommandArgs args(std::move(operation), std::move(object));
  args.kind_ = "operation";
  return args;
}

// The shape is "invalid args `<key>` for <kind> `<command>`: <reason>". Both names pass through
// name_for_message.
Error CommandArgs::decoding_error(std::string_view key, std::string_view reason) const {
  return Error{"invalid args `" + name_for_message(key) + "` for " + kind_ + " `" +
               name_for_message(command_) + "`: " + std::string(reason)};
}

// A body that is not an object gives null for every key. The readers then report a missing field
// or treat the key as absent.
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
  // A missing key and an explicit JSON null both mean absent. Only a value of another type is an
  // error.
  if (value == nullptr || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return decoding_error(key, "expected a string or null");
  return std::optional<std::string>{value->get<std::string>()};
}

Result<std::uint64_t> CommandArgs::u64(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  // A signed integer passes only when non-negative: 5 gives 5, -1 fails.
  if (value->is_number_integer()) {
    const std::int64_t number = value->get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint64_t>(number);
    return decoding_error(key, "expected a non-negative integer");
  }
  if (value->is_number_float()) {
    // JavaScript sends whole numbers above 2^53 and some computed values as doubles.
    const double number = value->get<double>();
    // The round trip through uint64 rejects fractions, since 2.5 comes back as 2 and differs. The
    // upper bound keeps out values from 2^64 up.
    if (number >= 0 && number == static_cast<double>(static_cast<std::uint64_t>(number)) &&
        number < 18446744073709551616.0) {
      return static_cast<std::uint64_t>(number);
    }
  }
  // Strings, booleans, arrays and fractional or negative doubles all end here, with the same text
  // as a negative integer.
  return decoding_error(key, "expected a non-negative integer");
}

Result<bool> CommandArgs::boolean(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (!value->is_boolean()) return decoding_error(key, "expected a boolean");
  return value->get<bool>();
}

Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::optional<bool>{};
  if (!value->is_boolean()) return decoding_error(key, "expected a boolean or null");
  return std::optional<bool>{value->get<bool>()};
}

// Accepts any JSON number that is whole and lies within minimum..maximum, whether sent as an
// integer or a double. With 0..10, 3.0 gives 3, while 3.5 and 11 fail with the range text.
Result<std::optional<std::int64_t>> CommandArgs::optional_integer(std::string_view key,
                                                                  std::int64_t minimum,
                                                                  std::int64_t maximum) const {
  const Json* value = find(key);
  if (value == nullptr || value->is_null()) return std::optional<std::int64_t>{};
  const Error out_of_range =
      decoding_error(key, "expected an integer from " + std::to_string(minimum) + " to " +
                              std::to_string(maximum));
  // Compared as doubles first, so 1e300 or an unsigned 2^64 - 1 never reaches a conversion
  // that cannot hold it.
  if (!value->is_number()) return out_of_range;
  const double number = value->get<double>();
  if (std::trunc(number) != number || number < static_cast<double>(minimum) ||
      number > static_cast<double>(maximum)) {
    return out_of_range;
  }
  return std::optional<std::int64_t>{static_cast<std::int64_t>(number)};
}

// The cap counts bytes, not characters, so a character that takes several UTF-8 bytes uses several
// of them.
Result<std::string> CommandArgs::short_string(std::string_view key, std::size_t max_bytes) const {
  Result<std::string> text = string(key);
  // An error from string passes through unchanged; only a valid string can fail the length test.
  if (text && text->size() > max_bytes) {
    return decoding_error(key,
                          "expected a string of at most " + std::to_string(max_bytes) + " bytes");
  }
  return text;
}

Result<std::optional<std::string>> CommandArgs::optional_short_string(std::string_view key,
                                                                      std::size_t max_bytes) const {
  Result<std::optional<std::string>> text = optional_string(key);
  // An absent or null value stays valid whatever the cap.
  if (text && text->has_value() && (*text)->size() > max_bytes) {
    return decoding_error(key,
                          "expected a string of at most " + std::to_string(max_bytes) + " bytes");
  }
  return text;
}

Result<std::vector<std::string>> CommandArgs::strings(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return decoding_error(key, "missing field");
  if (!value->is_array()) return decoding_error(key, "expected an array of strings");
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const Json& item : *value) {
    // One non-string element rejects the whole array. An empty array gives an empty list.
    if (!item.is_string()) return decoding_error(key, "expected an array of strings");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

Result<Bytes> CommandArgs::take_bytes(std::string_view key) {
  // The raw bytes win over a JSON field of the same name, and only once. raw_key_ is cleared, so a
  // second call with that key falls back to the JSON object.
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
    // Each element must be a JSON integer from 0 to 255. So 256, -1 or 1.5 anywhere rejects the
    // whole array.
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
        item.get<std::int64_t>() > 255) {
      return decoding_error(key, "expected an array of bytes");
    }
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return bytes;
}

}  // namespace veloran
