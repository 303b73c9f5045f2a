// Window operation arguments from untrusted pages: every operation with wrong types, missing
// keys and huge values answers the bridge's decoding error instead of throwing.
#include "bridge/window_operation_args.hpp"

#include <gtest/gtest.h>

namespace veloran {
namespace {

// One case for the table test below: an operation name and its arguments, with the exact error
// text expected back.
struct Row {
  // Label printed with any failed expectation, so a broken case can be found among the rows.
  const char* why;
  const char* operation;
  // Arguments as a page would send them, so a row can carry any JSON shape, including arrays,
  // nulls and out-of-range numbers.
  Json args;
  // A non-null value is compared to the error text character by character, so wording or backtick
  // changes break these rows.
  const char* error;  // nullptr when the arguments are accepted
};

TEST(WindowOperationArgs, RejectsMistypedMissingAndHugeArguments) {
  // One byte past the text limit, so the label and title rows hit the size check exactly at its
  // edge; their messages spell out 4096, so they assume that value of kMaxWindowTextBytes.
  const std::string huge_text(kMaxWindowTextBytes + 1, 'x');
  const Row rows[] = {
      {"no arguments needed", "appVersion", Json::object(), nullptr},
      {"extra keys ignored", "listWindows", Json{{"x", 1}}, nullptr},
      {"printing takes no arguments", "print", Json::object(), nullptr},
      {"arguments not an object", "appName", Json::array(),
       "invalid args for operation `appName`: expected one JSON object"},
      {"unknown operation", "formatDisk", Json::object(), "Unknown window operation formatDisk."},
      {"label defaults to the caller", "windowInfo", Json::object(), nullptr},
      {"label null", "setFocus", Json{{"label", nullptr}}, nullptr},
      {"label mistyped", "close", Json{{"label", 5}},
       "invalid args `label` for operation `close`: expected a string or null"},
      {"label huge", "destroy", Json{{"label", huge_text}},
       "invalid args `label` for operation `destroy`: expected a string of at most 4096 bytes"},
      {"title missing", "setTitle", Json::object(),
       "invalid args `title` for operation `setTitle`: missing field"},
      {"title mistyped", "setTitle", Json{{"title", Json::array({1})}},
       "invalid args `title` for operation `setTitle`: expected a string"},
      {"title huge", "setTitle", Json{{"title", huge_text}},
       "invalid args `title` for operation `setTitle`: expected a string of at most 4096 bytes"},
      {"always-on-top needs its value", "setAlwaysOnTop", Json::object(),
       "invalid args `value` for operation `setAlwaysOnTop`: missing field"},
      {"always-on-top value mistyped", "setAlwaysOnTop", Json{{"value", "yes"}},
       "invalid args `value` for operation `setAlwaysOnTop`: expected a boolean"},
      {"close requests flag mistyped", "handleCloseRequests", Json{{"enabled", 1}},
       "invalid args `enabled` for operation `handleCloseRequests`: expected a boolean or null"},
      {"event name missing", "emit", Json{{"payload", 1}},
       "invalid args `name` for operation `emit`: missing field"},
      {"event name mistyped", "emit", Json{{"name", false}},
       "invalid args `name` for operation `emit`: expected a string"},
      {"minimal window", "createWindow", Json{{"label", "t"}, {"url", "index.html"}}, nullptr},
      {"window label missing", "createWindow", Json{{"url", "index.html"}},
       "invalid args `label` for operation `createWindow`: missing field"},
      {"numeric title", "createWindow", Json{{"label", "t"}, {"url", "u"}, {"title", 42}},
       "invalid args `title` for operation `createWindow`: expected a string or null"},
      {"url mistyped", "createWindow", Json{{"label", "t"}, {"url", Json::object()}},
       "invalid args `url` for operation `createWindow`: expected a string"},
      {"width as text", "createWindow", Json{{"label", "t"}, {"url", "u"}, {"width", "800"}},
       "invalid args `width` for operation `createWindow`: expected an integer from 1 to 32767"},
      {"width huge", "createWindow", Json{{"label", "t"}, {"url", "u"}, {"width", 1e300}},
       "invalid args `width` for operation `createWindow`: expected an integer from 1 to 32767"},
      {"height beyond int", "createWindow",
       Json{{"label", "t"}, {"url", "u"}, {"height", 18446744073709551615ULL}},
       "invalid args `height` for operation `createWindow`: expected an integer from 1 to 32767"},
      {"fractional minimum", "createWindow", Json{{"label", "t"}, {"url", "u"}, {"minWidth", 0.5}},
       "invalid args `minWidth` for operation `createWindow`: expected an integer from 0 to "
       "32767"},
      {"negative minimum", "createWindow", Json{{"label", "t"}, {"url", "u"}, {"minHeight", -1}},
       "invalid args `minHeight` for operation `createWindow`: expected an integer from 0 to "
       "32767"},
      {"parent mistyped", "createWindow", Json{{"label", "t"}, {"url", "u"}, {"parent", 3}},
       "invalid args `parent` for operation `createWindow`: expected a string or null"},
      {"focus mistyped", "createWindow", Json{{"label", "t"}, {"url", "u"}, {"focus", "no"}},
       "invalid args `focus` for operation `createWindow`: expected a boolean or null"},
  };
  // Rows run in order within one test, so a failed assertion in one row also hides the results of
  // the later rows.
  for (const Row& row : rows) {
    const Result<WindowOperation> read = read_window_operation(row.operation, row.args);
    if (row.error == nullptr) {
      // The ternary calls error() only on a failed result, so a success row prints its label with
      // an empty message rather than reading an error that is not there.
      EXPECT_TRUE(read.ok()) << row.why << ": " << (read.ok() ? "" : read.error());
    } else {
      // ASSERT stops the test here, so the next line never calls error() on a result that
      // succeeded.
      ASSERT_FALSE(read.ok()) << row.why;
      EXPECT_EQ(read.error(), row.error) << row.why;
    }
  }
}

TEST(WindowOperationArgs, CreateWindowKeepsGivenValuesAndFillsDefaults) {
  // The values given here replace each default, and minHeight is left out so its default can be
  // checked below.
  const Result<WindowOperation> full = read_window_operation(
      "createWindow", Json{{"label", "table"},
                           {"url", "index.html?analysisTable=1"},
                           {"title", "Table"},
                           {"width", 1200.0},  // a whole number sent as a double
                           {"height", 700},
                           {"minWidth", 400},
                           {"parent", "main"},
                           {"focus", false}});
  ASSERT_TRUE(full.ok()) << full.error();
  // std::get throws if the result holds another operation type, which would fail the test with an
  // exception rather than a plain mismatch.
  const auto& window = std::get<CreateWindowOperation>(*full);
  EXPECT_EQ(window.label, "table");
  EXPECT_EQ(window.url, "index.html?analysisTable=1");
  EXPECT_EQ(window.title, "Table");
  // 1200.0 arrives as a double but is accepted because it is whole, while 0.5 in the table above
  // is rejected.
  EXPECT_EQ(window.width, 1200);
  EXPECT_EQ(window.height, 700);
  EXPECT_EQ(window.min_width, 400);
  // minHeight was not sent, so this shows the default of 0, which is also the lower bound in the
  // minimum-size error text.
  EXPECT_EQ(window.min_height, 0);
  EXPECT_EQ(window.parent, "main");
  EXPECT_FALSE(window.focus);

  // parent is sent as an explicit null, which must end up the same as leaving the key out.
  const Result<WindowOperation> bare = read_window_operation(
      "createWindow", Json{{"label", "b"}, {"url", "u"}, {"parent", nullptr}});
  ASSERT_TRUE(bare.ok());
  const auto& defaults = std::get<CreateWindowOperation>(*bare);
  EXPECT_FALSE(defaults.title.has_value());
  EXPECT_FALSE(defaults.parent.has_value());
  // Without width or height the window gets 800 by 600, and without focus it takes focus.
  EXPECT_EQ(defaults.width, 800);
  EXPECT_EQ(defaults.height, 600);
  EXPECT_TRUE(defaults.focus);
}

TEST(WindowOperationArgs, EmitCarriesItsPayloadAndErrorsQuoteAShortName) {
  const Result<WindowOperation> emit =
      read_window_operation("emit", Json{{"name", "settings"}, {"payload", Json{{"a", 1}}}});
  ASSERT_TRUE(emit.ok());
  // The payload is kept as the JSON object that was sent, and is compared as a whole object.
  EXPECT_EQ(std::get<EmitOperation>(*emit).payload, (Json{{"a", 1}}));

  // The operation name is a million characters long and the arguments are just an empty Json. The
  // read must still fail, because the name matches no known operation.
  const Result<WindowOperation> unknown = read_window_operation(std::string(1'000'000, 'o'), {});
  ASSERT_FALSE(unknown.ok());
  // The error stays under 300 bytes even with this name, so the message cannot quote the whole
  // name back to the page.
  EXPECT_LT(unknown.error().size(), 300U);
}

}  // namespace
}  // namespace veloran
