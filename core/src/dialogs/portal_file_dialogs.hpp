// The file chooser of the desktop portal, spoken to directly over the session bus with GDBus,
// asynchronously. It draws no window itself: when no portal answers, the request goes to a
// fallback chooser (or fails with a plain text when there is none).
#pragma once

#include <string>
#include <string_view>

#include "veloran/file_dialogs.hpp"

namespace veloran {

class PortalFileDialogs final : public FileDialogs {
 public:
  // `fallback` serves a request when there is no session bus, nobody owns the portal's name, or
  // the portal has no file chooser. It may be null and must outlive every request.
  explicit PortalFileDialogs(FileDialogs* fallback);

  void choose_folder(DialogAnswer answer) override;
  void open_file(const FileFilter& filter, DialogAnswer answer) override;
  void save_file(const FileFilter& filter, const std::string& default_name,
                 DialogAnswer answer) override;

 private:
  FileDialogs* fallback_;
};

// The answer when neither the portal nor a fallback can show a dialog.
inline constexpr std::string_view kNoFileDialogText =
    "No file dialog is available in this program.";

}  // namespace veloran
