// GtkFileChooserDialog shown asynchronously, modal over the application's active window, with
// the same filters as the portal and overwrite confirmation on save. No title and no starting
// folder are set, so GTK's defaults apply.
#include "host/gtk_file_dialogs.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <utility>

#include "dialogs/file_filter_glob.hpp"

namespace veloran {
namespace {

// GTK's own translations of its button labels.
const char* gtk_label(const char* text) { return g_dgettext("gtk30", text); }

// Returns the first toplevel GTK reports as active, or null when none is focused, and then the
// dialog has no parent. The list holds no references of its own, so only the list itself is freed.
GtkWindow* active_window() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* active = nullptr;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (gtk_window_is_active(window)) {
      active = window;
      break;
    }
  }
  g_list_free(toplevels);
  return active;
}

void add_filter(GtkFileChooser* chooser, const FileFilter& filter) {
  // A filter with no extensions, as passed for folders, adds nothing, so the chooser stays
  // unfiltered.
  if (filter.extensions.empty()) return;
  GtkFileFilter* gtk_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
  for (const std::string& extension : filter.extensions) {
    gtk_file_filter_add_pattern(gtk_filter, case_insensitive_glob(extension).c_str());
  }
  gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* answer = static_cast<DialogAnswer*>(data);
  // The outcome starts as an empty optional, so cancel, closing the window or any response other
  // than accept answers with no path rather than an error.
  Result<std::optional<std::string>> outcome = std::optional<std::string>();
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    // With local-only set, a null filename means the chosen entry has no local path; this is
    // reported as an error, not as a cancel.
    if (path == nullptr) {
      outcome = Error{"The chosen file is not on a local disk."};
    } else {
      outcome = std::optional<std::string>(path);
      g_free(path);
    }
  }
  // Keep the answer alive past the dialog: destroying it frees the signal's data.
  DialogAnswer reply = std::move(*answer);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  reply(std::move(outcome));
}

void show(GtkFileChooserAction action, const char* accept_label, const FileFilter& filter,
          const std::string* default_name, DialogAnswer answer) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      nullptr, active_window(), action, gtk_label("_Cancel"), GTK_RESPONSE_CANCEL,
      gtk_label(accept_label), GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filter(chooser, filter);
  // Only save passes a default name, so overwrite confirmation and the suggested name apply to
  // saving alone.
  if (default_name != nullptr) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, default_name->c_str());
  }
  // The answer lives on the heap as signal data for as long as the handler stays connected; the
  // closure deleter frees it when the dialog is destroyed.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), new DialogAnswer(std::move(answer)),
      [](gpointer data, GClosure*) { delete static_cast<DialogAnswer*>(data); },
      static_cast<GConnectFlags>(0));
  // Returns at once; the response handler answers the request later.
  gtk_widget_show(dialog);
}

}  // namespace

void GtkFileDialogs::choose_folder(DialogAnswer answer) {
  show(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", FileFilter{}, nullptr, std::move(answer));
}

void GtkFileDialogs::open_file(const FileFilter& filter, DialogAnswer answer) {
  show(GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", filter, nullptr, std::move(answer));
}

void GtkFileDialogs::save_file(const FileFilter& filter, const std::string& default_name,
                               DialogAnswer answer) {
  show(GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", filter, &default_name, std::move(answer));
}

}  // namespace veloran
