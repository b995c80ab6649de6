// Compiles a resource folder into a C++ source that holds the program's resource pack.
//
//   quarn_pack_resources <resource folder> <output .cpp>
//
// The folder holds strings.tsv (the string table) and one sub-folder per resource type; see
// resources/README.md.

#include "platform/dialogs/dialog_template.h"
#include "platform/kernel/code_page.h"
#include "platform/resources/pack_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string m_Message;
};

[[noreturn]] void Fail(const std::string& message) {
    throw Failure{message};
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path.string() + ": cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The CP1252 form of a UTF-8 text from the folder; where names a place for the message.
std::string ToCp1252(const std::string& text, const std::string& where) {
    bool exact = true;
    std::string out = plat::Utf8ToCp1252(text, &exact);
    if (!exact) Fail(where + ": has characters that code page 1252 lacks");
    return out;
}

// Resolves \n, \r, \t, \\ and \xHH.
std::string Unescape(const std::string& text, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) Fail(where + ": a backslash ends the text");
        switch (text[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                Fail(where + ": \\x needs two hexadecimal digits");
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        }
        default:
            Fail(where + ": unknown escape \\" + std::string(1, text[i]));
        }
    }
    return out;
}

void AddStrings(const fs::path& path, plat::ResourcePackWriter& pack) {
    std::istringstream in(ReadFile(path));
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path.string() + ":" + std::to_string(number);
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || !IsNumber(line.substr(0, tab)))
            Fail(where + ": expected <id> TAB <text>");
        const std::string text = ToCp1252(Unescape(line.substr(tab + 1), where), where);
        if (text.empty()) Fail(where + ": the text is empty");
        if (!pack.AddString(static_cast<plat::u32>(std::stoul(line.substr(0, tab))), text))
            Fail(where + ": string " + line.substr(0, tab) + " is defined twice");
    }
}

struct TypeName {
    const char* m_Folder;
    plat::u32 m_Type;
};

constexpr TypeName kNumberedTypes[] = {
    {"CURSOR", plat::RT_CURSOR},
    {"BITMAP", plat::RT_BITMAP},
    {"ICON", plat::RT_ICON},
    {"DIALOG", plat::RT_DIALOG},
    {"RCDATA", plat::RT_RCDATA},
    {"GROUP_CURSOR", plat::RT_GROUP_CURSOR},
    {"GROUP_ICON", plat::RT_GROUP_ICON},
    {"VERSION", plat::RT_VERSION},
};

const TypeName* NumberedType(const std::string& folder) {
    for (const TypeName& t : kNumberedTypes) {
        std::string upper = folder;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        if (upper == t.m_Folder) return &t;
    }
    return nullptr;
}

std::vector<fs::path> SortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] != '.') entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

void AddTypeFolder(const fs::path& folder, plat::ResourcePackWriter& pack) {
    const std::string folderName = folder.filename().string();
    const TypeName* numbered = NumberedType(folderName);
    const std::string typeName = ToCp1252(folderName, folder.string());
    for (const fs::path& file : SortedEntries(folder)) {
        if (!fs::is_regular_file(file)) Fail(file.string() + ": resource folders hold files only");
        const std::string name = ToCp1252(file.stem().string(), file.string());
        std::string data = ReadFile(file);
        // A bitmap resource starts at the bitmap information header: the file header goes.
        if (numbered && numbered->m_Type == plat::RT_BITMAP && data.size() >= 14 &&
            data.compare(0, 2, "BM") == 0)
            data.erase(0, 14);
        // A dialog description is compiled into its binary form.
        if (numbered && numbered->m_Type == plat::RT_DIALOG) {
            if (file.extension() != ".dlg") Fail(file.string() + ": a dialog is a .dlg description");
            plat::DialogTemplate dialog;
            std::string why;
            if (!plat::CompileDialogText(ToCp1252(data, file.string()), &dialog, &why))
                Fail(file.string() + ": " + why);
            const std::vector<plat::u8> bytes = plat::WriteDialogTemplate(dialog);
            data.assign(bytes.begin(), bytes.end());
        }
        const plat::ResourceKey type =
            numbered ? plat::ResourceKey(numbered->m_Type) : plat::ResourceKey(typeName.c_str());
        const plat::ResourceKey key = IsNumber(name)
                                          ? plat::ResourceKey(static_cast<plat::u32>(std::stoul(name)))
                                          : plat::ResourceKey(name.c_str());
        if (!pack.Add(type, key, data))
            Fail(file.string() + ": another file of this folder has the same name");
    }
}

std::string SourceOf(const std::vector<plat::u8>& pack) {
    std::string out = "// Generated by quarn_pack_resources from the resource folder; do not edit.\n"
                      "#include \"platform/resources/pack_format.h\"\n\n"
                      "namespace {\n\nalignas(8) const unsigned char kPack[] = {\n";
    char hex[8];
    for (size_t i = 0; i < pack.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", pack[i]);
        out += (i % 16 == 0) ? "    " : " ";
        out += hex;
        if (i % 16 == 15 || i + 1 == pack.size()) out += '\n';
    }
    out += "};\n\n} // namespace\n\n"
           "const plat::ResourcePackImage g_ProgramResourcePack = {kPack, sizeof kPack};\n";
    return out;
}

void WriteIfChanged(const fs::path& path, const std::string& text) {
    if (fs::exists(path) && ReadFile(path) == text) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail(path.string() + ": cannot be written");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quarn_pack_resources <resource folder> <output .cpp>\n");
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        plat::ResourcePackWriter pack;
        if (fs::exists(folder / "strings.tsv")) AddStrings(folder / "strings.tsv", pack);
        for (const fs::path& entry : SortedEntries(folder))
            if (fs::is_directory(entry)) AddTypeFolder(entry, pack);
        WriteIfChanged(argv[2], SourceOf(pack.Build()));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "quarn_pack_resources: %s\n", failure.m_Message.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarn_pack_resources: %s\n", e.what());
        return 1;
    }
    return 0;
}
