// The check_app_update command: fetches the release document over HTTPS and answers whether a
// newer release exists. It never downloads or installs a release.
#pragma once

#include "veloran/dispatcher.hpp"

namespace veloran {

void register_update_command(Dispatcher& dispatcher);

}  // namespace veloran
