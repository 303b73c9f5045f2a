// Printing a window's page with the web view's print operation: GTK's print dialog, or the desktop
// portal's when WebKit is told to use portals or runs sandboxed. The page hears the outcome as one
// event; what is printed and how it is laid out is left to the page's print style.
#include <string>
#include <utility>

#include "host/host.hpp"

namespace veloran {
namespace {

constexpr const char* kPrintFinishedEvent = "veloran://print-finished";

struct PrintJob {
  Host* host = nullptr;
  std::string label;
  // Set by "failed", which the print operation signals before "finished".
  std::string error;
};

// By label: the window may have been closed while the dialog or the printing ran.
void tell_page(const PrintJob& job, const Json& outcome) {
  if (AppWindow* window = job.host->find_window(job.label)) {
    job.host->deliver_to(*window, kPrintFinishedEvent, outcome);
  }
}

void on_failed(WebKitPrintOperation* /*operation*/, GError* error, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  job->error = error != nullptr && error->message != nullptr ? error->message : "unknown error";
}

void on_finished(WebKitPrintOperation* operation, gpointer data) {
  const auto* job = static_cast<const PrintJob*>(data);
  tell_page(*job, job->error.empty() ? Json{{"printed", true}}
                                     : Json{{"printed", false}, {"error", job->error}});
  // Releases the reference taken for the printing; the job goes with the operation.
  g_object_unref(operation);
}

void forget_job(gpointer data, GClosure* /*closure*/) { delete static_cast<PrintJob*>(data); }

// Runs from the main loop rather than inside the page's message handler: the dialog runs a
// loop of its own until the user answers it.
gboolean run_print_dialog(gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  AppWindow* window = job->host->find_window(job->label);
  if (window == nullptr) {
    delete job;
    return G_SOURCE_REMOVE;
  }
  WebKitPrintOperation* operation = webkit_print_operation_new(window->view);
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), job);
  g_signal_connect_data(operation, "finished", G_CALLBACK(on_finished), job, forget_job,
                        static_cast<GConnectFlags>(0));
  // Held until "finished": printing goes on after the dialog has closed.
  g_object_ref(operation);
  const WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(operation, GTK_WINDOW(window->window));
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    tell_page(*job, Json{{"printed", false}});
    g_object_unref(operation);
  }
  g_object_unref(operation);
  return G_SOURCE_REMOVE;
}

}  // namespace

void start_printing(Host& host, AppWindow& window) {
  g_idle_add(run_print_dialog, new PrintJob{&host, window.label, {}});
}

}  // namespace veloran
