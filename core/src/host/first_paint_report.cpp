/*
 * Times the main window's first painted text for the start-up benchmark. add_first_paint_report
 * injects the probe into the top frame at document start and registers its handler. When the probe
 * posts, on_first_paint prints the monotonic time to standard error and unregisters the handler.
 */
#include "host/first_paint_report.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/first_paint_probe.h"

namespace veloran {
namespace {

void on_first_paint(WebKitUserContentManager* content, gpointer /*result*/, gpointer /*data*/) {
  std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(g_get_monotonic_time()));
  // The line is flushed at once so a benchmark reading the stream sees it even if the process ends
  // soon after.
  std::fflush(stderr);
  // Once is all the benchmark needs; later pages of the window are not measured.
  webkit_user_content_manager_unregister_script_message_handler(content,
                                                                VELORAN_FIRST_PAINT_HANDLER);
}

}  // namespace

bool first_paint_report_requested() {
  const char* flag = std::getenv("VELORAN_REPORT_FIRST_PAINT");
  // Only the exact value "1" turns reporting on; "true", "yes" or an empty value leave it off.
  return flag != nullptr && std::strcmp(flag, "1") == 0;
}

void add_first_paint_report(WebKitUserContentManager* content) {
  WebKitUserScript* script =
      webkit_user_script_new(veloran_first_paint_probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, VELORAN_FIRST_PAINT_HANDLER);
  g_signal_connect(content, "script-message-received::" VELORAN_FIRST_PAINT_HANDLER,
                   G_CALLBACK(on_first_paint), nullptr);
}

}  // namespace veloran
