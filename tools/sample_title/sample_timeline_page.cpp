// The Timeline screen and its era page (see sample_timeline_page.h).
//
// Each decade of the strip is a hotspot whose roll events send the caption under the strip (a toggle
// bitmap) its show and hide messages. An era button sets the two title-wide pictures of the era page's
// timeline bitmaps, then sends the chronicle's open-page hotspot a message, which opens the era page as a
// child page of the screen; the hotspot tells when the era page has closed again, and the screen's note
// shows. The era page is no place of its own in the title's history: its opening holds the history back
// and its close box lets it go again.

#include "sample_timeline_page.h"

#include "sample_films.h"
#include "sample_media.h"
#include "script_writer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace sampletitle {

namespace {

using testsupport::ActionRecord;
using testsupport::ArgRecord;
using testsupport::DisplayObjectRecord;
using testsupport::HandlerRecord;
using testsupport::RecordWriter;

enum : std::uint16_t {
    kToggleBitmapClass = 110,
    kTimelineBitmapClass = 111,
    kRolloverButtonClass = 112,
    kQuarnRollButtonClass = 113,
    kRepeatingButtonClass = 114,
    kOpenPageHotspotClass = 115,
    kZibelButClass = 116, // unless another page named it first
    kVideoControlClass = 117,
    kVideoHotspotClass = 118,
    kVideoWindowClass = 119, // unless the science page named it first
};
enum : std::uint16_t {
    kSetTimelineBorder = 110,
    kSendMessage = 111,
    kClosePage = 112,
    kDisableBack = 113,
    kEnableBack = 114,
    kDoNotAuthor = 115,
    kTransitionSound = 116,
    kNarration = 117,
    kQuit = 118,
    kGoUrl = 119,
    kOnLineSetup = 120,
    kStopVideo = 121,
    kStopSound = 122,
    kPlayWave = 123,
    kAmbientSound = 124,
    kStopWave = 125,
    kSeekWave = 126,
    kSeekSound = 127,
    kAppendPage = 128,
};
enum : std::uint16_t { kChildPageType = 110 };
enum : std::uint16_t { kTextPanelType = 110, kTransparentPanelType = 111 };
enum : std::uint16_t {
    kOnRollOn = 110,
    kOnRollOff = 111,
    kOnPopupClose = 112,
    kOnFinish = 113,
    kOnFullScreenFinished = 114,
    kOnActivateApp = 115,
    kOnPreopen = 116
};
enum : std::uint16_t { kVideoResType = 110 }; // unless the science page named it first
// The transition names of the page changes, and the kinds the title's transition list gives them.
enum : std::int16_t { kNoneName = 110, kTimebarDownName = 111 };
constexpr std::int16_t kTimelineTemplate = 110, kEraTemplate = 111, kCardTemplate = 112;
constexpr std::int16_t kEraPanel = 111, kCardPanel = 112;
// The era page's postcard button, and the postcard's stamp.
constexpr std::int16_t kCardButtonId = 6, kStampId = 150;
// The message numbers that show and hide every toggle bitmap, and the one that opens the era page.
constexpr std::int16_t kShowMessage = 5101, kHideMessage = 5102, kOpenMessage = 5103;
enum : std::int16_t {
    kBannerId = 100,
    kFirstDecadeId = 101,
    kFirstCaptionId = 111,
    kPointerId = 120,
    kFirstEraId = 121,
    kChronicleId = 123,
    kChronicleSpotId = 124,
    kLaterId = 125,
    kFirstLampId = 126,
    kWebId = 128,
    kSetupId = 129,
    kQuitId = 130,
    kNoteId = 131,
    kHelpId = 132,
    kReelWindowId = 133,
    kReelControlId = 134,
    kReelCaptionId = 135,
    kStillId = 136,
    kReelSpotId = 137,
    kEndCardId = 138,
    kReelNoteId = 139,
    kGreetingId = 140,
    kCenturyId = 110, // on the front page
};
enum : std::int16_t { kPropLeft = 1, kNumberArg = 1 };
// The lamp's two lights: the palettes of the brightest and of the dimmest level.
constexpr std::int16_t kLampLevels[2] = {3, 0};
// The lamp's glow: a colour of the palette's own range, which each light gives another brightness.
constexpr Colour kGlow{102, 153, 0};

constexpr Colour kCream{255, 251, 240}, kSky{166, 202, 240}, kGrey{128, 128, 128}, kRed{255, 0, 0};
constexpr Colour kNavy{0, 0, 128}, kSea{0, 128, 128}, kGreen{0, 128, 0}, kYellow{255, 255, 0};
constexpr Colour kWhite{255, 255, 255}, kLightGrey{192, 192, 192}, kDarkRed{128, 0, 0};

const char* const kDecadeNames[kDecades] = {"1900s", "1910s", "1920s", "1930s", "1940s", "1950s", "1960s"};
const char* const kCaptions[kDecades] = {
    "1900s: the Wright brothers fly at Kitty Hawk, and a wireless signal crosses the Atlantic",
    "1910s: the Titanic is lost on her maiden voyage; the Great War ends at Versailles",
    "1920s: the motor car fills the streets, and the crash of 1929 ends the boom",
    "1930s: the wireless brings the news home, through the lean years of the Depression",
    "1940s: a world at war, and in 1945 the peace that the papers print in capitals",
    "1950s: television comes into the parlour, and a runner breaks the four-minute mile",
    "1960s: the space race, and in 1969 the first men walk on the moon",
};
const char* const kEraLabels[2] = {"The early century, 1900-1934", "The mid century, 1935-1969"};
// The era page's pictures of each era: its scene and its title strip.
const char* const kEraScenes[2] = {"ERA1SCN", "ERA2SCN"};
const char* const kEraTitles[2] = {"ERA1TTL", "ERA2TTL"};
// The ZibelBut's four pictures of each era button: normal, held, pressed, disabled.
const char* const kEraButtonPictures[2][4] = {{"ERA1UP", "ERA1HELD", "ERA1SET", "ERA1GREY"},
                                              {"ERA2UP", "ERA2HELD", "ERA2SET", "ERA2GREY"}};
// The picture the era page shows while no era was chosen.
constexpr const char* kNoEraPicture = "StaticBitmap";
// The newsreels' files: the control bar's and the still's.
constexpr const char* kControlReel = "REEL";
constexpr const char* kSpotReel = "MOONREEL";
constexpr std::int16_t kReelWindowNumber = 133;
constexpr std::int16_t kReelPlayMessage = 5104;
// The era page's sounds: the crowd it opens to, and the broadcast of the era.
constexpr const char* kCrowdSound = "CROWD";
constexpr const char* kBroadcastSound = "BROADCST";
const char* const kEraSoundWords[4] = {"Listen", "Hush", "From start", "Narration"};

std::string CaptionName(int i) {
    return "TLCAP" + std::to_string(i);
}

DisplayObjectRecord InPanel(std::int16_t id, const Area& a, std::int16_t z) {
    DisplayObjectRecord o = InContent(id, a, z);
    o.m_Window = id;
    return o;
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

void Disc(Picture& p, int cx, int cy, int r, Colour c) {
    for (int y = -r; y <= r; ++y) {
        const int half = static_cast<int>(std::sqrt(static_cast<double>(r * r - y * y)));
        p.Fill(cx - half, cy + y, cx + half + 1, cy + y + 1, c);
    }
}

// A triangle pointing up, its tip at (cx, top).
void Peak(Picture& p, int cx, int top, int height, Colour c) {
    for (int y = 0; y < height; ++y)
        p.Fill(cx - y / 2, top + y, cx + y / 2 + 1, top + y + 1, c);
}

// The decade's vignette, 62 by 58: a scene of its news.
void Vignette(Picture& p, int decade, int x, int y) {
    const int w = 62, h = 58;
    p.Fill(x, y, x + w, y + h, kSky);
    switch (decade) {
    case 0: // a biplane over the dunes
        p.Fill(x, y + 44, x + w, y + h, kYellow);
        p.Fill(x + 12, y + 16, x + 50, y + 19, kInk);
        p.Fill(x + 12, y + 27, x + 50, y + 30, kInk);
        for (int s : {16, 30, 44})
            p.Fill(x + s, y + 19, x + s + 2, y + 27, kGrey);
        p.Fill(x + 24, y + 21, x + 58, y + 25, kDarkRed);
        break;
    case 1: // a liner at sea, four funnels
        p.Fill(x, y + 40, x + w, y + h, kSea);
        p.Fill(x + 6, y + 30, x + 56, y + 42, kInk);
        p.Fill(x + 10, y + 24, x + 52, y + 30, kWhite);
        for (int f = 0; f < 4; ++f)
            p.Fill(x + 14 + f * 10, y + 12, x + 20 + f * 10, y + 24, kDarkRed);
        break;
    case 2: // a motor car on the road
        p.Fill(x, y + 46, x + w, y + h, kGrey);
        p.Fill(x + 8, y + 30, x + 54, y + 42, kNavy);
        p.Fill(x + 18, y + 20, x + 42, y + 30, kNavy);
        p.Fill(x + 22, y + 23, x + 38, y + 29, kWhite);
        Disc(p, x + 18, y + 44, 6, kInk);
        Disc(p, x + 44, y + 44, 6, kInk);
        break;
    case 3: // the wireless set
        p.Fill(x, y, x + w, y + h, kCream);
        p.Fill(x + 10, y + 8, x + 52, y + 52, kDarkRed);
        p.Fill(x + 14, y + 12, x + 48, y + 32, kYellow);
        for (int l = 0; l < 4; ++l)
            p.Fill(x + 16, y + 15 + l * 4, x + 46, y + 16 + l * 4, kInk);
        Disc(p, x + 22, y + 42, 5, kInk);
        Disc(p, x + 40, y + 42, 5, kInk);
        break;
    case 4: // the peace in capitals
        p.Fill(x, y, x + w, y + h, kGrey);
        p.Fill(x + 6, y + 6, x + 56, y + 54, kWhite);
        Letter(p, "PEACE", "Times New Roman", 13, true, x + 31, y + 22, kInk);
        for (int l = 0; l < 5; ++l)
            p.Fill(x + 10, y + 28 + l * 5, x + 52 - (l % 2) * 8, y + 30 + l * 5, kGrey);
        break;
    case 5: // a television set
        p.Fill(x, y, x + w, y + h, kCream);
        p.Fill(x + 8, y + 6, x + 54, y + 44, kGrey);
        p.Fill(x + 12, y + 10, x + 44, y + 40, kLightGrey);
        Disc(p, x + 49, y + 16, 2, kInk);
        p.Fill(x + 14, y + 44, x + 18, y + 54, kInk);
        p.Fill(x + 44, y + 44, x + 48, y + 54, kInk);
        break;
    default: // a rocket climbing
        p.Fill(x, y, x + w, y + h, kNavy);
        for (int s = 0; s < 6; ++s)
            p.Fill(x + 5 + s * 11, y + 4 + (s * 7) % 30, x + 6 + s * 11, y + 5 + (s * 7) % 30, kWhite);
        Peak(p, x + 31, y + 6, 12, kRed);
        p.Fill(x + 26, y + 17, x + 37, y + 44, kWhite);
        p.Fill(x + 22, y + 36, x + 26, y + 46, kRed);
        p.Fill(x + 37, y + 36, x + 41, y + 46, kRed);
        Peak(p, x + 31, y + 44, 12, kYellow);
        break;
    }
    p.Frame(x, y, x + w, y + h, kInk);
}

// The strip: the screen's heading, the decades' vignettes over the axis and their names.
Picture Banner() {
    Picture p(490, 124, kCream);
    Letter(p, "The Century at a Glance", "Times New Roman", 24, true, 245, 24, kInk);
    p.Fill(0, 28, 490, 29, kInk);
    for (int i = 0; i < kDecades; ++i)
        Vignette(p, i, 2 + i * 70, 34);
    p.Fill(2, 104, 488, 106, kInk);
    for (int i = 0; i <= kDecades; ++i)
        p.Fill(2 + i * 70 - (i == kDecades ? 2 : 0), 100, 4 + i * 70, 110, kInk);
    for (int i = 0; i < kDecades; ++i)
        Letter(p, kDecadeNames[i], "Arial", 11, true, 33 + i * 70, 121, kInk);
    return p;
}

Picture Caption(int decade) {
    Picture p(kDecadeCaption.m_Right - kDecadeCaption.m_Left, kDecadeCaption.m_Bottom - kDecadeCaption.m_Top,
              kYellow);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
    Letter(p, kCaptions[decade], "Times New Roman", 13, false, p.m_Width / 2, 19, kInk);
    return p;
}

// A pointer down onto the axis.
Picture Pointer() {
    Picture p(kPointer.m_Right - kPointer.m_Left, kPointer.m_Bottom - kPointer.m_Top, kCream);
    for (int y = 0; y < p.m_Height; ++y)
        p.Fill(y / 2 + 1, y, p.m_Width - 1 - y / 2, y + 1, kRed);
    return p;
}

// A button's face: its words on a ground, framed; pressed faces have a second frame.
Picture Face(const Area& a, const std::string& words, Colour ground, Colour ink, bool pressed) {
    Picture p(a.m_Right - a.m_Left, a.m_Bottom - a.m_Top, ground);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
    if (pressed) p.Frame(3, 3, p.m_Width - 3, p.m_Height - 3, ink);
    Letter(p, words, "Arial", p.m_Height > 20 ? 13 : 10, true, p.m_Width / 2, p.m_Height / 2 + 5, ink);
    return p;
}

Picture EraButtonPicture(int era, int which) {
    const Area& a = EraButton(era);
    switch (which) {
    case 0:
        return Face(a, kEraLabels[era], kPaper, kEraColours[era], false);
    case 1:
        return Face(a, kEraLabels[era], kEraColours[era], kWhite, true);
    case 2:
        return Face(a, kEraLabels[era], kWhite, kEraColours[era], true);
    default:
        return Face(a, kEraLabels[era], kPaper, kGrey, false);
    }
}

// The era page's scene: the early century's harbour with its liner and biplane, the mid century's town
// with its wireless mast and rocket.
Picture EraScene(int era) {
    Picture p(300, 150, kEraSky[era]);
    if (era == 0) {
        p.Fill(0, 100, 300, 150, kSea);
        p.Fill(40, 80, 230, 104, kInk);
        p.Fill(60, 66, 210, 80, kCream);
        for (int f = 0; f < 4; ++f)
            p.Fill(80 + f * 30, 36, 94 + f * 30, 66, kDarkRed);
        p.Fill(200, 20, 270, 24, kInk);
        p.Fill(200, 34, 270, 38, kInk);
        p.Fill(225, 26, 290, 32, kDarkRed);
        p.Fill(250, 104, 300, 150, kYellow);
    } else {
        p.Fill(0, 110, 300, 150, kGreen);
        for (int b = 0; b < 6; ++b)
            p.Fill(10 + b * 40, 70 - (b % 3) * 12, 44 + b * 40, 112, b % 2 ? kGrey : kDarkRed);
        p.Fill(262, 20, 266, 112, kInk);
        for (int r = 0; r < 3; ++r)
            p.Fill(254 - r * 4, 30 + r * 20, 274 + r * 4, 32 + r * 20, kInk);
        Peak(p, 150, 8, 14, kRed);
        p.Fill(144, 21, 157, 50, kCream);
        Peak(p, 150, 50, 14, kYellow);
    }
    p.Frame(0, 0, 300, 150, kInk);
    return p;
}

Picture EraTitle(int era) {
    Picture p(300, 26, kEraColours[era]);
    Letter(p, kEraLabels[era], "Times New Roman", 15, true, 150, 19, kCream);
    return p;
}

// The era page's ground: a frame with its caption.
Picture EraFrame() {
    Picture p(kEraWindow.m_Right - kEraWindow.m_Left, kEraWindow.m_Bottom - kEraWindow.m_Top, kCream);
    p.Fill(0, 0, p.m_Width, 26, kDarkRed);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
    Letter(p, "The Quarn Chronicle", "Times New Roman", 15, true, p.m_Width / 2, 19, kCream);
    return p;
}

// Before an era is chosen the era page shows this in place of both of its pictures.
Picture NoEra() {
    Picture p(300, 150, kNoEraColour);
    p.Frame(0, 0, 300, 150, kInk);
    Letter(p, "Choose an era above", "Times New Roman", 16, true, 150, 80, kInk);
    return p;
}

Picture Chronicle() {
    Picture p(kChronicleSpot.m_Right - kChronicleSpot.m_Left, kChronicleSpot.m_Bottom - kChronicleSpot.m_Top,
              kCream);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
    // An open book.
    p.Fill(8, 8, 24, 28, kWhite);
    p.Fill(24, 8, 40, 28, kWhite);
    p.Fill(23, 6, 25, 30, kInk);
    for (int l = 0; l < 4; ++l)
        p.Fill(11, 12 + l * 4, 21, 13 + l * 4, kGrey), p.Fill(27, 12 + l * 4, 37, 13 + l * 4, kGrey);
    Letter(p, "Read the era's chronicle", "Arial", 12, true, 138, 23, kInk);
    return p;
}

// The lamp's lights: a lamp whose glow is a colour the level's palette changes.
Picture Lamp(int i, bool pressed) {
    const Area& a = LampButton(i);
    Picture p(a.m_Right - a.m_Left, a.m_Bottom - a.m_Top, pressed ? kInk : kPaper);
    p.Frame(0, 0, p.m_Width, p.m_Height, kInk);
    Disc(p, 10, 8, 5, kGlow);
    Letter(p, i == 0 ? "Lamp: bright" : "Lamp: low", "Arial", 10, true, 64, 12, pressed ? kPaper : kInk);
    return p;
}

Picture Help() {
    Picture p(kChronicleNote.m_Right - kChronicleNote.m_Left, kChronicleNote.m_Bottom - kChronicleNote.m_Top,
              kCream);
    Letter(p, "Point at a decade for its news, hold Later to move the pointer, choose an era.", "Arial", 11,
           false, p.m_Width / 2, 16, kInk);
    return p;
}

// A card of the reels' words: the end card, the still's label, the notes.
Picture Card(const Area& a, const std::string& words, Colour ground, Colour ink, int em) {
    Picture p(a.m_Right - a.m_Left, a.m_Bottom - a.m_Top, ground);
    p.Frame(0, 0, p.m_Width, p.m_Height, ink);
    Letter(p, words, "Times New Roman", em, true, p.m_Width / 2, p.m_Height / 2 + em / 3, ink);
    return p;
}

// The postcard from the era: its greeting left, the stamp's place top right and the address's lines under it.
Picture Postcard() {
    Picture p(kCardWidth, kCardHeight, kCardColour);
    p.Frame(0, 0, kCardWidth, kCardHeight, kInk);
    p.Fill(kCardWidth / 2, 10, kCardWidth / 2 + 1, kCardHeight - 10, kGrey);
    Letter(p, "Greetings", "Times New Roman", 15, true, kCardWidth / 4, 40, kDarkRed);
    Letter(p, "from the Quarn", "Times New Roman", 13, false, kCardWidth / 4, 60, kInk);
    const Area& s = kCardStamp;
    for (int x = s.m_Left; x < s.m_Right; x += 4)
        p.Fill(x, s.m_Top - 2, x + 2, s.m_Top - 1, kInk), p.Fill(x, s.m_Bottom + 1, x + 2, s.m_Bottom + 2, kInk);
    for (int y = s.m_Top; y < s.m_Bottom; y += 4)
        p.Fill(s.m_Left - 2, y, s.m_Left - 1, y + 2, kInk), p.Fill(s.m_Right + 1, y, s.m_Right + 2, y + 2, kInk);
    for (int l = 0; l < 3; ++l)
        p.Fill(kCardWidth / 2 + 10, 56 + l * 12, kCardWidth - 12, 57 + l * 12, kInk);
    return p;
}

// The postcard's stamp.
Picture Stamp() {
    Picture p(kCardStamp.m_Right - kCardStamp.m_Left, kCardStamp.m_Bottom - kCardStamp.m_Top, kStampColour);
    p.Frame(2, 2, p.m_Width - 2, p.m_Height - 2, kDarkRed);
    Letter(p, "1d", "Times New Roman", 13, true, p.m_Width / 2, p.m_Height / 2 + 5, kCream);
    return p;
}

// The second reel's still: a strip of film with the moon and the lander on it.
Picture Still() {
    Picture p(kReelSpot.m_Right - kReelSpot.m_Left, kReelSpot.m_Bottom - kReelSpot.m_Top, kInk);
    for (int y = 2; y < p.m_Height; y += 8)
        p.Fill(2, y, 6, y + 4, kCream), p.Fill(p.m_Width - 6, y, p.m_Width - 2, y + 4, kCream);
    p.Fill(9, 4, p.m_Width - 9, p.m_Height - 4, kStillColour);
    Disc(p, 40, 16, 8, kCream);
    p.Fill(9, 34, p.m_Width - 9, p.m_Height - 4, kGrey);
    p.Fill(22, 26, 32, 34, kLightGrey);
    p.Fill(20, 34, 22, 38, kLightGrey), p.Fill(32, 34, 34, 38, kLightGrey);
    return p;
}

// ---------------------------------------------------------------------------------------------------------
// Records

ActionRecord SendMessage(std::int16_t object, std::int16_t message, bool headers) {
    return {kSendMessage,
            RecordWriter(headers).ClassHeader("QVCSendMessageAction").I16(object).I16(message).Data()};
}

ActionRecord Plain(std::uint16_t type) {
    return {type, {}};
}

// A wave action's record: the sound, channel 0, no resource key, the repeat count (negative: for ever).
std::vector<std::uint8_t> Wave(const char* sound, std::int16_t repeat, bool headers) {
    return RecordWriter(headers).String(sound).U16(0).U16(0).U16(static_cast<std::uint16_t>(repeat)).U16(0).Data();
}

std::vector<std::uint8_t> BitmapRecord(const DisplayObjectRecord& base, const std::string& picture,
                                       bool headers) {
    return ObjectRecord(base, kBitmapClass, picture, headers);
}

// A button's record (normal, pressed and disabled pictures, starts enabled, opaque, hit anywhere).
void WriteButton(RecordWriter& w, const DisplayObjectRecord& base, const std::string& normal,
                 const std::string& pressed) {
    testsupport::WriteDisplayObject(w, base);
    w.ClassHeader("QVCButton").String(normal).String(pressed).String("").U16(0).U16(0).U16(1);
}

// A rollover button: its normal picture, its pressed picture also while the mouse is over it.
std::vector<std::uint8_t> RolloverButton(DisplayObjectRecord base, const std::string& name,
                                         std::vector<ActionRecord> actions, bool headers) {
    base.m_Handlers = {HandlerRecord{kOnClick, std::move(actions)}};
    RecordWriter w(headers);
    WriteButton(w, base, name, name + "D");
    w.String(name + "D");
    return w.Data();
}

// A button of the era page at a main-window area. Its click stops the page's sounds first: the crowd's
// endless sound would hold the button's own actions back.
std::vector<std::uint8_t> EraPageButton(std::int16_t id, const Area& a, const std::string& picture,
                                        std::vector<ActionRecord> actions, bool headers) {
    DisplayObjectRecord base = At(id, a.m_Left - kEraWindow.m_Left, a.m_Top - kEraWindow.m_Top,
                                  a.m_Right - kEraWindow.m_Left, a.m_Bottom - kEraWindow.m_Top, 2);
    base.m_Window = id;
    base.m_Style = kStopsMedia;
    return RolloverButton(base, picture, std::move(actions), headers);
}

ActionRecord OpenEraPage(bool headers) {
    return {kOpenPage, RecordWriter(headers)
                           .ClassHeader("QVCOpenPageAction")
                           .U32(static_cast<std::uint32_t>(kEraPage))
                           .I16(kTimebarDownName)
                           .I16(0)
                           .Data()};
}


// The "Later" button's script: the pointer one step to the right.
ActionRecord MovePointer() {
    testsupport::BlockRecord script;
    const ArgRecord left = ArgRecord::Name(kPointerId, kPropLeft, kNumberArg);
    script.m_Assignments = {{{{18}, {left}, {}}, {{18, 18, 7}, {left, ArgRecord::Number(kPointerStep)}, {}}}};
    script.m_Code = {4, 0};
    return {kCommand, testsupport::BlockBytes(script)};
}

struct Drawn {
    std::string m_Name;
    Picture m_Picture;
};

std::vector<Drawn> Pictures() {
    std::vector<Drawn> pictures = {
        {"TLBANNER", Banner()},
        {"TLPOINT", Pointer()},
        {"TLCHRON", Chronicle()},
        {"TLHELP", Help()},
        {"TLNOTE",
         Card(kChronicleNote, "You have read a chronicle: the other era awaits.", kNoteColour, kCream, 13)},
        {kNoEraPicture, NoEra()},
        {"ERAFRAME", EraFrame()},
        {"ERACLOSE", Face(kEraCloseBox, "x", kPaper, kInk, false)}};
    for (int i = 0; i < kDecades; ++i)
        pictures.push_back({CaptionName(i), Caption(i)});
    for (int era = 0; era < 2; ++era) {
        pictures.push_back({kEraScenes[era], EraScene(era)});
        pictures.push_back({kEraTitles[era], EraTitle(era)});
        for (int which = 0; which < 4; ++which)
            pictures.push_back({kEraButtonPictures[era][which], EraButtonPicture(era, which)});
    }
    const std::pair<const char*, const char*> buttons[] = {{"TLCENT", "The century at a glance"},
                                                           {"TLLATER", "Later"},
                                                           {"TLWEB", "The Quarn on the Web"},
                                                           {"TLSETUP", "Browser set-up"},
                                                           {"TLQUIT", "Close the paper"}};
    const Area areas[] = {kCenturyButton, kLaterButton, kWebButton, kSetupButton, kQuitButton};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        for (bool pressed : {false, true})
            pictures.push_back({std::string(buttons[i].first) + (pressed ? "D" : ""),
                                Face(areas[i], buttons[i].second, pressed ? kInk : kPaper,
                                     pressed ? kPaper : kInk, pressed)});
    pictures.push_back({"REELCAP", Card(kReelCaption, "Newsreel: play, rewind, or the square for full screen",
                                        kCream, kInk, 11)});
    pictures.push_back({"REELSTIL", Still()});
    pictures.push_back({"ERACARD", Postcard()});
    pictures.push_back({"ERASTAMP", Stamp()});
    for (bool pressed : {false, true})
        pictures.push_back({std::string("ERAPOST") + (pressed ? "D" : ""),
                            Face(kCardButton, "A postcard", pressed ? kInk : kPaper, pressed ? kPaper : kInk, pressed)});
    for (int i = 0; i < 4; ++i)
        for (bool pressed : {false, true})
            pictures.push_back({"ERASND" + std::to_string(i) + (pressed ? "D" : ""),
                                Face(EraSoundButton(i), kEraSoundWords[i], pressed ? kInk : kPaper,
                                     pressed ? kPaper : kInk, pressed)});
    pictures.push_back({"REELEND", Card(kReelSpot, "THE END", kEndCardColour, kCream, 12)});
    pictures.push_back(
        {"REELNOTE", Card(kReelCaption, "The full-screen newsreel has ended", kReelNoteColour, kCream, 12)});
    pictures.push_back(
        {"GREETING", Card(kDecadeCaption, "Welcome back to the Quarn", kGreetingColour, kCream, 14)});
    return pictures;
}

// A toggle bitmap, hidden until its show message.
std::vector<std::uint8_t> Toggle(std::int16_t id, const Area& a, std::int16_t z, const std::string& picture,
                                 bool headers) {
    DisplayObjectRecord hidden = InPanel(id, a, z);
    hidden.m_Visible = 0;
    RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, hidden);
    w.ClassHeader("QVCBitmap").String(picture).I16(kShowMessage).I16(kHideMessage);
    return w.Data();
}

// The newsreel row: the control bar's reel in its window, the second reel on its still.
void AddNewsreels(PageBuild& page) {
    const bool headers = page.m_Headers;
    auto& title = page.m_Title;
    auto& objects = page.m_Content.m_Objects;
    RecordWriter window;
    window.I16(kReelWindowNumber)
        .Rect(kReelWindow.m_Left - kContentLeft, kReelWindow.m_Top - kContentTop,
              kReelWindow.m_Right - kContentLeft, kReelWindow.m_Bottom - kContentTop);
    objects.emplace_back(NameIdIn(title.m_NameTables[0], "videowindow", kVideoWindowClass), window.Data());
    {
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, InPanel(kReelControlId, kReelControl, 2));
        const Area r{kReelControl.m_Left - kContentLeft, kReelControl.m_Top - kContentTop,
                     kReelControl.m_Right - kContentLeft, kReelControl.m_Bottom - kContentTop};
        // Style, rectangle, the reel and the usual cursor, not playing at open, rewound at its end, the
        // origins of its parts (their own).
        w.ClassHeader("QVCResourceController").I16(0);
        w.U32(static_cast<std::uint32_t>(r.m_Left)).U32(static_cast<std::uint32_t>(r.m_Top));
        w.U32(static_cast<std::uint32_t>(r.m_Right)).U32(static_cast<std::uint32_t>(r.m_Bottom));
        w.I16(StringIndex(title, kControlReel)).I16(0).U16(0).U16(1);
        for (int i = 0; i < 6; ++i)
            w.U32(0);
        w.I16(kReelWindowNumber)
            .I16(kReelPlayMessage)
            .I16(static_cast<std::int16_t>(NameIdIn(title.m_NameTables[5], "videores", kVideoResType)));
        // Zoom 1; the full-screen button, then no second and third button.
        w.I16(1).I16(0).U32(kFullScreenOrigin).U32(0);
        for (int i = 0; i < 2; ++i)
            w.I16(3).U32(0).U32(0);
        objects.emplace_back(kVideoControlClass, w.Data());
    }
    objects.emplace_back(kBitmapClass,
                         BitmapRecord(InPanel(kReelCaptionId, kReelCaption, 1), "REELCAP", headers));
    objects.emplace_back(kToggleBitmapClass, Toggle(kReelNoteId, kReelCaption, 2, "REELNOTE", headers));
    objects.emplace_back(kBitmapClass, BitmapRecord(InPanel(kStillId, kReelSpot, 1), "REELSTIL", headers));
    objects.emplace_back(kToggleBitmapClass, Toggle(kEndCardId, kReelSpot, 2, "REELEND", headers));
    DisplayObjectRecord spot = InPanel(kReelSpotId, kReelSpot, 3);
    // Played again, the reel hides its end card first.
    spot.m_Handlers = {HandlerRecord{kOnClick, {SendMessage(kEndCardId, kHideMessage, headers)}},
                       HandlerRecord{kOnFinish, {SendMessage(kEndCardId, kShowMessage, headers)}}};
    RecordWriter w(headers);
    testsupport::WriteDisplayObject(w, spot);
    w.ClassHeader("QVCHotspot").I16(0).I16(0).String(kSpotReel);
    objects.emplace_back(kVideoHotspotClass, w.Data());
    objects.emplace_back(kToggleBitmapClass, Toggle(kGreetingId, kDecadeCaption, 3, "GREETING", headers));
}

} // namespace

std::vector<HandlerRecord> TimelineTitleHandlers(bool headers) {
    return {HandlerRecord{kOnFullScreenFinished, {SendMessage(kReelNoteId, kShowMessage, headers)}},
            HandlerRecord{kOnActivateApp, {SendMessage(kGreetingId, kShowMessage, headers)}}};
}

void AddTimelineNames(testsupport::TitleFileDescription& title) {
    auto& classes = title.m_NameTables[0];
    classes.insert(classes.end(), {{"togglebitmap", kToggleBitmapClass},
                                   {"timelinebitmap", kTimelineBitmapClass},
                                   {"rolloverbutton", kRolloverButtonClass},
                                   {"quarnrollbutton", kQuarnRollButtonClass},
                                   {"repeatingbutton", kRepeatingButtonClass},
                                   {"openpagehotspot", kOpenPageHotspotClass}});
    NameId(classes, "zibelbut", kZibelButClass);
    NameId(classes, "videowindow", kVideoWindowClass);
    classes.insert(classes.end(),
                   {{"videocontrol", kVideoControlClass}, {"videohotspot", kVideoHotspotClass}});
    NameId(title.m_NameTables[5], "videores", kVideoResType);
    title.m_Strings.push_back(kControlReel);
    title.m_NameTables[1].insert(title.m_NameTables[1].end(), {{"settimelineborder", kSetTimelineBorder},
                                                               {"sendmessage", kSendMessage},
                                                               {"closepage", kClosePage},
                                                               {"disableback", kDisableBack},
                                                               {"enableback", kEnableBack},
                                                               {"donotauthor", kDoNotAuthor},
                                                               {"trplaywavech", kTransitionSound},
                                                               {"anplaywavech", kNarration},
                                                               {"quit", kQuit},
                                                               {"go_url", kGoUrl},
                                                               {"onlinesetup", kOnLineSetup},
                                                               {"_stopv", kStopVideo},
                                                               {"stopwavech", kStopSound},
                                                               {"playwave", kPlayWave},
                                                               {"playambientsound", kAmbientSound},
                                                               {"stopwave", kStopWave},
                                                               {"seekwave", kSeekWave},
                                                               {"seekwavech", kSeekSound},
                                                               {"appendpage", kAppendPage}});
    title.m_NameTables[2].push_back({"child_page", kChildPageType});
    title.m_NameTables[3].insert(title.m_NameTables[3].end(),
                                 {{"text", kTextPanelType}, {"transparent", kTransparentPanelType}});
    title.m_NameTables[4].insert(title.m_NameTables[4].end(),
                                 {{"on_rollon", kOnRollOn},
                                  {"on_rolloff", kOnRollOff},
                                  {"on_popupclose", kOnPopupClose},
                                  {"on_finish", kOnFinish},
                                  {"on_fullscreenfinished", kOnFullScreenFinished},
                                  {"on_activateapp", kOnActivateApp},
                                  {"on_preopen", kOnPreopen}});
    title.m_NameTables[6].insert(title.m_NameTables[6].end(),
                                 {{"none", kNoneName}, {"timebardown", kTimebarDownName}});
    for (const auto& era : kEraButtonPictures)
        for (const char* name : era)
            title.m_Strings.push_back(name);
}

void AddTimelineTransitions(std::vector<testsupport::TransitionRecord>& transitions) {
    transitions.push_back({"None", testsupport::kNoneKind});
    transitions.push_back({"TimebarDown", testsupport::kNullKind});
}

void AddTimelineTemplates(const testsupport::TitleFileDescription& title,
                          std::vector<testsupport::TemplateRecord>& templates) {
    testsupport::TemplateRecord t;
    t.m_PageType = kChildPageType;
    t.m_TemplateId = kEraTemplate;
    t.m_Width = kEraWindow.m_Right - kEraWindow.m_Left;
    t.m_Height = kEraWindow.m_Bottom - kEraWindow.m_Top;
    testsupport::PanelDefinitionRecord panel;
    panel.m_PanelType = kTransparentPanelType;
    panel.m_PanelId = kEraPanel;
    panel.m_Width = t.m_Width, panel.m_Height = t.m_Height;
    panel.m_Red = kInk.r, panel.m_Green = kInk.g, panel.m_Blue = kInk.b;
    t.m_Panels = {panel};
    templates.push_back(t);
    // The postcard: a popup with a caption and a shadow, centred over the page it is appended to.
    static_assert(kCardCaption == kPopupCaption && kCardShadow == kPopupShadow, "the card is framed as every popup");
    const testsupport::TemplateRecord card = PopupTemplate(NameIdIn(title.m_NameTables[2], "popup_page", 0), kCardTemplate,
                                                           kCardPanel, kCardWidth, kCardHeight, kCardColour);
    templates.push_back(card);
}

void AddCenturyButton(PageBuild& front) {
    const bool headers = front.m_Headers;
    // The page turns with its transition sound, which the "Transition Sounds" option silences.
    const ActionRecord sound{kTransitionSound,
                             RecordWriter(headers).String("CLICK").U16(2).U16(0).U16(1).U16(0).Data()};
    const ActionRecord change{kChangePage, RecordWriter(headers)
                                               .ClassHeader("QVCChangePageAction")
                                               .U32(static_cast<std::uint32_t>(kTimelinePage))
                                               .I16(kNoneName)
                                               .Data()};
    DisplayObjectRecord base = InPanel(kCenturyId, kCenturyButton, 2);
    base.m_Style = kStopsMedia;
    front.m_Content.m_Objects.emplace_back(kRolloverButtonClass,
                                           RolloverButton(base, "TLCENT", {sound, change}, headers));
}

void AddTimelinePage(PageBuild& page) {
    const bool headers = page.m_Headers;
    page.m_ContentPanelType = kTextPanelType;
    auto& objects = page.m_Content.m_Objects;
    // The narration of the screen when it opens, which the "Auto Narrations" option silences.
    page.m_Content.m_Handlers = {
        HandlerRecord{
            kOnOpen,
            {{kNarration, RecordWriter(headers).String("NARRATE").U16(1).U16(0).U16(1).U16(0).Data()}}},
        // Leaving, the narration and the newsreel stop.
        HandlerRecord{
            kOnClose,
            {{kStopSound, RecordWriter(headers).String("NARRATE").Data()},
             {kStopVideo,
              RecordWriter(headers).ClassHeader("QVCBaseStopVideoAction").String(kControlReel).Data()}}}};
    const Area banner{kContentLeft + 10, kContentTop + 6, kContentLeft + 500, kContentTop + 130};
    objects.emplace_back(kBitmapClass, BitmapRecord(InPanel(kBannerId, banner, 0), "TLBANNER", headers));
    for (int i = 0; i < kDecades; ++i) {
        const auto caption = static_cast<std::int16_t>(kFirstCaptionId + i);
        DisplayObjectRecord spot = InPanel(static_cast<std::int16_t>(kFirstDecadeId + i), DecadeArea(i), 2);
        // The greeting, when it shows, gives way to the decade's caption.
        spot.m_Handlers = {HandlerRecord{kOnRollOn,
                                         {SendMessage(kGreetingId, kHideMessage, headers),
                                          SendMessage(caption, kShowMessage, headers)}},
                           HandlerRecord{kOnRollOff, {SendMessage(caption, kHideMessage, headers)}}};
        objects.emplace_back(kHotspotClass, ObjectRecord(spot, kHotspotClass, "", headers));
        objects.emplace_back(kToggleBitmapClass, Toggle(caption, kDecadeCaption, 1, CaptionName(i), headers));
    }
    objects.emplace_back(kBitmapClass, BitmapRecord(InPanel(kPointerId, kPointer, 1), "TLPOINT", headers));
    // The era buttons: the era page's pictures, then the chronicle opens it.
    const std::uint16_t zibelBut = NameIdIn(page.m_Title.m_NameTables[0], "zibelbut", 0);
    for (int era = 0; era < 2; ++era) {
        DisplayObjectRecord base = InPanel(static_cast<std::int16_t>(kFirstEraId + era), EraButton(era), 2);
        const ActionRecord border{
            kSetTimelineBorder, RecordWriter(headers).String(kEraScenes[era]).String(kEraTitles[era]).Data()};
        base.m_Handlers = {
            HandlerRecord{kOnClick, {border, SendMessage(kChronicleSpotId, kOpenMessage, headers)}}};
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, base);
        for (const char* name : kEraButtonPictures[era])
            w.I16(StringIndex(page.m_Title, name));
        objects.emplace_back(zibelBut, w.Data());
    }
    objects.emplace_back(kBitmapClass,
                         BitmapRecord(InPanel(kChronicleId, kChronicleSpot, 1), "TLCHRON", headers));
    {
        DisplayObjectRecord spot = InPanel(kChronicleSpotId, kChronicleSpot, 2);
        spot.m_Handlers = {HandlerRecord{kOnClick, {Plain(kDisableBack)}},
                           HandlerRecord{kOnPopupClose, {SendMessage(kNoteId, kShowMessage, headers)}}};
        RecordWriter w(headers);
        testsupport::WriteDisplayObject(w, spot);
        const ActionRecord open = OpenEraPage(headers);
        w.ClassHeader("QVCHotspot").I16(kHighlightYellow).I16(0).U16(open.m_Type);
        w.Bytes(open.m_Record.data(), open.m_Record.size());
        objects.emplace_back(kOpenPageHotspotClass, w.Data());
    }
    {
        DisplayObjectRecord base = InPanel(kLaterId, kLaterButton, 2);
        base.m_Handlers = {HandlerRecord{kOnClick, {MovePointer()}}};
        RecordWriter w(headers);
        WriteButton(w, base, "TLLATER", "TLLATERD");
        w.I16(150); // a step every 150 ms while held
        objects.emplace_back(kRepeatingButtonClass, w.Data());
    }
    for (int i = 0; i < 2; ++i) {
        const std::string name = "TLLAMP" + std::to_string(i);
        objects.emplace_back(
            kRolloverButtonClass,
            RolloverButton(InPanel(static_cast<std::int16_t>(kFirstLampId + i), LampButton(i), 2), name,
                           {{kDoNotAuthor, RecordWriter(headers).I16(kLampLevels[i]).Data()}}, headers));
    }
    objects.emplace_back(
        kQuarnRollButtonClass,
        RolloverButton(InPanel(kWebId, kWebButton, 2), "TLWEB",
                       {{kGoUrl, RecordWriter(headers).String("\\WEB\\QUARN.HTM").String("").Data()}},
                       headers));
    objects.emplace_back(kQuarnRollButtonClass, RolloverButton(InPanel(kSetupId, kSetupButton, 2), "TLSETUP",
                                                               {Plain(kOnLineSetup)}, headers));
    objects.emplace_back(kRolloverButtonClass,
                         RolloverButton(InPanel(kQuitId, kQuitButton, 2), "TLQUIT", {Plain(kQuit)}, headers));
    objects.emplace_back(kBitmapClass, BitmapRecord(InPanel(kHelpId, kChronicleNote, 0), "TLHELP", headers));
    objects.emplace_back(kToggleBitmapClass, Toggle(kNoteId, kChronicleNote, 1, "TLNOTE", headers));
    AddNewsreels(page);
}

std::vector<std::uint8_t> EraPageRecord(bool headers, testsupport::PageRecordLayout* layout) {
    testsupport::PageRecord p;
    p.m_Name = "Era";
    p.m_PageType = kChildPageType;
    p.m_TemplateId = kEraTemplate;
    p.m_X = kEraWindow.m_Left;
    p.m_Y = kEraWindow.m_Top;
    p.m_FolderRef = 2;
    testsupport::PanelRecord panel{0, kEraPanel, {}, {}, {}};
    const int w = kEraWindow.m_Right - kEraWindow.m_Left, h = kEraWindow.m_Bottom - kEraWindow.m_Top;
    panel.m_Objects.emplace_back(kBitmapClass, BitmapRecord(At(5, 0, 0, w, h, 0), "ERAFRAME", headers));
    // The scene (the first of the title-wide pictures) and the title strip (the second) under it.
    for (const auto& [id, selector, top, bottom] : {std::tuple{1, 1, 30, 180}, std::tuple{2, 0, 182, 208}}) {
        RecordWriter b(headers);
        testsupport::WriteDisplayObject(b, At(static_cast<std::int16_t>(id), 10, top, w - 10, bottom, 1));
        b.ClassHeader("QVCBitmap").String("").U16(static_cast<std::uint16_t>(selector));
        panel.m_Objects.emplace_back(kTimelineBitmapClass, b.Data());
    }
    const Area box{kEraCloseBox.m_Left - kEraWindow.m_Left, kEraCloseBox.m_Top - kEraWindow.m_Top,
                   kEraCloseBox.m_Right - kEraWindow.m_Left, kEraCloseBox.m_Bottom - kEraWindow.m_Top};
    panel.m_Objects.emplace_back(
        kBitmapClass,
        BitmapRecord(At(3, box.m_Left, box.m_Top, box.m_Right, box.m_Bottom, 1), "ERACLOSE", headers));
    DisplayObjectRecord close = At(4, box.m_Left, box.m_Top, box.m_Right, box.m_Bottom, 2);
    // The crowd of the era's street while the page is open, and the broadcast's buttons.
    panel.m_Handlers = {HandlerRecord{kOnOpen, {{kAmbientSound, Wave(kCrowdSound, -1, headers)}}}};
    const ActionRecord sounds[4] = {{kPlayWave, Wave(kBroadcastSound, 1, headers)},
                                    {kStopWave, RecordWriter(headers).String(kBroadcastSound).Data()},
                                    {kSeekWave, RecordWriter(headers).String(kBroadcastSound).U16(0).Data()},
                                    {kSeekSound, RecordWriter(headers).String("NARRATE").U16(0).Data()}};
    for (int i = 0; i < 4; ++i)
        panel.m_Objects.emplace_back(kRolloverButtonClass,
                                     EraPageButton(static_cast<std::int16_t>(10 + i), EraSoundButton(i),
                                                   "ERASND" + std::to_string(i), {sounds[i]}, headers));
    // The postcard button: the card goes over the newest page, the era page.
    panel.m_Objects.emplace_back(kRolloverButtonClass,
                                 EraPageButton(kCardButtonId, kCardButton, "ERAPOST",
                                               {{kAppendPage, OpenPage(kCardPage, headers).m_Record}}, headers));
    close.m_Style = kStopsMedia; // the crowd plays on while the page is open
    close.m_Handlers = {HandlerRecord{
        kOnClick,
        {{kClosePage, RecordWriter(headers).ClassHeader("QVCClosePageAction").U32(kEraPage).Data()},
         Plain(kEnableBack)}}};
    panel.m_Objects.emplace_back(kHotspotClass, ObjectRecord(close, kHotspotClass, "", headers));
    p.m_Panels = {{kTransparentPanelType, panel}};
    return testsupport::WritePageRecord(p, headers, layout);
}

std::vector<std::uint8_t> CardPageRecord(const testsupport::TitleFileDescription& title, bool headers,
                                         testsupport::PageRecordLayout* layout) {
    testsupport::PageRecord p;
    p.m_Name = "Postcard";
    p.m_PageType = NameIdIn(title.m_NameTables[2], "popup_page", 0);
    p.m_TemplateId = kCardTemplate;
    p.m_FolderRef = 2;
    testsupport::PanelRecord panel{0, kCardPanel, {}, {}, {}};
    panel.m_Objects.emplace_back(kBitmapClass,
                                 BitmapRecord(At(1, 0, 0, kCardWidth, kCardHeight, 0), "ERACARD", headers));
    const Area& s = kCardStamp;
    panel.m_Objects.push_back(
        HiddenNote(title, At(kStampId, s.m_Left, s.m_Top, s.m_Right, s.m_Bottom, 1), "ERASTAMP", headers));
    p.m_Panels = {{NameIdIn(title.m_NameTables[3], "display", 0), panel}};
    // The stamp goes on as the card opens.
    p.m_Handlers = {HandlerRecord{kOnPreopen, {ShowNote(title, kStampId, headers)}}};
    return testsupport::WritePageRecord(p, headers, layout);
}

bool WriteTimelineFiles(const std::string& cdFolder, std::string* error) {
    for (const Drawn& d : Pictures())
        if (!WriteBmp(cdFolder + "/PICS/" + d.m_Name + ".DIB", d.m_Picture, error)) return false;
    // The lamp's pictures keep their glow's colour, which is not a static one.
    for (int i = 0; i < 2; ++i)
        for (bool pressed : {false, true})
            if (!WritePngFile(cdFolder + "/PICS/TLLAMP" + std::to_string(i) + (pressed ? "D" : "") + ".PNG",
                              Lamp(i, pressed), error))
                return false;
    // The video objects play the files of the second set, their names followed by "m", where the processor
    // has MMX: both sets are on the CD.
    const int w = kReelWindow.m_Right - kReelWindow.m_Left, h = kReelWindow.m_Bottom - kReelWindow.m_Top;
    static_assert(kReelSpot.m_Right - kReelSpot.m_Left == kReelWindow.m_Right - kReelWindow.m_Left &&
                      kReelSpot.m_Bottom - kReelSpot.m_Top == kReelWindow.m_Bottom - kReelWindow.m_Top,
                  "the second reel plays on its still, the size of the first reel's window");
    const Film reels[] = {Newsreel(w, h), MoonReel(w, h)};
    for (const std::string suffix : {"", "m"})
        if (!WriteFilm(cdFolder + "/PICS/" + kControlReel + suffix + ".AVI", reels[0], error) ||
            !WriteFilm(cdFolder + "/PICS/" + kSpotReel + suffix + ".AVI", reels[1], error))
            return false;
    // A crowd's murmur, low notes; the broadcast, a few bars of a march.
    const std::pair<const char*, std::vector<std::uint8_t>> sounds[] = {
        {kCrowdSound, TuneWave({110, 123, 98, 116, 104, 110}, kSoundRate / 3)},
        {kBroadcastSound, TuneWave({392, 392, 523, 494, 440, 392, 330, 392, 523}, kSoundRate / 4)}};
    for (const auto& [name, bytes] : sounds)
        if (!WriteFile(cdFolder + "/PICS/" + name + ".WAV", bytes, error)) return false;
    const std::string page = "<html><head><title>The Quarn on line</title></head><body><h1>The Quarn</h1>"
                             "<p>The century's news, day by day: this week's edition, the archive and the "
                             "letters page.</p></body></html>\n";
    return MakeFolders(cdFolder + "/WEB") &&
           WriteFile(cdFolder + "/WEB/QUARN.HTM", std::vector<std::uint8_t>(page.begin(), page.end()), error);
}

} // namespace sampletitle
