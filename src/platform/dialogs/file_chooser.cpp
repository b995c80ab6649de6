// The open-file chooser: a folder's entries on Windows paths, a file name, Open and Cancel.
#include "platform/dialogs/dialog_internal.h"
#include "platform/files/drives.h"
#include "platform/files/files.h"
#include "platform/files/wildcard.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// The state of one running chooser. It lives on the stack of GetOpenFileName and is reached
// through the window's GWL_USERDATA, so it is valid only while the modal loop runs.
struct Chooser {
    OpenFileName* ofn = nullptr;
    std::string folder; // "C:\DATA", or "C:\" for a drive's root
    std::string pattern = "*.*";
    // In the same order as the rows of the list box: a row number is used directly as an index
    // here, so the two are always refilled together and the list box must not sort.
    std::vector<std::string> entries; // what the list shows; folders "[NAME]", drives "[-c-]"
    WindowHandle hook = kNoWindow;
    // Set only by OpenEntry when it takes a file, which tells a real choice from a dialog merely
    // ended with IDOK.
    bool chosen = false;
};

Chooser* ChooserOf(WindowHandle w) {
    return reinterpret_cast<Chooser*>(GetWindowLong(w, GWL_USERDATA));
}

bool IsRoot(const std::string& folder) {
    return folder.size() == 3 && folder[1] == ':' && folder[2] == '\\';
}

// A root already ends in a backslash, so "C:\" and "DATA" give "C:\DATA" without doubling it. An
// empty folder gives the name alone.
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// "C:\DATA\MAPS" gives "C:\DATA", which gives "C:\" with its backslash kept, and a root answers
// itself. GetOpenFileName also uses it to cut the file name from a path.
std::string Parent(const std::string& folder) {
    if (IsRoot(folder)) return folder;
    const size_t cut = folder.rfind('\\');
    if (cut == std::string::npos) return folder;
    return cut <= 2 ? folder.substr(0, 3) : folder.substr(0, cut);
}

bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// Does nothing without a hook. The notification is on this stack frame and is sent synchronously,
// so the hook may use it only during the call. It names the chooser, the hook window's parent, as
// the sender.
void NotifyHook(Chooser& c, i32 code) {
    if (c.hook == kNoWindow) return;
    OfNotify n;
    n.hdr.hwndFrom = GetParent(c.hook);
    n.hdr.code = code;
    n.ofn = c.ofn;
    n.file = c.ofn->file;
    SendMessage(c.hook, WM_NOTIFY, 0, reinterpret_cast<LParam>(&n));
}

// Reads the folder and rebuilds entries and list box. On false neither has been touched, which
// lets the caller go back to another folder.
bool Fill(WindowHandle w, Chooser& c) {
    FindData data;
    // Lists everything and applies the pattern to files only; searching by the pattern itself
    // would hide the folders that do not match it.
    const FindHandle any = FindFirstFile(Join(c.folder, "*").c_str(), &data);
    if (any == nullptr) return false;
    std::vector<std::string> folders, files;
    for (bool more = true; more; more = FindNextFile(any, &data)) {
        const std::string name = data.m_FileName;
        if (name == "." || name == "..") continue;
        if (data.m_Attributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back("[" + name + "]");
        else if (MatchesFindPattern(c.pattern, name)) files.push_back(name);
    }
    FindClose(any);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // The parent comes first, then folders and files, each sorted, then the drives.
    c.entries.clear();
    if (!IsRoot(c.folder)) c.entries.push_back("[..]");
    c.entries.insert(c.entries.end(), folders.begin(), folders.end());
    c.entries.insert(c.entries.end(), files.begin(), files.end());
    // Bit 0 stands for drive A, so a mask of 5 adds "[-a-]" and "[-c-]".
    const u32 drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i)) c.entries.push_back(std::string("[-") + static_cast<char>('a' + i) + "-]");
    SendDlgItemMessage(w, kChooserList, LB_RESETCONTENT, 0, 0);
    for (const std::string& e : c.entries)
        SendDlgItemMessage(w, kChooserList, LB_ADDSTRING, 0, reinterpret_cast<LParam>(e.c_str()));
    SetDlgItemText(w, kChooserFolderText, c.folder.c_str());
    return true;
}

// Takes a bare drive such as "D:" as its root. If the folder cannot be listed, the old one is put
// back and shown again; the hook hears only of a change that worked.
bool ChangeFolder(WindowHandle w, Chooser& c, const std::string& folder) {
    const std::string old = c.folder;
    c.folder = folder.size() == 2 && folder[1] == ':' ? folder + "\\" : folder;
    if (!Fill(w, c)) {
        c.folder = old;
        Fill(w, c);
        return false;
    }
    NotifyHook(c, CDN_FOLDERCHANGE);
    return true;
}

// Opens the entry: a folder or drive is entered, a file is chosen.
void OpenEntry(WindowHandle w, Chooser& c, const std::string& entry) {
    // A drive entry also has the brackets of a folder, so it is tested first. The entry may be a
    // reference into c.entries, which ChangeFolder rebuilds, so it must not be read after that
    // call.
    if (entry.size() == 5 && entry.compare(0, 2, "[-") == 0) {
        // "[-c-]" becomes "C:", and ChangeFolder adds the backslash.
        const char drive[3] = {static_cast<char>(entry[2] - 'a' + 'A'), ':', 0};
        ChangeFolder(w, c, drive);
    } else if (entry == "[..]") {
        ChangeFolder(w, c, Parent(c.folder));
    } else if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') {
        ChangeFolder(w, c, Join(c.folder, entry.substr(1, entry.size() - 2)));
    } else {
        const std::string path = Join(c.folder, entry);
        OpenFileName& o = *c.ofn;
        // A path too long for the buffer is cut to maxFile - 1 bytes and still terminated; a null
        // buffer or a size of 0 is skipped. The title below follows the same rule.
        if (o.file && o.maxFile) {
            std::strncpy(o.file, path.c_str(), o.maxFile - 1);
            o.file[o.maxFile - 1] = 0;
        }
        if (o.fileTitle && o.maxFileTitle) {
            std::strncpy(o.fileTitle, entry.c_str(), o.maxFileTitle - 1);
            o.fileTitle[o.maxFileTitle - 1] = 0;
        }
        c.chosen = true;
        EndDialog(w, IDOK);
    }
}

// The typed text goes before the selection in the list, which counts only when the field is empty.
void OnOpen(WindowHandle w, Chooser& c) {
    const std::string typed = GetDlgItemString(w, kChooserFileName);
    if (!typed.empty()) {
        // A typed pattern replaces the filter's and lists the folder again; the chooser stays
        // open.
        if (HasWildcard(typed)) {
            c.pattern = typed;
            Fill(w, c);
            return;
        }
        if (typed.size() >= 2 && typed[1] == ':') {
            FindData data;
            const FindHandle f = FindFirstFile(typed.c_str(), &data);
            const bool folder = f != nullptr && (data.m_Attributes & FILE_ATTRIBUTE_DIRECTORY);
            if (f) FindClose(f);
            // Two characters such as "D:" name a drive and are entered as a folder even though the
            // search may find no entry for them.
            if (folder || typed.size() == 2) {
                ChangeFolder(w, c, typed);
                SetDlgItemText(w, kChooserFileName, "");
                return;
            }
            const size_t cut = typed.rfind('\\');
            if (cut != std::string::npos) {
                // Splits "C:\DATA\A.TXT" into the folder "C:\DATA" and the entry "A.TXT"; for a
                // file in the root the backslash stays with the folder. OpenEntry then joins the
                // two again.
                c.folder = cut <= 2 ? typed.substr(0, 3) : typed.substr(0, cut);
                OpenEntry(w, c, typed.substr(cut + 1));
                return;
            }
        }
        // A plain name such as "A.TXT" is taken in the folder now shown.
        OpenEntry(w, c, typed.front() == '[' ? typed.substr(1) : typed);
        return;
    }
    // The answer is negative when no row is selected, and then Open does nothing.
    const LResult sel = SendDlgItemMessage(w, kChooserList, LB_GETCURSEL, 0, 0);
    if (sel >= 0 && static_cast<size_t>(sel) < c.entries.size()) OpenEntry(w, c, c.entries[static_cast<size_t>(sel)]);
}

LResult ChooserProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    // The pointer must be stored before the lookup below. Messages that come before WM_INITDIALOG
    // find no state and are left unhandled.
    if (message == WM_INITDIALOG) SetWindowLong(w, GWL_USERDATA, lParam);
    Chooser* c = ChooserOf(w);
    if (c == nullptr) return 0;
    switch (message) {
    case WM_INITDIALOG: {
        OpenFileName& o = *c->ofn;
        // The hook's window has no controls of its own; it exists to receive the notifications. It
        // is made before the list is filled, so that CDN_INITDONE can reach it.
        if (o.flags & OFN_ENABLEHOOK && o.hook) {
            DialogTemplate hook;
            hook.style = WS_CHILD;
            c->hook = CreateDialogIndirectParam(hook, w, o.hook, reinterpret_cast<LParam>(&o));
        }
        // A starting folder that cannot be read is replaced by the root of C. This calls Fill
        // directly, so the hook gets no CDN_FOLDERCHANGE for the first folder.
        if (!Fill(w, *c)) {
            c->folder = "C:\\";
            Fill(w, *c);
        }
        // Sent once the folder and the controls are in place, so the hook can ask for the path or
        // change controls from its handler.
        NotifyHook(*c, CDN_INITDONE);
        SetFocus(GetDlgItem(w, kChooserFileName));
        return 0;
    }
    case WM_COMMAND:
        switch (LoWord(wParam)) {
        case IDOK:
            OnOpen(w, *c);
            return 1;
        case IDCANCEL:
            EndDialog(w, IDCANCEL);
            return 1;
        case kChooserList:
            if (HiWord(wParam) == LBN_DBLCLK) {
                const LResult sel = SendDlgItemMessage(w, kChooserList, LB_GETCURSEL, 0, 0);
                if (sel >= 0 && static_cast<size_t>(sel) < c->entries.size())
                    OpenEntry(w, *c, c->entries[static_cast<size_t>(sel)]);
            } else if (HiWord(wParam) == LBN_SELCHANGE) {
                const LResult sel = SendDlgItemMessage(w, kChooserList, LB_GETCURSEL, 0, 0);
                // Only file names are copied to the field; rows that start with '[' leave it as it
                // was.
                if (sel >= 0 && static_cast<size_t>(sel) < c->entries.size() && c->entries[static_cast<size_t>(sel)][0] != '[')
                    SetDlgItemText(w, kChooserFileName, c->entries[static_cast<size_t>(sel)].c_str());
            }
            return 1;
        default:
            return 0;
        }
    // wParam is the size of the buffer at lParam. The copy is cut to fit and terminated, and the
    // answer is the room the full path needs with its terminator, 8 for "C:\DATA", so a caller may
    // ask with size 0 first.
    case CDM_GETFOLDERPATH: {
        const std::string& f = c->folder;
        if (lParam != 0 && wParam > 0) {
            const size_t n = std::min<size_t>(f.size(), wParam - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), f.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
        }
        SetDialogMsgResult(w, static_cast<LResult>(f.size() + 1));
        return static_cast<LResult>(f.size() + 1);
    }
    case CDM_SETCONTROLTEXT:
        SetDlgItemText(w, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        return 1;
    case CDM_HIDECONTROL:
        ShowWindow(GetDlgItem(w, static_cast<int>(wParam)), SW_HIDE);
        return 1;
    default:
        return 0;
    }
}

// Builds the description in memory instead of loading a resource. Positions are in dialog units,
// and the order of the add calls is the tab order: list, file name, Open, Cancel.
DialogTemplate ChooserTemplate(const OpenFileName& o, const std::string& filterName) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 268;
    t.cy = 156;
    t.caption = o.title && o.title[0] ? o.title : "Open";
    auto add = [&](const char* cls, u32 style, int id, i16 x, i16 y, i16 cx, i16 cy, std::string text) {
        DialogItemTemplate it;
        it.className = cls;
        it.style = WS_CHILD | WS_VISIBLE | style;
        it.id = static_cast<u16>(id);
        it.x = x;
        it.y = y;
        it.cx = cx;
        it.cy = cy;
        it.text = std::move(text);
        t.items.push_back(std::move(it));
    };
    add("STATIC", SS_LEFT, kChooserFolderText, 6, 6, 200, 9, "");
    add("LISTBOX", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kChooserList, 6, 18, 200, 100, "");
    add("STATIC", SS_LEFT, 0xFFFF, 6, 125, 42, 9, "File &name:");
    add("EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kChooserFileName, 50, 123, 156, 12, o.file ? o.file : "");
    add("STATIC", SS_LEFT, kChooserFilterText, 6, 141, 200, 9, "Files of type: " + filterName);
    add("BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 212, 18, 50, 14, "&Open");
    add("BUTTON", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 212, 36, 50, 14, "Cancel");
    return t;
}

} // namespace

bool GetOpenFileName(OpenFileName* ofn) {
    if (ofn == nullptr || !IsDesktopRunning()) return false;
    Chooser c;
    c.ofn = ofn;
    // The filter: pairs of texts; the chosen pair's pattern lists the files.
    std::string filterName = "All files";
    if (ofn->filter && ofn->filter[0]) {
        const char* p = ofn->filter;
        // Walks the pairs and keeps the first as a fallback until the wanted one replaces it. For
        // "Text", "*.txt", "All", "*.*" and filterIndex 2, the first pass sets "*.txt" and the
        // second "*.*". An index of 0 counts as 1, and one past the end leaves the first pair.
        for (u32 i = 1; *p; ++i) {
            const std::string name = p;
            p += name.size() + 1;
            const std::string pattern = p;
            if (i == std::max<u32>(1, ofn->filterIndex) || i == 1) {
                filterName = name;
                // Of several patterns only the first is used: "*.txt;*.doc" lists "*.txt".
                if (!pattern.empty()) c.pattern = pattern.substr(0, pattern.find(';'));
            }
            // An empty pattern is taken as the end of the list; stepping over it could read past
            // the last terminator.
            if (*p == 0) break;
            p += pattern.size() + 1;
        }
    }
    const std::string initial = ofn->file ? ofn->file : "";
    // A pattern given as the initial name overrides the filter, but only without a folder in front
    // of it.
    if (HasWildcard(initial) && initial.find('\\') == std::string::npos) c.pattern = initial;
    if (ofn->initialDir && ofn->initialDir[0]) {
        c.folder = ofn->initialDir;
    } else {
        char exe[MAX_PATH] = {};
        // Without an initial folder, the chooser starts in the one that holds the program.
        GetModuleFileName(exe, sizeof exe);
        c.folder = Parent(exe);
    }
    // Brings the folder to the form the rest expects, with a trailing backslash only on a root:
    // "C:\DATA\" becomes "C:\DATA".
    if (c.folder.size() > 3 && c.folder.back() == '\\') c.folder.pop_back();
    const DialogTemplate t = ChooserTemplate(*ofn, filterName);
    const LParam result =
        dlg::RunModalDialog(t, ofn->owner, ChooserProc, reinterpret_cast<LParam>(&c), ModalKind::FileChooser);
    return result == IDOK && c.chosen;
}

bool SetChooserFolder(WindowHandle chooser, const char* folder) {
    // The list control marks the dialog as a chooser. The check comes before ChooserOf because
    // another dialog may keep something else in its GWL_USERDATA.
    Chooser* c = IsDialog(chooser) && GetDlgItem(chooser, kChooserList) != kNoWindow ? ChooserOf(chooser) : nullptr;
    return c != nullptr && folder != nullptr && ChangeFolder(chooser, *c, folder);
}

} // namespace plat
