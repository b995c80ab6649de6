#include "graphics_fixture.h"

#include "foundation/error_report.h"

#include <cstring>
#include <map>

namespace graphics_test {

namespace {

bool Messages(u32 id, QVCString& out) {
    static const std::map<u32, const char*> texts = {
        {1135, "Your system has reached it's limit of %d WinG DC's."},
    };
    auto it = texts.find(id);
    if (it == texts.end()) return false;
    out = it->second;
    return true;
}

} // namespace

void GraphicsTest::SetUp() {
    const std::vector<plat::PaletteEntry> entries = testsupport::ProgramPaletteEntries();
    m_Host.m_Palette = plat::CreatePalette(entries.data(), 256);
    SetDisplayHost(&m_Host);
    SetMessageTextSource(Messages);
    ResetErrorReporting();
    m_Presenter.SetQuiet(true);
    SetErrorPresenter(&m_Presenter);
}

void GraphicsTest::TearDown() {
    SetErrorPresenter(nullptr);
    SetMessageTextSource(nullptr);
    SetDisplayHost(nullptr);
    plat::DeleteObject(m_Host.m_Palette);
}

QVCColour GraphicsTest::Colour(int index) const {
    plat::PaletteEntry e;
    plat::GetPaletteEntries(m_Host.m_Palette, static_cast<u32>(index), 1, &e);
    if (e.flags & plat::PC_EXPLICIT) {
        const plat::PaletteEntry& s = plat::ActiveScreen().Entry(e.red);
        return QVCColour(s.red, s.green, s.blue);
    }
    return QVCColour(e.red, e.green, e.blue);
}

Pixels::Pixels(QVCOffscreenSlate& slate) {
    const QVCDibHandle b = slate.GetBitmap();
    m_Bits = static_cast<u8*>(b.m_Bits);
    m_Width = slate.GetDeviceRect().Width();
    m_Height = slate.GetDeviceRect().Height();
    m_Bytes = slate.GetBitsPerPixel() == 24 ? 3 : 1;
    m_Stride = plat::DibStride(m_Width, static_cast<u32>(m_Bytes * 8));
    m_TopDown = b.m_TopDown != 0;
}

u8* Pixels::At(i32 x, i32 y) const {
    const i32 row = m_TopDown ? y : m_Height - 1 - y;
    return m_Bits + static_cast<std::ptrdiff_t>(row) * m_Stride + static_cast<std::ptrdiff_t>(x) * m_Bytes;
}

u32 Pixels::Rgb(i32 x, i32 y) const {
    const u8* p = At(x, y);
    return (u32{p[2]} << 16) | (u32{p[1]} << 8) | p[0];
}

void Pixels::Fill(u8 v) const {
    for (i32 y = 0; y < m_Height; ++y)
        std::memset(At(0, y), v, static_cast<size_t>(m_Width * m_Bytes));
}

int Pixels::Count(u8 v) const {
    int n = 0;
    for (i32 y = 0; y < m_Height; ++y)
        for (i32 x = 0; x < m_Width; ++x)
            n += Index(x, y) == v;
    return n;
}

QVCRect Pixels::Bounds(u8 v) const {
    i32 l = m_Width, t = m_Height, r = 0, b = 0;
    for (i32 y = 0; y < m_Height; ++y)
        for (i32 x = 0; x < m_Width; ++x)
            if (Index(x, y) == v) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x + 1);
                b = std::max(b, y + 1);
            }
    return r > l ? QVCRect(l, t, r, b) : QVCRect();
}

} // namespace graphics_test
