// The application's side of the fast command path: command calls that a page sends as user
// messages through the web-process extension, checked like window operations (an internal page,
// the window's bridge token), dispatched like calls over the internal origin, and answered with
// byte results in shared memory (one file descriptor) instead of WebKit's 8 KiB pieces. A raw
// argument arrives the same way, in a sealed memory file. A sample range is checked here and read
// by the extension itself, straight into the page's memory.
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "bridge/command_body.hpp"
#include "bridge/sealed_memory_file.hpp"
#include "host/host.hpp"
#include "veloran/guarded_call.hpp"
#include "wav/wav_commands.hpp"
#include "wav/wav_reader.hpp"
#include "web_extension/fast_invoke_protocol.hpp"

namespace veloran {
namespace {

using namespace fast_invoke;

void send_text(WebKitUserMessage* message, const char* kind, const std::string& text) {
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(kind, g_variant_new_string(text.c_str())));
}

struct BytesAnswer {
  WebKitUserMessage* message;
  Bytes bytes;
  Result<int> fd = Error{""};
};

void copy_in_thread(GTask* /*task*/, gpointer /*source*/, gpointer data, GCancellable*) {
  auto* answer = static_cast<BytesAnswer*>(data);
  // Filling the pages costs about as much as the read itself, so it runs here on the worker
  // thread and does not hold up the windows.
  answer->fd = sealed_memory_file(answer->bytes);
  answer->bytes = Bytes();
}

void send_bytes_answer(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto* answer = static_cast<BytesAnswer*>(g_task_get_task_data(G_TASK(result)));
  if (!answer->fd) {
    send_text(answer->message, kErrorAnswer, answer->fd.error());
    return;
  }
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&answer->fd.value(), 1);  // takes the fd
  webkit_user_message_send_reply(answer->message,
                                 webkit_user_message_new_with_fd_list(kBytesAnswer, nullptr, fds));
  g_object_unref(fds);
}

void answer_call(WebKitUserMessage* message, CommandResult outcome) {
  if (outcome.is_error()) {
    send_text(message, kErrorAnswer, outcome.error_text());
  } else if (outcome.is_bytes()) {
    auto* answer = new BytesAnswer{g_object_ref(message), std::move(outcome.bytes_value())};
    GTask* task = g_task_new(nullptr, nullptr, send_bytes_answer, nullptr);
    g_task_set_task_data(task, answer, [](gpointer data) {
      auto* owned = static_cast<BytesAnswer*>(data);
      g_object_unref(owned->message);
      delete owned;
    });
    g_task_run_in_thread(task, copy_in_thread);
    g_object_unref(task);
  } else {
    send_text(message, kJsonAnswer, outcome.json_value().dump());
  }
}

// A sample range goes through every check of read_wav_sample_range_f32 here, off the main
// thread, and the file's descriptor travels to the extension with the checked range: the read and
// the conversion then happen in the web process, into the array the page receives.
void start_range_call(WebKitUserMessage* message, CommandArgs& args) {
  Result<SampleRangeRequest> request = sample_range_request(args);
  if (!request) {
    send_text(message, kErrorAnswer, request.error());
    return;
  }
  auto source = std::make_shared<std::optional<WavRangeSource>>();
  g_object_ref(message);
  run_off_main_thread(
      g_main_context_default(),
      [request = std::move(request).value(), source]() {
        Result<WavRangeSource> opened =
            open_wav_range(request.path, request.start_sample, request.sample_count);
        if (!opened) return CommandResult::error(opened.error());
        *source = *opened;
        return CommandResult::json(nullptr);
      },
      [message, source](CommandResult outcome) {
        if (source->has_value()) {
          const WavRangeSource& checked = source->value();
          GUnixFDList* fds = g_unix_fd_list_new_from_array(&checked.fd, 1);  // takes the fd
          webkit_user_message_send_reply(
              message, webkit_user_message_new_with_fd_list(
                           kWavRangeAnswer, pack_wav_range(checked.metadata, checked.range), fds));
          g_object_unref(fds);
        } else {
          send_text(message, kErrorAnswer, outcome.error_text());
        }
        g_object_unref(message);
      });
}

// The bytes of a call's raw argument, from the one sealed memory file sent along.
Result<Bytes> raw_argument(WebKitUserMessage* message) {
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1) {
    return Error{"The shared argument is missing."};
  }
  const int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return Error{"The shared argument is missing."};
  Result<Bytes> bytes = read_sealed_memory_file(fd);
  close(fd);
  return bytes;
}

void start_call(AppWindow& window, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const bool with_bytes =
      std::strcmp(webkit_user_message_get_name(message), kInvokeWithBytesMessage) == 0;
  const char* layout = with_bytes ? kInvokeWithBytesLayout : kInvokeLayout;
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(layout))) {
    send_text(message, kErrorAnswer, kRefusedCallerText);
    return;
  }
  const char* token = nullptr;
  const char* command = nullptr;
  const char* args_json = nullptr;
  const char* raw_key = nullptr;
  if (with_bytes) {
    g_variant_get(parameters, "(&s&s&s&s)", &token, &command, &args_json, &raw_key);
  } else {
    g_variant_get(parameters, "(&s&s&s)", &token, &command, &args_json);
  }
  // The token is known only to the bridge script of this window's own top-level page.
  if (!is_internal_address(webkit_web_view_get_uri(window.view)) || token != window.bridge_token) {
    send_text(message, kErrorAnswer, kRefusedCallerText);
    return;
  }
  Result<Bytes> raw = with_bytes ? raw_argument(message) : Result<Bytes>(Bytes());
  if (!raw) {
    send_text(message, kErrorAnswer, raw.error());
    return;
  }
  Result<CommandArgs> args =
      parse_command_arguments(command, args_json, raw_key, std::move(raw).value());
  if (!args.ok()) {
    send_text(message, kErrorAnswer, args.error());
    return;
  }
  if (std::strcmp(command, "read_wav_sample_range_f32") == 0) {
    start_range_call(message, args.value());
    return;
  }
  g_object_ref(message);
  window.host->dispatcher().dispatch(std::move(args).value(), [message](CommandResult outcome) {
    if (!run_guarded("A command answer", [&] { answer_call(message, std::move(outcome)); })) {
      send_text(message, kErrorAnswer, kUnexpectedFailureText);
    }
    g_object_unref(message);
  });
}

gboolean on_user_message(WebKitWebView* /*view*/, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  if (std::strcmp(name, kInvokeMessage) != 0 && std::strcmp(name, kInvokeWithBytesMessage) != 0) {
    return FALSE;
  }
  auto* window = static_cast<AppWindow*>(data);
  if (!run_guarded("A command call", [&] { start_call(*window, message); })) {
    send_text(message, kErrorAnswer, kUnexpectedFailureText);
  }
  return TRUE;
}

}  // namespace

std::string fast_invoke_extension_directory(const char* executable) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path program = fs::canonical(executable, error);
  if (error) return "";
  // Beside the executable in a build tree; under lib/veloran once installed.
  for (const fs::path& folder :
       {program.parent_path() / "web-extensions",
        program.parent_path().parent_path() / "lib" / "veloran" / "web-extensions"}) {
    if (fs::is_regular_file(folder / kExtensionFile, error)) return folder.string();
  }
  return "";
}

void connect_fast_invoke(AppWindow& window) {
  g_signal_connect(window.view, "user-message-received", G_CALLBACK(on_user_message), &window);
}

}  // namespace veloran
