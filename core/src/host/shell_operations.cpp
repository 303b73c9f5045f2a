// The window operations that pages may use: create a web-view window, list and find windows,
// focus, title, always-on-top, close (through the window's own close handling), destroy,
// take over close requests, broadcast events, print the page, and hand the main window the
// files given at launch. A bare window without a web view is not offered. Arguments arrive
// already checked; every answer is {"value": ...} or {"error": text}.
#include <variant>

#include "bridge/window_operation_args.hpp"
#include "files/path_text.hpp"
#include "host/app_config.hpp"
#include "host/host.hpp"

namespace veloran {
namespace {

// The target window: the one named by the label, else the calling window.
Result<AppWindow*> target_window(Host& host, AppWindow& sender,
                                 const std::optional<std::string>& label) {
  // An absent label means the calling window; a label that is given but unknown is an error and
  // never falls back to the sender.
  if (!label) return &sender;
  AppWindow* window = host.find_window(*label);
  if (window == nullptr) return Error{"No window is labelled " + name_for_message(*label) + "."};
  return window;
}

// Size comes from GTK's recorded window size, the minimums from the AppWindow fields, and
// alwaysOnTop from the GDK window state, which reads false while the widget has no GDK window yet.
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

// Runs one checked operation; each overload is one operation.
struct Runner {
  // Holds the host and the calling window for one operation; std::visit in run_shell_operation
  // calls the overload matching the checked variant, so each operation kind needs exactly one
  // overload here or the visit does not compile.
  Host& host;
  AppWindow& sender;

  Result<Json> operator()(const AppVersionOperation&) const { return Json(config::version); }
  Result<Json> operator()(const AppNameOperation&) const { return Json(config::product_name); }
  Result<Json> operator()(const CurrentLabelOperation&) const { return Json(sender.label); }
  Result<Json> operator()(const ListWindowsOperation&) const { return Json(host.window_labels()); }

  Result<Json> operator()(const WindowInfoOperation& operation) const {
    Result<AppWindow*> window = target_window(host, sender, operation.label);
    if (!window) return window.take_error();
    return describe(**window);
  }

  Result<Json> operator()(const CreateWindowOperation& operation) const {
    WindowRequest request;
    request.label = operation.label;
    request.url = operation.url;
    // A window created without a title takes the product name; an absent parent is passed on as an
    // empty string.
    request.title = operation.title.value_or(config::product_name);
    request.width = operation.width;
    request.height = operation.height;
    request.min_width = operation.min_width;
    request.min_height = operation.min_height;
    request.parent = operation.parent.value_or("");
    request.focus = operation.focus;
    Result<AppWindow*> created = host.create_window(request);
    if (!created) return created.take_error();
    // The answer is the label the created window holds.
    return Json((*created)->label);
  }

  Result<Json> operator()(const SetTitleOperation& operation) const {
    Result<AppWindow*> window = target_window(host, sender, operation.label);
    if (!window) return window.take_error();
    gtk_window_set_title(GTK_WINDOW((*window)->window), operation.title.c_str());
    return Json(nullptr);
  }

  Result<Json> operator()(const SetFocusOperation& operation) const {
    Result<AppWindow*> window = target_window(host, sender, operation.label);
    if (!window) return window.take_error();
    gtk_window_present(GTK_WINDOW((*window)->window));
    return Json(nullptr);
  }

  Result<Json> operator()(const SetAlwaysOnTopOperation& operation) const {
    Result<AppWindow*> window = target_window(host, sender, operation.label);
    if (!window) return window.take_error();
    gtk_window_set_keep_above(GTK_WINDOW((*window)->window), operation.value);
    return Json(nullptr);
  }

  Result<Json> operator()(const CloseOperation& operation) const {
    Result<AppWindow*> window = target_window(host, sender, operation.label);
    if (!window) return window.take_error();
    // Unlike DestroyOperation, this asks: gtk_window_close acts like the title-bar close button,
    // so the window's own close handling decides whether it goes.
    gtk_window_close(GTK_WINDOW((*window)->window));
    return Json(nullptr);
  }

  Result<Json> operator()(const DestroyOperation& operation) const {
    Result<AppWindow*> window = target_window(host, sender, operation.label);
    if (!window) return window.take_error();
    // Destroyed from the main loop, after this answer has reached the page.
    g_idle_add(
        [](gpointer data) {
          // The reference taken below keeps the widget alive until this idle callback runs, and it
          // is dropped right after the destroy.
          gtk_widget_destroy(GTK_WIDGET(data));
          g_object_unref(data);
          return G_SOURCE_REMOVE;
        },
        g_object_ref((*window)->window));
    return Json(nullptr);
  }

  Result<Json> operator()(const HandleCloseRequestsOperation& operation) const {
    // Always the calling window, never a labelled one.
    sender.page_handles_close = operation.enabled;
    return Json(nullptr);
  }

  Result<Json> operator()(const TakeOpenRequestsOperation&) const {
    // take empties the queue, so each resolved request reaches the page once, and a second call
    // answers an empty array until more paths resolve.
    if (sender.label != config::main_window.label) {
      return Error{"Only the main window opens the files given at launch."};
    }
    return host.launches().take();
  }

  Result<Json> operator()(const PrintOperation&) const {
    // Answers null at once; the printing starts from the main loop and its outcome reaches the
    // page later as an event.
    start_printing(host, sender);
    return Json(nullptr);
  }

  Result<Json> operator()(const EmitOperation& operation) const {
    host.broadcast(operation.name, operation.payload);
    return Json(nullptr);
  }
};

}  // namespace

Json run_shell_operation(Host& host, AppWindow& sender, const std::string& operation,
                         const Json& args) {
  // read_window_operation turns the name and JSON arguments into one variant alternative, or fails
  // with the text that becomes the error answer.
  Result<WindowOperation> checked = read_window_operation(operation, args);
  if (!checked) return Json{{"error", checked.error()}};
  Result<Json> outcome = std::visit(Runner{host, sender}, *checked);
  if (!outcome) return Json{{"error", outcome.error()}};
  // Success wraps even a null result, so {"value": null} tells the page the operation ran.
  return Json{{"value", std::move(outcome).value()}};
}

}  // namespace veloran
