#pragma once

#include <initializer_list>

#include "foundation/string.h"
#include "foundation/types.h"

// Reports raised inside the foundation library (a message id, its text arguments, the flag word and the
// source location) go to one installable handler. The error reporter installs itself here; until then
// reports are written to standard error and answered 0.
using QVCReportHook = u16 (*)(u16 messageId, u32 flags, const char* source, int line, const QVCString* args,
                              int argCount);

// Installs a handler and returns the one it replaces; null restores the default.
QVCReportHook SetReportHook(QVCReportHook hook);

u16 RaiseReport(u16 messageId, u32 flags, const char* source, int line, std::initializer_list<QVCString> args);
