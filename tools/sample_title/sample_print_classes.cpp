// The science page's "SamplePrint" object: a Print button that prints the story through the text printer,
// and a caption in "aa_sup".

#include "sample_print.h"

#include "engine/display_object.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "graphics/slate.h"
#include "text/text.h"
#include "text/text_printer.h"

#include <new>
#include <string>

namespace sampletitle {

namespace {

QVCRect Offset(const Area& a, const QVCRect& object) {
    return QVCRect(object.left + a.m_Left - kPrintObject.m_Left, object.top + a.m_Top - kPrintObject.m_Top,
                   object.left + a.m_Right - kPrintObject.m_Left, object.top + a.m_Bottom - kPrintObject.m_Top);
}

class SamplePrint : public QVCDisplayObject {
public:
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
        CheckClassHeader(*stream, "SamplePrint");
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    i16 Prepare() override {
        m_Caption.SetTextInColumns(PrintCaptionMarkup(), QVCText::kMarkup, kPrintCaption.m_Right - kPrintCaption.m_Left,
                                   0x7fffffff, 1, 16);
        return 1;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        if (!m_Visible || slate == nullptr) return 1;
        const QVCRect button = Offset(kPrintButton, m_Rect);
        slate->FillRect(&button, QVCColour(255, 255, 255));
        slate->FrameRect(&button, QVCColour(0, 0, 0));
        {
            QVCSavedDrawState saved(slate);
            QVCDrawState* state = slate->GetDrawState();
            state->SetFont(FindOrCreateFont(QVCFontDesc(QVCFontDesc::kArial, 14, 700, 0)));
            state->SetTextColour(QVCColour(0, 0, 0));
            state->SetTransparentText(1);
            slate->DrawTextInRect(&button, "Print", -1, 1, 1);
        }
        const QVCRect caption = Offset(kPrintCaption, m_Rect);
        m_Caption.Draw(slate, caption.left, caption.top, area, 0);
        return 1;
    }
    i16 OnMouseDown(const QVCPoint* point) override {
        if (point == nullptr || !Offset(kPrintButton, m_Rect).Contains(*point)) return 1;
        QVCTextPrinter printer(kPrintDocument, 0);
        printer.SetHeader("\\[f\\|2\\]\\[h\\|12\\]Science, page \\[folio\\]");
        printer.PrintMarkup(PrintedStoryMarkup());
        return 1;
    }

private:
    QVCText m_Caption;
};

QVCDisplayObject* CreateSamplePrint() {
    return new (std::nothrow) SamplePrint;
}

} // namespace

const char* PrintedStoryMarkup() {
    // 55 paragraphs of one line at 24 big points: three pages of a letter page in 9-inch bodies.
    static const std::string markup = [] {
        std::string s = "\\[f\\|1\\]\\[h\\|24bp\\]";
        for (int i = 1; i <= 55; ++i)
            s += "Telescope report, line " + std::to_string(i) + ".\n";
        return s;
    }();
    return markup.c_str();
}

const char* PrintCaptionMarkup() {
    // Smoothed into the science page's paper.
    static const std::string markup = [] {
        const Colour& c = kSciencePaper;
        return "\\[ft\\|aa_sup\\]\\[f\\|1\\]\\[h\\|20\\]\\[bm\\|t\\]\\[bc\\|" + std::to_string(c.r) + "," +
               std::to_string(c.g) + "," + std::to_string(c.b) + "\\]\\[tc\\|0,0,0\\]A smoothed caption";
    }();
    return markup.c_str();
}

void RegisterPrintClasses() {
    static const QVCDisplayClassRegistration registration("SamplePrint", ToAnyFunction(&CreateSamplePrint), nullptr);
}

} // namespace sampletitle
