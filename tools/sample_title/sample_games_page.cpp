// The Games page: sprites that move, collide and can be dragged, and the idlers of the title's sprite pool.

#include "sample_drawing.h"
#include "sample_games_page.h"
#include "sample_pages.h"

#include "sprite_writer.h"

namespace sampletitle {

using testsupport::ArgRecord;
using testsupport::BlockRecord;
using testsupport::ClipRectRecord;
using testsupport::SpritePoolRecord;
using testsupport::SpriteRecord;

namespace {

enum : std::uint16_t { kSpriteClass = 40, kClipRectClass = 41 };
enum : std::uint16_t { kSpritePanelType = 40 };

// Behaviour flags and events of the sprites.
enum : std::int16_t {
    kTransparent = 0x1,
    kPathed = 0x2,
    kFramed = 0x8,
    kDraggable = 0x10,
    kIdler = 0x20,
    kThrow = 0x40,
    kMouseInteractive = 0x80,
};
constexpr std::int16_t kCollisionEvent = 11;
constexpr std::int16_t kCurrentFrameProperty = 61;
// Styles of the display object: the sprite takes the mouse itself, and starts when the page is prepared.
constexpr std::uint32_t kOwnCapture = 0x2, kAutoPlay = 0x20;
// A picture's white is the product's transparent colour.
constexpr Colour kClear{255, 255, 255};

// A sprite of a strip picture (its frames stacked top to bottom) at its start, placed by its top-left.
SpriteRecord Sprite(const GameSprite& g, std::int16_t frames, const std::string& picture, std::int16_t flags, int z) {
    SpriteRecord s;
    s.m_Object.m_Window = g.m_Id;
    s.m_Object.m_Id = g.m_Id;
    s.m_Object.m_Style = kAutoPlay;
    s.m_Object.m_Z = static_cast<std::int16_t>(z);
    s.m_Object.m_Left = g.m_StartX, s.m_Object.m_Top = g.m_StartY;
    s.m_Object.m_Right = g.m_StartX + g.m_Width, s.m_Object.m_Bottom = g.m_StartY + g.m_Height;
    s.m_FrameCount = frames;
    s.m_BaseName = picture;
    s.m_FileType = 3;
    s.m_LoadFirst = 0, s.m_LoadLast = -1;
    s.m_StartX = g.m_StartX, s.m_StartY = g.m_StartY;
    s.m_Flags = static_cast<std::int16_t>(flags | kMouseInteractive | kTransparent);
    s.m_SpeedX = static_cast<std::int16_t>(g.m_SpeedX), s.m_SpeedY = static_cast<std::int16_t>(g.m_SpeedY);
    return s;
}

// A sprite that moves at its speeds and does at its boundary what atBoundary says (2 bounce, 3 stop).
SpriteRecord Mover(const GameSprite& g, std::int16_t frames, const std::string& picture, std::int16_t flags, int z,
                   std::int16_t atBoundary, const Area& boundary) {
    SpriteRecord s = Sprite(g, frames, picture, static_cast<std::int16_t>(flags | kPathed), z);
    s.m_PathType = 1;
    s.m_AtBoundary = atBoundary;
    s.m_Boundary[0] = boundary.m_Left, s.m_Boundary[1] = boundary.m_Top;
    s.m_Boundary[2] = boundary.m_Right, s.m_Boundary[3] = boundary.m_Bottom;
    return s;
}

// The sprite pool's own folder on the CD, where the idlers' pictures lie.
constexpr const char* kIdlerFolder = "IDLERS";
constexpr std::int16_t kIdlerAreaId = 112;

// An idler of the pool: two frames that loop for its playing time while it moves at its speeds from its
// entry side (1 left, 8 below). It takes no mouse and meets no other sprite.
SpriteRecord Idler(const GameSprite& g, const std::string& picture, std::int16_t msPerFrame, std::int16_t entrySide) {
    SpriteRecord s = Sprite(g, 2, picture, static_cast<std::int16_t>(kFramed | kPathed | kIdler), 1);
    s.m_Object.m_Style = 0;
    s.m_Object.m_Left = 0, s.m_Object.m_Top = 0, s.m_Object.m_Right = g.m_Width, s.m_Object.m_Bottom = g.m_Height;
    s.m_Flags = static_cast<std::int16_t>(s.m_Flags & ~kMouseInteractive);
    s.m_MsPerFrame = msPerFrame;
    s.m_PathType = 1;
    s.m_AtEnd = 1;
    s.m_Loops = static_cast<std::int16_t>(kIdlerPlayMs / (2 * msPerFrame));
    s.m_WhenHit = 1;
    s.m_EntrySide = entrySide;
    return s;
}

// On a collision with anything, the sprite shows its second frame.
BlockRecord ShowSecondFrameOnCollision(std::int16_t id) {
    BlockRecord b;
    b.m_Id = kCollisionEvent;
    b.m_Flags = 1 | 2 | 4 | 8;
    b.m_Code = {4, 0};
    b.m_Assignments = {{{{18}, {ArgRecord::Name(id, kCurrentFrameProperty, 1)}, {}},
                        {{18}, {ArgRecord::Number(2)}, {}}}};
    return b;
}

// The kite: a diamond on a string of bows; the tail swings from frame to frame.
Picture KitePicture() {
    const int w = kKite.m_Width, h = kKite.m_Height;
    Picture p(w, h * kKiteFrames, kClear);
    for (int f = 0; f < kKiteFrames; ++f) {
        const int top = f * h, cx = w / 2;
        for (int y = 0; y < 26; ++y) {
            const int half = y < 13 ? y : 26 - y;
            p.Fill(cx - half, top + y, cx + half + 1, top + y + 1, y < 13 ? kKiteColours[0] : kKiteColours[1]);
        }
        p.Fill(cx, top, cx + 1, top + 26, kInk);
        p.Fill(cx - 12, top + 12, cx + 13, top + 13, kInk);
        const int swing = (f % 4 < 2 ? 1 : -1) * (f % 2 + 1);
        for (int i = 0; i < 4; ++i) {
            const int x = cx + swing * i, y = top + 28 + i * 5;
            p.Fill(x, y - 2, x + 1, y + 3, kInk);
            p.Fill(x - 2, y, x + 3, y + 1, kKiteColours[2]);
        }
    }
    return p;
}

// The ball: a red disc, and yellow once it has been hit.
Picture BallPicture() {
    const int d = kBall.m_Width;
    Picture p(d, 2 * d, kClear);
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) {
                const int dx = 2 * x + 1 - d, dy = 2 * y + 1 - d;
                if (dx * dx + dy * dy <= d * d)
                    p.Fill(x, f * d + y, x + 1, f * d + y + 1, f == 0 ? kBallColour : kHitBallColour);
            }
    return p;
}

// The paper boat: a hull and a sail, the sail turning magenta once the ball has hit it.
Picture BoatPicture() {
    const int w = kBoat.m_Width, h = kBoat.m_Height;
    Picture p(w, 2 * h, kClear);
    for (int f = 0; f < 2; ++f) {
        const int top = f * h;
        for (int y = 0; y < 12; ++y) p.Fill(y, top + h - 12 + y, w - y, top + h - 11 + y, kBoatHull);
        for (int y = 0; y < h - 12; ++y)
            p.Fill(w / 2 - y / 2, top + y, w / 2 + 1 + y / 2, top + y + 1, f == 0 ? kBoatSail : kHitBoatSail);
    }
    return p;
}

// The sun: a yellow disc with an orange rim.
Picture SunPicture() {
    const int d = kSun.m_Width;
    Picture p(d, d, kClear);
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            const int dx = 2 * x + 1 - d, dy = 2 * y + 1 - d, r2 = dx * dx + dy * dy;
            if (r2 <= d * d) p.Fill(x, y, x + 1, y + 1, r2 <= (d - 8) * (d - 8) ? kSunColour : kSunRim);
        }
    return p;
}

// The sea under the boat.
Picture SeaPicture() {
    Picture p(kSea.m_Right - kSea.m_Left, kSea.m_Bottom - kSea.m_Top, kSeaColour);
    for (int x = 0; x < p.m_Width; x += 24) p.Fill(x, 6, x + 12, 8, kWaveColour);
    return p;
}

// The harbour behind the regatta: the far hills, a crane on the quay and the lighthouse on the pier, and on
// the quay the board with the regatta's name and the rule of the game.
Picture HarbourPicture(const Colour& sky) {
    constexpr Colour white{255, 255, 255}, silver{192, 192, 192}, grey{128, 128, 128};
    const int w = kHarbour.m_Right - kHarbour.m_Left, h = kHarbour.m_Bottom - kHarbour.m_Top;
    Picture p(w, h, sky);
    FillPolygon(p, {{0, h}, {0, 250}, {90, 236}, {200, 252}, {300, 232}, {420, 246}, {w, 238}, {w, h}}, silver);
    // The quay with a crane and its bollards.
    p.Fill(0, 272, 290, h, grey);
    p.Fill(0, 272, 290, 274, kInk);
    p.Fill(270, 180, 276, 272, kInk);
    DrawLine(p, 273, 182, 330, 160, 3, kInk);
    DrawLine(p, 326, 162, 326, 214, 1, kInk);
    p.Fill(322, 214, 331, 220, kInk);
    for (int x = 256; x < 290; x += 16) p.Fill(x, 266, x + 6, 272, kInk);
    // The pier and the lighthouse, banded in ink, its lamp lit.
    p.Fill(410, 282, w, h, grey);
    p.Fill(410, 282, w, 284, kInk);
    FillPolygon(p, {{452, 282}, {458, 150}, {476, 150}, {482, 282}}, white);
    for (int y = 176; y < 282; y += 30)
        FillPolygon(p, {{452 + (282 - y) / 22, y}, {482 - (282 - y) / 22, y}, {482 - (270 - y) / 22, y + 12},
                        {452 + (270 - y) / 22, y + 12}},
                    kInk);
    p.Fill(454, 136, 480, 150, kInk);
    p.Fill(458, 139, 476, 148, white);
    FillPolygon(p, {{452, 136}, {467, 124}, {482, 136}}, kInk);
    // The board on its two posts: the regatta's name between rules, then the rule.
    const Area& b = kRuleBoard;
    p.Fill(b.m_Left + 24, b.m_Bottom, b.m_Left + 30, 274, kInk);
    p.Fill(b.m_Right - 30, b.m_Bottom, b.m_Right - 24, 274, kInk);
    p.Fill(b.m_Left, b.m_Top, b.m_Right, b.m_Bottom, white);
    p.Frame(b.m_Left, b.m_Top, b.m_Right, b.m_Bottom, kInk);
    const int centre = (b.m_Left + b.m_Right) / 2;
    Letter(p, "THE HARBOUR REGATTA", "Times New Roman", 18, true, centre, b.m_Top + 24, kInk);
    p.Fill(b.m_Left + 12, b.m_Top + 31, b.m_Right - 12, b.m_Top + 32, kInk);
    const char* const rule[] = {"When the red ball hits the yacht,", "her white sail turns pink.",
                                "Catch the sun and throw it", "into the sea to end the day."};
    for (int i = 0; i < 4; ++i) Letter(p, rule[i], "Times New Roman", 14, false, centre, b.m_Top + 50 + i * 16, kInk);
    return p;
}

// The bird: wings up, then down.
Picture BirdPicture() {
    const int w = kBird.m_Width, h = kBird.m_Height;
    Picture p(w, 2 * h, kClear);
    for (int f = 0; f < 2; ++f) {
        const int top = f * h;
        for (int i = 0; i < 8; ++i) { // from the body out to the wing's tip
            const int y = f == 0 ? top + 8 - i : top + 12 + i, half = 8 - i;
            p.Fill(20 - half, y, 20 + half, y + 1, kBirdColours[1]);
        }
        p.Fill(8, top + 9, 32, top + 13, kBirdColours[0]);  // the body
        p.Fill(30, top + 7, 37, top + 12, kBirdColours[0]); // the head
        p.Fill(3, top + 8, 9, top + 11, kBirdColours[0]);   // the tail
    }
    return p;
}

// The balloon: its envelope, a stripe that turns from side to side, and its basket on ropes.
Picture BalloonPicture() {
    const int w = kBalloon.m_Width, h = kBalloon.m_Height, r = 13;
    Picture p(w, 2 * h, kClear);
    for (int f = 0; f < 2; ++f) {
        const int top = f * h;
        for (int y = 0; y < 2 * r; ++y)
            for (int x = 0; x < 2 * r; ++x) {
                const int dx = 2 * x + 1 - 2 * r, dy = 2 * y + 1 - 2 * r;
                if (dx * dx + dy * dy > 4 * r * r) continue;
                const bool stripe = x >= 9 + 6 * f && x < 11 + 6 * f;
                p.Fill(x + 1, top + y, x + 2, top + y + 1, stripe ? kBalloonColours[1] : kBalloonColours[0]);
            }
        p.Fill(9, top + 26, 10, top + 33, kInk);
        p.Fill(18, top + 26, 19, top + 33, kInk);
        p.Fill(9, top + 33, 19, top + 39, kBalloonColours[1]);
    }
    return p;
}

} // namespace

std::vector<std::uint8_t> GamesSpritePool(testsupport::TitleFileDescription& title) {
    SpritePoolRecord pool;
    pool.m_Name = TableIndex(title, std::string(kIdlerFolder) + "\\");
    pool.m_Sprites = {{kSpriteClass, Idler(kBird, "BIRD", 125, 1)}, {kSpriteClass, Idler(kBalloon, "BALLOON", 500, 8)}};
    testsupport::RecordWriter w;
    pool.Write(w);
    return w.Data();
}

void AddGamesNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"spriteobject", kSpriteClass});
    title.m_NameTables[0].push_back({"cliprect", kClipRectClass});
    title.m_NameTables[3].push_back({"spritepanel", kSpritePanelType});
}

void AddGamesPage(PageBuild& page) {
    page.m_ContentPanelType = kSpritePanelType;
    testsupport::PanelRecord& panel = page.m_Content;
    const auto add = [&](std::uint16_t classId, const auto& record) {
        testsupport::RecordWriter w(page.m_Headers);
        record.Write(w);
        panel.m_Objects.emplace_back(classId, w.Data());
    };
    // The harbour and the sea, behind everything.
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(At(113, kHarbour.m_Left, kHarbour.m_Top, kHarbour.m_Right,
                                                               kHarbour.m_Bottom, 0),
                                                            kBitmapClass, "HARBOUR", page.m_Headers));
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(At(110, kSea.m_Left, kSea.m_Top, kSea.m_Right,
                                                               kSea.m_Bottom, 0),
                                                            kBitmapClass, "SEA", page.m_Headers));

    // The kite flies a loop of path points, one a frame, round and round.
    SpriteRecord kite = Sprite(kKite, kKiteFrames, "KITE", kFramed, 5);
    kite.m_MsPerFrame = kKiteMsPerFrame;
    kite.m_PathType = 2;
    kite.m_AtEnd = 1;
    kite.m_Loops = 0;
    for (int f = 0; f < kKiteFrames; ++f) kite.m_Path.push_back(KitePathPoint(f));
    kite.m_Path.push_back({0, 0}); // the loop ends where it began
    add(kSpriteClass, kite);

    // The ball and the boat move, bounce off their boundaries and off each other; a hit changes their
    // pictures.
    SpriteRecord ball = Mover(kBall, 2, "BALL", 0, 2, 2, kGamesArea);
    ball.m_Blocks = {ShowSecondFrameOnCollision(kBall.m_Id)};
    add(kSpriteClass, ball);
    SpriteRecord boat = Mover(kBoat, 2, "BOAT", 0, 2, 2, kSea);
    boat.m_Blocks = {ShowSecondFrameOnCollision(kBoat.m_Id)};
    add(kSpriteClass, boat);

    // The sun can be dragged, and thrown: it goes on at the speed of the throw until it meets an edge.
    SpriteRecord sun = Mover(kSun, 1, "SUN", kDraggable | kThrow, 10, 3, kGamesArea);
    sun.m_Object.m_Style |= kOwnCapture;
    add(kSpriteClass, sun);

    // The sky, where the pool's bird and balloon appear in turn while the page is left alone.
    ClipRectRecord idlers;
    idlers.m_Object = At(kIdlerAreaId, kIdlerArea.m_Left, kIdlerArea.m_Top, kIdlerArea.m_Right, kIdlerArea.m_Bottom, 0);
    idlers.m_Object.m_Visible = 0;
    idlers.m_MinDelay = kIdlerDelayMs / 1000 - 1; // the seconds of a range below 2 add one
    idlers.m_Ids = {kBird.m_Id, kBalloon.m_Id};
    idlers.m_Offsets = {{kBird.m_StartX, kBird.m_StartY}, {kBalloon.m_StartX, kBalloon.m_StartY}};
    add(kClipRectClass, idlers);
}

bool WriteGamesFiles(const std::string& cdFolder, std::string* error) {
    const std::pair<const char*, Picture> pictures[] = {
        {"KITE", KitePicture()}, {"BALL", BallPicture()}, {"BOAT", BoatPicture()},
        {"SUN", SunPicture()},   {"SEA", SeaPicture()}, {"HARBOUR", HarbourPicture(ContentColour(kGamesPage))},
    };
    for (const auto& [name, picture] : pictures)
        if (!WriteBmp(cdFolder + "/PICS/" + name + ".DIB", picture, error)) return false;
    const std::string idlers = cdFolder + "/" + kIdlerFolder;
    if (!MakeFolders(idlers)) {
        if (error) *error = "cannot make the folder " + idlers;
        return false;
    }
    return WriteBmp(idlers + "/BIRD.DIB", BirdPicture(), error) && WriteBmp(idlers + "/BALLOON.DIB", BalloonPicture(), error);
}

} // namespace sampletitle
