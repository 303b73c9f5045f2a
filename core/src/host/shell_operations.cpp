// The window operations that pages may use: create a web-view window, list and find windows,
// focus, title, always-on-top, close (through the window's own close handling), destroy,
// take over close requests, and broadcast events. A bare window without a web view is not
// offered. Every answer is {"value": ...} or {"error": text}.
#include <functional>
#include <map>

#include "host/app_config.hpp"
#include "host/host.hpp"

namespace veloran {
namespace {

using Operation = std::function<Result<Json>(Host&, AppWindow&, const Json&)>;

Result<std::string> text_arg(const Json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_string()) {
    return Error{std::string("The window operation needs the text `") + key + "`."};
  }
  return it->get<std::string>();
}

int int_arg(const Json& args, const char* key, int fallback) {
  const auto it = args.find(key);
  return it != args.end() && it->is_number() ? it->get<int>() : fallback;
}

// The target window: the one named by "label", else the calling window.
Result<AppWindow*> target_window(Host& host, AppWindow& sender, const Json& args) {
  const auto it = args.find("label");
  if (it == args.end() || it->is_null()) return &sender;
  if (!it->is_string()) return Error{"The window label must be a text."};
  AppWindow* window = host.find_window(it->get<std::string>());
  if (window == nullptr) return Error{"No window is labelled " + it->get<std::string>() + "."};
  return window;
}

Json describe(AppWindow& window) {
  GtkWindow* gtk = GTK_WINDOW(window.window);
  int width = 0;
  int height = 0;
  gtk_window_get_size(gtk, &width, &height);
  GdkWindow* gdk = gtk_widget_get_window(window.window);
  const bool above = gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ABOVE) != 0;
  return Json{{"label", window.label},
              {"title", gtk_window_get_title(gtk) != nullptr ? gtk_window_get_title(gtk) : ""},
              {"width", width},
              {"height", height},
              {"minWidth", window.min_width},
              {"minHeight", window.min_height},
              {"focused", gtk_window_is_active(gtk) == TRUE},
              {"alwaysOnTop", above}};
}

const std::map<std::string, Operation, std::less<>>& operations() {
  static const std::map<std::string, Operation, std::less<>> table{
      {"appVersion",
       [](Host&, AppWindow&, const Json&) -> Result<Json> { return Json(config::version); }},
      {"appName",
       [](Host&, AppWindow&, const Json&) -> Result<Json> { return Json(config::product_name); }},
      {"currentLabel",
       [](Host&, AppWindow& sender, const Json&) -> Result<Json> { return Json(sender.label); }},
      {"listWindows",
       [](Host& host, AppWindow&, const Json&) -> Result<Json> {
         return Json(host.window_labels());
       }},
      {"windowInfo",
       [](Host& host, AppWindow& sender, const Json& args) -> Result<Json> {
         Result<AppWindow*> window = target_window(host, sender, args);
         if (!window) return window.take_error();
         return describe(**window);
       }},
      {"createWindow",
       [](Host& host, AppWindow&, const Json& args) -> Result<Json> {
         Result<std::string> label = text_arg(args, "label");
         if (!label) return label.take_error();
         Result<std::string> url = text_arg(args, "url");
         if (!url) return url.take_error();
         WindowRequest request;
         request.label = *label;
         request.url = *url;
         request.title = args.value("title", std::string(config::product_name));
         request.width = int_arg(args, "width", 800);
         request.height = int_arg(args, "height", 600);
         request.min_width = int_arg(args, "minWidth", 0);
         request.min_height = int_arg(args, "minHeight", 0);
         const auto parent = args.find("parent");
         if (parent != args.end() && parent->is_string())
           request.parent = parent->get<std::string>();
         request.focus = args.value("focus", true);
         Result<AppWindow*> created = host.create_window(request);
         if (!created) return created.take_error();
         return Json((*created)->label);
       }},
      {"setTitle",
       [](Host& host, AppWindow& sender, const Json& args) -> Result<Json> {
         Result<AppWindow*> window = target_window(host, sender, args);
         if (!window) return window.take_error();
         Result<std::string> title = text_arg(args, "title");
         if (!title) return title.take_error();
         gtk_window_set_title(GTK_WINDOW((*window)->window), title->c_str());
         return Json(nullptr);
       }},
      {"setFocus",
       [](Host& host, AppWindow& sender, const Json& args) -> Result<Json> {
         Result<AppWindow*> window = target_window(host, sender, args);
         if (!window) return window.take_error();
         gtk_window_present(GTK_WINDOW((*window)->window));
         return Json(nullptr);
       }},
      {"setAlwaysOnTop",
       [](Host& host, AppWindow& sender, const Json& args) -> Result<Json> {
         Result<AppWindow*> window = target_window(host, sender, args);
         if (!window) return window.take_error();
         gtk_window_set_keep_above(GTK_WINDOW((*window)->window), args.value("value", false));
         return Json(nullptr);
       }},
      {"close",
       [](Host& host, AppWindow& sender, const Json& args) -> Result<Json> {
         Result<AppWindow*> window = target_window(host, sender, args);
         if (!window) return window.take_error();
         gtk_window_close(GTK_WINDOW((*window)->window));
         return Json(nullptr);
       }},
      {"destroy",
       [](Host& host, AppWindow& sender, const Json& args) -> Result<Json> {
         Result<AppWindow*> window = target_window(host, sender, args);
         if (!window) return window.take_error();
         // Destroyed from the main loop, after this answer has reached the page.
         g_idle_add(
             [](gpointer data) {
               gtk_widget_destroy(GTK_WIDGET(data));
               g_object_unref(data);
               return G_SOURCE_REMOVE;
             },
             g_object_ref((*window)->window));
         return Json(nullptr);
       }},
      {"handleCloseRequests",
       [](Host&, AppWindow& sender, const Json& args) -> Result<Json> {
         sender.page_handles_close = args.value("enabled", true);
         return Json(nullptr);
       }},
      {"emit",
       [](Host& host, AppWindow&, const Json& args) -> Result<Json> {
         Result<std::string> name = text_arg(args, "name");
         if (!name) return name.take_error();
         host.broadcast(*name, args.value("payload", Json(nullptr)));
         return Json(nullptr);
       }},
  };
  return table;
}

}  // namespace

Json run_shell_operation(Host& host, AppWindow& sender, const std::string& operation,
                         const Json& args) {
  const auto it = operations().find(operation);
  if (it == operations().end())
    return Json{{"error", "Unknown window operation " + operation + "."}};
  if (!args.is_object())
    return Json{{"error", "The window operation needs an object of arguments."}};
  Result<Json> outcome = it->second(host, sender, args);
  if (!outcome) return Json{{"error", outcome.error()}};
  return Json{{"value", std::move(outcome).value()}};
}

}  // namespace veloran
