// The dispatcher and argument decoding: exact names, decoding errors, raw byte arguments.
#include "veloran/dispatcher.hpp"

#include <gtest/gtest.h>

namespace veloran {
namespace {

// Runs one command to completion on the calling thread. dispatch only hands the work over, so the
// loop iterates the dispatcher's GLib context, blocking on each pass, until the reply callback has
// stored a result. If the reply were delivered inside dispatch itself, the loop would never run.
// The result is moved out of the optional and returned.
CommandResult dispatch_and_wait(const Dispatcher& dispatcher, CommandArgs args) {
  std::optional<CommandResult> outcome;
  dispatcher.dispatch(std::move(args), [&](CommandResult result) { outcome = std::move(result); });
  while (!outcome) g_main_context_iteration(dispatcher.context(), TRUE);
  return std::move(*outcome);
}

TEST(Dispatcher, UnknownNameFails) {
  Dispatcher dispatcher;
  dispatcher.add_blocking("read_wav_metadata",
                          [](CommandArgs&) { return CommandResult::json(Json(true)); });
  // The four names differ by one missing letter, by case, by a trailing space, or by being empty.
  // All of them miss, so lookup is an exact, case-sensitive match. The error embeds the name
  // unchanged, so the empty name yields two spaces between "command" and "not found".
  for (const char* name : {"read_wav_metadat", "READ_WAV_METADATA", "", "read_wav_metadata "}) {
    const CommandResult outcome = dispatch_and_wait(dispatcher, CommandArgs(name, Json::object()));
    ASSERT_TRUE(outcome.is_error()) << name;
    EXPECT_EQ(outcome.error_text(), "command " + std::string(name) + " not found");
  }
}

TEST(Dispatcher, BlockingHandlerRunsOffTheMainThreadAndRepliesOnIt) {
  Dispatcher dispatcher;
  // The handler records the thread it ran on. handler_thread is only read after dispatch_and_wait
  // has seen the reply on this thread, so the comparison shows the work ran elsewhere while the
  // result came back here.
  GThread* main_thread = g_thread_self();
  GThread* handler_thread = nullptr;
  dispatcher.add_blocking("echo", [&](CommandArgs& args) {
    handler_thread = g_thread_self();
    return CommandResult::json(Json(*args.string("path")));
  });
  const CommandResult outcome =
      dispatch_and_wait(dispatcher, CommandArgs("echo", Json{{"path", "/a.wav"}}));
  ASSERT_TRUE(outcome.is_json());
  EXPECT_EQ(outcome.json_value(), Json("/a.wav"));
  EXPECT_NE(handler_thread, main_thread);
}

TEST(Dispatcher, AsyncHandlerAnswersLater) {
  Dispatcher dispatcher;
  // The async handler returns at once and keeps only the Reply. The Reply is moved to the heap so
  // it outlives the handler. The idle callback invokes it once and returns G_SOURCE_REMOVE, after
  // which GLib runs the destroy notifier that deletes it.
  dispatcher.add_async("later", [](CommandArgs, Reply reply) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* pending = static_cast<Reply*>(data);
          (*pending)(CommandResult::error("dialog-cancelled"));
          return G_SOURCE_REMOVE;
        },
        new Reply(std::move(reply)), [](gpointer data) { delete static_cast<Reply*>(data); });
  });
  const CommandResult outcome = dispatch_and_wait(dispatcher, CommandArgs("later", Json::object()));
  ASSERT_TRUE(outcome.is_error());
  EXPECT_EQ(outcome.error_text(), "dialog-cancelled");
}

struct DecodeCase {
  const char* why;
  Json arguments;
  // why labels a failing row in the test output.
  const char* expected_error;  // nullptr when decoding succeeds
};

// Every failure text has the form "invalid args `key` for command `name`: reason". Arguments that
// are not an object report a missing field, not a type error.
TEST(CommandArgs, DecodesOrRejectsEachType) {
  const DecodeCase cases[] = {
      {"string present", Json{{"path", "x"}}, nullptr},
      {"string missing", Json::object(), "invalid args `path` for command `c`: missing field"},
      {"string mistyped", Json{{"path", 3}},
       "invalid args `path` for command `c`: expected a string"},
      {"arguments not an object", Json::array(),
       "invalid args `path` for command `c`: missing field"},
  };
  for (const DecodeCase& row : cases) {
    const CommandArgs args("c", row.arguments);
    const Result<std::string> path = args.string("path");
    if (row.expected_error == nullptr) {
      EXPECT_TRUE(path.ok()) << row.why;
    } else {
      ASSERT_FALSE(path.ok()) << row.why;
      EXPECT_EQ(path.error(), row.expected_error) << row.why;
    }
  }
}

TEST(CommandArgs, UnsignedIntegersMustBeNonNegativeWholeNumbers) {
  struct Row {
    Json value;
    bool accepted;
    std::uint64_t expected;
  };
  // Accepted values run from zero up to the largest std::uint64_t. A double is accepted only when
  // it has no fraction. Negatives, fractions, strings and null are refused.
  const Row rows[] = {
      {Json(0), true, 0},
      {Json(2000000), true, 2000000},
      {Json(18446744073709551615ULL), true, 18446744073709551615ULL},
      {Json(9007199254740992.0), true, 9007199254740992ULL},  // a double holding a whole number
      {Json(-1), false, 0},
      {Json(1.5), false, 0},
      {Json("12"), false, 0},
      {Json(nullptr), false, 0},
  };
  for (const Row& row : rows) {
    const Result<std::uint64_t> value = CommandArgs("c", Json{{"n", row.value}}).u64("n");
    EXPECT_EQ(value.ok(), row.accepted) << row.value.dump();
    // The value is compared only when both the row and the result say accepted. A wrongly refused
    // row then fails once, on ok(), without dereferencing an error Result.
    if (row.accepted && value.ok()) {
      EXPECT_EQ(*value, row.expected) << row.value.dump();
    }
  }
}

TEST(CommandArgs, OptionalStringsAndBooleans) {
  // For optional_string, a null value and an absent key both give an ok Result holding an empty
  // optional. boolean refuses a string with a type error rather than converting it.
  const CommandArgs args("c", Json{{"path", nullptr}, {"saveAs", true}, {"other", "yes"}});
  EXPECT_FALSE(args.optional_string("path")->has_value());
  EXPECT_FALSE(args.optional_string("absent")->has_value());
  EXPECT_EQ(args.optional_string("other")->value(), "yes");
  EXPECT_TRUE(*args.boolean("saveAs"));
  EXPECT_EQ(args.boolean("other").error(),
            "invalid args `other` for command `c`: expected a boolean");
}

TEST(CommandArgs, ByteArraysFromJsonOrRawBytes) {
  // From JSON, every element must be an integer from 0 to 255. A value above 255, a negative, a
  // non-number, or a value that is not an array all give the same error text.
  CommandArgs json_form("save", Json{{"bytes", Json::array({0, 127, 255})}});
  EXPECT_EQ(*json_form.take_bytes("bytes"), (Bytes{0, 127, 255}));

  CommandArgs empty_form("save", Json{{"bytes", Json::array()}});
  EXPECT_TRUE(empty_form.take_bytes("bytes")->empty());

  for (const Json& bad : {Json::array({256}), Json::array({-1}), Json::array({"a"}), Json("x")}) {
    CommandArgs args("save", Json{{"bytes", bad}});
    EXPECT_EQ(args.take_bytes("bytes").error(),
              "invalid args `bytes` for command `save`: expected an array of bytes")
        << bad.dump();
  }

  // Raw bytes are passed to the constructor under the name "bytes", and the JSON itself has no
  // such key. take_bytes still returns them, so raw bytes stand in for the JSON field of that
  // name.
  CommandArgs raw_form("save", Json{{"path", "/x.wav"}}, "bytes", Bytes{1, 2, 3});
  EXPECT_EQ(*raw_form.take_bytes("bytes"), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace veloran
