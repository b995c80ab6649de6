/*
 * Opens an address in a browser and, when no usable one is stored, leads the user through choosing
 * it. Start passes a copy of the action to QueueActionCopy; Execute does the work: it resolves the
 * address, puts it on the clipboard, then reads the browser and a few flags from the program
 * settings. Those settings are what Execute and the set-up functions share: ResetBrowserSetup puts
 * them back to their starting state and SetUpBrowser writes the user's answers, which Execute then
 * reads again. The on-line set-up action runs the same reset without an address.
 */
#include "components/internet_actions.h"

#include "components/queued_action.h"
#include "engine/base_object.h"
#include "engine/data_discovery.h"
#include "engine/product_services.h"
#include "foundation/error_report.h"
#include "foundation/file_finder.h"
#include "foundation/module.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/files.h"
#include "platform/memory/global_memory.h"
#include "platform/process/process.h"
#include "platform/resources/resources.h"
#include "platform/window/codes.h"
#include "platform/window/window_manager.h"
#include "shell/developer_sheet.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSource = "Go_url";
constexpr int kMessageControl = 2752;

// The section and key names of the "Internet" settings, from the string table, loaded once.
struct InternetKeys {
    QVCString m_Section, m_Browser, m_NoLaunch, m_UseAol, m_UseDefault;
    bool m_Loaded = false;
};

const InternetKeys* Keys() {
    // The names are tried once per run. If one string fails to load, this answers null from then
    // on, and the callers give up with 0 before they touch a setting.
    static InternetKeys keys;
    static bool tried = false;
    if (!tried) {
        tried = true;
        keys.m_Loaded = keys.m_Section.LoadString(2700) && keys.m_Browser.LoadString(2701) &&
                        keys.m_NoLaunch.LoadString(2702) && keys.m_UseAol.LoadString(2707) &&
                        keys.m_UseDefault.LoadString(2712);
    }
    return keys.m_Loaded ? &keys : nullptr;
}

u32 ReadFlag(const InternetKeys& keys, const QVCString& key) {
    u32 value = 0;
    GetProgramSettings().ReadInt(key, &value, keys.m_Section, 0);
    return value;
}

void WriteFlag(const InternetKeys& keys, const QVCString& key, int value) {
    GetProgramSettings().WriteInt(key, value, keys.m_Section, 1);
}

QVCString Message(u32 id) {
    QVCString text;
    text.LoadString(id);
    return text;
}

// A Windows path as the host names it; a host path (from the desktop's program look-up) as it stands.
std::string HostPath(const QVCString& path) {
    if (path.GetBuffer()[0] == '/') return path.GetBuffer();
    return plat::GetHostPath(path.GetBuffer());
}

bool IsRegularFile(const std::string& hostPath) {
    struct stat st;
    return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A web address, which is used as it stands rather than looked for as a file.
bool IsWebAddress(const QVCString& address) {
    return std::strstr(address.GetBuffer(), "://") != nullptr;
}

// What the browser gets as its argument: a local file by its host path, anything else as it stands. An
// argument can never be taken for one of the browser's options.
std::string BrowserArgument(const QVCString& resolved, bool isFile) {
    std::string argument = isFile ? HostPath(resolved) : std::string(resolved.GetBuffer());
    if (!argument.empty() && argument[0] == '-') argument = "./" + argument;
    return argument;
}

// A program's name as the set-up shows it: the file title without its extension, first letter upper-cased.
QVCString ProgramName(const std::string& path) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept. "C:\Web\browser.exe" becomes "Browser"; a name whose only dot comes first keeps it.
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return QVCString(name.c_str());
}

// The program the desktop opens the file with; false when the file does not exist or none is known.
bool FindAssociatedProgram(const std::string& hostFile, std::string* program) {
    // The file only has to exist: its type plays no part, and the program given is the desktop's
    // opener as found on the path.
    return IsRegularFile(hostFile) && plat::FindProgramOnPath(plat::kDesktopOpener, program);
}

// The default browser: the program of a new empty ".htm" file made for the question in the temporary
// folder under a name of its own, and removed again.
bool FindDefaultBrowser(std::string* program) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/xXXXXXX.htm";
    // mkstemps writes the unique name into the pattern itself, and 4 is the length of the ".htm"
    // it must leave alone. The file has to stay until the look-up is done, since that tests for
    // its existence.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) return false;
    ::close(fd);
    const bool found = FindAssociatedProgram(pattern, program);
    ::unlink(pattern.c_str());
    return found;
}

plat::LResult SetupDialogProc(plat::WindowHandle dialog, u32 message, plat::WParam wParam, plat::LParam lParam) {
    switch (message) {
    case plat::WM_INITDIALOG: {
        plat::SetWindowText(dialog, Message(1200).GetBuffer());
        plat::SetDlgItemText(dialog, kMessageControl, reinterpret_cast<const char*>(lParam));
        plat::Rect desktop, own;
        if (plat::GetWindowRect(plat::GetDesktopWindow(), &desktop) && plat::GetWindowRect(dialog, &own)) {
            // Centres the dialog: a width of 400 on a desktop 1000 wide leaves 300 on the left.
            const i32 w = own.right - own.left, h = own.bottom - own.top;
            plat::MoveWindow(dialog, desktop.left + (desktop.right - desktop.left - w) / 2,
                             desktop.top + (desktop.bottom - desktop.top - h) / 2, w, h, false);
        }
        return 1;
    }
    case plat::WM_COMMAND:
        // The value given to EndDialog is what RunSetupDialog answers: 1 for the OK button, 2 for
        // Cancel.
        if (plat::LoWord(wParam) == 1) plat::EndDialog(dialog, 1);
        if (plat::LoWord(wParam) == 2) plat::EndDialog(dialog, 2);
        return 1;
    default:
        return 0;
    }
}

plat::LParam RunSetupDialog(u32 id, const QVCString& text) {
    // The dialog gets a bare pointer to the text. That holds because the call returns only once
    // the dialog has ended, so even a temporary passed by the caller outlives it.
    return plat::DialogBoxParam(plat::GetModuleHandle(), id, Product().GetMainWindow(), SetupDialogProc,
                                reinterpret_cast<plat::LParam>(text.GetBuffer()));
}

QVCString Format1(u32 id, const QVCString& argument) {
    return LoadMessageText(static_cast<u16>(id), argument);
}

} // namespace

void CopyTextToClipboard(const QVCString& text) {
    plat::MemoryHandle block = plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_SHARE,
                                                 static_cast<u32>(text.GetLength()) + 1);
    if (block == nullptr) return;
    void* bytes = plat::GlobalLock(block);
    if (bytes == nullptr) {
        plat::GlobalFree(block);
        return;
    }
    std::memcpy(bytes, text.GetBuffer(), static_cast<size_t>(text.GetLength()) + 1);
    plat::GlobalUnlock(block);
    if (!plat::OpenClipboard(Product().GetMainWindow())) {
        plat::GlobalFree(block);
        return;
    }
    plat::EmptyClipboard();
    // Once the clipboard has accepted the block it owns it, and freeing it here would pull the
    // data from under it. On each path where it was not accepted the block is still ours to free.
    if (!plat::SetClipboardData(plat::CF_TEXT, block)) plat::GlobalFree(block);
    plat::CloseClipboard();
}

// Answers 1 when a browser was stored and 0 when the user declined or the names are not there. A
// null file asks for the default browser instead of the program for that file.
u16 SetUpBrowser(const char* file) {
    const InternetKeys* keys = Keys();
    if (keys == nullptr) return 0;
    // The AOL launcher library is not there: its offers never arise.
    std::string program;
    const bool found = file != nullptr ? FindAssociatedProgram(file, &program) : FindDefaultBrowser(&program);
    if (found) {
        const QVCString question = Message(2608) + Format1(2603, ProgramName(program));
        if (ReportErrorNoLocation(question, kErrYes | kErrNo, kErrKindQuestion) != 0) {
            GetProgramSettings().WriteString(keys->m_Browser, QVCString(program.c_str()), keys->m_Section, 1);
            return 1;
        }
    }
    // The user turned the program found down, or there was none. With this flag left at 1, Execute
    // would try the desktop's opener ahead of the browser chosen below.
    WriteFlag(*keys, keys->m_UseDefault, 0);
    if (RunSetupDialog(2751, Message(2602) + Message(2604)) != 1) {
        // Remembers the refusal: Execute then neither asks nor starts a browser until
        // ResetBrowserSetup clears the flag.
        WriteFlag(*keys, keys->m_NoLaunch, 1);
        return 0;
    }
    // Goes round until a choice is confirmed. Cancelling the file dialog leaves without setting
    // the no-launch flag, so the next Execute can ask again.
    for (;;) {
        QVCString chosen("*.exe");
        if (!ChooseFile(chosen, QVCString(), Message(2605), Message(2606))) return 0;
        const QVCString confirm = Format1(2607, ProgramName(chosen.GetBuffer()));
        if (RunSetupDialog(2750, confirm) == 1) {
            GetProgramSettings().WriteString(keys->m_Browser, chosen, keys->m_Section, 1);
            return 1;
        }
    }
}

u16 ResetBrowserSetup(const char* file) {
    const InternetKeys* keys = Keys();
    if (keys == nullptr) return 0;
    QVCSettings& settings = GetProgramSettings();
    // The old answers must go before SetUpBrowser runs, because it writes new values to some of
    // the same settings. The default flag stays at 1 only if the user accepts the program found,
    // or leaves no later step to clear it.
    settings.DeleteValue(keys->m_Browser, keys->m_Section, 1);
    WriteFlag(*keys, keys->m_NoLaunch, 0);
    settings.DeleteValue(keys->m_UseAol, keys->m_Section, 1);
    WriteFlag(*keys, keys->m_UseDefault, 1);
    return SetUpBrowser(file);
}

i16 QVCGoUrlAction::Load(QVCStream* stream, QVCBaseObject* owner) {
    m_Owner = owner;
    if (stream != nullptr) {
        ReadString(*stream, m_Address);
        ReadString(*stream, m_AolAddress);
    }
    return 1;
}

// Tries the places in order, and only the first is tested for the file. For "docs\help.htm" that
// is "help.htm" in the module's directory. After that a leading backslash means the data path, and
// other addresses go below the owner's resource folder. With no owner the address comes back
// unchanged.
QVCString QVCGoUrlAction::ResolveAddress() const {
    if (IsWebAddress(m_Address)) return m_Address;
    const char* slash = std::strrchr(m_Address.GetBuffer(), '\\');
    const QVCString beside = GetModuleDirectory() + (slash ? slash + 1 : m_Address.GetBuffer());
    if (IsRegularFile(HostPath(beside))) return beside;
    if (m_Address.GetBuffer()[0] == '\\') return GetDataPath() + m_Address;
    if (m_Owner != nullptr) {
        QVCString folder;
        m_Owner->GetResourceFolder(&folder);
        return folder + m_Address;
    }
    return m_Address;
}

i16 QVCGoUrlAction::Execute() {
    const InternetKeys* keys = Keys();
    if (keys == nullptr) return 0;
    const QVCString resolved = ResolveAddress();
    // A result that differs from the stored address had a folder put before it, so it is a path to
    // translate for the host; an unchanged one is handed on as it stands.
    const bool isFile = !IsWebAddress(resolved) && resolved != m_Address;
    // Done before any browser is looked for, so the user can paste the address even when none is
    // started.
    CopyTextToClipboard(resolved);
    QVCSettings& settings = GetProgramSettings();
    u32 useAol = ReadFlag(*keys, keys->m_UseAol);
    const u32 noLaunch = ReadFlag(*keys, keys->m_NoLaunch);
    QVCString browser;
    bool haveBrowser = false;
    if (noLaunch == 0 && useAol == 0) {
        for (;;) {
            settings.ReadString(keys->m_Browser, browser, keys->m_Section, "");
            // The set-up only stores a choice; this test on the next round decides whether it can
            // be used. A path over 512 characters, or one that is no regular file, starts the
            // set-up again.
            if (browser.GetLength() <= 512 && IsRegularFile(HostPath(browser))) {
                haveBrowser = true;
                break;
            }
            // The temporary string behind c_str() lives until the whole call has returned, so the
            // pointer holds throughout the set-up.
            const u16 stored = ResetBrowserSetup(isFile ? HostPath(resolved).c_str() : nullptr);
            useAol = ReadFlag(*keys, keys->m_UseAol);
            if (useAol != 0 || !stored) break;
        }
    }
    if (haveBrowser) {
        const std::string argument = BrowserArgument(resolved, isFile);
        int error = 0;
        // If the desktop's opener cannot be started, the stored browser below is the second try. A
        // failure there is reported, yet Execute still answers 1.
        if (ReadFlag(*keys, keys->m_UseDefault) != 0 && plat::StartProgram(plat::kDesktopOpener, argument, &error))
            return 1;
        if (!plat::StartProgram(HostPath(browser), argument, &error))
            ReportError(Message(2601), kErrOK, kSource, __LINE__, __DATE__, __TIME__);
        return 1;
    }
    if (useAol == 0) ReportErrorNoLocation(Message(2609) + Message(2610) + Message(2611), kErrOK, kErrKindMessage);
    return 1;
}

i16 QVCGoUrlAction::Start() {
    // An empty address is refused here, before a copy is made or queued.
    if (m_Address.IsEmpty()) return 0;
    return QueueActionCopy(CopyGoUrlAction(this), this);
}

i16 QVCOnLineSetupAction::Load(QVCStream* /*stream*/, QVCBaseObject* owner) {
    m_Owner = owner;
    return 1;
}

i16 QVCOnLineSetupAction::Execute() {
    // No file is at hand, so the set-up asks about the default browser. Its answer is dropped: a
    // user who cancels does not make the action fail.
    ResetBrowserSetup(nullptr);
    return 1;
}

i16 QVCOnLineSetupAction::Start() {
    return QueueActionCopy(CopyOnLineSetupAction(this), this);
}

QVCAction* CreateGoUrlAction(const QVCActionName& type) {
    return new (std::nothrow) QVCGoUrlAction(type);
}

QVCAction* CopyGoUrlAction(const QVCAction* source) {
    auto* copy = CopyWithBaseFields<QVCGoUrlAction>(source);
    if (copy == nullptr) return nullptr;
    const auto* from = static_cast<const QVCGoUrlAction*>(source);
    // The helper deals with the base fields alone, so the two addresses must be carried over here;
    // CompareGoUrlActions compares the same two.
    copy->SetAddresses(from->GetAddress(), from->GetAolAddress());
    return copy;
}

i16 CompareGoUrlActions(const QVCAction* a, const QVCAction* b) {
    const auto* x = static_cast<const QVCGoUrlAction*>(a);
    const auto* y = static_cast<const QVCGoUrlAction*>(b);
    return x->GetAddress() == y->GetAddress() && x->GetAolAddress() == y->GetAolAddress() ? 1 : 0;
}

QVCAction* CreateOnLineSetupAction(const QVCActionName& type) {
    return new (std::nothrow) QVCOnLineSetupAction(type);
}

QVCAction* CopyOnLineSetupAction(const QVCAction* source) {
    return CopyWithBaseFields<QVCOnLineSetupAction>(source);
}

i16 CompareOnLineSetupActions(const QVCAction* /*a*/, const QVCAction* /*b*/) {
    // Load reads nothing from the stream for this action, so there are no settings of its own by
    // which two could differ.
    return 1;
}
