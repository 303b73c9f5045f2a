// Program entry: a GTK application that opens the main window on the embedded interface, with
// the files or folder given on the command line. A second launch hands its files to the running
// instance over the session bus and ends; --version and --help print and end without a window.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/portal_file_dialogs.hpp"
#include "files/app_icon.hpp"
#include "host/app_config.hpp"
#include "host/gtk_file_dialogs.hpp"
#include "host/host.hpp"
#include "launch/application_identity.hpp"
#include "veloran/commands.hpp"

namespace {

struct Launch {
  veloran::Host* host = nullptr;
  bool started = false;
  bool failed = false;
};

// The embedded icon for every window, so the window list shows it even when run from the build
// folder; an installed desktop entry names the same picture in the icon theme.
void set_default_window_icon() {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  if (gdk_pixbuf_loader_write(loader, veloran::kAppIconPng, veloran::kAppIconPngSize, nullptr) ==
          TRUE &&
      gdk_pixbuf_loader_close(loader, nullptr) == TRUE) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_default_icon(icon);
  }
  g_object_unref(loader);
}

// Opens the main window the first time; later calls only bring it to the front.
bool ensure_started(Launch& launch) {
  if (launch.started) return true;
  launch.started = true;
  set_default_window_icon();
  if (!launch.host->start()) {
    std::fputs("error while running Veloran\n", stderr);
    launch.failed = true;
    return false;
  }
  return true;
}

gint on_handle_local_options(GApplication* /*application*/, GVariantDict* options,
                             gpointer /*data*/) {
  if (g_variant_dict_contains(options, "version") == TRUE) {
    std::printf("%s\n", veloran::config::version);
    return 0;
  }
  return -1;
}

void on_activate(GApplication* /*application*/, gpointer data) {
  auto& launch = *static_cast<Launch*>(data);
  if (ensure_started(launch)) launch.host->open_paths({});
}

// Paths travel as plain strings from here to the page; none is ever given to a shell.
void on_open(GApplication* /*application*/, GFile** files, gint count, gchar* /*hint*/,
             gpointer data) {
  auto& launch = *static_cast<Launch*>(data);
  if (!ensure_started(launch)) return;
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    // A file given as an address that is no local path stays that address, and fails to open.
    gchar* path = g_file_get_path(files[i]);
    gchar* text = path != nullptr ? path : g_file_get_uri(files[i]);
    paths.emplace_back(text);
    g_free(text);
  }
  launch.host->open_paths(paths);
}

}  // namespace

int main(int argc, char** argv) {
  const char* automation_flag = std::getenv("VELORAN_AUTOMATION");
  const bool automation = automation_flag != nullptr && std::strcmp(automation_flag, "1") == 0;
  const veloran::Result<veloran::ApplicationIdentity> identity =
      veloran::choose_application_identity(veloran::config::application_id, automation,
                                           std::getenv("VELORAN_APPLICATION_ID"));
  if (!identity) {
    std::fprintf(stderr, "%s\n", identity.error().c_str());
    return 1;
  }
  g_set_application_name(veloran::config::product_name);
  GApplicationFlags flags = G_APPLICATION_HANDLES_OPEN;
  if (!identity->unique) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
  GtkApplication* application = gtk_application_new(identity->id.c_str(), flags);
  g_application_add_main_option(G_APPLICATION(application), "version", 0, G_OPTION_FLAG_NONE,
                                G_OPTION_ARG_NONE, "Print the version and exit", nullptr);
  g_application_set_option_context_parameter_string(G_APPLICATION(application),
                                                    "[FILE.wav… | FOLDER]");
  g_application_set_option_context_summary(
      G_APPLICATION(application),
      "Opens a WAV recording, or a folder of recordings in the explorer. While Veloran runs,\n"
      "a file given to a new launch opens in the running main window.");

  veloran::Host host(application);
  // The desktop portal's chooser, or GTK's own dialog where no portal answers.
  veloran::GtkFileDialogs gtk_dialogs;
  veloran::PortalFileDialogs dialogs(&gtk_dialogs);
  veloran::register_all_commands(host.dispatcher(), veloran::CommandServices{&dialogs});

  Launch launch{&host};
  g_signal_connect(application, "handle-local-options", G_CALLBACK(on_handle_local_options),
                   nullptr);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &launch);
  g_signal_connect(application, "open", G_CALLBACK(on_open), &launch);
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  return launch.failed ? 1 : status;
}
