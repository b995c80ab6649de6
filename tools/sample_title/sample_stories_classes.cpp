// The Stories page's display classes: the page shows its story in the title's own story column and text
// scroll bar, so it registers none of its own.

#include "sample_text.h"

namespace sampletitle {

void RegisterStoriesClasses() {}

} // namespace sampletitle
