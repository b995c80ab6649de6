#include "engine/action.h"
#include "engine/drawing_services.h"
#include "foundation/array_stream.h"
#include "foundation/module.h"
#include "foundation/stream.h"
#include "graphics/dib.h"
#include "graphics/slate_drawing.h"
#include "memory_stream.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/pack_writer.h"
#include "record_writer.h"
#include "sample_app.h"
#include "script/sprite_object.h"
#include "text/picture.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace {

// A resource module of one resource, the input's bytes.
class OneResource {
public:
    OneResource(plat::ResourceKey type, plat::ResourceKey name, const std::uint8_t* data, std::size_t size) {
        plat::ResourcePackWriter pack;
        pack.Add(type, name, data, static_cast<plat::u32>(size));
        m_Bytes = pack.Build();
        m_Module = plat::LoadModuleFromMemory(m_Bytes.data(), static_cast<plat::u32>(m_Bytes.size()));
    }
    ~OneResource() {
        if (m_Module != nullptr) plat::FreeModule(m_Module);
    }
    OneResource(const OneResource&) = delete;
    OneResource& operator=(const OneResource&) = delete;
    plat::ModuleHandle Module() const { return m_Module; }

private:
    std::vector<plat::u8> m_Bytes;
    plat::ModuleHandle m_Module = nullptr;
};

void ReadArrays(const std::uint8_t* data, std::size_t size) {
    const auto from = [&] { return QVCStream(data, static_cast<u32>(size)); };
    {
        QVCStream s = from();
        QVCPointArray points;
        ReadPointArray(s, points);
        QVCRectArray rects;
        ReadRectArray(s, rects);
    }
    {
        QVCStream s = from();
        QVCIntArray ints;
        ReadIntArray(s, ints);
        QVCU32Array u32s;
        ReadU32Array(s, u32s);
        QVCU16Array u16s;
        ReadU16Array(s, u16s);
        QVCRealArray reals;
        ReadRealArray(s, reals);
    }
    {
        QVCStream s = from();
        QVCTypedPtrArray<QVCString> strings;
        strings.SetOwnsItems(1);
        ReadStringPtrArray(s, strings);
        QVCTypedPtrArray<u32> u32s;
        u32s.SetOwnsItems(1);
        ReadU32PtrArray(s, u32s);
        QVCTypedPtrArray<i32> i16s;
        i16s.SetOwnsItems(1);
        ReadI16PtrArray(s, i16s);
    }
}

// Plays the animation file through a picture action on the shown page, frame by frame as the resource
// cache reads them; the cache lets the resource go when it has played.
void PlayAnimation(const std::uint8_t* data, std::size_t size) {
    const std::string path = samplefuzz::Host().Folder() + "/cd/PICS/FUZZANI.ANI";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    QVCPage* page = samplefuzz::App()->GetCurrentPage();
    QVCAction* action = CreateActionByName("playpics");
    if (page == nullptr || action == nullptr) {
        delete action;
        return;
    }
    action->SetOwner(page);
    testsupport::RecordWriter record(false);
    record.String("FUZZANI").U16(1).U16(0).I16(1).U16(0).U16(0).U16(1).U16(0).U16(0).Point(20, 10).Rect(0, 0, 0, 0);
    QVCStream s(record.Data().data(), static_cast<u32>(record.Size()));
    if (action->Load(&s, page)) {
        action->Execute();
        samplefuzz::Host().Pump();
    }
    delete action;
}

} // namespace

// The picture readers of the drawing library and their neighbours, in the running sample title (its desktop,
// palette and drawing services). The first byte picks the reader, the rest is its input:
// 0 a BMP file, read as a packed DIB and made into a bitmap; 1 a DIB resource loaded by name; 2 the program
// palette's resource; 3 the typed arrays of records (points, rectangles, numbers, strings); 4 a sprite's path
// points as text; 5 a picture file of a text, loaded by its name; 6 a picture animation file, played.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    samplefuzz::App();
    QuietReports().Clear();
    if (size < 1) return 0;
    const std::uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick % 7) {
    case 0: {
        testsupport::MemoryStream stream(data, size);
        if (plat::MemoryHandle dib = ReadPackedDIB(&stream)) {
            QVCDibHandle bitmap = CreateBitmapFromPackedDIB(dib, plat::PaletteHandle{});
            Drawing().ClearDib(&bitmap);
            plat::GlobalFree(dib);
        }
        break;
    }
    case 1: {
        OneResource resource(plat::RT_BITMAP, "FUZZ", data, size);
        if (resource.Module() == nullptr) break;
        GetStreamResourceModules().Add(resource.Module());
        QVCDibHandle bitmap = LoadDIBByName(QVCString("FUZZ"), 1);
        Drawing().ClearDib(&bitmap);
        GetStreamResourceModules().Remove(resource.Module());
        break;
    }
    case 2: {
        OneResource resource("PALETTE", 1907, data, size);
        if (resource.Module() == nullptr) break;
        const plat::ModuleHandle before = GetInstance();
        SetInstance(resource.Module());
        const std::uintptr_t palette = SlateDrawing().LoadProgramPalette();
        SetInstance(before);
        if (palette != 0) SlateDrawing().DeletePalette(palette);
        break;
    }
    case 3:
        ReadArrays(data, size);
        break;
    case 4: {
        SpriteObject sprite;
        sprite.ParsePathPoints(QVCString(std::string(reinterpret_cast<const char*>(data), size).c_str()));
        break;
    }
    case 6:
        PlayAnimation(data, size);
        break;
    default: {
        const std::string path = samplefuzz::Host().Folder() + "/cd/PICS/FUZZPIC.BMP";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        QVCPicture picture;
        picture.m_Name = picture.m_LoadName = "D:\\PICS\\FUZZPIC.BMP";
        LoadPictureBitmap(&picture);
        Drawing().ClearDib(&picture.m_Bitmap);
        break;
    }
    }
    return 0;
}
