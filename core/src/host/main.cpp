// Program entry: takes no arguments, opens the main window on the embedded interface and runs
// the event loop until the last window is gone.
#include <gtk/gtk.h>

#include <cstdio>

#include "host/host.hpp"
#include "veloran/commands.hpp"

int main() {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    std::fputs("error while running Veloran\n", stderr);
    return 1;
  }
  veloran::Host host;
  veloran::register_all_commands(host.dispatcher(), veloran::CommandServices{});
  if (!host.start()) {
    std::fputs("error while running Veloran\n", stderr);
    return 1;
  }
  gtk_main();
  return 0;
}
