#include <cstdint>

#include "foundation/object.h"
#include "foundation/stream.h"
#include "quiet_reports.h"
#include "title/link_target.h"
#include "title/news_briefs.h"

// Reads arbitrary bytes as a "NewsInBrief" record, with and without class headers, with a pending link to
// the object id of the second byte; then moves the briefs about and points at their buttons.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietReports().Clear();
    if (size < 2) return 0;
    if (data[0] & 1)
        EnableClassHeaders();
    else
        DisableClassHeaders();
    LinkTarget target;
    target.m_ObjectId = static_cast<std::int8_t>(data[1]);
    target.AddParameter(QVCString("anchor"));
    SetPendingLinkTarget(target);

    QVCStream stream(data + 2, static_cast<u32>(size - 2));
    NewsInBrief brief;
    if (brief.Load(&stream, nullptr, NewsInBrief::ClassName()) == 1) {
        for (NewsBriefItem* item = brief.GetItems().GetFirst(); item != nullptr; item = brief.GetItems().GetNext(item)) {
            item->MoveTo(QVCPoint(5, 7));
            const QVCRect r = item->GetRect();
            for (QVCPoint p : {QVCPoint(r.left, r.top), QVCPoint(r.right - 3, r.bottom - 3), QVCPoint(r.right - 24, r.bottom - 3)})
                item->OnMouseMove(p);
            item->Restyle();
        }
    }
    DeletePendingLinkTarget();
    return 0;
}
