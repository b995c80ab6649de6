/*
 * Lays out a fixed marked-up article as a column on a page and lets a click on one of its links
 * switch a highlight. The display object owns the text: Prepare fills it, Draw paints it at the
 * object's rectangle, and OnMouseDown takes the same origin off the click before the link is
 * looked up. Registration ties the class name to a factory function.
 */
#include "sample_text.h"

#include "sample_print.h"

#include "engine/display_object.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/slate.h"
#include "text/paragraph.h"
#include "text/text.h"
#include "text/markup.h"
#include "text/picture.h"
#include "text/text_builder.h"

#include <cstring>

#include <new>

namespace sampletitle {

const char* SampleColumnText() {
    return "\\[f\\|2\\]\\[b\\]\\[tc\\|128,0,0\\]Evening Edition\\[tc\\]\\[b\\|0\\]\\[f\\|1\\]\n"
           "\\[drop\\|T\\|2\\]he harbour bridge opened at noon before a crowd that filled both banks of the river.\n"
           "\\[figure\\|MAYOR\\|\\|\\|2\\|0\\]\n"
           "Engineers had worked through the winter to finish the last span, and the mayor thanked "
           "each crew by name. A \\[i\\]caf\xE9\\[i\\|0\\] on the quay served free coffee until dusk.\n"
           "\\[hotspot\\|\\[tc\\|0,0,255\\]Trams\\|light\\] will cross from Monday.";
}

// A name with a colon passes unchanged, so a full path is not prefixed twice; MAYOR becomes
// D:\PICS\MAYOR.PNG.
void SamplePictureName(QVCString& name) {
    // Bare names are pictures of the title's CD.
    if (name.FindChar(":", 0, 0) < 0) name = QVCString("D:\\PICS\\") + name + ".PNG";
}

void LayOutSampleColumn(QVCText& text) {
    SetPictureNameHook(SamplePictureName);
    text.Clear();
    // The frame is 92 wide and 380 - 12 = 368 high.
    text.SetFrame(new (std::nothrow) QVCColumnFrame(kTextWidth, kTextBottom - kTextTop, 1, 16), 1);
    QVCMarkupBuilder builder(&text);
    // The base font goes in before Parse, so the markup's own font changes start from it.
    builder.Style().SetFontFields(QVCFontDesc(QVCFontDesc::kTimesNewRoman, kTextEm, 400, 0),
                                  QVCFontDesc::kCopyAll);
    builder.Parse(SampleColumnText());
}

u16 FollowSampleLink(QVCText& text, i32 x, i32 y) {
    QVCTextEventResult result;
    QVCTextEvent event;
    event.m_X = x;
    event.m_Y = y;
    text.OnMouseDown(result, event);
    // The data is tested for null here because strcmp below reads it as a C string.
    if (result.m_Code != 8 || result.m_Data == 0) return 0;
    // The link "light" lights the words that hold it.
    if (std::strcmp(reinterpret_cast<const char*>(result.m_Data), "light") != 0) return 0;
    QVCTextPos pos;
    if (text.GlyphAt(&pos, x, y, nullptr, nullptr) == nullptr) return 0;
    QVCParagraph* paragraph = text.GetParagraph(pos.m_Para);
    QVCCharFormat format;
    i32 start = 0, end = 0;
    // Starting from the run's format keeps its font and colour, so just the highlight flips; with
    // no run, the default format is used.
    if (const QVCFormatRun* run = paragraph->RunOf(pos.m_Char, &start, &end)) format = run->m_Format;
    format.m_Highlight = format.m_Highlight ? 0 : 1;
    paragraph->SetFormat(pos.m_Char, pos.m_Char + 1, format);
    return 1;
}

namespace {

// The record: the display object's, then the class header "SampleTextColumn".
class SampleTextColumn : public QVCDisplayObject {
public:
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
        CheckClassHeader(*stream, "SampleTextColumn");
        // Tested after the class header is read, so a record cut short there fails too.
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    i16 Prepare() override {
        LayOutSampleColumn(m_Text);
        return 1;
    }
    i16 OnMouseDown(const QVCPoint* point) override {
        // For a column at left 6, top 12, a click at (20, 40) becomes (14, 28) in the text.
        if (point && FollowSampleLink(m_Text, point->x - m_Rect.left, point->y - m_Rect.top)) RepaintInPanel(m_Rect);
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
    // Being a local static, this is built on the first call and lasts until the program ends.
    static const QVCDisplayClassRegistration registration("SampleText", ToAnyFunction(&CreateSampleTextColumn),
                                                          nullptr);
    RegisterStoriesClasses();
    RegisterLettersClasses();
    RegisterPrintClasses();
}

} // namespace sampletitle
