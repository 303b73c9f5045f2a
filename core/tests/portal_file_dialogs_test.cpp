// The portal file chooser client against the fake portal on a private session bus: the options
// each dialog sends, how each kind of answer is read, and when the fallback chooser takes over.
#include "dialogs/portal_file_dialogs.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/file_filter_glob.hpp"

namespace veloran {
namespace {

using Answer = Result<std::optional<std::string>>;
// Plain (unordered) JSON: the log's option order is the fake's business.
using LogJson = nlohmann::json;

// kTable has two extensions, so its single filter carries two patterns.
const FileFilter kWave{"Wave audio", {"wav"}};
const FileFilter kTable{"Table CSV", {"csv", "txt"}};

// Runs the main context until `done` holds; false when it still does not after 30 s.
bool run_until(const std::function<bool()>& done) {
  bool timed_out = false;
  // A 30 s guard on the default context sets `timed_out`. Without it, a dialog that never answers
  // would block the loop forever.
  const guint guard = g_timeout_add_seconds(
      30,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  while (!done() && !timed_out) g_main_context_iteration(nullptr, TRUE);
  // A fired guard has already removed itself by returning G_SOURCE_REMOVE, and GLib warns when
  // asked to remove a source that no longer exists.
  if (!timed_out) g_source_remove(guard);
  // done() is checked once more so that a condition that became true in the last iteration still
  // counts.
  return done();
}

Answer wait_for(const std::function<void(DialogAnswer)>& call) {
  std::optional<Answer> answer;
  // The callback may run inside the call, as RecordingDialogs does, or later from the main loop.
  // Either way the loop stops once `answer` holds a value.
  call([&](Answer outcome) { answer.emplace(std::move(outcome)); });
  if (!run_until([&] { return answer.has_value(); })) {
    return Error{"test: the dialog never answered"};
  }
  return std::move(*answer);
}

// Records the requests that reach it and answers each at once with a recognisable path.
class RecordingDialogs final : public FileDialogs {
 public:
  void choose_folder(DialogAnswer answer) override {
    calls.emplace_back("folder");
    answer(std::optional<std::string>("/fallback/folder"));
  }
  void open_file(const FileFilter& filter, DialogAnswer answer) override {
    calls.push_back("open " + filter.name);
    answer(std::optional<std::string>("/fallback/open"));
  }
  void save_file(const FileFilter& filter, const std::string& default_name,
                 DialogAnswer answer) override {
    calls.push_back("save " + filter.name + " " + default_name);
    answer(std::optional<std::string>("/fallback/save"));
  }
  std::vector<std::string> calls;
};

class PortalFileDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A private bus, so the fake portal cannot collide with a real one. g_test_dbus_up points this
    // process's session bus address at it.
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    // The folder holds the fake's queue of answers and its log of calls.
    gchar* dir = g_dir_make_tmp("veloran-portal-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    // Copied into a path first, because the GLib string is freed next.
    dir_ = dir;
    g_free(dir);
  }

  void TearDown() override {
    if (portal_ != nullptr) {
      // The fake is stopped and reaped before the bus it is connected to goes down.
      g_subprocess_send_signal(portal_, SIGTERM);
      g_subprocess_wait(portal_, nullptr, nullptr);
      g_object_unref(portal_);
    }
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
    std::filesystem::remove_all(dir_);
  }

  // Starts the fake portal with its queue of answers and waits until it owns the name.
  void start_fake_portal(const LogJson& queue) {
    // The queue is written before the fake starts. The fake answers incoming calls with its
    // entries, one per call.
    std::ofstream(dir_ / "queue.json") << queue.dump();
    const std::string script = VELORAN_SOURCE_DIR "/tests/fake-portal/fake_portal.py";
    const std::string queue_path = (dir_ / "queue.json").string();
    const std::string log_path = (dir_ / "log.jsonl").string();
    GError* error = nullptr;
    portal_ =
        g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "/usr/bin/python3", script.c_str(),
                         "--queue", queue_path.c_str(), "--log", log_path.c_str(), nullptr);
    ASSERT_NE(portal_, nullptr) << error->message;
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(portal_));
    // A blocking read. If the fake exits without printing, the read yields null and the check
    // below fails.
    gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    const std::string first_line = line != nullptr ? line : "";
    g_free(line);
    g_object_unref(lines);
    ASSERT_EQ(first_line, "ready") << "the fake portal did not start";
  }

  // log.jsonl holds one JSON record per call, in the order the calls reached the fake.
  [[nodiscard]] std::vector<LogJson> logged_calls() const {
    std::vector<LogJson> calls;
    std::ifstream log(dir_ / "log.jsonl");
    for (std::string line; std::getline(log, line);) calls.push_back(LogJson::parse(line));
    return calls;
  }

  GTestDBus* bus_ = nullptr;
  GSubprocess* portal_ = nullptr;
  std::filesystem::path dir_;
};

// Each letter becomes a bracket holding both of its cases, so the dialog matches the extension in
// any case.
TEST(CaseInsensitiveGlob, BracketsEveryLetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"wav", "*.[wW][aA][vV]"},
      {"WaV", "*.[wW][aA][vV]"},  // upper-case input gives the same pattern
      {"mp3", "*.[mM][pP]3"},     // digits stay as they are
  };
  for (const auto& [extension, pattern] : cases) {
    EXPECT_EQ(case_insensitive_glob(extension), pattern) << extension;
  }
}

struct OptionsCase {
  const char* why;
  std::function<void(PortalFileDialogs&, DialogAnswer)> call;
  const char* method;
  // The handle token differs on every call, so it is checked separately.
  LogJson options;  // everything sent except the per-call handle token
};

TEST_F(PortalFileDialogsTest, SendsEachDialogsOptions) {
  // A filter in the portal's shape: a name and a list of (kind, pattern) pairs, where kind 0 marks
  // a glob pattern.
  const LogJson wave_filter = {"Wave audio", {{0, "*.[wW][aA][vV]"}}};
  const LogJson table_filter = {"Table CSV", {{0, "*.[cC][sS][vV]"}, {0, "*.[tT][xX][tT]"}}};
  const OptionsCase cases[] = {
      {"open a WAV file",
       [](PortalFileDialogs& d, DialogAnswer a) { d.open_file(kWave, a); },
       "OpenFile",
       {{"modal", true},
        {"filters", LogJson::array({wave_filter})},
        {"current_filter", wave_filter}}},
      {"open a table: one pattern per extension",
       [](PortalFileDialogs& d, DialogAnswer a) { d.open_file(kTable, a); },
       "OpenFile",
       {{"modal", true},
        {"filters", LogJson::array({table_filter})},
        {"current_filter", table_filter}}},
      {"save a WAV file with its default name",
       [](PortalFileDialogs& d, DialogAnswer a) { d.save_file(kWave, "Veloran_file.wav", a); },
       "SaveFile",
       {{"modal", true},
        {"filters", LogJson::array({wave_filter})},
        {"current_filter", wave_filter},
        {"current_name", "Veloran_file.wav"}}},
      {"choose a folder: OpenFile in directory mode, no filter",
       [](PortalFileDialogs& d, DialogAnswer a) { d.choose_folder(a); },
       "OpenFile",
       {{"modal", true}, {"directory", true}}},
  };
  // One queued answer per case, each with a URI numbered by the case's index, so each answer can
  // be matched to its case.
  LogJson queue = LogJson::array();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    queue.push_back({{"uris", {"file:///tmp/chosen" + std::to_string(i)}}});
  }
  start_fake_portal(queue);

  // Without a fallback, every request here must be served by the fake.
  PortalFileDialogs dialogs(nullptr);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Requests go one at a time, each waited for before the next, so the log's order matches the
    // cases' order.
    const Answer answer = wait_for([&](DialogAnswer a) { cases[i].call(dialogs, std::move(a)); });
    ASSERT_TRUE(answer.ok()) << cases[i].why << ": " << answer.error();
    EXPECT_EQ(*answer, "/tmp/chosen" + std::to_string(i)) << cases[i].why;
  }

  const std::vector<LogJson> calls = logged_calls();
  ASSERT_EQ(calls.size(), std::size(cases));
  std::set<std::string> tokens;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Copied, because the token is erased before the comparison.
    LogJson options = calls[i]["options"];
    ASSERT_TRUE(options.contains("handle_token")) << cases[i].why;
    tokens.insert(options["handle_token"].get<std::string>());
    options.erase("handle_token");
    EXPECT_EQ(calls[i]["method"], cases[i].method) << cases[i].why;
    // Every dialog sends an empty title.
    EXPECT_EQ(calls[i]["title"], "") << cases[i].why;
    EXPECT_EQ(options, cases[i].options) << cases[i].why;
  }
  // Two equal tokens would collapse into one entry and shrink the set below the number of calls.
  EXPECT_EQ(tokens.size(), std::size(cases)) << "each request needs its own handle token";
}

struct ResponseCase {
  const char* why;
  LogJson portal_answer;
  std::optional<std::string> path;  // expected path when the answer is not an error
  const char* error;                // expected error text, or nullptr
  bool error_is_prefix = false;     // the rest is GLib's own (possibly translated) message
};

TEST_F(PortalFileDialogsTest, ReadsEachKindOfAnswer) {
  const ResponseCase cases[] = {
      {"escaped and non-ASCII URI",
       {{"uris", {"file:///tmp/a%20b/R%C3%A9c.wav"}}},
       "/tmp/a b/Réc.wav",
       nullptr},
      {"only the first of several URIs counts",
       {{"uris", {"file:///one.wav", "file:///two.wav"}}},
       "/one.wav",
       nullptr},
      {"cancelled", {{"cancel", true}}, std::nullopt, nullptr},
      {"ended another way",
       {{"response", 2}},
       std::nullopt,
       "The file dialog ended without a choice (portal response 2)."},
      {"success without a file",
       {{"uris", LogJson::array()}},
       std::nullopt,
       "The file dialog answered without a file."},
      {"not a local file",
       {{"uris", {"https://example.org/a.wav"}}},
       std::nullopt,
       "The file dialog answered an address that is not a local file: ",
       true},
      {"the portal refuses the call",
       {{"error", "org.freedesktop.DBus.Error.AccessDenied"}, {"message", "Not allowed here"}},
       std::nullopt,
       "The file dialog could not be shown: Not allowed here"},
  };
  // The queue follows the case order, and each open_file call below takes the next answer.
  LogJson queue = LogJson::array();
  for (const ResponseCase& row : cases) queue.push_back(row.portal_answer);
  start_fake_portal(queue);

  PortalFileDialogs dialogs(nullptr);
  for (const ResponseCase& row : cases) {
    const Answer answer = wait_for([&](DialogAnswer a) { dialogs.open_file(kWave, std::move(a)); });
    if (row.error != nullptr) {
      ASSERT_FALSE(answer.ok()) << row.why;
      // For these cases only the fixed start of the message is checked. The message must also be
      // strictly longer, so GLib's part is not empty.
      if (row.error_is_prefix) {
        EXPECT_TRUE(answer.error().starts_with(row.error)) << row.why << ": " << answer.error();
        EXPECT_GT(answer.error().size(), std::string_view(row.error).size()) << row.why;
      } else {
        EXPECT_EQ(answer.error(), row.error) << row.why;
      }
    } else {
      ASSERT_TRUE(answer.ok()) << row.why << ": " << answer.error();
      EXPECT_EQ(*answer, row.path) << row.why;
    }
  }
}

// All three requests are in flight before any is answered, so each answer must reach the request
// it belongs to.
TEST_F(PortalFileDialogsTest, ConcurrentRequestsEachGetTheirOwnAnswer) {
  // The fake names each answer after the token of the call it answers, whatever their order.
  const LogJson by_token = {{"uris", {"file:///tmp/{handle_token}"}}};
  start_fake_portal({by_token, by_token, by_token});
  PortalFileDialogs dialogs(nullptr);
  std::vector<Answer> answers;
  // One callback is shared by all three requests, and it stores answers in arrival order.
  const DialogAnswer keep = [&](Answer a) { answers.push_back(std::move(a)); };
  dialogs.open_file(kWave, keep);
  dialogs.save_file(kWave, "x.wav", keep);
  dialogs.choose_folder(keep);
  ASSERT_TRUE(run_until([&] { return answers.size() == 3; }));

  // Multisets compare without order. Each path must equal "/tmp/" plus the token of one logged
  // call, so the test holds whatever order the answers arrive in.
  std::multiset<std::string> answered;
  for (const Answer& answer : answers) {
    ASSERT_TRUE(answer.ok()) << answer.error();
    ASSERT_TRUE(answer->has_value());
    answered.insert(**answer);
  }
  std::multiset<std::string> expected;
  for (const LogJson& call : logged_calls()) {
    expected.insert("/tmp/" + call["options"]["handle_token"].get<std::string>());
  }
  EXPECT_EQ(answered, expected);
}

TEST_F(PortalFileDialogsTest, WithoutAPortalTheFallbackServesTheSameRequest) {
  // Nobody owns the portal's name on this bus.
  RecordingDialogs fallback;
  // No fake is started, so nobody owns the portal's name and every request falls to `fallback`.
  PortalFileDialogs dialogs(&fallback);
  const Answer folder = wait_for([&](DialogAnswer a) { dialogs.choose_folder(std::move(a)); });
  const Answer open = wait_for([&](DialogAnswer a) { dialogs.open_file(kTable, std::move(a)); });
  const Answer save =
      wait_for([&](DialogAnswer a) { dialogs.save_file(kWave, "Veloran_file.wav", std::move(a)); });
  // The fallback receives the same filter and default name that the portal would have received.
  EXPECT_EQ(fallback.calls, (std::vector<std::string>{"folder", "open Table CSV",
                                                      "save Wave audio Veloran_file.wav"}));
  ASSERT_TRUE(folder.ok() && open.ok() && save.ok());
  EXPECT_EQ(*folder, "/fallback/folder");
  EXPECT_EQ(*open, "/fallback/open");
  EXPECT_EQ(*save, "/fallback/save");

  // With neither a portal nor a fallback, the request fails with a fixed message.
  PortalFileDialogs alone(nullptr);
  const Answer refused = wait_for([&](DialogAnswer a) { alone.open_file(kWave, std::move(a)); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "No file dialog is available in this program.");
}

TEST_F(PortalFileDialogsTest, APortalWithoutAFileChooserCountsAsNone) {
  // A portal that lacks the file chooser method is treated like no portal, and the fallback takes
  // over.
  start_fake_portal({{{"error", "org.freedesktop.DBus.Error.UnknownMethod"}}});
  RecordingDialogs fallback;
  PortalFileDialogs dialogs(&fallback);
  const Answer answer = wait_for([&](DialogAnswer a) { dialogs.open_file(kWave, std::move(a)); });
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, "/fallback/open");
  // The fallback is asked exactly once, with the filter of the original request.
  EXPECT_EQ(fallback.calls, std::vector<std::string>{"open Wave audio"});
}

TEST(PortalFileDialogsWithoutBus, TheFallbackServesTheRequest) {
  // Copied into a std::string at once, because the pointer g_getenv returns may not survive the
  // g_setenv call.
  const gchar* saved = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> previous =
      saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  // The socket path cannot exist, so connecting to the session bus fails.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veloran-test-bus", TRUE);

  RecordingDialogs fallback;
  PortalFileDialogs dialogs(&fallback);
  const Answer answer = wait_for([&](DialogAnswer a) { dialogs.choose_folder(std::move(a)); });
  // Without a bus and without a fallback, the refusal matches the one given when no portal owns
  // the name.
  PortalFileDialogs alone(nullptr);
  const Answer refused = wait_for([&](DialogAnswer a) { alone.choose_folder(std::move(a)); });

  // The address is restored before any assertion, so a failing check cannot leave the broken
  // address for later tests.
  if (previous) {
    g_setenv("DBUS_SESSION_BUS_ADDRESS", previous->c_str(), TRUE);
  } else {
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, "/fallback/folder");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "No file dialog is available in this program.");
}

}  // namespace
}  // namespace veloran
