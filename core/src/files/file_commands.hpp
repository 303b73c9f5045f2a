// Registration of the file-service commands: dialogs, the directory tree, sibling files,
// file properties, saves, the table reader, web links and the icon.
#pragma once

#include "veloran/dispatcher.hpp"
#include "veloran/file_dialogs.hpp"

namespace veloran {

// `dialogs` may be null: commands that need a dialog then answer that none is available.
void register_file_commands(Dispatcher& dispatcher, FileDialogs* dialogs);

}  // namespace veloran
