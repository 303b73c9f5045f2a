// The internal origin: GET requests are answered from the embedded interface files, POST
// requests to /__veloran/invoke/<command> are command calls. Only the internal origin's own
// pages reach the commands: a call must come from a web view showing an internal page, and a
// request that names another origin (a sandboxed frame sends "null") is refused.
#include <cstring>
#include <memory>

#include "assets/asset_lookup.hpp"
#include "assets/brotli_asset.hpp"
#include "bridge/command_body.hpp"
#include "host/app_config.hpp"
#include "host/embedded_assets.hpp"
#include "host/host.hpp"
#include "veloran/guarded_call.hpp"

namespace veloran {
namespace {

constexpr std::string_view invoke_prefix = "/__veloran/invoke/";
// Pages may load only what the internal origin serves; React needs inline styles. No page
// holds frames, and no page may be framed.
constexpr const char* content_security_policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "media-src 'self' blob: data:; worker-src 'self' blob:; connect-src 'self'; font-src 'self'; "
    "frame-src 'none'; frame-ancestors 'none'";

const EmbeddedAsset* find_asset(std::string_view path) {
  for (const EmbeddedAsset& asset : embedded_assets()) {
    if (path == asset.path) return &asset;
  }
  return nullptr;
}

void respond(WebKitURISchemeRequest* request, int status, const char* content_type, GBytes* body,
             bool with_policy) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The header list replaces what set_content_type recorded, so it carries the type as well.
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (with_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

GBytes* bytes_from_string(const std::string& text) { return g_bytes_new(text.data(), text.size()); }

// Hands a byte vector (command bytes or a decompressed asset) to GLib without copying it.
template <class Vector>
GBytes* bytes_from_vector(Vector data) {
  auto* owned = new Vector(std::move(data));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<Vector*>(p); }, owned);
}

void serve_asset(WebKitURISchemeRequest* request) {
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string path =
      resolve_asset_path(raw_path != nullptr ? raw_path : "/",
                         [](std::string_view p) { return find_asset(p) != nullptr; });
  const EmbeddedAsset* asset = find_asset(path);
  if (asset == nullptr) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto content = decompress_brotli(asset->data, asset->compressed_size, asset->size);
  if (!content) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "corrupt embedded file");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const std::string_view type = asset_media_type(path);
  respond(request, 200, std::string(type).c_str(), bytes_from_vector(std::move(*content)),
          type.starts_with("text/html"));
}

void answer_command(WebKitURISchemeRequest* request, CommandResult outcome) {
  if (outcome.is_error()) {
    respond(request, 500, "text/plain; charset=utf-8", bytes_from_string(outcome.error_text()),
            false);
  } else if (outcome.is_bytes()) {
    respond(request, 200, "application/octet-stream",
            bytes_from_vector(std::move(outcome.bytes_value())), false);
  } else {
    respond(request, 200, "application/json", bytes_from_string(outcome.json_value().dump()),
            false);
  }
}

struct PendingCall {
  Host* host;
  WebKitURISchemeRequest* request;
  std::string command;
  std::string raw_key;
  bool has_raw_key;
};

void dispatch_call(std::unique_ptr<PendingCall> call, const std::uint8_t* bytes, std::size_t size) {
  Result<CommandArgs> args = parse_command_body(
      call->command, call->has_raw_key ? call->raw_key.c_str() : nullptr, bytes, size);
  WebKitURISchemeRequest* request = call->request;
  if (!args.ok()) {
    answer_command(request, CommandResult::error(args.error()));
    g_object_unref(request);
    return;
  }
  call->host->dispatcher().dispatch(std::move(args).value(), [request](CommandResult outcome) {
    if (!run_guarded("A command answer", [&] { answer_command(request, std::move(outcome)); })) {
      answer_command(request, CommandResult::error(kUnexpectedFailureText));
    }
    g_object_unref(request);
  });
}

void read_body_and_dispatch(GObject* source, GAsyncResult* result,
                            std::unique_ptr<PendingCall> call) {
  auto* sink = G_MEMORY_OUTPUT_STREAM(source);
  GError* error = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
  if (error != nullptr) {
    answer_command(call->request, CommandResult::error(error->message));
    g_error_free(error);
    g_object_unref(call->request);
    return;
  }
  dispatch_call(std::move(call),
                static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(sink)),
                g_memory_output_stream_get_data_size(sink));
}

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  WebKitURISchemeRequest* request = g_object_ref(call->request);
  if (!run_guarded("A command call",
                   [&] { read_body_and_dispatch(source, result, std::move(call)); })) {
    answer_command(request, CommandResult::error(kUnexpectedFailureText));
  }
  g_object_unref(request);
  g_object_unref(source);
}

std::string query_value(const char* uri, const char* key) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED_QUERY, nullptr);
  std::string value;
  if (parsed == nullptr) return value;
  if (const char* query = g_uri_get_query(parsed)) {
    GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
    if (params != nullptr) {
      if (auto* found = static_cast<const char*>(g_hash_table_lookup(params, key))) value = found;
      g_hash_table_unref(params);
    }
  }
  g_uri_unref(parsed);
  return value;
}

void start_command(WebKitURISchemeRequest* request, Host& host, std::string_view path) {
  gchar* command =
      g_uri_unescape_string(std::string(path.substr(invoke_prefix.size())).c_str(), nullptr);
  auto* call = new PendingCall{&host, request, command != nullptr ? command : "", "", false};
  g_free(command);
  const std::string raw_key = query_value(webkit_uri_scheme_request_get_uri(request), "raw");
  if (!raw_key.empty()) {
    call->raw_key = raw_key;
    call->has_raw_key = true;
  }
  g_object_ref(request);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == nullptr) {
    dispatch_call(std::unique_ptr<PendingCall>(call), nullptr, 0);
    return;
  }
  GOutputStream* sink = g_memory_output_stream_new_resizable();
  g_output_stream_splice_async(sink, body, G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE, G_PRIORITY_DEFAULT,
                               nullptr, on_body_read, call);
  g_object_unref(body);
}

// Whether a command call comes from the internal origin's own top-level page: the web view
// shows an internal page, and the request carries no Origin header (WebKit sends none for a
// page's requests to its own origin here) or the internal origin itself. A frame of another
// origin, a sandboxed one ("null") included, makes a cross-origin request, which always
// names its origin.
bool is_own_page_call(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (view == nullptr || !is_internal_address(webkit_web_view_get_uri(view))) return false;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin =
      headers != nullptr ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return origin == nullptr || std::strcmp(origin, config::origin) == 0;
}

void route_request(WebKitURISchemeRequest* request, Host& host) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = raw_path != nullptr ? raw_path : "/";
  if (method != nullptr && std::strcmp(method, "POST") == 0 && path.starts_with(invoke_prefix)) {
    if (!is_own_page_call(request)) {
      answer_command(request, CommandResult::error(kRefusedCallerText));
      return;
    }
    start_command(request, host, path);
    return;
  }
  serve_asset(request);
}

}  // namespace

void handle_internal_request(WebKitURISchemeRequest* request, Host& host) {
  if (!run_guarded("A request to the internal origin", [&] { route_request(request, host); })) {
    answer_command(request, CommandResult::error(kUnexpectedFailureText));
  }
}

}  // namespace veloran
