// libFuzzer target for the command body decoder. The first input byte chooses the plain or
// the raw-bytes form; the rest is the body. Any body must decode to an object with the raw
// bytes that follow its JSON, or answer one of the decoder's two texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bridge/command_body.hpp"

namespace {

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "command_body_fuzz: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool raw_form = (data[0] & 1) != 0;
  const std::uint8_t* body = data + 1;
  const std::size_t body_size = size - 1;
  veloran::Result<veloran::CommandArgs> args =
      veloran::parse_command_body("save", raw_form ? "bytes" : nullptr, body, body_size);
  if (!args.ok()) {
    if (args.error() != "The command body is truncated." &&
        args.error() != "invalid args for command `save`: expected one JSON object") {
      fail("unexpected error: " + args.error());
    }
    if (!raw_form && args.error() == "The command body is truncated.") fail("plain body truncated");
    return 0;
  }
  if (!args->object().is_object()) fail("arguments are not an object");
  if (raw_form) {
    const std::size_t json_size =
        static_cast<std::size_t>(body[0]) | (static_cast<std::size_t>(body[1]) << 8) |
        (static_cast<std::size_t>(body[2]) << 16) | (static_cast<std::size_t>(body[3]) << 24);
    veloran::Result<veloran::Bytes> raw = args->take_bytes("bytes");
    if (!raw.ok() || raw->size() != body_size - 4 - json_size) fail("raw bytes lost");
  }
  return 0;
}
