#include "seeds.h"

#include "ani_writer.h"
#include "avi_writer.h"
#include "component_writer.h"
#include "cursor_file_writer.h"
#include "compound_fuzz.h"
#include "packed_file_writer.h"
#include "mapping_writer.h"
#include "picture_writer.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/registry/registry.h"
#include "platform/resources/pack_writer.h"
#include "record_writer.h"
#include "riff_writer.h"
#include "sample_layout.h"
#include "sample_title.h"
#include "sgml_writer.h"
#include "script_writer.h"
#include "sprite_writer.h"
#include "str_file_writer.h"
#include "shell/dbf_table.h"
#include "temp_drive.h"
#include "title_file_writer.h"
#include "title_part_writer.h"
#include "video_maker.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fuzzseeds {

namespace {

using testsupport::Bytes;
using testsupport::RecordWriter;

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Little-endian numbers in a text of bytes, as the targets that take operations read them.
std::string Word(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A picture of stripes and a diagonal, in values below count.
std::uint8_t Pattern(int x, int y, int count) {
    return static_cast<std::uint8_t>((x == y ? count - 1 : (x / 2 + y) % count) % count);
}

// Collects a target's seeds.
class Seeds {
public:
    explicit Seeds(std::vector<Seed>* out) : m_Out(out) {}
    void Add(std::string name, std::string bytes) { m_Out->push_back({std::move(name), std::move(bytes)}); }
    void Add(std::string name, const std::vector<std::uint8_t>& bytes) { Add(std::move(name), Text(bytes)); }

private:
    std::vector<Seed>* m_Out;
};

using Maker = std::function<bool(Seeds&, std::string*)>;

// ---------------------------------------------------------------------------------------------------------
// Persistence records

// Each reader of the persistence stream once, the operation byte before its record; the stream's length
// switches class headers on when odd.
bool StreamSeeds(Seeds& seeds, std::string*) {
    for (bool headers : {false, true}) {
        RecordWriter w(headers);
        w.U8(0).U16(0x1234).U8(1).I16(-5).U8(2).U32(70000).U8(3).F64(2.5);
        w.U8(4).String("Front page").U8(5).Point(3, -4).U8(6).Rect(1, 2, 30, 40).U8(7).Colour(255, 128, 0);
        w.U8(8).ClassHeader("QVCBitmap");
        w.U8(9).I16(3).I16(1).I16(-2).I16(3);
        w.U8(10).I16(2).F64(0.5).F64(-1e10);
        w.U8(11).I16(1).Rect(0, 0, 640, 480);
        w.U8(12).U32(2).String("a").String("bc");
        w.U8(13).U32(2).I16(5).I16(-6);
        w.U8(14).Bytes("fourteen bytes");
        w.U8(15).U32(1);
        if (w.Size() % 2 != (headers ? 1u : 0u)) w.U8(16);
        seeds.Add(headers ? "records-with-headers" : "records", w.Data());
    }
    return true;
}

// Paths of the scratch drive D: (E: is the same folder as a CD that is not ready), resource paths, a
// resource pack of its own, and a memory block; each followed by operations on the stream.
bool StreamPathSeeds(Seeds& seeds, std::string*) {
    const std::string reads = std::string("\x00\x32", 2) + "\x01" + Word(100) + std::string(1, '\0') + "\x02\x03\x04\x01" +
                              "\x07" + Word(4000) + "\x0A" + "\x08\x03\x04" + "\x09" + "\x01" + Word(0) +
                              "\x02" + std::string("\x00\xFF", 2);
    const struct {
        const char* name;
        const char* path;
    } paths[] = {
        {"file", "D:\\Data\\File.bin"}, {"case", "d:\\data\\sub\\X.PNG"},
        {"cp1252", "D:\\Caf\xE9.txt"},  {"not-ready", "E:\\Data\\File.bin"},
        {"find", "D:\\Data\\*.*"},      {"resource", "@CLICK1.WAV"},
        {"bitmap", "@LOGO.DIB"},        {"rcdata", "@PIC.PNG"},
    };
    for (const auto& p : paths)
        seeds.Add(std::string("path-") + p.name,
                  std::string(1, '\0') + p.path + std::string(1, '\0') + reads);

    plat::ResourcePackWriter pack;
    pack.Add("WAVE", "TICK", std::string("RIFF\x04\0\0\0WAVE", 12));
    pack.AddString(7, "Seven");
    const std::vector<plat::u8> packed = pack.Build();
    seeds.Add("pack", "\x01"
                      "TICK.WAV" +
                          std::string(1, '\0') + Text(packed));

    const std::string writes = std::string("\x05\x20", 2) + "\x01" + Word(0) + std::string(1, '\0') + std::string("\x00\x10", 2) + "\x06" +
                               Word(3000) + "\x03" + "\x05\xFF" + "\x07" + Word(10) + "\x04";
    seeds.Add("memory", "\x02" + Word(5000) + writes);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Title data and object records

testsupport::TitleFileDescription SmallTitle(bool headers) {
    testsupport::TitleFileDescription t;
    t.m_ClassHeaders = headers;
    t.m_NameTables[0] = {{"bitmap", 4}, {"button", 1}};
    t.m_NameTables[1] = {{"changepage", 2}};
    t.m_NameTables[2] = {{"base_page", 0}};
    t.m_NameTables[3] = {{"display", 3}};
    t.m_NameTables[4] = {{"on_click", 6}, {"on_open", 2}};
    t.m_NameTables[5] = {{"waveres", 0}};
    t.m_NameTables[6] = {{"opening", 1}};
    t.m_Strings = {"Front page", "", std::string("with\0nul", 8), "last"};
    testsupport::ProductRecord product;
    product.m_StartPages = {0};
    t.m_ProductSection = testsupport::WriteProductRecord(product, headers);
    testsupport::PageRecord page;
    page.m_Name = "FRONT";
    t.m_Objects = {testsupport::WritePageRecord(page, headers), std::nullopt,
                   std::vector<std::uint8_t>{9, 8}};
    return t;
}

bool TitleSeeds(Seeds& seeds, std::string* error) {
    seeds.Add("empty", testsupport::WriteTitleFile({}));
    seeds.Add("small", testsupport::WriteTitleFile(SmallTitle(false)));
    seeds.Add("small-with-headers", testsupport::WriteTitleFile(SmallTitle(true)));
    testsupport::TempDrive drive('S');
    if (!sampletitle::WriteSampleTitle(drive.HostPath("program"), drive.HostPath("cd"), error)) return false;
    seeds.Add("sample", drive.Read("program/quarn.png"));
    return true;
}

// The sample title's data file and where its records lie.
struct SampleFile {
    std::string m_Bytes;
    sampletitle::SampleTitleLayout m_Layout;

    // The bytes of object i, up to the next object or the end of the object area.
    std::string Object(std::size_t i) const {
        const testsupport::TitleFileLayout& l = m_Layout.m_File;
        const std::uint32_t start = l.m_ObjectOffsets[i];
        std::uint32_t end = l.m_D - l.m_A;
        for (std::uint32_t offset : l.m_ObjectOffsets)
            if (offset != 0xFFFFFFFFu && offset > start && offset < end) end = offset;
        return m_Bytes.substr(l.m_A + start, end - start);
    }
};

bool WriteSample(SampleFile* out, std::string* error) {
    testsupport::TempDrive drive('S');
    if (!sampletitle::WriteSampleTitle(drive.HostPath("program"), drive.HostPath("cd"), error, &out->m_Layout))
        return false;
    out->m_Bytes = drive.Read("program/quarn.png");
    return true;
}

std::string Big16(std::uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A template record as the product record holds it, with and without class headers.
std::string TemplateBytes(const testsupport::TemplateRecord& t, bool headers) {
    testsupport::ProductRecord product;
    product.m_Templates = {t};
    const std::vector<std::uint8_t> record = testsupport::WriteProductRecord(product, headers);
    // The product's fields before the templates: 27 bytes, and the count of templates.
    const std::vector<std::uint8_t> none = testsupport::WriteProductRecord({}, headers);
    return std::string(record.begin() + 29, record.end() - static_cast<std::ptrdiff_t>(none.size() - 29));
}

// The sample title's pages (put in the file as a further object), its product section, the panels of its
// pages with their types, templates of each kind and panel definitions, after the byte that picks them.
bool PageRecordSeeds(Seeds& seeds, std::string* error) {
    SampleFile sample;
    if (!WriteSample(&sample, error)) return false;
    const testsupport::TitleFileLayout& l = sample.m_Layout.m_File;
    const auto& pages = sample.m_Layout.m_Pages;
    for (std::size_t i = 0; i < pages.size() && i < l.m_ObjectOffsets.size(); ++i) {
        if (l.m_ObjectOffsets[i] == 0xFFFFFFFFu || pages[i].m_Panels.empty()) continue;
        const std::string page = sample.Object(i);
        seeds.Add("page-" + std::to_string(i), std::string(1, '\0') + page);
        for (std::size_t p = 0; p < pages[i].m_Panels.size(); ++p) {
            const testsupport::RecordSpan& span = pages[i].m_Panels[p];
            seeds.Add("panel-" + std::to_string(i) + "-" + std::to_string(p),
                      "\x02" + page.substr(span.m_Offset, span.m_Size));
        }
    }
    seeds.Add("product-section", "\x01" + sample.m_Bytes.substr(l.m_H + l.m_B, l.m_C - l.m_H - l.m_B));

    testsupport::TemplateRecord plain;
    plain.m_TemplateId = 3;
    plain.m_Width = 640, plain.m_Height = 480;
    plain.m_Values1 = {1, 2};
    plain.m_Panels = {{1, 1, false, 0, 255, 0, 0, 200, 100, 10, 20, 0}, {2, 2, true, 4, 0, 0, 0, 0, 0, 0, 0, 1}};
    plain.m_Handlers = {{6, {}}};
    testsupport::TemplateRecord anchored = plain;
    anchored.m_PanelAnchor = true;
    anchored.m_AnchorTemplateId = 1, anchored.m_AnchorPanelId = 2;
    anchored.m_FixedPosition = true;
    anchored.m_X = 30, anchored.m_Y = 40;
    anchored.m_UseRect = true;
    anchored.m_Right = 300, anchored.m_Bottom = 200;
    anchored.m_PageWords = {1, 1, 0, 1, 0, 0};
    for (bool headers : {false, true}) {
        const std::string pick = headers ? "\x13" : "\x03";
        const std::string suffix = headers ? "-with-headers" : "";
        seeds.Add("template" + suffix, pick + TemplateBytes(plain, headers));
        seeds.Add("anchored-template" + suffix, pick + TemplateBytes(anchored, headers));
    }
    for (bool stored : {false, true}) {
        RecordWriter w;
        w.U8(4).U16(1).I16(7).U16(stored ? 1 : 0);
        if (stored) w.U32(5);
        w.Colour(1, 2, 3).I32(320).I32(-1).Point(5, 6).U16(1);
        seeds.Add(stored ? "stored-panel-definition" : "panel-definition", w.Data());
    }
    return true;
}

// Every display object of the sample title's pages, after the type of the panel it lies in.
bool DisplayRecordSeeds(Seeds& seeds, std::string* error) {
    SampleFile sample;
    if (!WriteSample(&sample, error)) return false;
    const testsupport::TitleFileLayout& l = sample.m_Layout.m_File;
    const auto& pages = sample.m_Layout.m_Pages;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < pages.size() && i < l.m_ObjectOffsets.size(); ++i) {
        if (l.m_ObjectOffsets[i] == 0xFFFFFFFFu) continue;
        const std::string page = sample.Object(i);
        for (const testsupport::RecordSpan& object : pages[i].m_Objects) {
            if (object.m_Panel >= pages[i].m_Panels.size()) continue;
            const std::string seed =
                std::string(1, '\0') + Big16(pages[i].m_Panels[object.m_Panel].m_Type) + page.substr(object.m_Offset, object.m_Size);
            if (!seen.insert(seed).second) continue;
            seeds.Add("object-" + std::to_string(i) + "-" + std::to_string(seen.size()), seed);
        }
    }
    return true;
}

// Settings and tables in their text forms, after the byte that picks the reader: dBase field specs, the
// product's INI file, the registry's hive, the drive table and the version information.
bool SettingsSeeds(Seeds& seeds, std::string*) {
    seeds.Add("spec-coverage", std::string(1, '\0') + "PAGE:C8|ACCESSED:N10");
    seeds.Add("spec-types", std::string(1, '\0') + "HOME:C12|COUNT:N6.2|WHEN:D|FLAG:L|NOTE:C30||X");
    seeds.Add("ini", "\x01[Directory]\r\nData=D:\\\r\nDeveloper=1\r\nAlwaysReadINI=1\r\nMungePath=D:\\MUNGE\r\n"
                     "[Options]\r\nKeepLog=0\r\n; a comment\r\n[Errors]\r\n  Spaced key  =  a value  \r\nnovalue\r\n"
                     "[Directory]\r\nCountry=US\r\n");
    std::string hive;
    for (const char* product : {"Default", "Quarn"}) {
        hive += std::string("K\tSoftware\\DE Didedavuzo\\") + product + "\\Directory\n";
        hive += plat::HiveValueLine("Data", 1, std::string("D:\\\0", 4));
        hive += plat::HiveValueLine("Developer", 4, std::string("\x01\0\0\0", 4));
        hive += plat::HiveValueLine("", 1, "default");
        hive += plat::HiveValueLine("KeepLog", 3, "");
    }
    seeds.Add("hive", "\x02" + hive);
    seeds.Add("drives", "\x03# the title's CD and a drive that is not ready\nD\tcdrom\tVEZO_RUMX\tready\t.\n"
                        "E:\tfixed\t-\tnotready\t-\r\nQ\tremote\tCaf\xC3\xA9\tready\t/nonexistent\n");
    seeds.Add("version", "\x04Translation\t040904e4\nProductName\tQuarn\nFileVersion\t1.0.0.7\nCompanyName\tDE "
                         "Didedavuzo\nLegalCopyright\tCopyright\n");
    return true;
}

// A display object's record with the class's own record after it.
std::vector<std::uint8_t> ObjectRecord(bool headers, std::uint32_t style,
                                       const std::function<void(RecordWriter&)>& own) {
    testsupport::DisplayObjectRecord base;
    base.m_Id = 3;
    base.m_Style = style;
    base.m_Cursor = 1;
    base.m_Left = 10, base.m_Top = 20, base.m_Right = 50, base.m_Bottom = 60;
    base.m_Mask.m_Runs = {0x00030002u};
    base.m_Handlers = {{6, {}}};
    RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, base);
    own(w);
    std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(headers ? 1 : 0)};
    record.insert(record.end(), w.Data().begin(), w.Data().end());
    return record;
}

bool ObjectRecordSeeds(Seeds& seeds, std::string*) {
    for (bool headers : {false, true}) {
        const std::string suffix = headers ? "-with-headers" : "";
        seeds.Add(
            "button" + suffix, ObjectRecord(headers, 0, [](RecordWriter& w) {
                w.ClassHeader("QVCButton").String("UP").String("DOWN").String("OFF").U16(1).U16(0).U16(1);
            }));
        for (std::int16_t mode : {0, 1, 2})
            seeds.Add("hotspot-" + std::to_string(mode) + suffix,
                      ObjectRecord(headers, mode == 2 ? 0x800 : 0, [mode](RecordWriter& w) {
                          w.ClassHeader("QVCHotspot").I16(mode).I16(7);
                      }));
        // Loaded on demand (style 0x10): the animation is not opened with the record.
        seeds.Add("anim-hotspot" + suffix, ObjectRecord(headers, 0x10, [](RecordWriter& w) {
                      w.ClassHeader("QVCAnimHotspot").String("ANIM\\FLY").I16(0).U32(5).U32(6).I16(1);
                      w.U16(1).U16(0).I16(0);
                  }));
        seeds.Add("scrolling" + suffix, ObjectRecord(headers, 0x100, [](RecordWriter& w) {
                      w.ClassHeader("QVCScrollingThing").U16(1).I16(4).I32(0).I32(100).I32(50);
                  }));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

bool PixelLoopSeeds(Seeds& seeds, std::string*) {
    // Four bytes choose the row width less one (10 bits) and the output's size less one (14 bits).
    auto head = [](int width, int output) {
        return std::string{static_cast<char>((width - 1) & 0xFF), static_cast<char>((width - 1) >> 8),
                           static_cast<char>((output - 1) & 0xFF), static_cast<char>((output - 1) >> 8)};
    };
    std::vector<std::uint8_t> pixels(16 * 6);
    for (int i = 0; i < 16 * 6; ++i)
        pixels[i] = Pattern(i % 16, i / 16, 5);
    seeds.Add("runs", head(16, 16 * 6) + Text(testsupport::RleEncode(pixels)));
    seeds.Add("rows", head(14, 16 * 6) + Text(testsupport::RlePicture(
                                             14, 6, [](int x, int y) { return Pattern(x, y, 3); })));
    // BI_RLE8 of a 12 x 4 picture: runs, an absolute run, a move, ends of line and the end of the picture.
    const std::uint8_t rle8[] = {4, 1, 0, 3, 7, 8, 9, 0, 5, 2, 0, 0, 12,
                                 3, 0, 0, 0, 2, 2, 1, 6, 4, 0, 0, 0, 1};
    seeds.Add("rle8", head(12, 48) + std::string(reinterpret_cast<const char*>(rle8), sizeof rle8));
    return true;
}

std::vector<testsupport::Rgb> Colours(int count) {
    std::vector<testsupport::Rgb> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back({static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                           static_cast<std::uint8_t>(i * 73)});
    return colours;
}

// Rows of a picture of bits-deep pixels, bottom-up, each padded to 4 bytes.
Bytes PackRows(int width, int height, int bits) {
    const int stride = (width * bits + 31) / 32 * 4;
    Bytes rows(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            const std::uint8_t v = Pattern(x, height - 1 - y, bits >= 8 ? 251 : 1 << bits);
            for (int b = 0; b < (bits < 8 ? 1 : bits / 8); ++b) {
                std::uint8_t& at = rows[static_cast<std::size_t>(y) * stride + bit / 8 + b];
                at |= bits < 8 ? static_cast<std::uint8_t>(v << (8 - bits - bit % 8))
                               : static_cast<std::uint8_t>(v + b * 40);
            }
        }
    return rows;
}

// A 12 x 4 BI_RLE8 picture of runs, an absolute run, a move, ends of line and the end of the picture.
testsupport::BmpSpec Rle8Bmp() {
    testsupport::BmpSpec rle8;
    rle8.width = 12;
    rle8.height = 4;
    rle8.compression = 1;
    rle8.colours = Colours(16);
    rle8.pixels = {4, 1, 0, 3, 7, 8, 9, 0, 5, 2, 0, 0, 12, 3, 0, 0, 0, 2, 2, 1, 6, 4, 0, 0, 0, 1};
    return rle8;
}

bool BmpSeeds(Seeds& seeds, std::string*) {
    const int width = 13, height = 7;
    for (int bits : {1, 4, 8, 24}) {
        testsupport::BmpSpec spec;
        spec.width = width;
        spec.height = height;
        spec.bitCount = static_cast<std::uint16_t>(bits);
        if (bits <= 8) spec.colours = Colours(1 << bits);
        spec.pixels = PackRows(width, height, bits);
        seeds.Add("bits" + std::to_string(bits), testsupport::WriteBmp(spec));
    }
    testsupport::BmpSpec topDown;
    topDown.width = width;
    topDown.height = -height;
    topDown.colours = Colours(20);
    topDown.colourUsed = 20;
    topDown.pixels =
        testsupport::PackRows8(width, height, true, [](int x, int y) { return Pattern(x, y, 20); });
    seeds.Add("top-down-20-colours", testsupport::WriteBmp(topDown));
    topDown.pixelOffset = 14 + 40 + 20 * 4 + 6; // a gap before the pixels
    topDown.pixels.insert(topDown.pixels.begin(), 6, 0xEE);
    seeds.Add("gap", testsupport::WriteBmp(topDown));

    const testsupport::BmpSpec rle8 = Rle8Bmp();
    seeds.Add("rle8", testsupport::WriteBmp(rle8));
    testsupport::BmpSpec rle4 = rle8;
    rle4.bitCount = 4;
    rle4.compression = 2;
    rle4.pixels = {4, 0x12, 0, 4, 0x34, 0x56, 5, 0x77, 0, 0, 12, 0x89, 0, 0, 0, 2, 1, 1, 3, 0xAB, 0, 1};
    seeds.Add("rle4", testsupport::WriteBmp(rle4));
    return true;
}

testsupport::PngSpec Png(std::uint32_t width, std::uint32_t height, int colourType, int depth,
                         bool interlace) {
    testsupport::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = colourType;
    spec.bitDepth = depth;
    spec.interlace = interlace;
    const int channels = testsupport::Channels(colourType);
    const int most = (1 << depth) - 1;
    if (colourType == 3) spec.palette = Colours(1 << depth);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                spec.samples.push_back(static_cast<std::uint16_t>(
                    (x * 97 + y * 31 + static_cast<std::uint32_t>(c) * 53) % (most + 1)));
    return spec;
}

// Pictures as the drawing library reads them, after the byte that picks the reader: BMP files as packed
// DIBs and as text pictures, DIB resources, the program palette, typed arrays and a sprite's path.
bool PictureRecordSeeds(Seeds& seeds, std::string*) {
    int n = 0;
    for (int bits : {1, 4, 8, 24}) {
        testsupport::BmpSpec spec;
        spec.width = 11;
        spec.height = 5;
        spec.bitCount = static_cast<std::uint16_t>(bits);
        if (bits <= 8) spec.colours = Colours(1 << bits);
        spec.pixels = PackRows(11, 5, bits);
        const std::string bmp = Text(testsupport::WriteBmp(spec));
        const std::string tag = std::to_string(bits);
        seeds.Add("packed-dib-" + tag, std::string(1, '\0') + bmp);
        seeds.Add("dib-resource-" + tag, "\x01" + bmp.substr(14));
        seeds.Add("text-picture-" + tag, "\x05" + bmp);
        ++n;
    }
    const testsupport::BmpSpec rle8 = Rle8Bmp();
    seeds.Add("packed-dib-rle8", std::string(1, '\0') + Text(testsupport::WriteBmp(rle8)));
    std::string palette = std::string("\x02\x00\x03", 3) + std::string(1, '\x10') + std::string(1, '\0');
    for (const testsupport::Rgb& c : Colours(16))
        palette += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), 0};
    seeds.Add("program-palette", palette);
    RecordWriter arrays;
    arrays.U8(3).I16(2).Point(1, 2).Point(-3, 4).I16(1).Rect(0, 0, 10, 20);
    seeds.Add("point-and-rect-arrays", arrays.Data());
    RecordWriter numbers;
    numbers.U8(3).I16(2).I16(5).I16(-6).I16(1).U32(70000).I16(1).U16(9).I16(1).F64(2.5);
    seeds.Add("number-arrays", numbers.Data());
    seeds.Add("path", "\x04" "10 20 30 -40 +50 60");
    return n > 0;
}

bool PngSeeds(Seeds& seeds, std::string*) {
    const struct {
        int colourType;
        std::vector<int> depths;
    } kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& k : kinds)
        for (int depth : k.depths)
            for (bool interlace : {false, true}) {
                if (interlace && depth != 8) continue;
                seeds.Add("type" + std::to_string(k.colourType) + "-" + std::to_string(depth) +
                              (interlace ? "-interlaced" : ""),
                          testsupport::WritePng(Png(9, 5, k.colourType, depth, interlace)));
            }
    seeds.Add("one-row-interlaced", testsupport::WritePng(Png(37, 1, 2, 8, true)));
    testsupport::PngSpec rgb = Png(6, 4, 2, 8, false);
    rgb.palette = Colours(16); // a suggested palette beside true colour
    seeds.Add("rgb-with-palette", testsupport::WritePng(rgb));
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Sound and animations

testsupport::WaveFormat Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    testsupport::WaveFormat f;
    f.channels = channels;
    f.rate = rate;
    f.bits = bits;
    f.align = static_cast<std::uint16_t>(channels * bits / 8);
    f.byteRate = rate * f.align;
    return f;
}

// MS ADPCM blocks of align bytes: each channel's predictor, delta and two first samples, then nibbles.
testsupport::WaveFormat Adpcm(std::uint16_t channels, std::uint16_t align) {
    testsupport::WaveFormat f;
    f.tag = 2;
    f.channels = channels;
    f.rate = 11025;
    f.align = align;
    f.bits = 4;
    const std::uint16_t samples = static_cast<std::uint16_t>((align - 7 * channels) * 2 / channels + 2);
    f.byteRate = f.rate * align / samples;
    f.extension = testsupport::MsAdpcmExtension(samples);
    return f;
}

Bytes AdpcmBlocks(std::uint16_t channels, std::uint16_t align, int count) {
    Bytes out;
    for (int b = 0; b < count; ++b) {
        Bytes block(align, 0);
        for (int c = 0; c < channels; ++c) {
            block[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((b + c) % 7); // predictor
            block[channels + 2u * c] = 16;                                               // delta
        }
        for (std::size_t i = 7u * channels; i < align; ++i)
            block[i] = static_cast<std::uint8_t>(i * 29 + static_cast<std::size_t>(b));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

Bytes Samples(std::size_t count, int seed) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(128 + ((static_cast<int>(i) * (seed + 3)) % 64) - 32);
    return out;
}

// The body of a LIST chunk: its form type and chunks.
Bytes ListBody(const std::string& form, const std::vector<testsupport::RiffChunk>& chunks) {
    const Bytes riff = testsupport::WriteRiff(form, chunks);
    return Bytes(riff.begin() + 8, riff.end());
}

// A WAVE file; extraChunks adds chunks that readers pass over.
Bytes Wave(const testsupport::WaveFormat& format, const Bytes& data, bool extraChunks = false) {
    std::vector<testsupport::RiffChunk> chunks;
    if (extraChunks) chunks.push_back({"LIST", ListBody("INFO", {{"INAM", {'t', 'o', 'n', 'e', 0}}})});
    chunks.push_back({"fmt ", testsupport::WriteWaveFormat(format)});
    if (extraChunks) chunks.push_back({"fact", {0x10, 0, 0, 0}});
    chunks.push_back({"data", data});
    return testsupport::WriteRiff("WAVE", chunks);
}

bool WaveSeeds(Seeds& seeds, std::string*) {
    seeds.Add("pcm8-mono", Wave(Pcm(1, 11025, 8), Samples(400, 1)));
    seeds.Add("pcm16-stereo", Wave(Pcm(2, 22050, 16), Samples(800, 2), true));
    testsupport::WaveFormat shortFormat = Pcm(1, 22050, 16);
    shortFormat.withSize = false;
    seeds.Add("pcm16-short-format", Wave(shortFormat, Samples(301, 3)));
    for (std::uint16_t channels : {1, 2}) {
        const testsupport::WaveFormat f = Adpcm(channels, 64);
        seeds.Add("adpcm-" + std::to_string(channels), Wave(f, AdpcmBlocks(channels, 64, 5)));
        // The second reading: two bytes giving where the blocks start, the format record, the blocks.
        const Bytes record = testsupport::WriteWaveFormat(f);
        const std::uint32_t skip = 2 + static_cast<std::uint32_t>(record.size());
        seeds.Add("adpcm-record-" + std::to_string(channels),
                  std::string{static_cast<char>(skip), static_cast<char>(skip >> 8)} + Text(record) +
                      Text(AdpcmBlocks(channels, 64, 3)));
    }
    return true;
}

bool AniSeeds(Seeds& seeds, std::string*) {
    const int side = 8;
    for (std::uint16_t version : {1, 2}) {
        testsupport::AniSpec spec;
        spec.version = version;
        spec.framesPerSecond = 4;
        spec.leadInSeconds = version == 2 ? 1 : 0;
        spec.format = testsupport::WriteWaveFormat(Pcm(1, 4000, 8));
        const std::uint16_t rect[4] = {1, 2, 7, 6};
        std::copy(rect, rect + 4, spec.rectA);
        std::copy(rect, rect + 4, spec.rectB);
        const int leadIn = spec.leadInSeconds * spec.framesPerSecond;
        for (int i = 0; i < leadIn + 3; ++i) {
            testsupport::AniFrameSpec f;
            f.sound = Samples(4000 / spec.framesPerSecond, i);
            if (i >= leadIn) {
                f.right = f.bottom = side;
                f.draw = static_cast<std::uint32_t>(i % 2 + 1);
                f.picture =
                    testsupport::RlePicture(side, side, [i](int x, int y) { return Pattern(x + i, y, 4); });
            }
            spec.frames.push_back(f);
        }
        seeds.Add("version" + std::to_string(version), testsupport::WriteAni(spec));
    }
    testsupport::AniSpec adpcm;
    adpcm.framesPerSecond = 2;
    adpcm.format = testsupport::WriteWaveFormat(Adpcm(1, 512));
    testsupport::AniFrameSpec frame;
    frame.sound = AdpcmBlocks(1, 512, 1);
    frame.right = frame.bottom = side;
    frame.picture = testsupport::RlePicture(side, side, [](int x, int y) { return Pattern(x, y, 6); });
    adpcm.frames = {frame, frame};
    seeds.Add("adpcm", testsupport::WriteAni(adpcm));
    return true;
}

// The picture records' seeds, and the animations after the byte that plays them.
bool PictureAndAnimationSeeds(Seeds& seeds, std::string* error) {
    if (!PictureRecordSeeds(seeds, error)) return false;
    std::vector<Seed> animations;
    Seeds made(&animations);
    if (!AniSeeds(made, error)) return false;
    for (const Seed& a : animations)
        seeds.Add("animation-" + a.m_Name, "\x06" + a.m_Bytes);
    return true;
}

// The sounds and animations after the byte that picks them and the output (bit 0: DirectSound) and the
// byte of the play's options; a video and other RIFF files after the byte that reads them as a video.
bool MediaPlaybackSeeds(Seeds& seeds, std::string* error) {
    std::vector<Seed> waves, animations;
    Seeds madeWaves(&waves), madeAnimations(&animations);
    if (!WaveSeeds(madeWaves, error) || !AniSeeds(madeAnimations, error)) return false;
    for (const char output : {0, 1}) {
        const std::string name = output ? "-directsound" : "-waveout";
        for (const Seed& w : waves)
            if (w.m_Name.compare(0, 12, "adpcm-record") != 0)
                seeds.Add("wave-" + w.m_Name + name, std::string{output, 0} + w.m_Bytes);
        // The animations from the first frame and once, and from the second twice, to the third.
        for (const Seed& a : animations)
            for (const char play : {0, 4 | 8 | 1})
                seeds.Add("animation-" + a.m_Name + name + (play ? "-repeated" : ""),
                          std::string{static_cast<char>(2 | output), play} + a.m_Bytes);
    }
    seeds.Add("video-msrle", std::string{4, 0} + testsupport::WriteRleAvi(8, 4, 2));
    seeds.Add("video-wave", std::string{4, 0} + Text(Wave(Pcm(1, 11025, 8), Samples(200, 4), true)));
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Files of other kinds

const char* const kDialogTexts[][2] = {
    {"sample", R"(# every kind of control
DIALOG 180 120
STYLE CAPTION SYSMENU MODALFRAME
CAPTION "Sample \"one\""
FONT 8 "MS Sans Serif"
EDITTEXT 10 4 4 80 12 AUTOHSCROLL TABSTOP
EDITTEXT 11 4 18 80 30 MULTILINE READONLY VSCROLL BORDER
CHECKBOX 12 90 4 80 10 "&Tick"
GROUPBOX 13 90 16 86 40 "Group"
LTEXT 14 94 26 40 8 "Left\nline"
CTEXT 15 94 36 40 8 "Centre" DISABLED
RTEXT 16 94 46 40 8 "Right" HIDDEN
LISTBOX 17 4 52 80 40 VSCROLL NOTIFY GROUP
DEFPUSHBUTTON 1 4 100 50 14 "OK"
PUSHBUTTON 2 60 100 50 14 "Cancel" NOTABSTOP
)"},
    {"child", "DIALOG 60 30\nSTYLE CHILD\nFONT 10 \"Arial\"\nLTEXT -1 2 2 56 8 \"Page \\\\ one\"\n"},
    {"bare", "DIALOG 1 1\n"},
};

bool DialogSeeds(Seeds& seeds, std::string* error) {
    for (const auto& text : kDialogTexts) {
        seeds.Add(std::string(text[0]) + ".txt", text[1]);
        plat::DialogTemplate dialog;
        if (!plat::CompileDialogText(text[1], &dialog, error)) return false;
        seeds.Add(std::string(text[0]) + ".bin", Text(plat::WriteDialogTemplate(dialog)));
    }
    return true;
}

bool InputScriptSeeds(Seeds& seeds, std::string*) {
    seeds.Add("mouse",
              "# drags and clicks\n0 move 20 20\n10 down left 20 20\n10 move 60 40\n10 up left 60 40\n"
              "0 click right 250 200\n500 click left 50 50\n100 click left 50 50\n0 click middle 220 170\n");
    seeds.Add("keys",
              "0 key RETURN\n0 char a\n0 char 0x41\n0 keydown SHIFT\n0 key F1\n0 keyup SHIFT\n0 key 0x20\n"
              "\n5 keydown ALT\n0 key LEFT\n0 keyup ALT\n0 key ESCAPE\n");
    seeds.Add("window", "0 deactivate\n10 activate\n10 minimize\n10 restore\n10 close\n");
    return true;
}

bool DbfSeeds(Seeds& seeds, std::string* error) {
    testsupport::TempDrive drive('S');
    const struct {
        const char* name;
        const char* spec;
    } tables[] = {{"coverage", "PAGE:C8|ACCESSED:N10"},
                  {"types", "HOME:C12|COUNT:N6.2|WHEN:D|FLAG:L|NOTE:C30"}};
    for (const auto& t : tables) {
        QVCDbfTable table;
        if (table.Create(drive.Path(t.name).c_str(), t.spec, 0, 0) != 0) {
            if (error) *error = std::string("cannot make the table ") + t.name;
            return false;
        }
        for (const char* key : {"HOME", "NEWS", "home", "SPORTS"}) {
            QVCDbfRecord record(&table);
            record.SetFieldText(0, key);
            record.SetFieldInt(1, 3);
            table.Append(record);
        }
        table.Close(0);
        seeds.Add(t.name, drive.Read(std::string(t.name) + ".DBF"));
    }
    return true;
}

bool MmioSeeds(Seeds& seeds, std::string*) {
    seeds.Add("wave", Wave(Pcm(1, 11025, 8), Samples(200, 4), true));
    seeds.Add("avi", testsupport::WriteRleAvi(8, 4, 2));
    // Lists inside lists, an odd-sized chunk and its pad byte.
    const Bytes inner = ListBody("info", {{"INAM", {'a', 'b', 'c'}}, {"ICMT", {'x', 'y'}}});
    const Bytes middle = ListBody("midl", {{"LIST", inner}, {"odd ", {1}}});
    seeds.Add("lists", testsupport::WriteRiff("TEST", {{"LIST", middle}, {"data", {1, 2, 3, 4}}}));
    return true;
}

bool CompoundFileSeeds(Seeds& seeds, std::string*) {
    // The first byte even: the rest is the index as it stands; odd: changes to the good index, three
    // bytes each (where, where, value).
    compoundfuzz::GoodPair good = compoundfuzz::MakeGoodPair();
    seeds.Add("index", std::string(1, '\0') + good.m_Index.Build());
    good.m_Index.SetReversedMiniChains(true);
    seeds.Add("index-reversed-chains", "\x02" + good.m_Index.Build());
    good.m_Index.SetBigEndian(true);
    seeds.Add("index-big-endian", "\x04" + good.m_Index.Build());
    seeds.Add("changes", std::string("\x01\x00\x1E\x07\x01\x10\xFF\x00\x40\x00", 10));
    seeds.Add("cut-data", std::string("\x03\xFF\xFF\x20", 4));
    return true;
}

bool MungeSeeds(Seeds& seeds, std::string*) {
    const std::vector<testsupport::PackedMember> members = {{"FRONT.DIB", std::string(300, 'f')},
                                                            {"CLICK.WAV", std::string(2000, 'c')},
                                                            {"EMPTY", ""},
                                                            {"SPIN.ANI", std::string(1500, 's')}};
    seeds.Add("members", testsupport::WritePackedFile(members));
    seeds.Add("one", testsupport::WritePackedFile({{"ONLY.PNG", "png bytes"}}));
    seeds.Add("none", testsupport::WritePackedFile({}));
    return true;
}

bool VideoSeeds(Seeds& seeds, std::string*) {
    seeds.Add("msrle.avi", testsupport::WriteRleAvi(16, 8, 4));
    const struct {
        const char* name;
        const char* codec;
        const char* pixels;
    } videos[] = {{"cinepak.avi", "cinepak", ""},  {"cinepak.mov", "cinepak", ""},
                  {"video1.avi", "msvideo1", ""},  {"qtrle.mov", "qtrle", ""},
                  {"rpza.mov", "rpza", ""},        {"smc.mov", "smc", ""},
                  {"pal8.avi", "rawvideo", "pal8"}};
    testsupport::TempDrive drive('S');
    for (const auto& v : videos) {
        testsupport::VideoSpec spec;
        spec.codec = v.codec;
        spec.pixelFormat = v.pixels;
        spec.frames = 4;
        // Some builds of ffmpeg fail an encoder at one size and not at another; a video that cannot be made
        // at any of them is left out, with a word, and the others still make the target's seeds.
        std::string why;
        bool made = false;
        for (const auto& [width, height] : {std::pair{32, 24}, std::pair{64, 48}, std::pair{48, 32}}) {
            spec.width = width;
            spec.height = height;
            if ((made = testsupport::MakeVideo(drive.HostPath(v.name), spec, &why))) break;
        }
        if (made)
            seeds.Add(v.name, drive.Read(v.name));
        else
            std::fprintf(stderr, "make_fuzz_seeds: no %s seed: %s\n", v.name, why.c_str());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Subsystems above the core

// The title's part of the data file: style tables, a dissolve and a slide, a style sheet, the news review
// and the three catalogues.
bool TitlePartSeeds(Seeds& seeds, std::string*) {
    testsupport::TitlePartDescription part;
    part.m_CharStyles.resize(1);
    part.m_ParaStyles.resize(1);
    part.m_Transitions = {{"Opening", testsupport::kDisolveKind},
                          {"TimebarUp", testsupport::kSlideKind, 1, 34, 0, 300, 1, 2, 4}};
    part.m_StyleSheets = {{"newsscrn", "body"}};
    part.m_Sections[0] = {"Politics", "pol", {{2, 0}, {1, 20}}};
    part.m_StoryArea.assign(32, 0);
    part.m_Xref = {{1, testsupport::PageAddressBytes({{{1, "None"}, {2, "Opening"}}, "010101a"})}};
    part.m_Index = {{0, testsupport::IndexEntryBytes({1, "Armistice", 2, {{"1918", 1}}})}};
    part.m_Tour = {{0, testsupport::TourEntryBytes({1, 3000})}};
    RecordWriter w;
    testsupport::WriteTitlePart(w, part);
    seeds.Add("title-part", w.Data());
    RecordWriter empty;
    testsupport::WriteTitlePart(empty, testsupport::TitlePartDescription{});
    seeds.Add("empty-title-part", empty.Data());
    return true;
}

// The news review on its own: sections with chapters and story lists, one section empty, and a review
// whose last chapter's list lies past the end; then the records of the review bar and the news extra.
bool NewsReviewSeeds(Seeds& seeds, std::string*) {
    std::array<testsupport::NewsSectionRecord, 14> sections;
    for (int s = 0; s < 14; ++s) {
        sections[s].m_Name = "Section " + std::to_string(s + 1);
        sections[s].m_Picture = "sec" + std::to_string(s + 1);
        if (s != 3) sections[s].m_Chapters.resize(s % 3 + 1);
    }
    const std::size_t areaStart = testsupport::NewsReviewAreaOffset(sections);
    std::vector<std::uint8_t> area;
    for (int s = 0; s < 14; ++s)
        for (int c = 0; c < static_cast<int>(sections[s].m_Chapters.size()); ++c)
            testsupport::PlaceNewsStories(sections, area, areaStart, s, c,
                                          {{static_cast<std::uint32_t>(s * 100 + c), "pic", "Headline"},
                                           {7, "", "Another headline"}});
    RecordWriter w;
    testsupport::WriteNewsReview(w, sections, area);
    seeds.Add("news-review", w.Data());
    sections[13].m_Chapters.back().m_StoryListOffset = static_cast<std::uint32_t>(w.Size() - 3);
    RecordWriter cut;
    testsupport::WriteNewsReview(cut, sections, area);
    seeds.Add("list-past-the-end", cut.Data());
    // The objects' records: a review bar of three slots and a news extra of two texts.
    testsupport::NewsReviewBarRecord bar;
    bar.m_SectionTitle = 1;
    for (int i = 0; i < 3; ++i)
        bar.m_Slots[i] = {static_cast<std::int16_t>(10 + i), static_cast<std::int16_t>(20 + i), {0, 0, 90, 50}, {0, 0, 90, 40}, {0, 0, 90, 90}};
    RecordWriter b;
    bar.Write(b);
    seeds.Add("review-bar-record", b.Data());
    testsupport::NewsExtraRecord extra;
    extra.m_TextArea = {0, 0, 200, 100};
    extra.m_Texts = {{{"First extra", "", 0}, 5, 30}, {{"", "EXTRAS", 2}, 6, 31}};
    RecordWriter e;
    extra.Write(e);
    seeds.Add("news-extra-record", e.Data());
    return true;
}

// A script context with a global and a built-in, then two blocks.
bool ScriptSeeds(Seeds& seeds, std::string*) {
    testsupport::ScriptContextRecord context;
    testsupport::VariableRecord global;
    global.m_Name = 1;
    global.m_Numbers = {5};
    context.m_Globals0 = {global};
    context.m_Builtins = {{1, 1}};
    RecordWriter w;
    testsupport::WriteScriptContext(w, context);
    testsupport::BlockRecord block;
    block.m_Id = 1;
    block.m_Name = "first";
    testsupport::WriteBlock(w, block);
    block.m_Id = 2;
    block.m_Name = "second";
    testsupport::WriteBlock(w, block);
    seeds.Add("context-and-blocks", w.Data());
    RecordWriter empty;
    testsupport::WriteScriptContext(empty, testsupport::ScriptContextRecord{});
    seeds.Add("empty-context", empty.Data());
    return true;
}

// Frame measures (width, height, columns, gap and two more bytes), then words.
bool PlainTextSeeds(Seeds& seeds, std::string*) {
    seeds.Add("two-columns", std::string("\x20\x30\x02\x04\x00\x00", 6) +
                                 "The harbour bridge opened at noon.\r\nEngineers had worked through the winter.");
    seeds.Add("narrow", std::string("\x01\x10\x01\x00\x00\x00", 6) + "Antidisestablishmentarianism and more");
    return true;
}

// Mapping files: a file of numbers and a bit-set file, each read through each data-object kind (the first
// byte), and a title's mapping data (a first byte from 0x80).
bool MappingSeeds(Seeds& seeds, std::string*) {
    const std::string numbers = testsupport::IntRecordsFile({3, 1, 4, 1, 5, 9, 2, 6});
    const std::string bits = testsupport::BitSetFile(2, {{0, 3}, {1, 9, 15}});
    for (char kind : {0, 1, 2}) {
        seeds.Add("numbers-" + std::to_string(kind), std::string(1, kind) + numbers);
        seeds.Add("bits-" + std::to_string(kind), std::string(1, kind) + bits);
    }
    seeds.Add("mapping-data", std::string(1, static_cast<char>(0x80)) + Text(testsupport::EmptyMappingData()));
    return true;
}

// Multi-buffer text files: two stories, and a file of no buffers.
bool StrFileSeeds(Seeds& seeds, std::string*) {
    seeds.Add("two-stories", testsupport::StrFileBytes({"<story><head>World</head><p>The treaty.</p></story>",
                                                        "\\b Science\\b0 news"}));
    seeds.Add("no-buffers", testsupport::StrFileBytes(std::vector<std::string>{}));
    return true;
}

// A sprite, an idler area, a boundary region and the sprite pool, each after the byte that picks it.
bool SpriteSeeds(Seeds& seeds, std::string*) {
    const std::pair<const char*, char> kinds[] = {{"sprite", 0}, {"clip-rect", 1}, {"boundary", 2}, {"sprite-pool", 3}};
    for (const auto& [name, kind] : kinds) {
        RecordWriter w;
        w.U8(static_cast<std::uint8_t>(kind));
        if (kind == 0) testsupport::SpriteRecord{}.Write(w);
        if (kind == 1) testsupport::ClipRectRecord{}.Write(w);
        if (kind == 3) testsupport::SpritePoolRecord{0, {{1, testsupport::SpriteRecord{}}}}.Write(w);
        if (kind == 2) {
            testsupport::SpriteBoundaryRecord{}.Write(w);
            w.Point(5, 5).Point(50, 40);
        }
        seeds.Add(name, w.Data());
    }
    return true;
}

// A display-object record with a collage's tail, then an edit style table, with and without class headers
// (the first byte's low bit).
bool ComponentSeeds(Seeds& seeds, std::string*) {
    for (bool headers : {false, true}) {
        RecordWriter w(headers);
        w.U8(headers ? 1 : 0);
        testsupport::WriteDisplayObject(w, testsupport::DisplayObjectRecord{});
        const std::vector<std::uint8_t> tail = testsupport::CollageTail(testsupport::CollageRecord{});
        w.Bytes(tail.data(), tail.size());
        w.I16(1).I16(1).I16(0).Colour(255, 255, 255).Colour(0, 0, 0).Colour(0, 0, 128).Colour(255, 255, 255);
        w.I16(200).U16(0).U16(0).U16(0).U16(1).String("Arial").I16(0).I16(0);
        seeds.Add(headers ? "collage-with-headers" : "collage", w.Data());
    }
    return true;
}

// Scroll bars: a plain one, and a linked one that speeds up, whose page is larger than its range.
// News-in-brief records: a short brief with both links, a long one with a right link only and one
// without links; the second byte names the pending link's target (7, or none).
bool BriefSeeds(Seeds& seeds, std::string*) {
    for (bool headers : {false, true}) {
        const std::string suffix = headers ? "-with-headers" : "";
        testsupport::LinkTargetRecord left, right;
        left.m_Address.m_Levels = {{1200, "None"}};
        left.m_ObjectId = 3;
        left.m_Parameters = {"Armistice"};
        right.m_Address.m_Levels = {{1100, "None"}, {1210, "Slide"}};
        right.m_Address.m_Story = "010102";
        std::vector<testsupport::NewsBriefRecord> items(3);
        const std::int16_t ids[] = {7, 9, 7};
        for (int i = 0; i < 3; ++i) {
            items[i].m_Id = ids[i];
            items[i].m_End = static_cast<std::uint16_t>(3 * (i + 1));
            items[i].m_Rect = {0, 0, 100, 30};
            RecordWriter column(headers);
            testsupport::NSTextColumnRecord text;
            text.m_Rect = {0, 0, 100, 30};
            text.m_KeepText = 1;
            text.m_Text.m_Text = i == 1 ? "<p>Floods in the valley; the <link>river</link> falls at last.</p>" : "<p>Fire.</p>";
            text.Write(column);
            items[i].m_Column = column.Data();
        }
        items[0].m_Left = left;
        items[0].m_Right = right;
        items[1].m_Right = right;
        items[2].m_Rect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}; // edges at the ends of the range
        for (std::uint8_t pending : {std::uint8_t{7}, std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> record = ObjectRecord(headers, 0, [&items](RecordWriter& w) {
                testsupport::WriteNewsInBrief(w, 1, items);
            });
            record.insert(record.begin() + 1, pending);
            seeds.Add((pending == 7 ? "briefs-to-7" : "briefs") + suffix, record);
        }
    }
    return true;
}

bool ScrollBarSeeds(Seeds& seeds, std::string*) {
    for (bool headers : {false, true}) {
        const std::string suffix = headers ? "-with-headers" : "";
        testsupport::ScrollBarRecord plain;
        plain.names[0] = 1;
        plain.names[2] = 2;
        testsupport::ScrollBarRecord linked;
        linked.linked = 1;
        linked.partner = 4;
        linked.maximum = 30;
        linked.start = 12;
        linked.a = 3, linked.b = 2, linked.c = 2, linked.d = 9;
        linked.notifyWhileDragging = 0;
        linked.page = 50;
        for (const auto& [name, record] : {std::pair{"bar", plain}, std::pair{"linked-bar", linked}}) {
            const std::vector<std::uint8_t> tail = testsupport::ScrollBarTail(record, headers);
            seeds.Add(name + suffix, ObjectRecord(headers, 0, [&tail](RecordWriter& w) {
                          w.Bytes(tail.data(), tail.size());
                      }));
        }
    }
    return true;
}

// News text columns, without class headers: a plain one whose story has links, and a shaped one in two
// columns that keeps its text.
bool TextColumnSeeds(Seeds& seeds, std::string*) {
    testsupport::NSTextColumnRecord plain;
    plain.m_Rect = {10, 20, 300, 40};
    plain.m_StyleSheet = 1;
    plain.m_Text.m_Text = "<p>Leaders signed the <link>Treaty of Versailles</link> in June.</p><p>The caf&eacute; "
                          "crowd cheered.</p>";
    plain.m_Links = {{"Treaty of Versailles", 3, 1}, {"treaty of versailles", 4, 2}};
    testsupport::NSTextColumnRecord shaped = plain;
    shaped.m_Points = {{0, 0, 200}, {40, 120, 120}, {0, 240, 200}};
    shaped.m_Columns = 2;
    shaped.m_Gap = 12;
    shaped.m_KeepText = 1;
    // Edges at the ends of the 32-bit range, and an outline far to the right.
    testsupport::NSTextColumnRecord extreme = plain;
    extreme.m_Rect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    testsupport::NSTextColumnRecord far = shaped;
    far.m_Rect = {INT32_MAX - 10, 0, INT32_MAX, 40};
    far.m_Points = {{0, INT32_MAX - 1, 200}, {40, INT32_MAX - 1, 120}, {0, 240, INT32_MAX}};
    for (const auto& [name, record] : {std::pair{"column", plain}, std::pair{"shaped-column", shaped},
                                       std::pair{"extreme-column", extreme}, std::pair{"far-shape", far}}) {
        RecordWriter w;
        w.U8(0);
        record.Write(w);
        seeds.Add(name, w.Data());
    }
    return true;
}

// The index data manager's record, then the entries as length-prefixed records: a small outline, one
// whose skip index points back, and a wide heading.
bool IndexSeeds(Seeds& seeds, std::string*) {
    const auto build = [](const std::vector<testsupport::IndexEntryRecord>& entries) {
        RecordWriter w;
        const std::vector<std::uint8_t> head = testsupport::IndexListRecord(15, "closed", "open", 12, "row", 0);
        w.Bytes(head.data(), head.size()).U16(static_cast<std::uint16_t>(entries.size()));
        for (const auto& e : entries) {
            const std::vector<std::uint8_t> record = testsupport::IndexEntryBytes(e);
            w.U16(static_cast<std::uint16_t>(record.size())).Bytes(record.data(), record.size());
        }
        return w.Data();
    };
    std::vector<testsupport::IndexEntryRecord> small = testsupport::SmallIndex();
    seeds.Add("small-index", build(small));
    small[3].m_Headings[0].second = 1;
    small[1].m_NextIndex = 0;
    seeds.Add("index-pointing-back", build(small));
    seeds.Add("wide-index", build(testsupport::WideIndex(40)));
    return true;
}

// Story column records: a story with a link and a picture, and one whose second partner number names the bar.
bool StoryColumnSeeds(Seeds& seeds, std::string*) {
    testsupport::STextColumnRecord story;
    story.m_View = {10, 20, 300, 120};
    story.m_StyleSheet = 1;
    story.m_Text.m_Text = "<p>Leaders signed the <a>Treaty of Versailles</a> in June.</p><pic source=MAP>"
                          "<caption>The map</caption></pic><p>The caf&eacute; crowd cheered.</p>";
    story.m_Links = {{"Treaty of Versailles", 3, 1}};
    // The object's rectangle is the view's, so that a page's paint meets it.
    story.m_Object.m_Left = 10;
    story.m_Object.m_Top = 20;
    story.m_Object.m_Right = 300;
    story.m_Object.m_Bottom = 120;
    // A story many views long, which scrolls.
    testsupport::STextColumnRecord scrolled = story;
    scrolled.m_Text.m_Text = testsupport::SgmlStory(1500);
    testsupport::STextColumnRecord linked = story;
    linked.m_PartnerA = 4;
    linked.m_PartnerB = 5;
    linked.m_KeepText = 1;
    linked.m_Background = {250, 240, 220};
    testsupport::STextColumnRecord extreme = story;
    extreme.m_View = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (const auto& [name, record] : {std::pair{"story", story}, std::pair{"story-with-bar", linked},
                                       std::pair{"extreme-story", extreme}, std::pair{"long-story", scrolled}}) {
        RecordWriter w;
        w.U8(0);
        record.Write(w);
        seeds.Add(name, w.Data());
    }
    return true;
}

// Markup after the byte that gives the frame's width.
bool MarkupSeeds(Seeds& seeds, std::string*) {
    seeds.Add("styles", std::string("\x40") + "{\\b Evening}\\b0 edition \\i news\\i0\\par Second paragraph.");
    seeds.Add("boxes", std::string("\x20") + "\\hs|12pt\\ls|2pt A \\dummy|10pt|10pt box\\par");
    // The width byte and the columns byte, then the markup.
    seeds.Add("table", std::string("\x40\x00", 2) +
                           "\\[h\\|12\\]\\[table\\|\\[\\[Year\\|b1\\]\\[Event\\|b1,jl\\]\\|vc\\]"
                           "\\[\\[1815\\]\\[Waterloo\\|jr\\]\\]\\[\\[a cell across both\\|s2,a2,i\\]\\]"
                           "\\[\\[\\]\\[\\[b\\]x\\|l2,r1\\]\\|a1\\]\\|0\\|1\\|c\\]\n");
    seeds.Add("maths", std::string("\x30\x01", 2) +
                           "\\[fr\\|1\\|2\\] \\[over\\|a+b\\|c\\] \\[over\\|1\\|2\\|0\\] \\[root\\|x\\|3\\] "
                           "\\[ss\\|x\\|2\\|i\\] \\[ss\\|y\\] \\[mi\\]z\\[mi\\|0\\] \\[gm\\]\\[gg\\|rarrlg\\] "
                           "\\[gg\\|dbond\\|2em\\] \\[gg\\|none\\]\n\\[glyph\\|7\\]");
    return true;
}

// SGML texts: a story with every structure, and a short one of entities and styles in a narrow frame.
bool SgmlSeeds(Seeds& seeds, std::string*) {
    seeds.Add("story", std::string("\x50") + testsupport::SgmlStory(1500));
    seeds.Add("entities", std::string("\x10") + "<head>&Agrave; la carte</head><p>&frac38; &sbond; &ABvect; &qvbullet;"
                                                  "<em>x&xbar;</em> <q>n&ncirc;</q> &unknown; <pic source=p.bmp>"
                                                  "<caption>Fig.</caption></pic><math source=m.bmp></math></p>");
    return true;
}

// Style sheets: the stories' sheet, and one of every kind of value with a broken style at its end.
bool StyleSheetSeeds(Seeds& seeds, std::string*) {
    seeds.Add("stories", testsupport::StoryStyleSheet());
    seeds.Add("values", testsupport::StyleDefinition("all", "default_font default_char_style default_par_style "
                                                            "default_scanner_style font_type \"aa_dit\" width 900 "
                                                            "back_colour yellow rule_colour 1 2 3 offset -1 pt "
                                                            "figure_justify right right_indent 1 cm 2 0 cm grid 1 "
                                                            "leading 1 dd min_line_height 1 cc max_line_height 2 pc "
                                                            "above 1 em table_width 100 xp all_caps 1 subscript 1 "
                                                            "math_italic 1 highlight 1 transparent 0 drop_cap 2") +
                                "style broken, all { height 12 }");
    return true;
}

// Markup to edit, then edit and search operations: kind bytes with their positions (paragraph, character),
// counted texts and option bytes.
bool TextEditSeeds(Seeds& seeds, std::string*) {
    const auto text = [](std::uint8_t width, std::uint8_t columns, const std::string& markup) {
        return std::string{static_cast<char>(width), static_cast<char>(columns), static_cast<char>(markup.size()),
                           static_cast<char>(markup.size() >> 8)} +
               markup;
    };
    const auto bytes = [](std::initializer_list<int> list) {
        std::string s;
        for (int b : list)
            s += static_cast<char>(b);
        return s;
    };
    const auto counted = [](const std::string& s) { return static_cast<char>(s.size()) + s; };
    seeds.Add("typing-and-replacing",
              text(15, 0, "Evening \\[h\\|20bp\\]edition\\[h\\|12bp\\] of the news\nSecond paragraph") +
                  bytes({1, 0, 3, 'x', 2, 0, 1, 4, 0, 0, 2, 1, 3}) + counted("new\n\\{\\[hi\\|1\\]text\\}") +
                  bytes({3, 0, 5, 1, 2, 5, 0, 2, 1, 4, 0, 0, 9, 0, 2, 3}) +
                  bytes({4, 0, 0, 1, 255, 0x4D}));
    seeds.Add("searching-in-columns",
              text(10, 2, "The cat\\(2019\\)s concatenate\nnext CAT caf\\(e9\\) cat\n\\[text\\|a\nb\\] box") +
                  bytes({6, 14, 0, 0, 255, 255}) + counted("cat") + bytes({7, 0x1E, 0, 0, 255, 255}) + counted("cat's") +
                  bytes({6, 0x81, 0, 0, 255, 255}) + counted("c\\[dg\\]at") + bytes({7, 0x10, 0, 0, 255, 255}) +
                  counted("") + bytes({8, 0, 5, 10, 3, 9, 1, 2, 40, 0x39, 0, 0, 7}));
    return true;
}

// The title action's records: a print command, options with their parameters, and an unknown one.
bool QuarnActionSeeds(Seeds& seeds, std::string*) {
    RecordWriter w;
    w.U16(1).U16(6).U32(2).U16(7).U32(0).U16(13).U32(1).U16(12);
    seeds.Add("commands", w.Data());
    RecordWriter unknown;
    unknown.U16(14).U16(3);
    seeds.Add("unknown-then-copy", unknown.Data());
    return true;
}

// Developer mode's page names: a run of strings, one name a page id, with an empty name and a last one
// whose length says more than the file holds.
bool PageNameSeeds(Seeds& seeds, std::string*) {
    RecordWriter names;
    for (const char* name : {"Front page", "World", "", "Sports", "Science and discovery"}) names.String(name);
    seeds.Add("names", names.Data());
    RecordWriter cut;
    cut.String("Front page").I16(-3).String("Index").I16(40).Bytes("Sea", 3);
    seeds.Add("negative-and-cut", cut.Data());
    return true;
}

// Cursor files of every depth the reader takes, with their hot spots inside and at the corner.
bool CursorSeeds(Seeds& seeds, std::string*) {
    const struct {
        const char* name;
        int width, height, bits, hotX, hotY;
    } cursors[] = {{"mono-2x2.cur", 2, 2, 1, 1, 0},    {"grey-16x16.cur", 16, 16, 4, 8, 8},
                   {"palette-32x32.cur", 32, 32, 8, 0, 0}, {"colour-8x8.cur", 8, 8, 24, 7, 7},
                   {"alpha-5x3.cur", 5, 3, 32, 2, 1}};
    for (const auto& c : cursors)
        seeds.Add(c.name, testsupport::CursorFileBytes(c.width, c.height, c.bits, c.hotX, c.hotY));
    return true;
}

const std::vector<std::pair<std::string, Maker>>& Makers() {
    static const auto* makers = new std::vector<std::pair<std::string, Maker>>{
        {"fuzz_stream", StreamSeeds},         {"fuzz_stream_paths", StreamPathSeeds},
        {"fuzz_title_data", TitleSeeds},      {"fuzz_object_records", ObjectRecordSeeds},
        {"fuzz_pixel_loops", PixelLoopSeeds}, {"fuzz_input_script", InputScriptSeeds},
        {"fuzz_bmp_decoder", BmpSeeds},       {"fuzz_png_decoder", PngSeeds},
        {"fuzz_wave_decoder", WaveSeeds},     {"fuzz_compound_file", CompoundFileSeeds},
        {"fuzz_munge_file", MungeSeeds},      {"fuzz_dialog_template", DialogSeeds},
        {"fuzz_video_device", VideoSeeds},    {"fuzz_dbf_table", DbfSeeds},
        {"fuzz_ani_decoder", AniSeeds},       {"fuzz_mmio_riff", MmioSeeds},
        {"fuzz_title_part", TitlePartSeeds},  {"fuzz_script_blocks", ScriptSeeds},
        {"fuzz_plain_text", PlainTextSeeds},  {"fuzz_mapping_files", MappingSeeds},
        {"fuzz_str_file", StrFileSeeds},      {"fuzz_sprite_records", SpriteSeeds},
        {"fuzz_component_records", ComponentSeeds}, {"fuzz_markup", MarkupSeeds},
        {"fuzz_sgml", SgmlSeeds},             {"fuzz_style_sheet", StyleSheetSeeds},
        {"fuzz_text_edit", TextEditSeeds},
        {"fuzz_markup_faces", MarkupSeeds},
        {"fuzz_sgml_faces", SgmlSeeds},
        {"fuzz_style_sheet_faces", StyleSheetSeeds},
        {"fuzz_scroll_bar_records", ScrollBarSeeds},
        {"fuzz_news_review", NewsReviewSeeds},   {"fuzz_quarn_action", QuarnActionSeeds},
        {"fuzz_text_column", TextColumnSeeds},
        {"fuzz_briefs", BriefSeeds},
        {"fuzz_index", IndexSeeds},
        {"fuzz_story_column", StoryColumnSeeds},
        {"fuzz_page_records", PageRecordSeeds},
        {"fuzz_display_records", DisplayRecordSeeds},
        {"fuzz_settings_files", SettingsSeeds},
        {"fuzz_picture_records", PictureAndAnimationSeeds},
        {"fuzz_page_names", PageNameSeeds},
        {"fuzz_cursor_files", CursorSeeds},
        {"fuzz_media_playback", MediaPlaybackSeeds},
    };
    return *makers;
}

} // namespace

const std::vector<std::string>& TargetNames() {
    static const auto* names = [] {
        auto* list = new std::vector<std::string>;
        for (const auto& m : Makers())
            list->push_back(m.first);
        return list;
    }();
    return *names;
}

bool MakeSeeds(const std::string& target, std::vector<Seed>* out, std::string* error) {
    for (const auto& m : Makers()) {
        if (m.first != target) continue;
        Seeds seeds(out);
        return m.second(seeds, error);
    }
    if (error) *error = "no fuzz target " + target;
    return false;
}

} // namespace fuzzseeds
