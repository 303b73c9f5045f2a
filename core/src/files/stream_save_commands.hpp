// Registration of the commands that save a WAV file in pieces: a save is begun (dialog and
// extension rules as for a whole-file save), fed pieces, then finished or abandoned.
#pragma once

#include "veloran/dispatcher.hpp"
#include "veloran/file_dialogs.hpp"

namespace veloran {

// `dialogs` may be null: a save that needs a dialog then answers that none is available.
void register_stream_save_commands(Dispatcher& dispatcher, FileDialogs* dialogs);

}  // namespace veloran
