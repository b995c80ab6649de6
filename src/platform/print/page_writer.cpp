/*
 * Turns rows of B, G, R pixels into a PDF of one or more pages, or into a single PNG. For a PDF,
 * DeflatePage first compresses each page into a PageImage, and WritePdf later copies those bytes
 * unchanged into the file as Flate streams, with the page's text runs laid invisibly over the
 * picture. WritePng takes raw pixels directly and shares just the row conversion and the file
 * closing.
 */
#include "platform/print/page_writer.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <new>

namespace plat::print {

namespace {

// unique_ptr does not call this for null, so a failed fopen needs no check here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A PDF text string: parentheses and backslashes escaped, control bytes dropped.
std::string PdfString(const std::string& text) {
    std::string out = "(";
    // Read as unsigned: as signed chars, bytes from 0x80 up could be negative and be dropped with
    // the control bytes.
    for (unsigned char c : text) {
        if (c < 0x20) continue;
        // An unescaped parenthesis could end the string early: a(b becomes (a\(b).
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += static_cast<char>(c);
    }
    return out + ")";
}

// One row of B, G, R pixels as R, G, B.
void ToRgb(const u8* bgr, i32 width, u8* rgb) {
    for (i32 x = 0; x < width; ++x) {
        rgb[3 * x] = bgr[3 * x + 2];
        rgb[3 * x + 1] = bgr[3 * x + 1];
        rgb[3 * x + 2] = bgr[3 * x];
    }
}

// The contents of a page: its picture, then its texts in invisible Helvetica over the places they were drawn,
// each scaled across to the width it took.
std::string PageContents(const PageImage& p, double w, double h) {
    char buffer[160];
    // PDF draws an image in a unit square, so the matrix stretches it to w by h points. Q restores
    // the old matrix, so the texts below are placed in plain points.
    std::snprintf(buffer, sizeof buffer, "q %.4f 0 0 %.4f 0 0 cm /Im0 Do Q\n", w, h);
    std::string out = buffer;
    if (p.m_Texts.empty()) return out;
    out += "BT 3 Tr\n";
    for (const PageTextRun& run : p.m_Texts) {
        // Pixels to points: an em of 50 at 300 dpi is 12 points.
        const double size = run.em * 72.0 / p.m_DpiY;
        // Either case would make the natural width 0 or less and spoil the division below.
        if (size <= 0 || run.text.empty()) continue;
        // Helvetica's letters are about half an em wide.
        const double natural = 0.5 * size * static_cast<double>(run.text.size());
        // Ten letters at 12 points are taken as 60 points wide; if the run was drawn 300 pixels
        // wide at 300 dpi, that is 72 points, so the scale is 120 percent. The limits keep odd
        // measurements from giving extreme stretching.
        double scale = 100.0 * (run.width * 72.0 / p.m_DpiX) / natural;
        scale = scale < 10 ? 10 : scale > 1000 ? 1000 : scale;
        // Tm sets an absolute place, so runs do not depend on one another. PDF measures up from
        // the bottom: on a page 792 points high, a baseline 300 pixels down at 300 dpi lands at
        // 792 - 72 = 720.
        std::snprintf(buffer, sizeof buffer, "/F0 %.3f Tf %.2f Tz 1 0 0 1 %.3f %.3f Tm ", size, scale,
                      run.x * 72.0 / p.m_DpiX, h - run.baseline * 72.0 / p.m_DpiY);
        out += buffer;
        out += PdfString(run.text);
        out += " Tj\n";
    }
    out += "ET\n";
    return out;
}

} // namespace

bool DeflatePage(const u8* bits, i32 width, i32 height, i32 stride, int dpiX, int dpiY, PageImage* out) {
    if (bits == nullptr || width <= 0 || height <= 0 || out == nullptr) return false;
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // The page is kept until its document ends: the deflated bytes grow a piece at a time, so that neither
    // the page's room uncompressed nor more than a piece beyond its bytes is ever taken.
    constexpr size_t kPiece = 64 * 1024;
    std::vector<u8> row;
    std::vector<u8> piece;
    std::vector<u8> deflated;
    bool ok = true;
    try {
        row.resize(rowBytes);
        piece.resize(kPiece);
        for (i32 y = 0; y < height && ok; ++y) {
            // Widened before multiplying so a large page cannot overflow 32 bits. The stride may
            // include padding, which is not read, or be negative if bits points at the top row of
            // a bottom-up image.
            ToRgb(bits + static_cast<std::ptrdiff_t>(y) * stride, width, row.data());
            z.next_in = row.data();
            z.avail_in = static_cast<uInt>(rowBytes);
            // The last row ends the stream; the earlier ones let zlib hold data back to compress
            // across rows.
            const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
            int result = Z_OK;
            do {
                z.next_out = piece.data();
                z.avail_out = static_cast<uInt>(piece.size());
                result = deflate(&z, flush);
                // Other results are not fatal: if the last piece was filled exactly, the next call
                // may report that it had nothing to do, and the loop then ends.
                if (result == Z_STREAM_ERROR) {
                    ok = false;
                    break;
                }
                // A full piece may mean more output is waiting, so the loop repeats until room is
                // left over, and on the last row until zlib reports the stream's end.
                deflated.insert(deflated.end(), piece.data(), piece.data() + (piece.size() - z.avail_out));
            } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
            ok = ok && z.avail_in == 0;
        }
        deflated.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    deflateEnd(&z);
    if (!ok) return false;
    // The result is filled in after success alone, so a failure leaves it as it was. Its texts are
    // not touched.
    out->m_Width = width;
    out->m_Height = height;
    out->m_DpiX = dpiX;
    out->m_DpiY = dpiY;
    out->m_Deflated = std::move(deflated);
    return true;
}

bool WritePdf(const std::string& path, const std::string& title, const std::vector<PageImage>& pages) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    std::vector<long> offsets;
    // Notes where an object starts, for the cross-reference table, so it must be called right
    // before the object's body is written. Slot 0 stays unused, as PDF numbers objects from 1.
    auto begin = [&](size_t number) {
        if (offsets.size() < number + 1) offsets.resize(number + 1);
        offsets[number] = std::ftell(f.get());
        std::fprintf(f.get(), "%zu 0 obj\n", number);
    };
    // The bytes above 0x7F mark the file as binary for programs that transfer it.
    std::fputs("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", f.get());
    begin(1);
    std::fputs("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n", f.get());
    begin(2);
    std::fputs("<< /Type /Pages /Kids [", f.get());
    // Objects 1 to 3 are fixed and each page takes three more: page, image, contents. Two pages
    // are objects 4 and 7, and the shared font is 10. References are written before their targets,
    // so this numbering must match the begin calls below.
    for (size_t i = 0; i < pages.size(); ++i) std::fprintf(f.get(), " %zu 0 R", 4 + 3 * i);
    std::fprintf(f.get(), " ] /Count %zu >>\nendobj\n", pages.size());
    begin(3);
    std::fprintf(f.get(), "<< /Title %s /Producer (quarn) >>\nendobj\n", PdfString(title).c_str());
    const size_t font = 4 + 3 * pages.size();
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageImage& p = pages[i];
        const double w = p.m_Width * 72.0 / p.m_DpiX;
        const double h = p.m_Height * 72.0 / p.m_DpiY;
        const size_t page = 4 + 3 * i, image = page + 1, contents = page + 2;
        begin(page);
        std::fprintf(f.get(),
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.4f %.4f] /Resources << /XObject << /Im0 %zu 0 "
                     "R >> /Font << /F0 %zu 0 R >> >> /Contents %zu 0 R >>\nendobj\n",
                     w, h, image, font, contents);
        begin(image);
        std::fprintf(f.get(),
                     "<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /Interpolate false /Filter /FlateDecode /Length %zu >>\nstream\n",
                     p.m_Width, p.m_Height, p.m_Deflated.size());
        // The line break written after the data is not counted in Length.
        std::fwrite(p.m_Deflated.data(), 1, p.m_Deflated.size(), f.get());
        std::fputs("\nendstream\nendobj\n", f.get());
        const std::string draw = PageContents(p, w, h);
        begin(contents);
        // Printing as a C string is sound because PdfString drops zero bytes, so the text written
        // has the length stated.
        std::fprintf(f.get(), "<< /Length %zu >>\nstream\n%s\nendstream\nendobj\n", draw.size(), draw.c_str());
    }
    begin(font);
    std::fputs("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n",
               f.get());
    const long xref = std::ftell(f.get());
    std::fprintf(f.get(), "xref\n0 %zu\n0000000000 65535 f \n", offsets.size());
    // Readers find entries by position, so each must be exactly 20 bytes, including the blank
    // before the line break; binary mode keeps that break one byte.
    for (size_t i = 1; i < offsets.size(); ++i) std::fprintf(f.get(), "%010ld 00000 n \n", offsets[i]);
    std::fprintf(f.get(), "trailer\n<< /Size %zu /Root 1 0 R /Info 3 0 R >>\nstartxref\n%ld\n%%%%EOF\n",
                 offsets.size(), xref);
    // Stream errors stick, so one check covers the writes above; it must come before the close.
    // Closing flushes the last bytes and can itself fail, so its result counts too.
    const bool written = std::ferror(f.get()) == 0;
    return std::fclose(f.release()) == 0 && written;
}

bool WritePng(const std::string& path, const u8* bits, i32 width, i32 height, i32 stride, int dpiX, int dpiY) {
    if (bits == nullptr || width <= 0 || height <= 0) return false;
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so a jump back from libpng does not skip its construction or
    // destruction.
    std::vector<u8> row(static_cast<size_t>(width) * 3);
    // With no error handlers given, libpng reports errors by jumping back here. The structures are
    // freed by hand, and the file closes as f goes out of scope.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG stores pixels per metre, rounded: 300 dpi gives 11811.
    png_set_pHYs(png, info, static_cast<png_uint_32>(dpiX / 0.0254 + 0.5), static_cast<png_uint_32>(dpiY / 0.0254 + 0.5),
                 PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (i32 y = 0; y < height; ++y) {
        ToRgb(bits + static_cast<std::ptrdiff_t>(y) * stride, width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f.release()) == 0;
}

} // namespace plat::print
