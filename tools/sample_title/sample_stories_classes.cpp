// The Stories page's display classes.

#include "sample_text.h"

namespace sampletitle {

void RegisterStoriesClasses() {}

} // namespace sampletitle
