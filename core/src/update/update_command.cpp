// The update check's network exchange, with libsoup on the main context: one GET with
// certificate verification, redirects followed only to HTTPS addresses, an answer read up to
// 1 MiB and refused beyond, and one deadline for the whole exchange. The document itself is
// judged by release_document.
#include "update/update_command.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/path_text.hpp"
#include "update/release_document.hpp"
#include "update/update_config.hpp"

namespace veloran {
namespace {

constexpr guint kDeadlineSeconds = 15;
// A release document is a few kilobytes; a larger answer is refused unread.
constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

struct UpdateCheck {
  Reply reply;
  SoupSession* session = nullptr;
  SoupMessage* message = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GSource* deadline = nullptr;
  GInputStream* body = nullptr;
  // One byte beyond the limit, so an answer that reaches it is known to be too large.
  std::string received = std::string(kMaxAnswerBytes + 1, '\0');
  std::optional<std::string> stopped_because;

  explicit UpdateCheck(Reply reply) : reply(std::move(reply)) {}
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;
  UpdateCheck(UpdateCheck&&) = delete;
  UpdateCheck& operator=(UpdateCheck&&) = delete;

  ~UpdateCheck() {
    if (deadline != nullptr) {
      g_source_destroy(deadline);
      g_source_unref(deadline);
    }
    if (body != nullptr) g_object_unref(body);
    if (message != nullptr) g_object_unref(message);
    if (session != nullptr) g_object_unref(session);
    g_object_unref(cancellable);
  }

  void stop(std::string why) {
    if (!stopped_because) stopped_because = std::move(why);
    g_cancellable_cancel(cancellable);
  }
};

gboolean on_deadline(gpointer data) {
  auto* check = static_cast<UpdateCheck*>(data);
  check->stop("The update server did not answer within " + std::to_string(kDeadlineSeconds) +
              " seconds.");
  return G_SOURCE_REMOVE;
}

// A redirect restarts the message on its new address; an address that is not HTTPS is never
// asked, so the document cannot arrive unprotected.
void on_restarted(SoupMessage* message, gpointer data) {
  auto* check = static_cast<UpdateCheck*>(data);
  if (g_ascii_strcasecmp(g_uri_get_scheme(soup_message_get_uri(message)), "https") != 0) {
    gchar* address = g_uri_to_string(soup_message_get_uri(message));
    check->stop("The update server redirected to \"" + name_for_message(address) +
                "\", which does not use HTTPS.");
    g_free(address);
  }
}

std::optional<Error> status_error(SoupMessage* message) {
  const guint status = soup_message_get_status(message);
  if (SOUP_STATUS_IS_SUCCESSFUL(status)) return std::nullopt;
  const char* reason = soup_message_get_reason_phrase(message);
  std::string text = "The update server answered with HTTP status " + std::to_string(status);
  if (reason != nullptr && *reason != '\0') text += std::string(" ") + reason;
  return Error{text + "."};
}

std::string failure_text(const UpdateCheck& check, const GError* error) {
  return check.stopped_because
             ? *check.stopped_because
             : std::string("The update server could not be reached: ") + error->message;
}

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<UpdateCheck> check(static_cast<UpdateCheck*>(data));
  GError* error = nullptr;
  gsize size = 0;
  if (!g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &size, &error)) {
    std::string text = failure_text(*check, error);
    g_error_free(error);
    return check->reply(CommandResult::error(std::move(text)));
  }
  if (size > kMaxAnswerBytes) {
    return check->reply(CommandResult::error("The update server's answer is larger than 1 MiB."));
  }
  Result<ReleaseDocument> document =
      parse_release_document(std::string_view(check->received.data(), size));
  if (!document) return check->reply(CommandResult::error(document.error()));
  Result<Json> answer = update_answer(*document, VELORAN_VERSION, running_platform_key());
  check->reply(answer ? CommandResult::json(std::move(*answer))
                      : CommandResult::error(answer.error()));
}

void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<UpdateCheck> check(static_cast<UpdateCheck*>(data));
  GError* error = nullptr;
  check->body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
  if (check->body == nullptr) {
    std::string text = failure_text(*check, error);
    g_error_free(error);
    return check->reply(CommandResult::error(std::move(text)));
  }
  if (std::optional<Error> refused = status_error(check->message)) {
    return check->reply(CommandResult::error(refused->text));
  }
  // Reads until the buffer is full or the answer ends, under the same deadline.
  UpdateCheck* pending = check.release();
  g_input_stream_read_all_async(pending->body, pending->received.data(), pending->received.size(),
                                G_PRIORITY_DEFAULT, pending->cancellable, on_body_read, pending);
}

void start_update_check(Reply reply) {
  auto check = std::make_unique<UpdateCheck>(std::move(reply));
  Result<std::string> endpoint = checked_update_endpoint(update_endpoint());
  if (!endpoint) return check->reply(CommandResult::error(endpoint.error()));

  // The deadline covers the whole exchange, so the session needs no I/O time-out of its own.
  check->session = soup_session_new_with_options("user-agent", "Veloran/" VELORAN_VERSION, nullptr);
  // For tests against a loopback server: trust exactly the certificates of this file.
  const gchar* ca_file = g_getenv("VELORAN_UPDATE_CA_FILE");
  if (ca_file != nullptr && *ca_file != '\0') {
    GError* error = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(ca_file, &error);
    if (database == nullptr) {
      std::string text =
          std::string("The update certificates could not be read: ") + error->message;
      g_error_free(error);
      return check->reply(CommandResult::error(std::move(text)));
    }
    soup_session_set_tls_database(check->session, database);
    g_object_unref(database);
  }

  check->message = soup_message_new("GET", endpoint->c_str());
  if (check->message == nullptr) {
    return check->reply(CommandResult::error("The update address \"" + name_for_message(*endpoint) +
                                             "\" is not valid."));
  }
  soup_message_headers_append(soup_message_get_request_headers(check->message), "Accept",
                              "application/json");
  g_signal_connect(check->message, "restarted", G_CALLBACK(on_restarted), check.get());
  // On the same context as the exchange's own callbacks.
  check->deadline = g_timeout_source_new_seconds(kDeadlineSeconds);
  g_source_set_callback(check->deadline, on_deadline, check.get(), nullptr);
  g_source_attach(check->deadline, g_main_context_get_thread_default());
  UpdateCheck* pending = check.release();
  soup_session_send_async(pending->session, pending->message, G_PRIORITY_DEFAULT,
                          pending->cancellable, on_sent, pending);
}

}  // namespace

void register_update_command(Dispatcher& dispatcher) {
  dispatcher.add_async("check_app_update",
                       [](CommandArgs, Reply reply) { start_update_check(std::move(reply)); });
}

}  // namespace veloran
