/*
 * Shows the developer options as a property sheet of six pages, and runs the file and folder
 * choosers behind its browse buttons. Each page procedure fills its controls on WM_INITDIALOG and
 * hands WM_NOTIFY to Notified, which calls that page's apply function on PSN_APPLY; until then
 * edits live only in the controls. The first two pages store through the option setters, the next
 * two write switches straight to the program's settings, and the last two share one procedure over
 * the project label array. Both choosers run through RunChooser; in folder mode a hook records the
 * folder in a file-level variable, which RunChooser reads once the dialog has closed.
 */
#include "shell/developer_sheet.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/data_discovery.h"
#include "engine/product.h"
#include "foundation/alert_dialog.h"
#include "foundation/error_report.h"
#include "foundation/settings.h"
#include "foundation/version_info.h"
#include "platform/dialogs/dialogs.h"
#include "shell/developer_options.h"

namespace {

constexpr const char* kSource = "Core\\Shell\\Options";
// The choosers' filter: the last character separates the parts.
constexpr const char* kAllFilesFilter = "All files (*.*)|*.*|";

using plat::LParam;
using plat::LResult;
using plat::WindowHandle;
using plat::WParam;


void SetCheck(WindowHandle page, int id, u32 value) {
    plat::CheckDlgButton(page, id, value ? plat::BST_CHECKED : plat::BST_UNCHECKED);
}

// Answers strictly 0 or 1: a box in a third, undetermined state counts as 0.
u16 Checked(WindowHandle page, int id) {
    return plat::IsDlgButtonChecked(page, id) == plat::BST_CHECKED ? 1 : 0;
}

QVCString Text(WindowHandle page, int id) {
    return QVCString(plat::GetDlgItemString(page, id).c_str());
}

void Show(WindowHandle page, int id, bool show) {
    plat::ShowWindow(plat::GetDlgItem(page, id), show ? plat::SW_SHOW : plat::SW_HIDE);
}

// A whole decimal number; -1 for a text that is none.
i32 ParseNumber(const std::string& text) {
    // strtol sets errno only on failure, so an old error left standing would turn a good number
    // into -1.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be used up: "12" gives 12, while "12a" stops at the "a" and gives -1, as
    // do an empty text and a number beyond 32 bits. A typed "-1" gives the same answer as a bad
    // text.
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return -1;
    return static_cast<i32>(v);
}

QVCString Decimal(i32 v) {
    return QVCErrorArg(static_cast<int>(v));
}

// A page answers the notifications: it may always be left, and it applies its values.
LResult Notified(WindowHandle page, LParam lParam, void (*apply)(WindowHandle)) {
    const auto* h = reinterpret_cast<const plat::NmHdr*>(lParam);
    if (h == nullptr) return 0;
    if (h->code == plat::PSN_APPLY) apply(page);
    // The page's reply travels in the dialog's message result, where 0 lets the page be left or
    // accepts the apply; returning 1 says that this result has been set.
    plat::SetDialogMsgResult(page, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Page 1: main options

void ShowDisableNote(WindowHandle page, bool disabled) {
    // Swaps two layouts: the large box with its note while the dialog is disabled, the small box
    // otherwise.
    Show(page, kOptLargeBox, disabled);
    Show(page, kOptReenableNote, disabled);
    Show(page, kOptSmallBox, !disabled);
}

void ApplyMain(WindowHandle page) {
    // The first write decides about the rest: when the store refuses it, none of the page's other
    // values is written. The kOptUseScrunge box is only displayed, so it has no setter here.
    if (!SetDeveloper(Checked(page, kOptDeveloper))) return;
    SetDisableDialog(Checked(page, kOptDisableDialog));
    SetDataPath(Text(page, kOptDataPath));
    SetPagesPath(Text(page, kOptPagesPath));
    SetDisplayHotspots(Checked(page, kOptDisplayHotspots));
    SetDisplayPageName(Checked(page, kOptDisplayPageNames));
    SetUseMunge(Checked(page, kOptUseMunge));
}

void FillFromFolderChooser(WindowHandle page, int id) {
    const QVCString folder = ChooseFolder();
    // An empty answer leaves the field's text as it was.
    if (!folder.IsEmpty()) plat::SetDlgItemText(page, id, folder.GetBuffer());
}

LResult MainPageProc(WindowHandle page, u32 message, WParam wParam, LParam lParam) {
    const QVCDeveloperOptions& o = DeveloperOptions();
    switch (message) {
    case plat::WM_INITDIALOG:
        SetCheck(page, kOptDeveloper, o.m_Developer);
        SetCheck(page, kOptDisableDialog, o.m_DisableDialog);
        SetCheck(page, kOptDisplayHotspots, o.m_DisplayHotspots);
        SetCheck(page, kOptDisplayPageNames, o.m_DisplayPageName);
        SetCheck(page, kOptUseMunge, o.m_UseMunge);
        SetCheck(page, kOptUseScrunge, o.m_UseScrungeFile);
        // The data path is asked of data discovery, not read from the options record, which pairs
        // with the SetDataPath call in ApplyMain.
        plat::SetDlgItemText(page, kOptDataPath, GetDataPath().GetBuffer());
        plat::SetDlgItemText(page, kOptPagesPath, o.m_PagesPath.GetBuffer());
        // The sheet's frame brings its own OK and Cancel, so the page's buttons with these ids are
        // hidden.
        Show(page, plat::IDOK, false);
        Show(page, plat::IDCANCEL, false);
        ShowDisableNote(page, o.m_DisableDialog != 0);
        return 1;
    case plat::WM_COMMAND:
        switch (plat::LoWord(wParam)) {
        case kOptDisableDialog:
            // Only the layout follows the click; the option itself changes on apply.
            ShowDisableNote(page, Checked(page, kOptDisableDialog) != 0);
            return 1;
        case kOptChooseDataPath:
            FillFromFolderChooser(page, kOptDataPath);
            return 1;
        case kOptChoosePagesPath:
            FillFromFolderChooser(page, kOptPagesPath);
            return 1;
        case kOptQuit:
            // Cancel is pressed on the sheet, which is the page's parent, before the program ends,
            // so the pages are not applied on the way out.
            plat::SendMessage(plat::GetParent(page), plat::PSM_PRESSBUTTON, plat::PSBTN_CANCEL, 0);
            QuitApplication();
        default:
            return 0;
        }
    case plat::WM_NOTIFY:
        return Notified(page, lParam, ApplyMain);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Page 2: more options

void ShowPosition(WindowHandle page, bool centred) {
    // The coordinates have a meaning only for a window that is not centred, so their labels and
    // fields vanish with the large box.
    for (int id : {kOptXLabel, kOptX, kOptYLabel, kOptY}) Show(page, id, !centred);
    Show(page, kOptSmallPositionBox, centred);
    Show(page, kOptLargePositionBox, !centred);
}

void ApplyMore(WindowHandle page) {
    // As on the first page, a refused first write leaves the rest of the page unstored.
    if (!SetMungePath(Text(page, kOptMungePath))) return;
    SetMungeFile(Text(page, kOptMungeFile));
    SetVolumeLabel(Text(page, kOptVolumeLabel));
    SetEditor(Text(page, kOptEditor));
    SetForceScreenPaint(Checked(page, kOptForceScreenPaint));
    SetScrungeDebugOutput(Checked(page, kOptScrungeDebug));
    SetUncompressedDibs(Checked(page, kOptUncompressedDibs));
    // The centred box is not stored as such: it survives as -1 in the coordinates. A text that is
    // no number also becomes -1 and so shows as centred the next time the page is filled.
    SetWindowLeft(ParseNumber(plat::GetDlgItemString(page, kOptX)));
    SetWindowTop(ParseNumber(plat::GetDlgItemString(page, kOptY)));
}

LResult MorePageProc(WindowHandle page, u32 message, WParam wParam, LParam lParam) {
    const QVCDeveloperOptions& o = DeveloperOptions();
    switch (message) {
    case plat::WM_INITDIALOG: {
        plat::SetDlgItemText(page, kOptVolumeLabel, GetExpectedVolumeLabel().GetBuffer());
        plat::SetDlgItemText(page, kOptEditor, o.m_Editor.GetBuffer());
        plat::SetDlgItemText(page, kOptMungePath, o.m_MungePath.GetBuffer());
        plat::SetDlgItemText(page, kOptMungeFile, o.m_MungeFile.GetBuffer());
        SetCheck(page, kOptScrungeDebug, o.m_ScrungeDebugOutput);
        SetCheck(page, kOptForceScreenPaint, o.m_ForceScreenPaint);
        SetCheck(page, kOptUncompressedDibs, o.m_UncompressedDibs);
        // One -1 is enough: left 100 with top -1 shows as centred, though the hidden fields still
        // hold 100 and -1.
        const bool centred = o.m_WindowLeft == -1 || o.m_WindowTop == -1;
        SetCheck(page, kOptCentred, centred);
        plat::SetDlgItemText(page, kOptX, Decimal(o.m_WindowLeft).GetBuffer());
        plat::SetDlgItemText(page, kOptY, Decimal(o.m_WindowTop).GetBuffer());
        ShowPosition(page, centred);
        return 1;
    }
    case plat::WM_COMMAND:
        switch (plat::LoWord(wParam)) {
        case kOptCentred: {
            const bool centred = Checked(page, kOptCentred) != 0;
            ShowPosition(page, centred);
            // Ticking the box puts -1 in both fields, the value ApplyMore will store for centred.
            // Unticking puts 1 in both, because a remaining -1 would make the window centred
            // again; coordinates typed earlier are lost either way.
            plat::SetDlgItemText(page, kOptX, centred ? "-1" : "1");
            plat::SetDlgItemText(page, kOptY, centred ? "-1" : "1");
            return 1;
        }
        case kOptChooseEditor: {
            // The pattern stands in the file name field when the chooser opens and narrows its
            // list to programs; on success the chosen path replaces it.
            QVCString file("*.exe");
            if (ChooseFile(file, QVCString(), "Choose an editor", kAllFilesFilter) == 1)
                plat::SetDlgItemText(page, kOptEditor, file.GetBuffer());
            return 1;
        }
        case kOptChooseMungePath:
            FillFromFolderChooser(page, kOptMungePath);
            return 1;
        default:
            return 0;
        }
    case plat::WM_NOTIFY:
        return Notified(page, lParam, ApplyMore);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Pages 3 and 4: the error log and testing

u16 ReadSwitch(const char* key, const char* section) {
    u16 value = 0;
    // A switch that cannot be read counts as off.
    if (!GetProgramSettings().ReadShort(key, &value, section, 0)) value = 0;
    return value;
}

bool WriteSwitch(const char* key, const char* section, u16 value) {
    return GetProgramSettings().WriteInt(key, value, section, 0);
}

void ApplyErrors(WindowHandle page) {
    // "Log" is written only when the write of "KeepLog" succeeded.
    if (WriteSwitch("KeepLog", "Errors", Checked(page, kOptKeepLog))) WriteSwitch("Log", "Errors", Checked(page, kOptLogErrors));
}

LResult ErrorsPageProc(WindowHandle page, u32 message, WParam, LParam lParam) {
    switch (message) {
    case plat::WM_INITDIALOG:
        SetCheck(page, kOptLogErrors, ReadSwitch("Log", "Errors"));
        SetCheck(page, kOptKeepLog, ReadSwitch("KeepLog", "Errors"));
        return 1;
    case plat::WM_NOTIFY:
        return Notified(page, lParam, ApplyErrors);
    default:
        return 0;
    }
}

void ApplyTesting(WindowHandle page) {
    WriteSwitch("Testing", "Testing", Checked(page, kOptTesting));
}

LResult TestingPageProc(WindowHandle page, u32 message, WParam, LParam lParam) {
    switch (message) {
    case plat::WM_INITDIALOG:
        SetCheck(page, kOptTesting, ReadSwitch("Testing", "Testing"));
        return 1;
    case plat::WM_NOTIFY:
        return Notified(page, lParam, ApplyTesting);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Pages 5 and 6: seven project labels each (the page's param is the first one's index)

constexpr int kRows = 7;

void ApplyLabels(WindowHandle page) {
    // The index of the page's first label was put in the window's user data at WM_INITDIALOG,
    // since the lParam of a notification carries something else.
    const int first = static_cast<int>(plat::GetWindowLong(page, plat::GWL_USERDATA));
    QVCProjectLabel* labels = ProjectLabels();
    // Page 5 starts at label 0 and page 6 at label 7, so together they cover 0 to 13; the second
    // test keeps a larger start inside the array.
    for (int r = 0; r < kRows && first + r < kProjectLabelCount; ++r) {
        QVCProjectLabel& label = labels[first + r];
        // Control ids advance by 4 a row: row 2 has base 8, so its name is 5009, its value 5010
        // and its numeric box 5011.
        const int base = r * kOptLabelRowStep;
        const std::string name = plat::GetDlgItemString(page, kOptLabelName + base);
        // A name keeps at most 15 characters. strncpy adds no final zero when it cuts a text, so
        // the next line sets it.
        std::strncpy(label.m_Name, name.c_str(), sizeof label.m_Name - 1);
        label.m_Name[sizeof label.m_Name - 1] = 0;
        label.m_Numeric = Checked(page, kOptLabelNumeric + base);
        const std::string value = plat::GetDlgItemString(page, kOptLabelValue + base);
        // Only the member that the box selects is updated; the other keeps its former value.
        // Unlike ParseNumber, this reading takes leading digits, so "12ab" gives 12 and a text
        // without digits gives 0.
        if (label.m_Numeric) {
            label.m_Number = static_cast<i32>(std::strtol(value.c_str(), nullptr, 10));
        } else {
            std::strncpy(label.m_Text, value.c_str(), sizeof label.m_Text - 1);
            label.m_Text[sizeof label.m_Text - 1] = 0;
        }
    }
    SaveProjectLabels();
}

LResult LabelsPageProc(WindowHandle page, u32 message, WParam, LParam lParam) {
    switch (message) {
    case plat::WM_INITDIALOG: {
        plat::SetWindowLong(page, plat::GWL_USERDATA, lParam);
        // Refilling the shared array here does not touch unapplied edits on the other label page,
        // because those exist only in its controls.
        LoadProjectLabels();
        const int first = static_cast<int>(lParam);
        const QVCProjectLabel* labels = ProjectLabels();
        for (int r = 0; r < kRows && first + r < kProjectLabelCount; ++r) {
            const QVCProjectLabel& label = labels[first + r];
            // A label without a name counts as unused: its row stays blank even if it holds a
            // value.
            if (label.m_Name[0] == 0) continue;
            const int base = r * kOptLabelRowStep;
            plat::SetDlgItemText(page, kOptLabelName + base, label.m_Name);
            // The text made by Decimal lives until this call has returned, so passing its buffer
            // is valid.
            plat::SetDlgItemText(page, kOptLabelValue + base,
                                 label.m_Numeric ? Decimal(label.m_Number).GetBuffer() : label.m_Text);
            SetCheck(page, kOptLabelNumeric + base, label.m_Numeric);
        }
        return 1;
    }
    case plat::WM_NOTIFY:
        return Notified(page, lParam, ApplyLabels);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The choosers

QVCString g_RecordedFolder;

void RecordFolder(WindowHandle chooser) {
    char folder[plat::MAX_PATH] = {};
    // The answer counts the final zero and is negative on failure. For a path longer than the
    // buffer it is the size needed, which the range test below turns into an empty folder.
    const LResult n = plat::SendMessage(chooser, plat::CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LParam>(folder));
    // A folder that did not fit is no folder.
    g_RecordedFolder = n > 0 && n <= static_cast<LResult>(sizeof folder) ? QVCString(folder) : QVCString();
}

LResult FolderHook(WindowHandle hook, u32 message, WParam, LParam lParam) {
    if (message != plat::WM_NOTIFY) return 0;
    const auto* n = reinterpret_cast<const plat::OfNotify*>(lParam);
    // An Explorer-style hook receives the handle of a child dialog; the chooser that understands
    // the CDM messages is its parent.
    const WindowHandle chooser = plat::GetParent(hook);
    if (n->hdr.code == plat::CDN_INITDONE) {
        plat::SendMessage(chooser, plat::CDM_SETCONTROLTEXT, plat::IDCANCEL, reinterpret_cast<LParam>("Select"));
        plat::SendMessage(chooser, plat::CDM_HIDECONTROL, plat::IDOK, 0);
        // Recorded already at the start, so that pressing "Select" without changing folder has an
        // answer.
        RecordFolder(chooser);
    } else if (n->hdr.code == plat::CDN_FOLDERCHANGE) {
        RecordFolder(chooser);
    }
    return 0;
}

i16 RunChooser(QVCString& file, const QVCString& initialFolder, const QVCString& title, const QVCString& filter,
               bool folders) {
    // The filter's parts are separated by its last character.
    std::vector<char> filterText(filter.GetBuffer(), filter.GetBuffer() + filter.GetLength() + 1);
    if (filter.GetLength() > 0) {
        // The chooser wants parts that end in zeros, with one more zero after the last. "All files
        // (*.*)|*.*|" becomes "All files (*.*)" and "*.*", each followed by a zero; the copied
        // terminator and the one pushed below close the list. An empty filter is an empty list.
        const char separator = filterText[static_cast<size_t>(filter.GetLength() - 1)];
        for (char& c : filterText)
            if (c == separator) c = 0;
    }
    filterText.push_back(0);
    char fileBuffer[512] = {};
    // The buffer serves both ways: it holds the starting name or pattern, cut to 511 characters,
    // and receives the chosen path.
    std::strncpy(fileBuffer, file.GetBuffer(), sizeof fileBuffer - 1);
    char titleBuffer[512] = {};
    plat::OpenFileName ofn;
    ofn.owner = plat::GetFocus();
    ofn.filter = filterText.data();
    ofn.filterIndex = 1;
    ofn.file = fileBuffer;
    ofn.maxFile = sizeof fileBuffer;
    ofn.fileTitle = titleBuffer;
    ofn.maxFileTitle = sizeof titleBuffer;
    ofn.initialDir = initialFolder.IsEmpty() ? nullptr : initialFolder.GetBuffer();
    ofn.title = title.GetBuffer();
    ofn.flags = plat::OFN_HIDEREADONLY;
    if (folders) {
        ofn.flags |= plat::OFN_EXPLORER | plat::OFN_ENABLEHOOK;
        ofn.hook = FolderHook;
        // Cleared so that a folder recorded by an earlier chooser cannot be answered for this one.
        g_RecordedFolder = QVCString();
    }
    // In folder mode "Select" is really the Cancel button, so false is the usual outcome there and
    // the recorded folder is the answer. A file picked in that mode still yields its own path, and
    // a cancelled file chooser leaves the caller's text alone.
    const bool chosen = plat::GetOpenFileName(&ofn);
    if (chosen) file = fileBuffer;
    else if (folders) file = g_RecordedFolder;
    return chosen ? 1 : 0;
}

} // namespace

i16 ChooseFile(QVCString& file, const QVCString& initialFolder, const QVCString& title, const QVCString& filter) {
    return RunChooser(file, initialFolder, title, filter, false);
}

i16 ChooseFolderDialog(QVCString& file, const QVCString& initialFolder, const QVCString& title,
                       const QVCString& filter) {
    return RunChooser(file, initialFolder, title, filter, true);
}

QVCString ChooseFolder() {
    QVCString file("*.*");
    // The result is not needed: file receives the recorded folder or a chosen path, and is empty
    // when no folder could be recorded.
    ChooseFolderDialog(file, QVCString(), "Double-click on folder, then choose 'Select'", kAllFilesFilter);
    return file;
}

void GetFolderOfPath(const char* path, char* out, std::size_t size) {
    // Without room for even the final zero nothing is written; a null path gives an empty text.
    if (out == nullptr || size == 0) return;
    out[0] = 0;
    if (path == nullptr) return;
    const char* end = std::strrchr(path, '\\');
    const char* colon = std::strchr(path, ':');
    // The last backslash is kept: "C:\A\B.EXE" has it at index 4, so 5 characters are copied.
    // Without one the drive remains, "C:FILE" giving "C:", and a bare "FILE" gives an empty text.
    std::size_t n = end ? static_cast<std::size_t>(end - path) + 1 : colon ? static_cast<std::size_t>(colon - path) + 1 : 0;
    // A small buffer cuts the folder short: with size 4 the example above becomes "C:\".
    n = std::min(n, size - 1);
    std::memcpy(out, path, n);
    out[n] = 0;
}

void ShowDeveloperOptions() {
    QVCProduct* app = GetApplication();
    plat::PropSheetHeader header;
    // The sheet can be shown before there is an application, and then has no owner.
    header.owner = app ? app->GetMainWindow() : plat::kNoWindow;
    header.caption = GetProductName().GetBuffer();
    const plat::ModuleHandle module = plat::GetModuleHandle();
    // The last field reaches the page procedure as the lParam of WM_INITDIALOG; it is what tells
    // the two label pages apart.
    header.pages = {
        {module, "IDD_SETPROP1", MainPageProc, 0},     {module, "IDD_SETPROP2", MorePageProc, 0},
        {module, "IDD_SETPROP3", ErrorsPageProc, 0},   {module, "IDD_SETPROP4", TestingPageProc, 0},
        {module, "IDD_SETPROP5", LabelsPageProc, 0},   {module, "IDD_SETPROP6", LabelsPageProc, kRows},
    };
    if (plat::PropertySheet(header) == -1)
        ReportError("Can't display Developer Options property sheet", 0x170, kSource, __LINE__, __DATE__, __TIME__);
}
