// The application's static configuration, fixed at build time.
#pragma once

namespace veloran::config {

inline constexpr const char* product_name = "Veloran";
inline constexpr const char* version = VELORAN_VERSION;
inline constexpr const char* description = "Explore and inspect WAV audio files";
// Names the per-user folder where the web views keep local storage.
inline constexpr const char* application_id = "org.veloran.desktop";
inline constexpr const char* frontend_entry = "index.html";

// The internal origin that serves the embedded interface to every web view.
inline constexpr const char* scheme = "veloran";
inline constexpr const char* origin = "veloran://app";

struct WindowDefinition {
  const char* label;
  const char* url;
  const char* title;
  int width;
  int height;
  int min_width;
  int min_height;
};

inline constexpr WindowDefinition main_window{
    "main", "index.html", "Veloran (" VELORAN_VERSION ")", 1440, 900, 980, 640};

}  // namespace veloran::config
