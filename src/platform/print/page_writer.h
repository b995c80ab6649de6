#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"

#include <string>
#include <vector>

// Pages of 24-bit pixels (rows of B, G, R from the top) as files.
namespace plat::print {

struct PageImage {
    i32 m_Width = 0;
    i32 m_Height = 0;
    int m_DpiX = 300;
    int m_DpiY = 300;
    std::vector<u8> m_Deflated; // the RGB rows, deflated (zlib format)
    std::vector<PageTextRun> m_Texts; // written over the picture as invisible text, for readers and search
};

// Deflates a page for a PDF; false when memory is short.
bool DeflatePage(const u8* bits, i32 width, i32 height, i32 stride, int dpiX, int dpiY, PageImage* out);
// A PDF document with one page per image, each image filling its page of width x 72 / dpi points, with the
// page's texts in place over it, invisible.
bool WritePdf(const std::string& path, const std::string& title, const std::vector<PageImage>& pages);
// One PNG file of a page, with its resolution.
bool WritePng(const std::string& path, const u8* bits, i32 width, i32 height, i32 stride, int dpiX, int dpiY);

} // namespace plat::print
