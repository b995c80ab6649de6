// Property sheets: tabbed pages made from dialog descriptions, with OK, Cancel and Apply.
#include "platform/dialogs/dialog_internal.h"

#include <algorithm>

namespace plat {

namespace {

// RunningSheet also takes a control with this id as the mark of a property sheet, so other dialogs
// must not use it.
constexpr int kApplyId = 0x3021;
constexpr i16 kMargin = 4;    // dialog units round the tabs and the buttons
constexpr i16 kTabHeight = 12; // dialog units
constexpr i16 kButtonWidth = 50, kButtonHeight = 14;

// The state of one running sheet. It lives on PropertySheet's stack for the length of the modal
// run, and the window reaches it through GWL_USERDATA. templates, pages and tabs run in parallel:
// index i means the same page in each.
struct Sheet {
    const PropSheetHeader* header = nullptr;
    std::vector<DialogTemplate> templates;
    std::vector<WindowHandle> pages;
    u32 current = 0;
    Rect tabStrip;  // pixels
    Rect pageFrame; // pixels
    Point pageOrigin; // dialog units
    std::vector<Rect> tabs;
};

Sheet* SheetOf(WindowHandle w) {
    return reinterpret_cast<Sheet*>(GetWindowLong(w, GWL_USERDATA));
}

// The header can sit on the stack because SendMessage returns only after the page has handled it.
// A nonzero answer to PSN_KILLACTIVE refuses to leave the page; answers to the other codes are
// dropped.
LResult Notify(WindowHandle sheet, WindowHandle page, i32 code) {
    NmHdr h;
    h.hwndFrom = sheet;
    h.code = code;
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LParam>(&h));
}

// Pages get their window on first showing, so an unopened one stays kNoWindow. False means a bad
// index, a page that could not be created, or one that was gone after PSN_SETACTIVE.
bool ShowPage(WindowHandle w, Sheet& s, u32 index) {
    if (index >= s.pages.size()) return false;
    // A page its procedure destroyed is made again.
    if (!IsWindow(s.pages[index])) {
        DialogTemplate t = s.templates[index];
        // The page becomes a bare child of the sheet. Without WS_VISIBLE it stays hidden until the
        // previous page is out of the way.
        t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE)) | WS_CHILD;
        t.x = static_cast<i16>(s.pageOrigin.x);
        t.y = static_cast<i16>(s.pageOrigin.y);
        const PropSheetPage& p = s.header->pages[index];
        s.pages[index] = CreateDialogIndirectParam(t, w, p.proc, p.param);
        if (s.pages[index] == kNoWindow) return false;
    }
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i] != kNoWindow && i != index) ShowWindow(s.pages[i], SW_HIDE);
    // Set before PSN_SETACTIVE, so that code run from that notification already sees the new
    // index.
    s.current = index;
    ShowWindow(s.pages[index], SW_SHOW);
    Notify(w, s.pages[index], PSN_SETACTIVE);
    // A page may destroy itself while it handles the notification. Clearing its slot keeps later
    // notifications from going to a dead window.
    if (!IsWindow(s.pages[index])) {
        s.pages[index] = kNoWindow;
        return false;
    }
    InvalidateRect(w, &s.tabStrip, true);
    return true;
}

// The current page can veto the change, which gives false. Choosing the page already on show
// succeeds without any notification.
bool Select(WindowHandle w, Sheet& s, u32 index) {
    if (index == s.current && IsWindow(s.pages[index])) return true;
    if (s.pages[s.current] != kNoWindow && Notify(w, s.pages[s.current], PSN_KILLACTIVE)) return false;
    return ShowPage(w, s, index);
}

void Apply(WindowHandle w, Sheet& s) {
    for (WindowHandle p : s.pages)
        if (p != kNoWindow) Notify(w, p, PSN_APPLY);
}

void PaintTabs(WindowHandle w, DcHandle dc, Sheet& s) {
    const FontHandle old = SelectObject(dc, static_cast<FontHandle>(SendMessage(w, WM_GETFONT, 0, 0)));
    // Two frames one pixel apart, the shadow drawn over the highlight, give an etched border.
    dlg::Frame(dc, {s.pageFrame.left + 1, s.pageFrame.top + 1, s.pageFrame.right, s.pageFrame.bottom}, COLOR_BTNHIGHLIGHT);
    dlg::Frame(dc, {s.pageFrame.left, s.pageFrame.top, s.pageFrame.right - 1, s.pageFrame.bottom - 1}, COLOR_BTNSHADOW);
    for (size_t i = 0; i < s.tabs.size(); ++i) {
        Rect t = s.tabs[i];
        const bool selected = i == s.current;
        // The selected tab grows by 2 pixels at the left, top and right, and by 1 at the bottom to
        // reach over the frame's top line.
        if (selected) t = {t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
        dlg::Fill(dc, t, COLOR_BTNFACE);
        dlg::Fill(dc, {t.left, t.top + 2, t.left + 1, t.bottom}, COLOR_BTNHIGHLIGHT);
        dlg::Fill(dc, {t.left + 2, t.top, t.right - 2, t.top + 1}, COLOR_BTNHIGHLIGHT);
        dlg::Fill(dc, {t.right - 1, t.top + 2, t.right, t.bottom}, COLOR_WINDOWFRAME);
        dlg::Fill(dc, {t.right - 2, t.top + 1, t.right - 1, t.bottom}, COLOR_BTNSHADOW);
        const std::string& label = s.templates[i].caption;
        const i32 lh = dlg::LineHeight(dc);
        dlg::DrawLabel(dc, label, t.left + (t.Width() - dlg::LabelWidth(dc, label)) / 2, t.top + (t.Height() - lh) / 2,
                       COLOR_BTNTEXT);
    }
    if (old != kNoFont) SelectObject(dc, old);
}

LResult SheetProc(WindowHandle w, u32 message, WParam wParam, LParam lParam) {
    // The init parameter is the Sheet from PropertySheet. It must be stored before SheetOf reads
    // it; messages that come earlier find null and go unhandled.
    if (message == WM_INITDIALOG) SetWindowLong(w, GWL_USERDATA, lParam);
    Sheet* s = SheetOf(w);
    if (s == nullptr) return 0;
    switch (message) {
    case WM_INITDIALOG: {
        // The tabs along the top, sized to their labels.
        const Size base = GetDialogBaseUnits(w);
        const DcHandle dc = GetDC(kNoWindow);
        const FontHandle old = SelectObject(dc, static_cast<FontHandle>(SendMessage(w, WM_GETFONT, 0, 0)));
        // With base units of 6 by 13, x is 4 * 6 / 4 + 2 = 8, top is 4 * 13 / 8 = 6 and bottom is
        // 16 * 13 / 8 = 26. A label 30 pixels wide then gets the tab {8, 8, 50, 26}.
        i32 x = kMargin * base.cx / 4 + 2;
        const i32 top = kMargin * base.cy / 8;
        const i32 bottom = (kMargin + kTabHeight) * base.cy / 8;
        for (const DialogTemplate& t : s->templates) {
            const i32 width = dlg::LabelWidth(dc, t.caption) + 12;
            s->tabs.push_back({x, top + 2, x + width, bottom});
            x += width;
        }
        if (old != kNoFont) SelectObject(dc, old);
        ReleaseDC(kNoWindow, dc);
        // The extra pixels take in the growth of a selected tab, which ShowPage would otherwise
        // leave unpainted when it invalidates only this strip.
        s->tabStrip = {0, 0, x + 4, bottom + 1};
        // A start page past the end is cut to the last one: 7 with three pages gives 2. The
        // subtraction cannot wrap, since PropertySheet turns away a header without pages.
        return ShowPage(w, *s, std::min<u32>(s->header->startPage, static_cast<u32>(s->pages.size() - 1))) ? 0 : 0;
    }
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(w, &ps);
        if (ps.dc) PaintTabs(w, static_cast<DcHandle>(ps.dc), *s);
        EndPaint(w, &ps);
        return 1;
    }
    case WM_LBUTTONDOWN: {
        const Point p{XFromLParam(lParam), YFromLParam(lParam)};
        for (size_t i = 0; i < s->tabs.size(); ++i)
            if (s->tabs[i].Contains(p)) Select(w, *s, static_cast<u32>(i));
        return 1;
    }
    case WM_KEYDOWN:
        return 0;
    case PSM_PRESSBUTTON: {
        const int id = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL : wParam == PSBTN_APPLYNOW ? kApplyId : 0;
        if (id) PressDlgButton(w, id);
        return 1;
    }
    case WM_COMMAND:
        switch (LoWord(wParam)) {
        case IDOK:
            // Only the current page can hold up OK. If it refuses, nothing is applied and the
            // sheet stays open.
            if (s->pages[s->current] != kNoWindow && Notify(w, s->pages[s->current], PSN_KILLACTIVE)) return 1;
            Apply(w, *s);
            EndDialog(w, 1);
            return 1;
        case IDCANCEL:
            for (WindowHandle p : s->pages)
                if (p != kNoWindow) Notify(w, p, PSN_RESET);
            EndDialog(w, 0);
            return 1;
        case kApplyId:
            Apply(w, *s);
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// The sheet whose pages a window shows, or null.
Sheet* RunningSheet(WindowHandle sheet) {
    // Without the check for the Apply button, another dialog's GWL_USERDATA would be read as a
    // Sheet pointer.
    if (!IsDialog(sheet) || GetDlgItem(sheet, kApplyId) == kNoWindow) return nullptr;
    return SheetOf(sheet);
}

} // namespace

// Returns -1 when no desktop runs, there are no pages or a page's template fails to load;
// otherwise the result of the modal run, which SheetProc ends with 1 for OK and 0 for Cancel.
LParam PropertySheet(const PropSheetHeader& header) {
    if (!IsDesktopRunning() || header.pages.empty()) return -1;
    Sheet s;
    s.header = &header;
    i16 width = 0, height = 0;
    std::string face = "MS Sans Serif";
    u16 points = 8;
    for (const PropSheetPage& p : header.pages) {
        DialogTemplate t;
        if (!LoadDialogTemplate(p.module, ResourceKey(p.templateName.c_str()), &t)) return -1;
        width = std::max(width, t.cx);
        height = std::max(height, t.cy);
        // The sheet takes its font from the last page, and its size from the widest and the
        // tallest. These fields are read before the template is moved away.
        face = t.faceName;
        points = t.pointSize;
        s.templates.push_back(std::move(t));
    }
    s.pages.assign(s.templates.size(), kNoWindow);
    s.pageOrigin = {kMargin + 3, kMargin + kTabHeight + 3};

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.faceName = face;
    t.pointSize = points;
    t.caption = header.caption;
    t.cx = static_cast<i16>(width + 2 * kMargin + 6);
    const i16 frameBottom = static_cast<i16>(s.pageOrigin.y + height + 3);
    t.cy = static_cast<i16>(frameBottom + kMargin + kButtonHeight + kMargin);
    const struct {
        int id;
        const char* label;
    } buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {kApplyId, "&Apply"}};
    // For pages of 200 units t.cx is 214, so the buttons start at 52, 106 and 160, and the last
    // ends at 210, one margin from the edge.
    i16 x = static_cast<i16>(t.cx - kMargin - 3 * kButtonWidth - 2 * kMargin);
    for (const auto& b : buttons) {
        DialogItemTemplate item;
        item.className = "BUTTON";
        item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        item.id = static_cast<u16>(b.id);
        item.x = x;
        item.y = static_cast<i16>(frameBottom + kMargin);
        item.cx = kButtonWidth;
        item.cy = kButtonHeight;
        item.text = b.label;
        t.items.push_back(item);
        x = static_cast<i16>(x + kButtonWidth + kMargin);
    }
    // The frame round the pages, in pixels, once the font is known.
    const Size base = dlg::BaseUnitsOf(dlg::DialogFont(face, points));
    s.pageFrame = {kMargin * base.cx / 4, (kMargin + kTabHeight) * base.cy / 8, (t.cx - kMargin) * base.cx / 4,
                   frameBottom * base.cy / 8};
    return dlg::RunModalDialog(t, header.owner, SheetProc, reinterpret_cast<LParam>(&s), ModalKind::PropertySheet);
}

// Gives a copy in page order, with kNoWindow for pages not opened yet, and an empty list when the
// window is no running sheet.
std::vector<WindowHandle> GetPropertySheetPages(WindowHandle sheet) {
    Sheet* s = RunningSheet(sheet);
    return s ? s->pages : std::vector<WindowHandle>{};
}

bool SelectPropertySheetPage(WindowHandle sheet, u32 index) {
    Sheet* s = RunningSheet(sheet);
    return s != nullptr && index < s->pages.size() && Select(sheet, *s, index);
}

} // namespace plat
