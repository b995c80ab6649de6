#include "sample_text.h"

#include "engine/display_object.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/slate.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/text_builder.h"

#include <new>

namespace sampletitle {

const char* SampleColumnText() {
    return "Evening Edition\n"
           "The harbour bridge opened at noon before a crowd that filled both banks of the river.\n"
           "\n"
           "Engineers had worked through the winter to finish the last span, and the mayor thanked "
           "each crew by name. A caf\xE9 on the quay served free coffee until dusk.\n"
           "Trams will cross from Monday.";
}

void LayOutSampleColumn(QVCText& text) {
    text.Clear();
    text.SetFrame(new (std::nothrow) QVCColumnFrame(kTextWidth, kTextBottom - kTextTop, 1, 16), 1);
    QVCPlainTextBuilder builder(&text);
    builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kTextEm, 400, 0),
                                  QVCFontDesc::kCopyAll);
    builder.Parse(SampleColumnText());
}

namespace {

// The record: the display object's, then the class header "SampleTextColumn".
class SampleTextColumn : public QVCDisplayObject {
public:
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
        CheckClassHeader(*stream, "SampleTextColumn");
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    i16 Prepare() override {
        LayOutSampleColumn(m_Text);
        return 1;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        if (!m_Visible || slate == nullptr) return 1;
        m_Text.Draw(slate, m_Rect.left, m_Rect.top, area, 0);
        return 1;
    }

private:
    QVCText m_Text;
};

QVCDisplayObject* CreateSampleTextColumn() {
    return new (std::nothrow) SampleTextColumn;
}

} // namespace

void RegisterSampleTextClass() {
    static const QVCDisplayClassRegistration registration("SampleText", ToAnyFunction(&CreateSampleTextColumn),
                                                          nullptr);
}

} // namespace sampletitle
