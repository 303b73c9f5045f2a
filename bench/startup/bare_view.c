/* The start-up anchor: the barest WebKitGTK program, one window with one web view showing a
 * one-line page. It prints "first-paint <monotonic microseconds>" when the page has painted its
 * text, found by the same probe script the application uses, and stays open until killed. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

#include "host/first_paint_probe.h"

static void on_first_paint(WebKitUserContentManager* content, gpointer result, gpointer data) {
  (void)content;
  (void)result;
  (void)data;
  fprintf(stderr, "first-paint %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  fflush(stderr);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(veloran_first_paint_probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, VELORAN_FIRST_PAINT_HANDLER);
  g_signal_connect(content, "script-message-received::" VELORAN_FIRST_PAINT_HANDLER,
                   G_CALLBACK(on_first_paint), NULL);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><html><body><p>Welcome</p></body></html>", NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
