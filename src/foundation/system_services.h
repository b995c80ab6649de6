#pragma once

#include "foundation/string.h"
#include "foundation/types.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window_manager.h"

// Runs the program with the argument (a developer's editor with a page file); never through a shell.
// A program that cannot start is reported in a message box; false only without a program.
bool RunProgram(const char* arguments, const QVCString& program, u32 showCommand);

// A message that asks a window to close: WM_DESTROY, WM_CLOSE, WM_SYSCOMMAND SC_CLOSE or a double click on
// the system-menu box.
bool IsCloseRequest(const plat::Message& m);

// Takes one message from the queue: closing messages are dropped (0), any other is translated and
// dispatched and its result answered; 0 when the queue is empty.
int PumpMessageNoClose();

// Services the sound channels, then dispatches every waiting wave-out-done message and only those.
void PumpWaveDoneMessages();
// The sound channels' service, installed by the media store; it answers whether more work waits.
using QVCSoundService = bool (*)();
void SetSoundService(QVCSoundService service);
// Services the sound channels once; true when more work waits.
bool ServiceSoundChannels();

// MulDiv(twips, pixels per inch, 1440), taking 96 and 120 pixels per inch as 72.
int TwipsToPixelsAt(int twips, int pixelsPerInch);
// The same with the context's vertical pixels per inch; without a context, the screen's.
int TwipsToPixels(int twips, plat::DcHandle dc);

// The screen's device context, and its release.
plat::DcHandle GetScreenDC();
bool ReleaseScreenDC(plat::DcHandle dc);
