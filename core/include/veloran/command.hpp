// The shapes that cross the command bridge: the arguments of one call and its outcome.
// Nothing here knows about windows or threads; the dispatcher and the transports do.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "veloran/result.hpp"

namespace veloran {

// Leaves elements that are created without a value uninitialised, so a buffer that a read or a
// conversion is about to overwrite is not zero-filled first: for a range response of 16 MB
// that zeroing pass costs about as much as reading the file. Elements given a value, and
// containers built from ranges or lists, behave as with std::allocator.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  using std::allocator<T>::allocator;
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  template <class U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T>&>(*this),
                                                        place, std::forward<Args>(args)...);
  }
};

// `Bytes(n)` and `resize(n)` leave the new bytes unset: fill them before reading them.
using Bytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;
// Ordered so that records keep their fields in the order they were inserted when serialised.
using Json = nlohmann::ordered_json;

// The outcome of one command: a JSON value, raw bytes, or an error text.
class CommandResult {
 public:
  static CommandResult json(Json value) { return CommandResult(std::move(value)); }
  static CommandResult bytes(Bytes data) { return CommandResult(std::move(data)); }
  static CommandResult error(std::string text) { return CommandResult(Error{std::move(text)}); }

  [[nodiscard]] bool is_json() const { return std::holds_alternative<Json>(state_); }
  [[nodiscard]] bool is_bytes() const { return std::holds_alternative<Bytes>(state_); }
  [[nodiscard]] bool is_error() const { return std::holds_alternative<Error>(state_); }
  [[nodiscard]] const Json& json_value() const { return std::get<Json>(state_); }
  [[nodiscard]] const Bytes& bytes_value() const { return std::get<Bytes>(state_); }
  [[nodiscard]] Bytes& bytes_value() { return std::get<Bytes>(state_); }
  [[nodiscard]] const std::string& error_text() const { return std::get<Error>(state_).text; }

 private:
  explicit CommandResult(Json value) : state_(std::move(value)) {}
  explicit CommandResult(Bytes data) : state_(std::move(data)) {}
  explicit CommandResult(Error error) : state_(std::move(error)) {}
  std::variant<Json, Bytes, Error> state_;
};

// The named arguments of one call: a JSON object, plus at most one byte-array argument that
// travelled as raw bytes beside the JSON text (so large saves need no giant JSON arrays).
// Each accessor fails with the bridge's decoding error when the key is missing or mistyped:
// "invalid args `KEY` for command `NAME`: REASON" (or "for operation" for window operations).
class CommandArgs {
 public:
  CommandArgs(std::string command, Json object);
  CommandArgs(std::string command, Json object, std::string raw_key, Bytes raw_bytes);
  // The arguments of a window operation: the same readers, named "operation" in their errors.
  static CommandArgs for_window_operation(std::string operation, Json object);

  [[nodiscard]] Result<std::string> string(std::string_view key) const;
  // null (or an absent key) gives nullopt.
  [[nodiscard]] Result<std::optional<std::string>> optional_string(std::string_view key) const;
  [[nodiscard]] Result<std::uint64_t> u64(std::string_view key) const;
  [[nodiscard]] Result<bool> boolean(std::string_view key) const;
  // null (or an absent key) gives nullopt.
  [[nodiscard]] Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  // A whole number within [minimum, maximum]; null (or an absent key) gives nullopt.
  [[nodiscard]] Result<std::optional<std::int64_t>> optional_integer(std::string_view key,
                                                                     std::int64_t minimum,
                                                                     std::int64_t maximum) const;
  // A string of at most `max_bytes` bytes, for texts handed to the window system.
  [[nodiscard]] Result<std::string> short_string(std::string_view key, std::size_t max_bytes) const;
  [[nodiscard]] Result<std::optional<std::string>> optional_short_string(
      std::string_view key, std::size_t max_bytes) const;
  [[nodiscard]] Result<std::vector<std::string>> strings(std::string_view key) const;
  // A JSON array of integers 0..255, or the raw bytes sent beside the JSON. The raw form is
  // moved out, so call it once.
  [[nodiscard]] Result<Bytes> take_bytes(std::string_view key);

  [[nodiscard]] const std::string& command() const { return command_; }
  [[nodiscard]] const Json& object() const { return object_; }

 private:
  [[nodiscard]] Error decoding_error(std::string_view key, std::string_view reason) const;
  [[nodiscard]] const Json* find(std::string_view key) const;

  std::string command_;
  const char* kind_ = "command";
  Json object_;
  std::optional<std::string> raw_key_;
  Bytes raw_bytes_;
};

}  // namespace veloran
