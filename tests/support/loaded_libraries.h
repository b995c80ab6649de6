#pragma once

namespace testsupport {

// Whether a shared object whose name holds the text is loaded in the process.
bool IsLoaded(const char* name);

} // namespace testsupport
