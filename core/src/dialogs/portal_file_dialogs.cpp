// The portal's FileChooser over GDBus. A request is a method call that returns at once with the
// path of a Request object; the choice arrives later as that object's Response signal. Nothing
// here blocks or runs a nested main loop: every step is a callback on the caller's context.
#include "dialogs/portal_file_dialogs.hpp"

#include <gio/gio.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dialogs/file_filter_glob.hpp"

namespace veloran {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

enum class DialogKind { kFolder, kOpen, kSave };

struct PortalRequest {
  DialogKind kind;
  FileFilter filter;
  std::string default_name;
  DialogAnswer answer;
  FileDialogs* fallback;
  GDBusConnection* connection = nullptr;
  guint subscription = 0;
  std::string handle;
  // The call's reply and the Response signal are dispatched separately, in no promised order;
  // the request lives until both have been seen.
  bool call_pending = true;
  std::optional<Result<std::optional<std::string>>> response;

  PortalRequest(DialogKind kind, FileFilter filter, std::string default_name, DialogAnswer answer,
                FileDialogs* fallback)
      : kind(kind),
        filter(std::move(filter)),
        default_name(std::move(default_name)),
        answer(std::move(answer)),
        fallback(fallback) {}
  PortalRequest(const PortalRequest&) = delete;
  PortalRequest& operator=(const PortalRequest&) = delete;
  PortalRequest(PortalRequest&&) = delete;
  PortalRequest& operator=(PortalRequest&&) = delete;

  ~PortalRequest() {
    if (subscription != 0) g_dbus_connection_signal_unsubscribe(connection, subscription);
    if (connection != nullptr) g_object_unref(connection);
  }
};

// Handle tokens only need to be unique within this process: the request path also carries the
// connection's unique name.
std::string next_handle_token() {
  static std::atomic<unsigned> counter{0};
  return "veloran" + std::to_string(++counter);
}

// ":1.42" and token "veloran3" give ".../request/1_42/veloran3".
std::string request_path(std::string_view unique_name, const std::string& token) {
  std::string sender(unique_name.substr(unique_name.starts_with(':') ? 1 : 0));
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Answers the request and frees it; every path through a request ends here exactly once.
void finish(PortalRequest* request, Result<std::optional<std::string>> outcome) {
  const std::unique_ptr<PortalRequest> owned(request);
  owned->answer(std::move(outcome));
}

void hand_to_fallback(PortalRequest* request) {
  const std::unique_ptr<PortalRequest> owned(request);
  FileDialogs* fallback = owned->fallback;
  if (fallback == nullptr) {
    owned->answer(Error{std::string(kNoFileDialogText)});
    return;
  }
  switch (owned->kind) {
    case DialogKind::kFolder:
      fallback->choose_folder(std::move(owned->answer));
      break;
    case DialogKind::kOpen:
      fallback->open_file(owned->filter, std::move(owned->answer));
      break;
    case DialogKind::kSave:
      fallback->save_file(owned->filter, owned->default_name, std::move(owned->answer));
      break;
  }
}

// Errors that mean "there is no portal file chooser here", as opposed to a portal that refused.
// A call that times out also counts: the portal never answered.
bool means_no_portal(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return true;
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_UNKNOWN_METHOD:
    case G_DBUS_ERROR_UNKNOWN_OBJECT:
    case G_DBUS_ERROR_UNKNOWN_INTERFACE:
      return true;
    default:
      // The portal is started on demand; a failed start leaves no portal either.
      return error->code >= G_DBUS_ERROR_SPAWN_EXEC_FAILED &&
             error->code <= G_DBUS_ERROR_SPAWN_NO_MEMORY;
  }
}

GVariant* filter_variant(const FileFilter& filter) {
  GVariantBuilder patterns;
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  for (const std::string& extension : filter.extensions) {
    // 0 marks a glob pattern (1 would be a MIME type).
    g_variant_builder_add(&patterns, "(us)", 0U, case_insensitive_glob(extension).c_str());
  }
  return g_variant_new("(s@a(us))", filter.name.c_str(), g_variant_builder_end(&patterns));
}

GVariant* call_options(const PortalRequest& request, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  if (request.kind == DialogKind::kFolder) {
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
  } else if (!request.filter.extensions.empty()) {
    GVariant* filter = g_variant_ref_sink(filter_variant(request.filter));
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    g_variant_builder_add_value(&filters, filter);
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    g_variant_builder_add(&options, "{sv}", "current_filter", filter);
    g_variant_unref(filter);
  }
  if (request.kind == DialogKind::kSave) {
    g_variant_builder_add(&options, "{sv}", "current_name",
                          g_variant_new_string(request.default_name.c_str()));
  }
  return g_variant_builder_end(&options);
}

Result<std::optional<std::string>> chosen_path(guint32 response, GVariant* results) {
  if (response == 1) return std::optional<std::string>();
  if (response != 0) {
    return Error{"The file dialog ended without a choice (portal response " +
                 std::to_string(response) + ")."};
  }
  const gchar** uris = nullptr;
  if (!g_variant_lookup(results, "uris", "^a&s", &uris) || uris == nullptr || uris[0] == nullptr) {
    g_free(uris);
    return Error{std::string("The file dialog answered without a file.")};
  }
  GError* error = nullptr;
  gchar* path = g_filename_from_uri(uris[0], nullptr, &error);
  g_free(uris);
  if (path == nullptr) {
    Error failure{std::string("The file dialog answered an address that is not a local file: ") +
                  error->message};
    g_error_free(error);
    return failure;
  }
  std::optional<std::string> chosen(path);
  g_free(path);
  return chosen;
}

void on_response(GDBusConnection* /*connection*/, const gchar* /*sender*/, const gchar* /*path*/,
                 const gchar* /*interface*/, const gchar* /*signal*/, GVariant* parameters,
                 gpointer data) {
  auto* request = static_cast<PortalRequest*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 response = 0;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  Result<std::optional<std::string>> outcome = chosen_path(response, results);
  g_variant_unref(results);
  g_dbus_connection_signal_unsubscribe(request->connection, request->subscription);
  request->subscription = 0;
  if (request->call_pending) {
    request->response.emplace(std::move(outcome));
    return;
  }
  finish(request, std::move(outcome));
}

void subscribe(PortalRequest* request, std::string handle) {
  if (request->subscription != 0) {
    g_dbus_connection_signal_unsubscribe(request->connection, request->subscription);
    request->subscription = 0;
  }
  request->handle = std::move(handle);
  request->subscription = g_dbus_connection_signal_subscribe(
      request->connection, kPortalName, kRequestInterface, "Response", request->handle.c_str(),
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, request, nullptr);
}

void on_call_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<PortalRequest*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  request->call_pending = false;
  if (reply == nullptr) {
    if (means_no_portal(error)) {
      g_error_free(error);
      hand_to_fallback(request);
      return;
    }
    g_dbus_error_strip_remote_error(error);
    std::string text = std::string("The file dialog could not be shown: ") + error->message;
    g_error_free(error);
    finish(request, Error{std::move(text)});
    return;
  }
  if (request->response) {
    g_variant_unref(reply);
    finish(request, std::move(*request->response));
    return;
  }
  const gchar* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // Portals older than handle tokens pick their own path; follow it.
  if (request->handle != handle) subscribe(request, handle);
  g_variant_unref(reply);
}

void on_bus(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<PortalRequest*>(data);
  GError* error = nullptr;
  request->connection = g_bus_get_finish(result, &error);
  if (request->connection == nullptr) {
    g_error_free(error);
    hand_to_fallback(request);
    return;
  }
  const gchar* unique_name = g_dbus_connection_get_unique_name(request->connection);
  if (unique_name == nullptr) {
    hand_to_fallback(request);
    return;
  }
  const std::string token = next_handle_token();
  // Subscribe before calling: a quick portal may signal before the call's reply is read.
  subscribe(request, request_path(unique_name, token));
  const char* method = request->kind == DialogKind::kSave ? "SaveFile" : "OpenFile";
  // No parent window identifier and no title: the chooser's defaults apply.
  g_dbus_connection_call(request->connection, kPortalName, kPortalPath, kFileChooserInterface,
                         method, g_variant_new("(ss@a{sv})", "", "", call_options(*request, token)),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_call_done,
                         request);
}

void start(PortalRequest* request) { g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, request); }

}  // namespace

PortalFileDialogs::PortalFileDialogs(FileDialogs* fallback) : fallback_(fallback) {}

void PortalFileDialogs::choose_folder(DialogAnswer answer) {
  start(new PortalRequest(DialogKind::kFolder, FileFilter{}, {}, std::move(answer), fallback_));
}

void PortalFileDialogs::open_file(const FileFilter& filter, DialogAnswer answer) {
  start(new PortalRequest(DialogKind::kOpen, filter, {}, std::move(answer), fallback_));
}

void PortalFileDialogs::save_file(const FileFilter& filter, const std::string& default_name,
                                  DialogAnswer answer) {
  start(new PortalRequest(DialogKind::kSave, filter, default_name, std::move(answer), fallback_));
}

}  // namespace veloran
