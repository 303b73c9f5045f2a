// The command body decoder: plain JSON, the length-prefixed form with raw bytes, and the
// truncated or malformed bodies a page can send.
#include "bridge/command_body.hpp"

#include <gtest/gtest.h>

#include <string>

#include "veloran/guarded_call.hpp"

namespace veloran {
namespace {

// A raw-form body: little-endian JSON length, the JSON, then the raw bytes.
std::string raw_body(std::uint32_t declared_length, const std::string& json,
                     const std::string& raw) {
  // The prefix comes from declared_length, not from json's size, so rows can state a length the
  // body does not have; for example, 2 becomes the bytes 02 00 00 00.
  std::string body;
  for (int i = 0; i < 4; ++i) body += static_cast<char>((declared_length >> (8 * i)) & 0xff);
  return body + json + raw;
}

// "save" is the command name that the error texts quote.
Result<CommandArgs> parse(const char* raw_key, const std::string& body) {
  return parse_command_body("save", raw_key, reinterpret_cast<const std::uint8_t*>(body.data()),
                            body.size());
}

TEST(CommandBody, DecodesOrRejectsEachShape) {
  // A null pointer with size zero is rejected, as the empty body below is.
  EXPECT_FALSE(parse_command_body("save", nullptr, nullptr, 0).ok());  // no body at all
  const std::string not_object = "invalid args for command `save`: expected one JSON object";
  struct Row {
    const char* why;
    const char* raw_key;
    std::string body;
    std::string error;  // empty when the body decodes
  };
  // In the raw rows the first four bytes are the JSON length. Three bytes in all cannot hold it,
  // 0xffffffff runs past the two bytes that follow, and a well-formed "null" fails the same object
  // check as the plain form.
  const Row rows[] = {
      {"plain object", nullptr, R"({"path":"/a.wav"})", ""},
      {"empty body", nullptr, "", not_object},
      {"array", nullptr, "[1,2]", not_object},
      {"truncated JSON", nullptr, R"({"path":"/a.w)", not_object},
      {"not UTF-8 JSON", nullptr, std::string("\xff\xfe\0", 3), not_object},
      {"raw form", "bytes", raw_body(2, "{}", "\x01\x02"), ""},
      {"raw form shorter than its length prefix", "bytes", std::string("\x01\0\0", 3),
       "The command body is truncated."},
      {"raw form length past the end", "bytes", raw_body(0xffffffff, "{}", ""),
       "The command body is truncated."},
      {"raw form JSON not an object", "bytes", raw_body(4, "null", "xyz"), not_object},
  };
  for (const Row& row : rows) {
    const Result<CommandArgs> args = parse(row.raw_key, row.body);
    if (row.error.empty()) {
      EXPECT_TRUE(args.ok()) << row.why;
    } else {
      // ASSERT ends the test here, so error() is read only from a failed result.
      ASSERT_FALSE(args.ok()) << row.why;
      EXPECT_EQ(args.error(), row.error) << row.why;
    }
  }
}

TEST(CommandBody, RawBytesBecomeTheNamedArgument) {
  // 15 is the length of {"path":"/a"} plus its two trailing spaces, so whitespace inside the
  // declared length is accepted and the raw bytes start right after it. The raw part is built with
  // an explicit size so its NUL byte is kept.
  Result<CommandArgs> args =
      parse("bytes", raw_body(15, R"({"path":"/a"}  )", std::string("\0\xff", 2)));
  ASSERT_TRUE(args.ok()) << args.error();
  EXPECT_EQ(*args->string("path"), "/a");
  // The raw bytes are reached under the name given as raw_key, not through the JSON.
  Result<Bytes> raw = args->take_bytes("bytes");
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(*raw, (Bytes{0x00, 0xff}));
}

TEST(GuardedCall, TurnsAnyExceptionIntoFalseAndALogLine) {
  EXPECT_TRUE(run_guarded("Nothing", [] {}));
  testing::internal::CaptureStderr();
  // Json(5).get<std::string>() throws the JSON library's type_error. The log checks below show
  // each failure is written as "Veloran: <what> failed: " followed by the exception's text, or by
  // "an exception of unknown type" for a thrown int.
  EXPECT_FALSE(
      run_guarded("A window operation", [] { static_cast<void>(Json(5).get<std::string>()); }));
  EXPECT_FALSE(run_guarded("A command", [] { throw 42; }));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Veloran: A window operation failed: [json.exception.type_error"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Veloran: A command failed: an exception of unknown type"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace veloran
