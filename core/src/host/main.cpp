// Program entry: takes no arguments, opens the main window on the embedded interface and runs
// the event loop until the last window is gone.
#include <gtk/gtk.h>

#include <cstdio>

#include "dialogs/portal_file_dialogs.hpp"
#include "host/gtk_file_dialogs.hpp"
#include "host/host.hpp"
#include "veloran/commands.hpp"

int main() {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    std::fputs("error while running Veloran\n", stderr);
    return 1;
  }
  veloran::Host host;
  // The desktop portal's chooser, or GTK's own dialog where no portal answers.
  veloran::GtkFileDialogs gtk_dialogs;
  veloran::PortalFileDialogs dialogs(&gtk_dialogs);
  veloran::register_all_commands(host.dispatcher(), veloran::CommandServices{&dialogs});
  if (!host.start()) {
    std::fputs("error while running Veloran\n", stderr);
    return 1;
  }
  gtk_main();
  return 0;
}
