// The GTK file chooser, for desktops where no portal answers. Each dialog is shown without
// blocking (its response signal answers the request); it never runs a nested main loop.
#pragma once

#include "veloran/file_dialogs.hpp"

namespace veloran {

class GtkFileDialogs final : public FileDialogs {
 public:
  GtkFileDialogs() = default;

  void choose_folder(DialogAnswer answer) override;
  void open_file(const FileFilter& filter, DialogAnswer answer) override;
  void save_file(const FileFilter& filter, const std::string& default_name,
                 DialogAnswer answer) override;
};

}  // namespace veloran
