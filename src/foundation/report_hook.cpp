/*
 * Sends each report through one function pointer that starts at the standard-error handler and is
 * not allowed to become null, so RaiseReport calls it unchecked.
 */
#include "foundation/report_hook.h"

#include <cstdio>

namespace {

u16 WriteToStandardError(u16 messageId, u32 flags, const char* source, int line, const QVCString* args,
                         int argCount) {
    std::fprintf(stderr, "report %u (flags 0x%X) at %s:%d", messageId, flags, source ? source : "", line);
    for (int i = 0; i < argCount; ++i) std::fprintf(stderr, " [%s]", args[i].GetBuffer());
    std::fputc('\n', stderr);
    return 0;
}

QVCReportHook g_Hook = WriteToStandardError;

} // namespace

QVCReportHook SetReportHook(QVCReportHook hook) {
    QVCReportHook previous = g_Hook;
    g_Hook = hook ? hook : WriteToStandardError;
    // The built-in handler is handed back as null, so passing this result to SetReportHook later
    // restores the earlier state.
    return previous == WriteToStandardError ? nullptr : previous;
}

u16 RaiseReport(u16 messageId, u32 flags, const char* source, int line, std::initializer_list<QVCString> args) {
    // The argument array lives only for this call; a handler that needs the strings later must
    // copy them.
    return g_Hook(messageId, flags, source, line, args.begin(), static_cast<int>(args.size()));
}
