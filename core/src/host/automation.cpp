// WebDriver support, enabled only when VELORAN_AUTOMATION=1: the automation session drives
// the main window's web view, and windows created later appear as further window handles.
#include "host/app_config.hpp"
#include "host/host.hpp"

namespace veloran {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession* /*session*/, gpointer data) {
  AppWindow* main = static_cast<Host*>(data)->find_window(config::main_window.label);
  return main != nullptr ? main->view : nullptr;
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                           gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::product_name);
  webkit_application_info_set_version(info, VELORAN_VERSION_MAJOR, VELORAN_VERSION_MINOR,
                                      VELORAN_VERSION_PATCH);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void enable_automation(WebKitWebContext* context, Host& host) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &host);
}

}  // namespace veloran
