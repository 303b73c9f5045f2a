/* The page script that reports the first painted frame holding text: it polls frame by frame
 * until the body has text, then posts to the "firstPaint" handler one frame later, once that
 * frame has reached the screen. Plain C, so the start-up benchmark's bare web view uses the very
 * same script as the application. */
#ifndef VELORAN_FIRST_PAINT_PROBE_H
#define VELORAN_FIRST_PAINT_PROBE_H

#define VELORAN_FIRST_PAINT_HANDLER "firstPaint"

static const char* const veloran_first_paint_probe =
    "(() => {"
    "  const hasText = () => document.body && document.body.textContent.trim().length > 0;"
    "  const report = () => window.webkit.messageHandlers." VELORAN_FIRST_PAINT_HANDLER
    ".postMessage(0);"
    "  const check = () => requestAnimationFrame(hasText() ? report : check);"
    "  check();"
    "})();";

#endif
