// The Letters page's display classes.

#include "sample_text.h"

namespace sampletitle {

void RegisterLettersClasses() {}

} // namespace sampletitle
