// The Stories page's display classes.

#include "sample_stories.h"
#include "sample_text.h"

#include "engine/display_object.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "text/paragraph.h"
#include "text/sgml_builder.h"
#include "text/style_sheet.h"
#include "text/text.h"
#include "title/style_sheet_list.h"
#include "title/text_decoder.h"
#include "title/title_product.h"

#include <new>

namespace sampletitle {

namespace {

// A story of a ".STR" file read as SGML with one of the title's style sheets, in columns.
class StoryColumn : public QVCDisplayObject {
public:
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
        CheckClassHeader(*stream, "StoryColumn");
        m_Story.Read(*stream, nullptr);
        ReadString(*stream, m_Sheet);
        u16 columns = 1;
        i16 gap = 16;
        ReadU16BE(*stream, columns);
        ReadI16(*stream, gap);
        m_Columns = columns < 1 ? 1 : columns;
        m_Gap = gap < 0 ? 0 : gap;
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    i16 Prepare() override {
        m_Text.Clear();
        m_Text.SetFrame(new (std::nothrow) QVCColumnFrame((m_Rect.right - m_Rect.left - (m_Columns - 1) * m_Gap) / m_Columns,
                                                          m_Rect.bottom - m_Rect.top, m_Columns, m_Gap),
                        1);
        TitleProduct* title = GetTitleProduct();
        StyleSheetList* sheets = title ? title->GetStyleSheets() : nullptr;
        QVCStyleSheet* previous = SetStyleSheetForStyleCommand(sheets ? sheets->FindStyleSheet(m_Sheet) : nullptr);
        {
            QVCSgmlBuilder builder(&m_Text);
            builder.Parse(m_Story.m_Text.GetBuffer());
        }
        SetStyleSheetForStyleCommand(previous);
        return 1;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        if (!m_Visible || slate == nullptr) return 1;
        m_Text.Draw(slate, m_Rect.left, m_Rect.top, area, 0);
        return 1;
    }

    QVCText m_Text;

private:
    TagTextRef m_Story;
    QVCString m_Sheet;
    u16 m_Columns = 1;
    i32 m_Gap = 16;
};

QVCDisplayObject* CreateStoryColumn() {
    return new (std::nothrow) StoryColumn;
}

} // namespace

QVCText* StoryColumnText(QVCDisplayObject* object) {
    auto* column = dynamic_cast<StoryColumn*>(object);
    return column ? &column->m_Text : nullptr;
}

void RegisterStoriesClasses() {
    static const QVCDisplayClassRegistration registration("StoryColumn", ToAnyFunction(&CreateStoryColumn), nullptr);
}

} // namespace sampletitle
