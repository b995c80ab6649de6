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

// Moves an area given in content panel coordinates to where the object lies now, by keeping its
// distance from the corner of kPrintObject. Only the object's left and top count, so the area
// keeps its size. With the object at 155,340 the button stays 155,340,215,364; with the object at
// 0,0 it becomes 0,0,60,24 and the caption 70,0,300,40.
QVCRect Offset(const Area& a, const QVCRect& object) {
    return QVCRect(object.left + a.m_Left - kPrintObject.m_Left, object.top + a.m_Top - kPrintObject.m_Top,
                   object.left + a.m_Right - kPrintObject.m_Left, object.top + a.m_Bottom - kPrintObject.m_Top);
}

// The record carries only the display object's data and a class header; the texts come from the
// code. Prepare lays out the caption that Draw shows, while the button is drawn and hit-tested
// from constants.
class SamplePrint : public QVCDisplayObject {
public:
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override {
        const i16 loaded = QVCDisplayObject::Load(stream, owner, className);
        // Read after the base data because AddSciencePrint writes the two in that order; another
        // order would misread the record.
        CheckClassHeader(*stream, "SamplePrint");
        // A record that ends early fails here even when the base class reported success.
        return loaded && !stream->HadShortRead() ? 1 : 0;
    }
    i16 Prepare() override {
        // The column is 455 - 225 = 230 wide, taken from the constants and not from m_Rect, so a
        // resized object would not reflow its caption.
        m_Caption.SetTextInColumns(PrintCaptionMarkup(), QVCText::kMarkup, kPrintCaption.m_Right - kPrintCaption.m_Left,
                                   0x7fffffff, 1, 16);
        return 1;
    }
    i16 Draw(QVCSlate* slate, const QVCRect* area) override {
        // Having nothing to draw, or nowhere to draw it, returns the same 1 as a finished draw.
        if (!m_Visible || slate == nullptr) return 1;
        const QVCRect button = Offset(kPrintButton, m_Rect);
        slate->FillRect(&button, QVCColour(255, 255, 255));
        slate->FrameRect(&button, QVCColour(0, 0, 0));
        {
            // The inner block ends the saved state before the caption is drawn, so the label's
            // font, colour and transparency are confined to the button.
            QVCSavedDrawState saved(slate);
            QVCDrawState* state = slate->GetDrawState();
            state->SetFont(FindOrCreateFont(QVCFontDesc(QVCFontDesc::kArial, 14, 700, 0)));
            state->SetTextColour(QVCColour(0, 0, 0));
            state->SetTransparentText(1);
            slate->DrawTextInRect(&button, "Print", -1, 1, 1);
        }
        const QVCRect caption = Offset(kPrintCaption, m_Rect);
        // Only the corner of the moved caption area is needed, since the width was settled in
        // Prepare.
        m_Caption.Draw(slate, caption.left, caption.top, area, 0);
        return 1;
    }
    i16 OnMouseDown(const QVCPoint* point) override {
        // The same Offset as in Draw keeps the clickable area on the drawn button. A null point or
        // a click on the caption returns 1 without printing.
        if (point == nullptr || !Offset(kPrintButton, m_Rect).Contains(*point)) return 1;
        QVCTextPrinter printer(kPrintDocument, 0);
        // Set before PrintMarkup so that the story's pages can carry it. Each doubled backslash in
        // the source reaches the printer as one.
        printer.SetHeader("\\[f\\|2\\]\\[h\\|12\\]Science, page \\[folio\\]: Telescope report");
        printer.PrintMarkup(PrintedStoryMarkup());
        return 1;
    }

private:
    QVCText m_Caption;
};

// Gives null instead of throwing when memory runs out. The new object is not kept here.
QVCDisplayObject* CreateSamplePrint() {
    return new (std::nothrow) SamplePrint;
}

} // namespace

// The pointer leads into a static string: it stays valid until the program ends and must not be
// freed by the caller.
const char* PrintedStoryMarkup() {
    // The science page's story at length, in 22 big points: three pages of a letter page in 9-inch bodies.
    static const char* const kParagraphs[] = {
        "From our science correspondent, Pasadena, 3 June 1948.",
        "The largest telescope in the world was dedicated today on Palomar Mountain, in the hills north of San "
        "Diego, before a thousand guests who had climbed the new road to the summit in a long line of motor cars. "
        "Its mirror, two hundred inches across and fourteen tons of glass, took eleven years to cast, to cool and "
        "to grind, and the astronomers of the California Institute of Technology say that it will see a thousand "
        "million light years into space, twice as far as any instrument before it.",
        "The telescope bears the name of George Ellery Hale, who asked the Rockefeller Foundation for the money in "
        "1928 and did not live to see it finished. Dr Hale had built the great telescopes on Mount Wilson, in the "
        "hills above Pasadena, and he held that each larger mirror would answer questions the last one had only "
        "asked. The Foundation gave six million dollars, the largest gift ever made to science.",
        "The disc of glass was cast at Corning, in the state of New York, in the spring of 1934. The first pouring "
        "failed when the cores of the mould broke loose and floated up through the melt; the second was cooled so "
        "slowly, a few degrees a day, that the annealing took ten months. In 1936 the disc crossed the country on "
        "a special train that travelled by day at no more than twenty-five miles an hour, while crowds stood by "
        "the line to watch it pass.",
        "In the optical shop at Pasadena the opticians ground away more than five tons of glass. The work stopped "
        "for the war, when the shop made lenses and prisms for the Navy, and began again in 1945. The surface of "
        "the finished mirror is true, the makers say, to two millionths of an inch; a coat of aluminium, laid on "
        "in a vacuum tank on the mountain, makes it a mirror.",
        "The tube and its mounting weigh five hundred tons and turn so smoothly on a film of oil that a motor of a "
        "twelfth of a horse power keeps them following the stars. The observer rides in a cage at the top of the "
        "tube, inside the beam of light itself, and changes his photographic plates in the dark through the long "
        "winter nights.",
        "The dome above it is as high as a twelve-storey building, and its shutter, open to the sky in the "
        "photograph on our science page, is thirty feet wide. The astronomers will not begin their work at once: "
        "the mirror must settle in its cell through the summer, and the first photographs are promised for the "
        "autumn.",
        "What will it look for? The observers hope first to learn how fast the distant nebulae fly apart, and so "
        "how old the universe may be. They will count the faint galaxies at the edge of what can be seen, study "
        "the clouds of gas from which new stars are born, and photograph the planets in finer detail than any "
        "telescope has shown them.",
        "Dr Edwin Hubble, who spoke at the ceremony, said that the telescope would take the astronomers as far "
        "again into space as they had gone in the whole of history. \"We do not know what we shall find\", he said, "
        "\"and that is why we have built it.\"",
    };
    // Joined once, on the first call. kPrintedPages is set by hand, so a change to the text or its
    // size may call for a new count there.
    static const std::string markup = [] {
        // The heading's bold is switched off and the size brought down from 28bp to 22bp before
        // the body, which would otherwise inherit both.
        std::string s = "\\[f\\|1\\]\\[h\\|28bp\\]\\[b\\]Telescope report: the great eye opens on Palomar\\[b\\|0\\]\n"
                        "\\[h\\|22bp\\]";
        // Every paragraph, the last included, ends in a newline. The std::string is needed because
        // two character pointers cannot be added.
        for (const char* paragraph : kParagraphs) s += std::string(paragraph) + "\n";
        return s;
    }();
    return markup.c_str();
}

const char* PrintCaptionMarkup() {
    // Smoothed into the science page's paper.
    static const std::string markup = [] {
        // Taken from the page's own constant, so the caption's background follows a change of the
        // paper colour.
        const Colour& c = kSciencePaper;
        // The colour goes in as decimal numbers: 255, 251, 240 would give "255,251,240" after the
        // bc tag.
        return "\\[ft\\|aa_sup\\]\\[f\\|1\\]\\[h\\|20\\]\\[bm\\|t\\]\\[bc\\|" + std::to_string(c.r) + "," +
               std::to_string(c.g) + "," + std::to_string(c.b) + "\\]\\[tc\\|0,0,0\\]The Palomar report";
    }();
    return markup.c_str();
}

void RegisterPrintClasses() {
    // Being a local static, it registers on the first call and later calls add nothing. The name
    // must stay equal to the one in the record's class header, which Load checks.
    static const QVCDisplayClassRegistration registration("SamplePrint", ToAnyFunction(&CreateSamplePrint), nullptr);
}

} // namespace sampletitle
