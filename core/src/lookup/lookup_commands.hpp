// Registration of the recording lookup commands used by the analysis table.
#pragma once

#include "veloran/dispatcher.hpp"

namespace veloran {

void register_lookup_commands(Dispatcher& dispatcher);

}  // namespace veloran
