/*
 * Puts two picture buttons on a news screen and writes the pictures they show. Both functions walk
 * the same table, so a button's area, picture name and commands stay in step between the page's
 * records and the files. On the page a button is a bitmap with a hotspot over it, and a click on
 * the hotspot runs the button's commands in table order.
 */
#include "sample_news_actions.h"

namespace sampletitle {

namespace {

enum : std::uint16_t { kQuarnAction = 79 };
enum : std::uint16_t { kPrintPicture = 2, kCopyText = 3, kCopyPicture = 4 };
enum : std::int16_t { kPrintWords = 180, kCopyWords, kPrintSpot, kCopySpot };

struct NewsButton {
    const Area& m_Area;
    const char* m_Word;
    const char* m_Picture;
    std::vector<std::uint16_t> m_Commands;
};

const NewsButton kButtons[] = {{kNewsPrintButton, "Print", "NPRINT", {kPrintPicture}},
                               {kNewsCopyButton, "Copy", "NCOPY", {kCopyPicture, kCopyText}}};

testsupport::ActionRecord Command(std::uint16_t command, bool headers) {
    testsupport::RecordWriter w(headers);
    w.U16(command);
    return {kQuarnAction, w.Data()};
}

} // namespace

void AddNewsActions(PageBuild& page) {
    page.m_Title.m_NameTables[1].push_back({"quarnaction", kQuarnAction});
    const bool headers = page.m_Headers;
    auto& objects = page.m_Content.m_Objects;
    std::int16_t n = 0;
    for (const NewsButton& b : kButtons) {
        // The ids run on from the enum by n: the pictures take 180 and 181, the hotspots 182 and
        // 183. A third button would give its picture 182, the first hotspot's id, so the enum must
        // be spread before the table grows.
        objects.emplace_back(kBitmapClass, ObjectRecord(InContent(static_cast<std::int16_t>(kPrintWords + n), b.m_Area, 5),
                                                        kBitmapClass, b.m_Picture, headers));
        testsupport::DisplayObjectRecord spot = InContent(static_cast<std::int16_t>(kPrintSpot + n), b.m_Area, 6);
        testsupport::HandlerRecord click{kOnClick, {}};
        for (std::uint16_t command : b.m_Commands) click.m_Actions.push_back(Command(command, headers));
        spot.m_Handlers = {click};
        objects.emplace_back(kHotspotClass, ObjectRecord(spot, kHotspotClass, "", headers));
        ++n;
    }
}

bool WriteNewsActionFiles(const std::string& cdFolder, std::string* error) {
    for (const NewsButton& b : kButtons) {
        const int w = b.m_Area.m_Right - b.m_Area.m_Left, h = b.m_Area.m_Bottom - b.m_Area.m_Top;
        Picture p = Filled(w, h, kPaper);
        Letter(p, b.m_Word, "Arial", 14, true, w / 2, h - 8, kInk);
        if (!WriteFile(cdFolder + "/PICS/" + b.m_Picture + ".DIB", BmpOf(p), error)) return false;
    }
    return true;
}

} // namespace sampletitle
