/*
 * Turns the pixels of page device contexts into PDF or PNG files and runs the dialog that chooses
 * how. Settings start as defaults, pass through a DevMode block into CreateDC, and are copied
 * there into a Job that belongs to the new context. The document calls find that job by handle:
 * StartDoc, then StartPage and EndPage for each page, then EndDoc or AbortDoc, with two flags
 * refusing calls out of order. PNG pages reach the disk in EndPage, while PDF pages gather in
 * memory until EndDoc. Defaults, jobs, dialog error and last files are shared by the whole
 * process.
 */
#include "platform/print/print.h"

#include "platform/kernel/code_page.h"
#include "platform/print/page_writer.h"
#include "platform/print/setup_dialog.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace plat {

namespace {

// A print job on a printer context.
struct Job {
    DcHandle m_DC = kNoDc;
    PrinterSettings m_Settings;
    AbortProc m_Abort = nullptr;
    // m_InPage implies m_InDoc: StartPage needs an open document, EndDoc refuses while a page is
    // open, and AbortDoc clears both.
    bool m_InDoc = false;
    bool m_InPage = false;
    std::string m_Title;
    std::vector<print::PageImage> m_Pages; // PDF pages so far
    // EndDoc adds the PDF's path here too, so the print command finds its files in one list for
    // either format.
    std::vector<std::string> m_Files;      // PNG pages written so far
};

// Built on the first call, so the environment is read once and later changes to it go unseen. A
// pair that ParseNumberPair refuses leaves the built-in numbers in place.
PrinterSettings& DefaultSettings() {
    static auto* settings = [] {
        auto* s = new PrinterSettings;
        if (const char* v = std::getenv("QUARN_PRINTER_DPI")) print::ParseNumberPair(v, &s->m_DpiX, &s->m_DpiY);
        if (const char* v = std::getenv("QUARN_PRINTER_PAGE")) print::ParseNumberPair(v, &s->m_PageWidth, &s->m_PageHeight);
        // The comparison is exact: any text other than "png" selects PDF, even "PNG".
        if (const char* v = std::getenv("QUARN_PRINTER_FORMAT"))
            s->m_Format = std::strcmp(v, "png") == 0 ? PrinterSettings::Format::Png : PrinterSettings::Format::Pdf;
        if (const char* v = std::getenv("QUARN_PRINTER_FOLDER")) s->m_Folder = v;
        if (const char* v = std::getenv("QUARN_PRINTER_COMMAND")) s->m_Command = print::SplitWords(v);
        return s;
    }();
    return *settings;
}

// Each job has a record of its own that stays where it is while others come and go: a job's abort
// procedure may start another job.
std::vector<std::unique_ptr<Job>>& Jobs() {
    static auto* jobs = new std::vector<std::unique_ptr<Job>>;
    return *jobs;
}

// The pointer holds until CreateDC drops the record, so look the job up again after calling code
// that may create contexts.
Job* FindJob(DcHandle dc) {
    for (const std::unique_ptr<Job>& job : Jobs())
        if (job->m_DC == dc) return job.get();
    return nullptr;
}

PrintSetupDialog g_SetupDialog = nullptr;
u32 g_DialogError = 0;
std::vector<std::string>& LastFiles() {
    static auto* files = new std::vector<std::string>;
    return *files;
}

// Blanks join the words in the form SplitWords reads back: {"lp", "-d", "office"} becomes "lp -d
// office" and then the same three words.
std::string JoinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Cuts text that is too long: a 32-byte field takes at most 31 characters. The size must be at
// least 1, and strncpy fills the rest of the field with zeros.
void CopyText(char* out, size_t size, const std::string& text) {
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = 0;
}

// A file name made from the document name: letters, digits and a few marks kept, the rest '_'.
std::string FileStem(const std::string& docName) {
    std::string stem;
    // Bytes from 0x80 up belong to UTF-8 sequences and are kept, so accented letters survive. A
    // slash becomes '_', which keeps the name inside its folder: "Map: A/B." gives "Map_ A_B" once
    // the last dot is stripped.
    for (unsigned char c : Cp1252ToUtf8(docName)) {
        const bool keep = std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.' || c >= 0x80;
        stem += keep ? static_cast<char>(c) : '_';
    }
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
    while (!stem.empty() && (stem.front() == ' ' || stem.front() == '.')) stem.erase(0, 1);
    return stem.empty() ? "Document" : stem;
}

// A path in the folder that no file holds yet: stem + suffix, or stem-2 + suffix, and so on.
std::string FreePath(const std::string& folder, const std::string& stem, const std::string& suffix) {
    const std::filesystem::path base = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    std::error_code ignored;
    for (int n = 1; n < 100000; ++n) {
        const std::string name = n == 1 ? stem + suffix : stem + "-" + std::to_string(n) + suffix;
        const std::filesystem::path path = base / name;
        // With the error argument exists() does not throw; a path that cannot be examined counts
        // as free.
        if (!std::filesystem::exists(path, ignored)) return path.string();
    }
    return (base / (stem + suffix)).string();
}

// Runs the print command with the file as its last argument and waits for it; true when it succeeded.
bool RunCommand(const std::vector<std::string>& command, const std::string& file) {
    // The pointers in argv lead into these strings, so the list must be complete before the first
    // one is taken. The command needs at least one word, or the file itself would be run; EndDoc
    // checks that.
    std::vector<std::string> words = command;
    words.push_back(file);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No shell takes part, so blanks or quotes in the file name stay within one argument. A
    // program name without a slash is looked up on the PATH.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal may interrupt the wait while the command still runs; any other error ends it as
        // a failure.
        if (errno != EINTR) return false;
    }
    // A command killed by a signal counts as failed, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

PrinterSettings GetDefaultPrinterSettings() {
    return DefaultSettings();
}

// Contexts that exist already keep the settings CreateDC copied into their jobs.
void SetDefaultPrinterSettings(const PrinterSettings& settings) {
    DefaultSettings() = settings;
}

void SetPrintSetupDialog(PrintSetupDialog dialog) {
    g_SetupDialog = dialog;
}

PrinterSettings SettingsFromDevMode(const DevMode* mode) {
    PrinterSettings s = DefaultSettings();
    if (mode == nullptr) return s;
    // Each pair is taken whole or not at all: 600 with 0 keeps both default resolutions. The upper
    // limit matches ParseNumberPair.
    if (mode->m_DpiX > 0 && mode->m_DpiY > 0 && mode->m_DpiX <= 100000 && mode->m_DpiY <= 100000) {
        s.m_DpiX = mode->m_DpiX;
        s.m_DpiY = mode->m_DpiY;
    }
    if (mode->m_PageWidth > 0 && mode->m_PageHeight > 0 && mode->m_PageWidth <= 100000 && mode->m_PageHeight <= 100000) {
        s.m_PageWidth = mode->m_PageWidth;
        s.m_PageHeight = mode->m_PageHeight;
    }
    s.m_Format = mode->m_Format == 1 ? PrinterSettings::Format::Png : PrinterSettings::Format::Pdf;
    // Fixed fields may be full to the last byte without a NUL, so strnlen stops at the field's
    // size.
    s.m_Name.assign(mode->m_DeviceName, strnlen(mode->m_DeviceName, sizeof mode->m_DeviceName));
    s.m_Folder.assign(mode->m_Folder, strnlen(mode->m_Folder, sizeof mode->m_Folder));
    // SplitWords reads up to a NUL; the extra zero byte supplies one when the command fills its
    // whole field.
    char command[sizeof mode->m_Command + 1] = {};
    std::memcpy(command, mode->m_Command, sizeof mode->m_Command);
    s.m_Command = print::SplitWords(command);
    return s;
}

// The caller owns the returned block, which is unlocked again. Names longer than 31 characters and
// folders or commands longer than 259 are cut to fit.
MemoryHandle MakeDevMode(const PrinterSettings& settings) {
    MemoryHandle block = GlobalAlloc(GHND, sizeof(DevMode));
    auto* mode = static_cast<DevMode*>(GlobalLock(block));
    if (mode == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    CopyText(mode->m_DeviceName, sizeof mode->m_DeviceName, settings.m_Name);
    mode->m_DpiX = settings.m_DpiX;
    mode->m_DpiY = settings.m_DpiY;
    mode->m_PageWidth = settings.m_PageWidth;
    mode->m_PageHeight = settings.m_PageHeight;
    mode->m_Format = settings.m_Format == PrinterSettings::Format::Png ? 1 : 0;
    CopyText(mode->m_Folder, sizeof mode->m_Folder, settings.m_Folder);
    CopyText(mode->m_Command, sizeof mode->m_Command, JoinWords(settings.m_Command));
    GlobalUnlock(block);
    return block;
}

MemoryHandle MakeDevNames(const PrinterSettings& settings) {
    const std::string driver = "quarn";
    const std::string device = settings.m_Name;
    const std::string output = settings.m_Format == PrinterSettings::Format::Png ? "PNG:" : "PDF:";
    // Header, three texts and their three NULs. With the built-in name and PDF that is 8 + 5 + 18
    // + 4 + 3 = 38 bytes, and the texts start at 8, 14 and 33.
    const size_t size = sizeof(DevNames) + driver.size() + device.size() + output.size() + 3;
    // The offsets are 16-bit fields, so a larger block could not be described by them.
    if (size > 0xFFFF) return nullptr;
    MemoryHandle block = GlobalAlloc(GHND, static_cast<u32>(size));
    auto* names = static_cast<u8*>(GlobalLock(block));
    if (names == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    DevNames head{};
    size_t at = sizeof(DevNames);
    head.m_DriverOffset = static_cast<u16>(at);
    std::memcpy(names + at, driver.c_str(), driver.size() + 1);
    at += driver.size() + 1;
    head.m_DeviceOffset = static_cast<u16>(at);
    std::memcpy(names + at, device.c_str(), device.size() + 1);
    at += device.size() + 1;
    head.m_OutputOffset = static_cast<u16>(at);
    std::memcpy(names + at, output.c_str(), output.size() + 1);
    head.m_Default = 1;
    std::memcpy(names, &head, sizeof head);
    GlobalUnlock(block);
    return block;
}

u32 CommDlgExtendedError() {
    return g_DialogError;
}

// Takes settings from the record's block or the defaults, lets the user change them unless
// PD_RETURNDEFAULT is set, and puts new blocks in the record. The error is reset first, which is
// how a cancel (false with error 0) differs from a failure.
bool PrintDlg(PrintDialogRecord* record) {
    g_DialogError = 0;
    if (record == nullptr) {
        g_DialogError = PDERR_SETUPFAILURE;
        return false;
    }
    PrinterSettings settings = DefaultSettings();
    if (record->m_DevMode != nullptr) {
        // Checked before the block is read as a DevMode, since a smaller one would be read past
        // its end.
        if (GlobalSize(record->m_DevMode) < sizeof(DevMode)) {
            g_DialogError = PDERR_SETUPFAILURE;
            return false;
        }
        const auto* mode = static_cast<const DevMode*>(GlobalLock(record->m_DevMode));
        settings = SettingsFromDevMode(mode);
        GlobalUnlock(record->m_DevMode);
    }
    if (record->m_Flags & PD_RETURNDEFAULT) {
        if (record->m_DevMode != nullptr || record->m_DevNames != nullptr) {
            // The default printer is asked for only with no blocks given.
            g_DialogError = PDERR_SETUPFAILURE;
            return false;
        }
        settings = DefaultSettings();
    } else if (g_SetupDialog != nullptr) {
        if (!g_SetupDialog(record->m_Owner, &settings)) return false; // cancelled: no error
    } else if (const int answer = print::RunSetupDialog(record->m_Owner, &settings); answer <= 0) {
        if (answer < 0) g_DialogError = CDERR_DIALOGFAILURE;
        return false;
    }
    // Both new blocks are made before the old ones are freed, so a shortage of memory leaves the
    // record's handles valid and unchanged.
    MemoryHandle mode = MakeDevMode(settings);
    MemoryHandle names = MakeDevNames(settings);
    if (mode == nullptr || names == nullptr) {
        GlobalFree(mode);
        GlobalFree(names);
        g_DialogError = CDERR_MEMALLOCFAILURE;
        return false;
    }
    // The caller's old blocks are freed here; copies of those handles kept elsewhere are stale
    // after this.
    if (record->m_DevMode != nullptr) GlobalFree(record->m_DevMode);
    if (record->m_DevNames != nullptr) GlobalFree(record->m_DevNames);
    record->m_DevMode = mode;
    record->m_DevNames = names;
    // By now the record holds the new blocks, and they stay with the caller even if the context
    // cannot be created.
    if (record->m_Flags & PD_RETURNDC) {
        const auto* m = static_cast<const DevMode*>(GlobalLock(mode));
        record->m_DC = CreateDC("quarn", settings.m_Name.c_str(), nullptr, m);
        GlobalUnlock(mode);
        if (record->m_DC == kNoDc) {
            g_DialogError = PDERR_CREATEICFAILURE;
            return false;
        }
    }
    return true;
}

DcHandle CreateDC(const char* driver, const char* device, const char* output, const DevMode* mode) {
    (void)output;
    if (driver != nullptr && std::strcmp(driver, "quarn") != 0) return kNoDc;
    PrinterSettings settings = SettingsFromDevMode(mode);
    // A device mode carries its own name, so the device argument counts only without one.
    if (mode == nullptr && device != nullptr && *device != 0) settings.m_Name = device;
    const DcHandle dc = CreatePageDC(settings.m_PageWidth, settings.m_PageHeight, settings.m_DpiX, settings.m_DpiY);
    if (dc == kNoDc) return kNoDc;
    // Jobs of deleted contexts go; a new context may have the handle of an old one.
    std::erase_if(Jobs(), [dc](const std::unique_ptr<Job>& j) {
        // A context whose pixels can no longer be had is taken as deleted. The test on dc matters
        // when a handle is reused: FindJob returns the first match, which would be the old job.
        const u8* bits = nullptr;
        i32 w = 0, h = 0, stride = 0;
        return j->m_DC == dc || !GetPagePixels(j->m_DC, &bits, &w, &h, &stride);
    });
    auto job = std::make_unique<Job>();
    job->m_DC = dc;
    job->m_Settings = settings;
    Jobs().push_back(std::move(job));
    return dc;
}

// The procedure belongs to the context and outlasts a document, since StartDoc leaves it set. Null
// removes it.
int SetAbortProc(DcHandle dc, AbortProc proc) {
    Job* job = FindJob(dc);
    if (job == nullptr) return SP_ERROR;
    job->m_Abort = proc;
    return 1;
}

// A context can print several documents in turn, so what the previous one left is cleared. The
// answer is a job number counted from 1 across all contexts.
int StartDoc(DcHandle dc, const DocInfo* info) {
    Job* job = FindJob(dc);
    if (job == nullptr || job->m_InDoc) return SP_ERROR;
    job->m_InDoc = true;
    job->m_Title = info != nullptr && info->m_DocName != nullptr ? info->m_DocName : "";
    job->m_Pages.clear();
    job->m_Files.clear();
    LastFiles().clear();
    static int s_JobNumber = 0;
    return ++s_JobNumber;
}

int StartPage(DcHandle dc) {
    Job* job = FindJob(dc);
    if (job == nullptr || !job->m_InDoc || job->m_InPage) return SP_ERROR;
    const u8* bits = nullptr;
    i32 w = 0, h = 0, stride = 0;
    if (!GetPagePixels(dc, &bits, &w, &h, &stride)) return SP_ERROR;
    // 0xFF in every byte is white. The product is formed in size_t because large pages pass the
    // range of i32: 30000 x 30000 pixels take about 2,700,000,000 bytes.
    std::memset(const_cast<u8*>(bits), 0xFF, static_cast<size_t>(stride) * static_cast<size_t>(h));
    // Text recorded before this page is taken and dropped, or it would end up as invisible text on
    // the new page.
    std::vector<PageTextRun> earlier;
    TakePageText(dc, &earlier);
    job->m_InPage = true;
    return 1;
}

int EndPage(DcHandle dc) {
    Job* job = FindJob(dc);
    if (job == nullptr || !job->m_InPage) return SP_ERROR;
    // Cleared before anything can fail, so the page is over whatever follows and the caller can go
    // on to AbortDoc.
    job->m_InPage = false;
    // A false answer leaves this page unwritten but the document open; AbortDoc then removes the
    // earlier pages.
    if (job->m_Abort != nullptr && !job->m_Abort(dc, 0)) return SP_APPABORT;
    // The abort procedure handles messages: the job is found again, in case its context went meanwhile.
    job = FindJob(dc);
    if (job == nullptr) return SP_ERROR;
    const u8* bits = nullptr;
    i32 w = 0, h = 0, stride = 0;
    if (!GetPagePixels(dc, &bits, &w, &h, &stride)) return SP_ERROR;
    const PrinterSettings& s = job->m_Settings;
    bool written = false;
    if (s.m_Format == PrinterSettings::Format::Png) {
        // The number comes from the pages written so far: after two files a document "Map" gets
        // "Map-page3.png", or "Map-page3-2.png" if that exists. A failed page uses up no number.
        const std::string stem = FileStem(job->m_Title) + "-page" + std::to_string(job->m_Files.size() + 1);
        const std::string path = FreePath(s.m_Folder, stem, ".png");
        written = print::WritePng(path, bits, w, h, stride, s.m_DpiX, s.m_DpiY);
        if (written) job->m_Files.push_back(path);
    } else {
        print::PageImage page;
        written = print::DeflatePage(bits, w, h, stride, s.m_DpiX, s.m_DpiY, &page);
        TakePageText(dc, &page.m_Texts);
        if (written) job->m_Pages.push_back(std::move(page));
    }
    if (!written) {
        // This call only informs the procedure; its answer changes nothing.
        if (job->m_Abort != nullptr) job->m_Abort(dc, SP_OUTOFDISK);
        return SP_OUTOFDISK;
    }
    return 1;
}

int EndDoc(DcHandle dc) {
    Job* job = FindJob(dc);
    if (job == nullptr || !job->m_InDoc || job->m_InPage) return SP_ERROR;
    // The document is closed even if writing fails below, so a later AbortDoc answers SP_ERROR.
    job->m_InDoc = false;
    const PrinterSettings& s = job->m_Settings;
    if (s.m_Format == PrinterSettings::Format::Pdf) {
        const std::string path = FreePath(s.m_Folder, FileStem(job->m_Title), ".pdf");
        if (!print::WritePdf(path, job->m_Title, job->m_Pages)) {
            std::error_code ignored;
            // Removes whatever the failed write may have left on disk.
            std::filesystem::remove(path, ignored);
            job->m_Pages.clear();
            return SP_OUTOFDISK;
        }
        job->m_Pages.clear();
        job->m_Files.push_back(path);
    }
    // Set before the command runs, so callers can still find the files when printing them fails.
    LastFiles() = job->m_Files;
    if (!s.m_Command.empty()) {
        // One run per file, so PNG output starts the command once for each page. The first failure
        // skips the rest, and the files stay in the folder.
        for (const std::string& file : job->m_Files)
            if (!RunCommand(s.m_Command, file)) return SP_ERROR;
    }
    return 1;
}

// Also allowed in the middle of a page. PDF pages exist only in memory at this point, so the files
// to delete are PNG pages.
int AbortDoc(DcHandle dc) {
    Job* job = FindJob(dc);
    if (job == nullptr || !job->m_InDoc) return SP_ERROR;
    std::error_code ignored;
    for (const std::string& file : job->m_Files) std::filesystem::remove(file, ignored);
    job->m_Files.clear();
    job->m_Pages.clear();
    job->m_InDoc = false;
    job->m_InPage = false;
    return 1;
}

std::vector<std::string> GetLastPrintedFiles() {
    return LastFiles();
}

} // namespace plat
