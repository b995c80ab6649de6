/*
 * Shows a modal dialog over a PrinterSettings and holds the two small parsers that print.cpp
 * shares with it. RunSetupDialog compiles the template, points g_Editing at the caller's settings
 * and waits; meanwhile SetupProc fills the fields from them and reads the fields back on OK. The
 * settings change in one assignment after every number has parsed, so a cancel or a bad entry
 * leaves them untouched.
 */
#include "platform/print/setup_dialog.h"

#include "platform/dialogs/dialogs.h"
#include "platform/kernel/code_page.h"

#include <cstdlib>
#include <string>

// The print set-up dialog: the printer's resolution, its page, PDF or PNG pages, the folder and the print
// command.
namespace plat::print {

namespace {

// These numbers are repeated in the template text below and must change together with it.
constexpr int kIdName = 1007;
constexpr int kIdDpi = 1001;
constexpr int kIdWidth = 1002;
constexpr int kIdHeight = 1003;
constexpr int kIdPng = 1004;
constexpr int kIdFolder = 1005;
constexpr int kIdCommand = 1006;

// The number after each control's kind is its id. The buttons' 1 and 2 are IDOK and IDCANCEL,
// which SetupProc tests.
constexpr const char* kDescription = R"(DIALOG 224 132
STYLE CAPTION SYSMENU MODALFRAME
CAPTION "Print Setup"
FONT 8 "MS Sans Serif"
LTEXT -1 8 8 60 8 "Printer:"
LTEXT 1007 76 8 140 8 ""
LTEXT -1 8 24 66 8 "&Resolution (dpi):"
EDITTEXT 1001 76 22 60 12 "" BORDER TABSTOP
LTEXT -1 8 40 66 8 "Page (&pixels):"
EDITTEXT 1002 76 38 60 12 "" BORDER TABSTOP
CTEXT -1 136 40 12 8 "x"
EDITTEXT 1003 148 38 60 12 "" BORDER TABSTOP
CHECKBOX 1004 8 56 208 10 "PNG pages in place of a PDF &document" TABSTOP
LTEXT -1 8 72 66 8 "&Folder:"
EDITTEXT 1005 76 70 140 12 "" BORDER TABSTOP AUTOHSCROLL
LTEXT -1 8 88 66 8 "Print &command:"
EDITTEXT 1006 76 86 140 12 "" BORDER TABSTOP AUTOHSCROLL
DEFPUSHBUTTON 1 110 110 50 14 "OK" TABSTOP
PUSHBUTTON 2 166 110 50 14 "Cancel" TABSTOP
)";

PrinterSettings* g_Editing = nullptr; // the settings of the dialog that runs (one at a time: it is modal)

// Writes the form ParseNumberPair reads: 300 and 300 give "300", 600 and 300 give "600x300".
std::string Pair(int a, int b) {
    return a == b ? std::to_string(a) : std::to_string(a) + "x" + std::to_string(b);
}

LResult SetupProc(WindowHandle dialog, u32 message, WParam wParam, LParam) {
    PrinterSettings* s = g_Editing;
    if (s == nullptr) return 0;
    if (message == WM_INITDIALOG) {
        SetDlgItemText(dialog, kIdName, s->m_Name.c_str());
        SetDlgItemText(dialog, kIdDpi, Pair(s->m_DpiX, s->m_DpiY).c_str());
        SetDlgItemText(dialog, kIdWidth, std::to_string(s->m_PageWidth).c_str());
        SetDlgItemText(dialog, kIdHeight, std::to_string(s->m_PageHeight).c_str());
        CheckDlgButton(dialog, kIdPng, s->m_Format == PrinterSettings::Format::Png ? BST_CHECKED : 0);
        // Dialog texts are CP1252 while folder and command are kept in UTF-8, so both are
        // converted here and back on OK. The printer's name is CP1252 already.
        SetDlgItemText(dialog, kIdFolder, Utf8ToCp1252(s->m_Folder).c_str());
        std::string command;
        for (const std::string& word : s->m_Command) command += (command.empty() ? "" : " ") + word;
        SetDlgItemText(dialog, kIdCommand, Utf8ToCp1252(command).c_str());
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = LoWord(wParam);
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    if (id != IDOK) return 0;
    // Parsing writes into a copy, because a later field may still be refused. Members without a
    // field of their own, such as the name, carry over from it.
    PrinterSettings chosen = *s;
    int width = 0, height = 0, unused = 0;
    const bool ok = ParseNumberPair(GetDlgItemString(dialog, kIdDpi).c_str(), &chosen.m_DpiX, &chosen.m_DpiY) &&
                    ParseNumberPair(GetDlgItemString(dialog, kIdWidth).c_str(), &width, &unused) &&
                    ParseNumberPair(GetDlgItemString(dialog, kIdHeight).c_str(), &height, &unused);
    if (!ok) {
        MessageBox(dialog, "Please give the resolution and the page size as whole numbers.", "Print Setup",
                   MB_OK | MB_ICONEXCLAMATION);
        // Returning without EndDialog keeps the dialog open with the user's entries, ready to be
        // corrected.
        return 1;
    }
    chosen.m_PageWidth = width;
    chosen.m_PageHeight = height;
    chosen.m_Format = IsDlgButtonChecked(dialog, kIdPng) == BST_CHECKED ? PrinterSettings::Format::Png
                                                                         : PrinterSettings::Format::Pdf;
    chosen.m_Folder = Cp1252ToUtf8(GetDlgItemString(dialog, kIdFolder));
    chosen.m_Command = SplitWords(Cp1252ToUtf8(GetDlgItemString(dialog, kIdCommand)).c_str());
    *s = chosen;
    EndDialog(dialog, 1);
    return 1;
}

} // namespace

// "600x300" stops the first strtol at the 'x' and the second at the end; "300" uses its number
// twice. "300dpi" is refused for the text left over, and "600x" because its second number reads as
// 0. The results are written only on success, which lets callers pass in their defaults.
bool ParseNumberPair(const char* text, int* a, int* b) {
    if (text == nullptr) return false;
    char* end = nullptr;
    const long x = std::strtol(text, &end, 10);
    long y = x;
    if (end != nullptr && (*end == 'x' || *end == 'X')) y = std::strtol(end + 1, &end, 10);
    if (end == text || (end != nullptr && *end != 0) || x <= 0 || y <= 0 || x > 100000 || y > 100000) return false;
    *a = static_cast<int>(x);
    *b = static_cast<int>(y);
    return true;
}

// The text must not be null. Several blanks in a row make no empty words, and quotes have no
// special meaning. The closing NUL is handled inside the loop so that the last word is stored too.
std::vector<std::string> SplitWords(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == 0) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == 0) break;
        } else {
            word += *p;
        }
    }
    return words;
}

int RunSetupDialog(WindowHandle owner, PrinterSettings* settings) {
    DialogTemplate description;
    if (settings == nullptr || !CompileDialogText(kDescription, &description, nullptr)) return -1;
    // The previous pointer is put back afterwards, so a call made while another dialog runs
    // returns that one to its own settings.
    PrinterSettings* outer = g_Editing;
    g_Editing = settings;
    const LParam answer = DialogBoxIndirectParam(description, owner, &SetupProc, 0);
    g_Editing = outer;
    // 1 comes from OK and 0 from Cancel, both through EndDialog; a negative answer means the
    // dialog did not run.
    return answer < 0 ? -1 : answer == 1 ? 1 : 0;
}

} // namespace plat::print
