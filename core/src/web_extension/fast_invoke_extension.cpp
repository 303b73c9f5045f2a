// The web-process side of the fast command path: gives the internal origin's top-level pages a
// function that sends one command call to the application as a user message, a raw argument's
// bytes in a sealed memory file, and hands the answer back to the page, byte answers filled into
// an ArrayBuffer off the page's thread. It checks no token and opens no file itself: the
// application does both and hands over checked ranges.
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "bridge/sealed_memory_file.hpp"
#include "veloran/system_error.hpp"
#include "web_extension/fast_invoke_protocol.hpp"

namespace {

using namespace veloran;
using namespace veloran::fast_invoke;

constexpr const char* kOrigin = "veloran://app/";
constexpr const char* kUnreadableText = "The shared answer could not be read.";

WebKitWebExtension* extension = nullptr;

// The page's resolve and reject functions for one call, held until the call is settled.
struct PendingInvoke {
  JSCValue* resolve;
  JSCValue* reject;
};

void settle(JSCValue* callback, JSCValue* value) {
  JSCValue* ignored = jsc_value_function_call(callback, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  if (ignored != nullptr) g_object_unref(ignored);
}

void reject_with(const PendingInvoke& pending, const char* text) {
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(pending.reject), text);
  settle(pending.reject, value);
  g_object_unref(value);
}

void finish(PendingInvoke* pending) {
  g_object_unref(pending->resolve);
  g_object_unref(pending->reject);
  delete pending;
}

// An answer's bytes on their way into the page. The array is allocated by JavaScriptCore, whose
// web process keeps array memory in a cage of its own (memory mapped here cannot back an
// ArrayBuffer there), and is filled on a worker thread: copied from shared memory, or read from
// the WAV file and converted in place, so that a sample range's only copy is from the file's
// pages into the array. The reference held here keeps the array alive and in place until the
// page gets it.
struct Filling {
  PendingInvoke* pending;
  JSCValue* array;
  std::uint8_t* data;
  std::size_t size;
  int fd;
  // Set for a sample range; otherwise `fd` holds the answer's bytes.
  std::optional<std::pair<WavFileMetadata, WavRange>> wav_range;
  std::optional<std::string> failure;
};

std::optional<std::string> copy_shared(const Filling& filling) {
  std::size_t done = 0;
  while (done < filling.size) {
    const ssize_t count =
        pread(filling.fd, filling.data + done, filling.size - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return kUnreadableText;
    done += static_cast<std::size_t>(count);
  }
  return std::nullopt;
}

void fill_in_thread(GTask* /*task*/, gpointer /*source*/, gpointer data, GCancellable*) {
  auto* filling = static_cast<Filling*>(data);
  if (!filling->wav_range) {
    filling->failure = copy_shared(*filling);
  } else if (std::optional<Error> failure =
                 read_wav_range_into(filling->fd, filling->wav_range->first,
                                     filling->wav_range->second, filling->data)) {
    filling->failure = std::move(failure->text);
  }
}

void deliver_filled(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto* filling = static_cast<Filling*>(g_task_get_task_data(G_TASK(result)));
  if (filling->failure) {
    reject_with(*filling->pending, filling->failure->c_str());
    return;
  }
  JSCValue* buffer = jsc_value_typed_array_get_buffer(filling->array);
  settle(filling->pending->resolve, buffer);
  g_object_unref(buffer);
}

// Takes `pending` and `fd`; `size` bytes go into the page.
void start_filling(PendingInvoke* pending, int fd, std::size_t size,
                   std::optional<std::pair<WavFileMetadata, WavRange>> wav_range) {
  JSCValue* array = jsc_value_new_typed_array(jsc_value_get_context(pending->resolve),
                                              JSC_TYPED_ARRAY_UINT8, size);
  std::size_t length = 0;
  auto* data = array != nullptr
                   ? static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &length))
                   : nullptr;
  if (data == nullptr || length != size) {
    // The page's memory refused the answer: the same words as the core's own refused allocation.
    close(fd);
    if (array != nullptr) g_object_unref(array);
    reject_with(*pending, system_error_text(ENOMEM).c_str());
    finish(pending);
    return;
  }
  auto* filling = new Filling{pending, array, data, size, fd, std::move(wav_range), std::nullopt};
  GTask* task = g_task_new(nullptr, nullptr, deliver_filled, nullptr);
  g_task_set_task_data(task, filling, [](gpointer owned_data) {
    auto* owned = static_cast<Filling*>(owned_data);
    close(owned->fd);
    g_object_unref(owned->array);
    finish(owned->pending);
    delete owned;
  });
  g_task_run_in_thread(task, fill_in_thread);
  g_object_unref(task);
}

int sent_descriptor(WebKitUserMessage* answer) {
  GUnixFDList* fds = webkit_user_message_get_fd_list(answer);
  return fds != nullptr && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr)
                                                               : -1;
}

// Takes `pending`.
void deliver_answer(PendingInvoke* pending, WebKitUserMessage* answer) {
  const char* kind = webkit_user_message_get_name(answer);
  const bool is_bytes = std::strcmp(kind, kBytesAnswer) == 0;
  if (is_bytes || std::strcmp(kind, kWavRangeAnswer) == 0) {
    const int fd = sent_descriptor(answer);
    struct stat info {};
    WavFileMetadata metadata;
    WavRange range;
    if (fd >= 0 && is_bytes && fstat(fd, &info) == 0) {
      start_filling(pending, fd, static_cast<std::size_t>(info.st_size), std::nullopt);
      return;
    }
    if (fd >= 0 && !is_bytes &&
        unpack_wav_range(webkit_user_message_get_parameters(answer), metadata, range)) {
      start_filling(pending, fd, range_response_bytes(metadata, range), std::pair{metadata, range});
      return;
    }
    if (fd >= 0) close(fd);
    reject_with(*pending, fd >= 0 ? kUnreadableText : "The shared answer is missing.");
    finish(pending);
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(answer);
  const char* text =
      parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
          ? g_variant_get_string(parameters, nullptr)
          : "";
  if (std::strcmp(kind, kJsonAnswer) == 0) {
    JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(pending->resolve), text);
    settle(pending->resolve, value);
    g_object_unref(value);
  } else {
    reject_with(*pending, std::strcmp(kind, kErrorAnswer) == 0 ? text : "invalid answer");
  }
  finish(pending);
}

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingInvoke*>(data);
  GError* error = nullptr;
  WebKitUserMessage* answer =
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (answer == nullptr) {
    reject_with(*pending, error != nullptr ? error->message : "no answer");
    if (error != nullptr) g_error_free(error);
    finish(pending);
    return;
  }
  deliver_answer(pending, answer);
  g_object_unref(answer);
}

// A call whose raw argument `raw` (a Uint8Array) goes along as a sealed memory file. Copying it
// there on the page's thread keeps the page from changing the bytes while they travel.
WebKitUserMessage* call_with_bytes(const char* token, const char* command, const char* args_json,
                                   const char* raw_key, JSCValue* raw, std::string& failure) {
  if (!jsc_value_is_typed_array(raw) ||
      jsc_value_typed_array_get_type(raw) != JSC_TYPED_ARRAY_UINT8) {
    failure = "invalid command call";
    return nullptr;
  }
  std::size_t size = 0;
  const auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(raw, &size));
  Result<int> fd = sealed_memory_file(std::span(data, data == nullptr ? 0 : size));
  if (!fd) {
    failure = fd.error();
    return nullptr;
  }
  GVariant* parameters = g_variant_new(kInvokeWithBytesLayout, token, command, args_json, raw_key);
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd.value(), 1);  // takes the fd
  WebKitUserMessage* message =
      webkit_user_message_new_with_fd_list(kInvokeWithBytesMessage, parameters, fds);
  g_object_unref(fds);
  return message;
}

// (token, command, JSON arguments, raw argument's name or "", its Uint8Array or null, resolve,
// reject): the page wraps it in a promise.
void invoke(const char* token, const char* command, const char* args_json, const char* raw_key,
            JSCValue* raw, JSCValue* resolve, JSCValue* reject, gpointer page_id) {
  WebKitWebPage* page = webkit_web_extension_get_page(extension, GPOINTER_TO_SIZE(page_id));
  auto* pending = new PendingInvoke{g_object_ref(resolve), g_object_ref(reject)};
  if (page == nullptr || token == nullptr || command == nullptr || args_json == nullptr ||
      raw_key == nullptr) {
    reject_with(*pending, "invalid command call");
    finish(pending);
    return;
  }
  std::string failure;
  WebKitUserMessage* message =
      *raw_key == '\0' ? webkit_user_message_new(kInvokeMessage, g_variant_new(kInvokeLayout, token,
                                                                               command, args_json))
                       : call_with_bytes(token, command, args_json, raw_key, raw, failure);
  if (message == nullptr) {
    reject_with(*pending, failure.c_str());
    finish(pending);
    return;
  }
  webkit_web_page_send_message_to_view(page, message, nullptr, on_answer, pending);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer /*data*/) {
  const char* uri = webkit_frame_get_uri(frame);
  if (!webkit_frame_is_main_frame(frame) || uri == nullptr ||
      std::strncmp(uri, kOrigin, std::strlen(kOrigin)) != 0) {
    return;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(
      context, kFunctionName, G_CALLBACK(invoke), GSIZE_TO_POINTER(webkit_web_page_get_id(page)),
      nullptr, G_TYPE_NONE, 7, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
      JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(context, kFunctionName, function);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* web_extension) {
  extension = web_extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
