// The start-up benchmark's measuring point: with VELORAN_REPORT_FIRST_PAINT=1 the main window
// prints "first-paint <monotonic microseconds>" to standard error once its page has painted
// text. Off by default, when nothing is added to the page.
#pragma once

#include <webkit2/webkit2.h>

namespace veloran {

bool first_paint_report_requested();
void add_first_paint_report(WebKitUserContentManager* content);

}  // namespace veloran
