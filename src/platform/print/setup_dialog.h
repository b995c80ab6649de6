#pragma once

#include "platform/print/print.h"

#include <string>
#include <vector>

namespace plat::print {

// Runs the print set-up dialog over the settings: 1 confirmed (the settings changed as chosen), 0
// cancelled, -1 when the dialog could not be shown.
int RunSetupDialog(WindowHandle owner, PrinterSettings* settings);

// "300" or "600x300": one number for both, or two; false unless both are whole numbers from 1 to 100000.
bool ParseNumberPair(const char* text, int* a, int* b);
// The words of a text separated by blanks.
std::vector<std::string> SplitWords(const char* text);

} // namespace plat::print
