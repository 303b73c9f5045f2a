/*
 * Builds and tracks the application's windows, each a GTK toplevel around a web view that loads
 * from the internal origin. setup_context runs first, from start, so every view shares one context
 * with the internal scheme registered as secure and CORS-enabled. create_window wires each
 * window's signals to its AppWindow, which windows_ keeps by label, and forget_window disconnects
 * those handlers on destroy before erasing it. Pages reach the host through the token-checked
 * "veloranShell" message channel, and the host reaches pages by evaluating
 * window.__veloran.deliver(name, payload).
 */
#include "host/host.hpp"

#include <cstdlib>
#include <cstring>

#include "files/path_text.hpp"
#include "host/app_config.hpp"
#include "host/first_paint_report.hpp"
#include "host/shell_bridge_script.hpp"
#include "veloran/guarded_call.hpp"

namespace veloran {
namespace {

// Strips every leading slash so exactly one follows the origin; "/index.html" and "index.html"
// both give the origin plus "/index.html".
std::string internal_url(const std::string& relative) {
  std::string path = relative;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return std::string(config::origin) + "/" + path;
}

gboolean on_delete_event(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
  auto* window = static_cast<AppWindow*>(data);
  // FALSE lets GTK close and destroy the window as usual; TRUE after notifying the page stops the
  // default close.
  if (!window->page_handles_close) return FALSE;
  // The page decides: it refuses, or destroys its window itself.
  window->host->deliver_to(*window, "veloran://close-requested", Json::object());
  return TRUE;
}

void on_destroy(GtkWidget* /*widget*/, gpointer data) {
  auto* window = static_cast<AppWindow*>(data);
  window->host->forget_window(window->label);
}

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer /*data*/) {
  // Response decisions keep WebKit's default handling; only navigation and new-window decisions
  // are inspected.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  // New windows are opened only through the window operations; other origins never load.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_internal_address(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// The page shows its own context menu; the web view's built-in one never appears.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  return TRUE;
}

// The answer to one script message. Only the bridge script of the window's own top-level page
// holds the window's token, so a frame of another origin (a sandboxed one included) that posts
// to the handler directly is refused.
Json answer_shell_message(AppWindow& window, JSCValue* message) {
  // The check uses the view's current address, so once the top-level page has left the internal
  // origin every request is refused whatever its token.
  if (!is_internal_address(webkit_web_view_get_uri(window.view))) {
    return Json{{"error", "This page may not use the application's window operations."}};
  }
  // The bridge posts the request as its JSON text; anything else posted to the channel is read
  // as the request itself, and refused below unless it carries the token.
  char* text =
      jsc_value_is_string(message) ? jsc_value_to_string(message) : jsc_value_to_json(message, 0);
  // Parsing without exceptions turns malformed text into a value that is not an object, and a null
  // result parses as null; both fail the object check below.
  const Json request = Json::parse(text != nullptr ? text : "null", nullptr, false);
  g_free(text);
  if (!request.is_object()) return Json{{"error", "invalid window operation"}};
  const auto token = request.find("token");
  // A missing, non-string or mismatched token gets the same refusal as a foreign page, so the
  // caller cannot tell which check failed.
  if (token == request.end() || !token->is_string() || *token != window.bridge_token) {
    return Json{{"error", "This page may not use the application's window operations."}};
  }
  const auto operation = request.find("operation");
  if (operation == request.end() || !operation->is_string()) {
    return Json{{"error", "invalid window operation"}};
  }
  const auto args = request.find("args");
  // Missing args become an empty object; args that are present are passed on whatever their type.
  return run_shell_operation(*window.host, window, operation->get<std::string>(),
                             args == request.end() ? Json::object() : *args);
}

gboolean on_shell_message(WebKitUserContentManager* /*manager*/, JSCValue* message,
                          WebKitScriptMessageReply* reply, gpointer data) {
  auto* window = static_cast<AppWindow*>(data);
  JSCContext* js = jsc_value_get_context(message);
  Json answer;
  // When run_guarded reports failure, the page still receives a generic error object instead of no
  // reply.
  if (!run_guarded("A window operation",
                   [&] { answer = answer_shell_message(*window, message); })) {
    answer = Json{{"error", "The window operation failed unexpectedly."}};
  }
  JSCValue* value = jsc_value_new_from_json(js, answer.dump().c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  // TRUE tells WebKit the message was handled and the reply has been given.
  return TRUE;
}

Json dropped_paths(GtkSelectionData* data) {
  Json paths = Json::array();
  gchar** uris = gtk_selection_data_get_uris(data);
  // A null list, when the selection carries no URIs, yields an empty array.
  for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
    // URIs that do not name local files are skipped.
    if (path == nullptr) continue;
    // File names need not be UTF-8; invalid bytes are replaced so the path can be stored in JSON.
    gchar* text = g_utf8_make_valid(path, -1);
    paths.push_back(text);
    g_free(text);
    g_free(path);
  }
  g_strfreev(uris);
  return paths;
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto* window = static_cast<AppWindow*>(data);
  window->host->deliver_to(*window, "veloran://drag-drop",
                           Json{{"type", "over"}, {"position", Json{{"x", x}, {"y", y}}}});
  // FALSE leaves the web view's own drag handling running, which is what fetches the drag data.
  return FALSE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* window = static_cast<AppWindow*>(data);
  // A leave that is part of a drop is not reported, so the page sees only the drop.
  if (!window->drop_pending) {
    window->host->deliver_to(*window, "veloran://drag-drop", Json{{"type", "leave"}});
  }
}

void deliver_drop(AppWindow& window, Json paths, gint x, gint y) {
  // All drag state is cleared so the next drag starts fresh.
  window.drop_pending = false;
  window.drag = nullptr;
  window.drag_paths = Json();
  window.host->deliver_to(
      window, "veloran://drag-drop",
      Json{{"type", "drop"}, {"paths", std::move(paths)}, {"position", Json{{"x", x}, {"y", y}}}});
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
  auto* window = static_cast<AppWindow*>(data);
  // Data already fetched for this same drag is delivered now; otherwise the drop waits and
  // drag-data-received delivers it once the data arrives.
  if (window->drag == context && window->drag_paths.is_array()) {
    deliver_drop(*window, window->drag_paths, x, y);
  } else {
    window->drop_pending = true;
  }
  return FALSE;
}

void on_drag_data_received(GtkWidget*, GdkDragContext* context, gint x, gint y,
                           GtkSelectionData* data, guint, guint, gpointer user_data) {
  auto* window = static_cast<AppWindow*>(user_data);
  if (window->drop_pending) {
    // The drop came before the data, so it is delivered with these paths and this position.
    deliver_drop(*window, dropped_paths(data), x, y);
    return;
  }
  // Kept only as an identity, to match against the context of a later drop.
  window->drag = context;
  window->drag_paths = dropped_paths(data);
}

void on_internal_request(WebKitURISchemeRequest* request, gpointer data) {
  handle_internal_request(request, *static_cast<Host*>(data));
}

// A fresh random token for one window's bridge script: 128 bits as hexadecimal.
std::string new_bridge_token() {
  // Four 32-bit random values, each printed as eight zero-padded hex digits, give a 32-character
  // token.
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    g_snprintf(part, sizeof part, "%08x", g_random_int());
    token += part;
  }
  return token;
}

}  // namespace

bool is_internal_address(const char* uri) {
  // A null address, as before any load, is never internal.
  if (uri == nullptr) return false;
  const std::size_t length = std::strlen(config::origin);
  // The character right after the origin must be a slash, so an address that merely begins with
  // the origin text, or the origin with no path, does not match.
  return std::strncmp(uri, config::origin, length) == 0 && uri[length] == '/';
}

Host::Host(GtkApplication* application)
    : application_(application), launches_(dispatcher_.context(), [this] {
        if (AppWindow* main = find_window(config::main_window.label)) {
          deliver_to(*main, "veloran://open-requested", Json::object());
        }
      }) {
  const char* automation = std::getenv("VELORAN_AUTOMATION");
  // Only exactly "1" enables automation, which then decides console output, the views' automation
  // flag and enable_automation.
  automation_ = automation != nullptr && std::strcmp(automation, "1") == 0;
}

Host::~Host() {
  // context_ stays null if setup_context never ran.
  if (context_ != nullptr) g_object_unref(context_);
}

void Host::setup_context() {
  // Website data and cache go to per-application folders under the user's data and cache
  // directories.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), config::application_id, nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), config::application_id, nullptr);
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  context_ = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);

  // The scheme handler receives this host as its data, so the host must outlive the context.
  webkit_web_context_register_uri_scheme(context_, config::scheme, on_internal_request, this,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, config::scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::scheme);
  // The fast command path: without its extension, or when disabled, pages call every command
  // over the internal origin.
  const char* disabled = std::getenv("VELORAN_DISABLE_FAST_SAMPLES");
  // Only exactly "1" disables the fast path; an empty directory result means the extension is not
  // installed and nothing is set.
  if (disabled == nullptr || std::strcmp(disabled, "1") != 0) {
    const std::string extensions = fast_invoke_extension_directory("/proc/self/exe");
    if (!extensions.empty()) {
      webkit_web_context_set_web_extensions_directory(context_, extensions.c_str());
    }
  }
  if (automation_) enable_automation(context_, *this);
}

bool Host::start() {
  setup_context();
  WindowRequest main;
  main.label = config::main_window.label;
  main.url = config::main_window.url;
  main.title = config::main_window.title;
  main.width = config::main_window.width;
  main.height = config::main_window.height;
  main.min_width = config::main_window.min_width;
  main.min_height = config::main_window.min_height;
  // ok() is false only when create_window refused, for instance when the main label is already in
  // use.
  return create_window(main).ok();
}

void Host::open_paths(const std::vector<std::string>& raw_paths) {
  if (AppWindow* main = find_window(config::main_window.label)) {
    gtk_window_present(GTK_WINDOW(main->window));
  }
  launches_.add(raw_paths);
}

AppWindow* Host::find_window(const std::string& label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

AppWindow* Host::window_of_view(WebKitWebView* view) {
  for (auto& [label, window] : windows_) {
    if (window->view == view) return window.get();
  }
  return nullptr;
}

std::vector<std::string> Host::window_labels() const {
  std::vector<std::string> labels;
  // Walks creation order so labels come back oldest first; the map lookup drops any label no
  // longer open.
  for (const std::string& label : creation_order_) {
    if (windows_.count(label) > 0) labels.push_back(label);
  }
  return labels;
}

Result<AppWindow*> Host::create_window(const WindowRequest& request) {
  if (request.label.empty()) return Error{"A window needs a label."};
  // Labels are unique keys: a duplicate is refused rather than replacing the open window.
  if (windows_.count(request.label) > 0) {
    return Error{"A window labelled " + name_for_message(request.label) + " already exists."};
  }
  auto window = std::make_unique<AppWindow>();
  window->host = this;
  window->label = request.label;
  window->min_width = request.min_width;
  window->min_height = request.min_height;
  // Each window gets its own token, so one window's bridge script cannot pass for another's.
  window->bridge_token = new_bridge_token();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string bridge_script = shell_bridge_script_with_token(window->bridge_token);
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // Registered with reply, so on_shell_message can return a value to the posting script.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "veloranShell",
                                                                         nullptr);
  // The probe goes only to the main window and only when the environment asks for it.
  if (request.label == config::main_window.label && first_paint_report_requested()) {
    add_first_paint_report(content);
  }
  g_signal_connect(content, "script-message-with-reply-received::veloranShell",
                   G_CALLBACK(on_shell_message), window.get());

  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-developer-extras", FALSE,
      "enable-write-console-messages-to-stdout", automation_ ? TRUE : FALSE,
      "javascript-can-open-windows-automatically", FALSE, "enable-back-forward-navigation-gestures",
      FALSE, nullptr);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content,
                   "website-policies", policies, "settings", settings,
                   "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
  // The view now holds the content manager, policies and settings, so the local references are
  // dropped; window->content stays valid only while the view lives.
  window->content = content;
  g_object_unref(content);
  g_object_unref(policies);
  g_object_unref(settings);
  window->view = view;

  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window->window = toplevel;
  gtk_window_set_application(GTK_WINDOW(toplevel), application_);
  gtk_window_set_title(GTK_WINDOW(toplevel), request.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(toplevel), request.width, request.height);
  if (request.min_width > 0 || request.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = request.min_width;
    geometry.min_height = request.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(toplevel), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  // An unknown parent label leaves the window without a parent instead of failing.
  if (AppWindow* parent = request.parent.empty() ? nullptr : find_window(request.parent)) {
    gtk_window_set_transient_for(GTK_WINDOW(toplevel), GTK_WINDOW(parent->window));
    // Destroying the parent also destroys this child, whose destroy handler then runs
    // forget_window.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(toplevel), TRUE);
  }
  gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));

  // Signal data points at the AppWindow itself; its heap address stays the same when the
  // unique_ptr moves into the map.
  AppWindow* raw = window.get();
  g_signal_connect(toplevel, "delete-event", G_CALLBACK(on_delete_event), raw);
  g_signal_connect(toplevel, "destroy", G_CALLBACK(on_destroy), raw);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), raw);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), raw);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), raw);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), raw);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), raw);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), raw);

  connect_fast_invoke(*raw);

  // Registered before the load starts, so find_window and window_labels see the window at once.
  windows_[request.label] = std::move(window);
  creation_order_.push_back(request.label);
  webkit_web_view_load_uri(view, internal_url(request.url).c_str());
  gtk_widget_show_all(toplevel);
  if (request.focus) gtk_window_present(GTK_WINDOW(toplevel));
  return raw;
}

void Host::deliver_to(AppWindow& target, const std::string& name, const Json& payload) {
  // Name and payload are inserted as JSON text, so quotes in them stay inside the literals; if the
  // page has not installed window.__veloran yet, the script does nothing.
  const std::string script = "window.__veloran&&window.__veloran.deliver(" + Json(name).dump() +
                             "," + payload.dump() + ");";
  // No callback is given, so the result is ignored and delivery does not wait for the page.
  webkit_web_view_evaluate_javascript(target.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void Host::broadcast(const std::string& name, const Json& payload) {
  // Goes over a snapshot of labels in creation order, looking each one up again before delivering.
  for (const std::string& label : window_labels()) {
    if (AppWindow* window = find_window(label)) deliver_to(*window, name, payload);
  }
}

void Host::forget_window(const std::string& label) {
  const auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // The view and its content manager may outlive the window briefly; they must not call back.
  g_signal_handlers_disconnect_by_data(it->second->content, it->second.get());
  g_signal_handlers_disconnect_by_data(it->second->view, it->second.get());
  // `label` may be the window's own label, which goes with the window: use it before erasing.
  std::erase(creation_order_, label);
  windows_.erase(it);
}

}  // namespace veloran
