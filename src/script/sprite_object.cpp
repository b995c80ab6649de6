/*
 * Holds a sprite's record, frames, drawing, running state and numbered properties. Load reads the
 * record and copies start values to m_Start; Prepare then loads the frames, fills in empty
 * boundary and clip rectangles and links the partner, so it must come after Load. Start sets the
 * sprite running, and Stop returns it to its start values through ResetToStart. Bitmaps sit in
 * m_Frames, with m_Loaded telling which frames are there. ShowCurrentFrame loads the frame it
 * needs, applies a path step and lets PlaceRect work out m_Rect, which drawing and hit testing
 * use.
 */
#include "script/sprite_object.h"

#include "engine/drawing_services.h"
#include "engine/panel_object.h"
#include "engine/product_services.h"
#include "foundation/error_report.h"
#include "foundation/stream.h"
#include "script/arg.h"
#include "script/script_block.h"
#include "script/script_host.h"
#include "script/sprite_boundary.h"
#include "script/sprite_panel.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr u16 kMessageNoBitmap = 1094;

// Property ids of the sprite.
enum : u32 {
    kPropFile = 24,
    kPropOnClick = 25,
    // GetPropertyInfo treats the ids from here to kPropStartLoops, and those from the first to the
    // last handler, as ranges, so an id added within them takes on the kind of its range.
    kPropStartFrame = 35,
    kPropFrameCount = 36,
    kPropFrameRate = 37,
    kPropPathType = 38,
    kPropLinkType = 39,
    kPropAtEnd = 40,
    kPropAtBoundary = 41,
    kPropWhenHit = 42,
    kPropRight = 43,
    kPropSpeedX = 44,
    kPropSpeedY = 45,
    kPropLoops = 46,
    kPropStartFrameRate = 47,
    kPropStartPathType = 48,
    kPropStartLinkType = 49,
    kPropStartAtEnd = 50,
    kPropStartAtBoundary = 51,
    kPropStartWhenHit = 52,
    kPropStartZOrder = 53,
    kPropStartSpeedX = 54,
    kPropStartSpeedY = 55,
    kPropStartLoops = 56,
    kPropPosition = 57,
    kPropLoadFrames = 58,
    kPropRunning = 59,
    kPropMouseInteractive = 60,
    kPropCurrentFrame = 61,
    kPropBoundary = 62,
    kPropClipTo = 63,
    kPropPoints = 64,
    kPropPathed = 65,
    kPropDraggable = 66,
    kPropLinked = 67,
    kPropFramed = 68,
    kPropIdler = 69,
    kPropThrow = 70,
    kPropForward = 72,
    kPropCaptured = 73,
    kPropActive = 74,
    kPropEnabled = 75,
    kPropRunningTime = 76,
    kPropFirstHandler = 77,
    kPropLastHandler = 89,
    kPropStartPosition = 98,
    kPropBottom = 101,
    kPropHotPoint = 105,
    kPropFileType = 107,
    kPropMsPerFrame = 108,
    kPropIdleLoader = 109,
    kPropLoadOrder = 110,
};

// Answers of the property methods, where 0 is success: a bad value or null pointer, a property
// that can only be read, and the file name, which cannot be changed.
constexpr i16 kRefused = 2;
constexpr i16 kReadOnly = 4;
constexpr i16 kFileFixed = 5;

// Behaviour flags behind the logical properties, and the state flags.
struct FlagProperty {
    u32 id;
    u32 bit;
    // True when the bit lies in m_StateFlags and is set through SetStateFlag, false when it lies
    // in m_Flags and is set through SetFlag.
    bool state;
    // Whether SetBoolProperty asks for a redraw itself. The visible bit does not need it, because
    // SetStateFlag redraws when that bit changes.
    bool invalidates;
};
constexpr FlagProperty kFlagProperties[] = {
    {kPropTransparent, kSpriteTransparent, false, true},
    {kPropVisible, kSpriteVisible, true, false},
    {kPropRunning, kSpriteRunning, true, false},
    {kPropMouseInteractive, kSpriteMouseInteractive, false, false},
    {kPropPathed, kSpritePathed, false, false},
    {kPropDraggable, kSpriteDraggable, false, false},
    {kPropLinked, kSpriteLinked, false, false},
    {kPropFramed, kSpriteFramed, false, false},
    {kPropIdler, kSpriteIdler, false, false},
    {kPropThrow, kSpriteThrow, false, false},
    {kPropForward, kSpriteForward, true, false},
    {kPropCaptured, kSpriteCaptured, true, false},
    {kPropActive, kSpriteActive, true, true},
    {kPropEnabled, kSpriteEnabled, true, true},
    {kPropIdleLoader, kSpriteIdleLoader, false, false},
};

// Null for an id that is no flag, which makes the callers hand the property on to
// QVCDisplayObject.
const FlagProperty* FindFlagProperty(u32 id) {
    for (const FlagProperty& f : kFlagProperties)
        if (f.id == id) return &f;
    return nullptr;
}

} // namespace

QVCDisplayObject* SpriteObject::Create() { return new (std::nothrow) SpriteObject; }

QVCClassName& SpriteObject::ClassName() {
    // Made on first use and never deleted, so it stays valid while other static objects are
    // destroyed at exit.
    static auto* name = new QVCClassName;
    return *name;
}

SpriteObject::SpriteObject() { m_CursorName = "Arrow"; }

SpriteObject::~SpriteObject() {
    // The panel's lists hold the sprite without owning it.
    if (auto* panel = dynamic_cast<SpritePanel*>(GetPanel())) panel->ForgetSprite(this);
    ReleaseBitmapNames();
    delete m_Region;
    // Partners forget this sprite: it leaves its leader, and each follower leaves it.
    Follow(nullptr);
    // Runs backwards by index, because Follow takes the follower out of this very list.
    for (i32 i = m_Followers.GetCount(); i-- > 0;)
        if (SpriteObject* follower = m_Followers.GetAt(i); follower->m_Leader == this) follower->Follow(nullptr);
    m_Followers.RemoveAll();
}

i16 SpriteObject::IsClass(const QVCClassName& name) {
    if (ClassName().m_Id >= 0 && name.m_Id == ClassName().m_Id) return 1;
    return QVCDisplayObject::IsClass(name);
}

// ---------------------------------------------------------------------------------------------------------
// Record

i16 SpriteObject::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    // The record has a fixed order, so the reads below must not be moved or left out. On a failure
    // 0 is returned, and what was read up to then stays in the sprite.
    if (stream == nullptr || !QVCDisplayObject::Load(stream, owner, className)) return 0;
    QVCStream& s = *stream;
    ReadI16(s, m_FrameCount);
    // The count becomes the size of m_Loaded below, where a negative number would turn into a huge
    // one.
    if (m_FrameCount < 0) m_FrameCount = 0;
    m_Loaded.assign(static_cast<size_t>(m_FrameCount), 0);
    ReadString(s, m_BaseName);
    ReadPoint(s, m_LoadRange);
    ReadU16BE(s, m_LoadOrder);
    ReadPoint(s, m_StartPosition);
    ReadRect(s, m_ClipTo);
    ReadRect(s, m_Boundary);
    i32 fields[15] = {};
    for (i32& f : fields) ReadI16(s, f);
    m_StartFrame = fields[0];
    m_MsPerFrame = fields[1];
    // The mask drops the upper bits that a negative 16-bit number brings along: -32768 becomes
    // 0x8000, not 0xFFFF8000.
    m_Flags = static_cast<u32>(fields[2]) & 0xFFFF;
    // Depends on m_Flags, so it must follow the line that sets them.
    KeepDragCapture();
    m_FileType = fields[3];
    m_PathType = fields[4];
    m_LinkType = fields[5];
    m_AtEnd = fields[6];
    m_AtBoundary = fields[7];
    m_WhenHit = fields[8];
    m_StateFlags = static_cast<u32>(fields[9]) & 0xFFFF;
    m_Placement = static_cast<u32>(fields[10]) & 0xFFFF;
    m_SpeedX = fields[11];
    m_SpeedY = fields[12];
    m_Loops = fields[13];
    m_EntrySide = fields[14];
    ReadPoint(s, m_HotPoint);
    ReadI16(s, m_LinkId);
    // A start frame outside the sprite falls back to the first. The lower limit of 1 lets index 0
    // stand in a sprite without frames.
    if (m_StartFrame < 0 || m_StartFrame >= std::max(m_FrameCount, 1)) m_StartFrame = 0;
    m_Position = m_StartPosition;
    m_CurrentFrame = m_StartFrame;
    // Scripts change the live fields while the sprite runs; ResetToStart goes back to the values
    // in m_Start.
    m_Start.msPerFrame = m_MsPerFrame;
    m_Start.flags = m_Flags;
    m_Start.stateFlags = m_StateFlags;
    m_Start.pathType = m_PathType;
    m_Start.atEnd = m_AtEnd;
    m_Start.atBoundary = m_AtBoundary;
    m_Start.whenHit = m_WhenHit;
    m_Start.speedX = m_SpeedX;
    m_Start.speedY = m_SpeedY;
    m_Start.loops = m_Loops;

    u16 hasBoundary = 0;
    ReadU16BE(s, hasBoundary);
    if (hasBoundary) {
        auto* region = new (std::nothrow) QVCSpriteBoundary;
        if (region == nullptr) return 0;
        // The region is read into an object of its own and taken over only when it was read whole
        // and has runs. Otherwise m_Region stays null, and moves are held by the m_Boundary
        // rectangle.
        const bool read = QVCSpriteBoundary::Read(s, *region);
        delete m_Region;
        // Cleared at once, since the return after a failed read would otherwise leave a pointer to
        // the deleted region for the destructor.
        m_Region = nullptr;
        if (!read) {
            delete region;
            return 0;
        }
        if (region->m_RunCount == 0 || region->m_Runs == nullptr) delete region;
        else m_Region = region;
    }
    m_Start.zOrder = GetZOrder();

    i32 count = 0;
    ReadI16(s, count);
    m_Path.clear();
    for (i32 i = 0; i < count; ++i) {
        QVCPoint p;
        ReadPoint(s, p);
        // Checked for each point, so that a damaged count cannot fill the path with points that
        // the stream does not hold. A negative count reads none.
        if (s.HadShortRead()) return 0;
        m_Path.push_back(p);
    }
    ReadI16(s, count);
    for (i32 i = 0; i < count; ++i) {
        if (s.HadShortRead()) return 0;
        auto* block = new (std::nothrow) QVCScriptBlock;
        if (block == nullptr) return 0;
        // The block belongs to this loop until Add has accepted it, so a failed read or Add must
        // delete it here.
        if (!block->Read(s, this) || !m_Handlers.Add(block)) {
            delete block;
            return 0;
        }
    }
    return s.HadShortRead() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------------------
// Frames

QVCString SpriteObject::MakeFrameName(i32 number) const {
    // Filled from the right with leading zeros: 12 gives 0012. There is room for four digits, so
    // 12345 would give 2345.
    char digits[5] = "0000";
    u32 n = static_cast<u32>(number < 0 ? 0 : number);
    for (int i = 3; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    QVCString name;
    // File types 1 and 2 put a mark before the name: frame 7 of a type 1 sprite with the base name
    // Ball is ~Ball0007.
    if (m_FileType == 1) name = "~";
    else if (m_FileType == 2) name = "@";
    name += m_BaseName;
    name += digits;
    return name;
}

// An index outside the list counts as not loaded.
u16 SpriteObject::IsFrameLoaded(i32 index) const {
    return index >= 0 && index < static_cast<i32>(m_Loaded.size()) ? m_Loaded[static_cast<size_t>(index)] : 0;
}

// Null when no frame is chosen or its bitmap is not loaded, so callers need only one test.
const QVCDibHandle* SpriteObject::CurrentBitmap() const {
    if (m_CurrentBitmap < 0 || m_CurrentBitmap >= static_cast<i32>(m_Frames.size())) return nullptr;
    const QVCDibHandle* dib = &m_Frames[static_cast<size_t>(m_CurrentBitmap)];
    return Drawing().IsDibLoaded(dib) ? dib : nullptr;
}

// Loads one bitmap into its slot; the caller sets the mark in m_Loaded. File type 3 keeps all
// frames in a single bitmap, in slot 0 under the plain base name, while the others have one bitmap
// per frame, numbered from 1. quiet leaves it to the caller to report a failure.
u16 SpriteObject::LoadFrameBitmap(i32 index, u16 quiet) {
    const size_t slot = m_FileType == 3 ? 0 : static_cast<size_t>(index);
    // Also refuses a negative index, which the cast has turned into a very large number.
    if (slot >= m_Frames.size()) return 0;
    const QVCString name = m_FileType == 3 ? m_BaseName : MakeFrameName(index + 1);
    LoadBitmap(&m_Frames[slot], name, 0);
    if (!Drawing().IsDibLoaded(&m_Frames[slot])) {
        if (!quiet) ReportMessageId(kMessageNoBitmap, name);
        return 0;
    }
    return 1;
}

void SpriteObject::ReleaseFrame(i32 index) {
    const size_t slot = m_FileType == 3 ? 0 : static_cast<size_t>(index);
    if (slot < m_Frames.size()) Drawing().ClearDib(&m_Frames[slot]);
    if (index >= 0 && index < static_cast<i32>(m_Loaded.size())) m_Loaded[static_cast<size_t>(index)] = 0;
}

namespace {

// The index of a range's first frame number (1 the first frame); below the first frame, the first.
i32 FirstFrameIndex(i32 first) {
    return first > 0 ? first - 1 : 0;
}

// The index of a range's last frame number; none, or past the frames, is the last frame.
i32 LastFrameIndex(i32 last, i32 count) {
    // With 10 frames, a last number of 4 gives index 3, while 0, -1 and 12 all give 9.
    return last > 0 && last <= count ? last - 1 : count - 1;
}

} // namespace

// Loads the frames from number first to number last, counted from 1; -1 for both loads nothing and
// succeeds. It stops with 0 at the first frame that cannot be had, and frames loaded before that
// stay loaded.
u16 SpriteObject::LoadSpriteFrames(i32 first, i32 last) {
    if (first == -1 && last == -1) return 1;
    // An idler sprite loads without the busy sign. Each BeginBusy needs its EndBusy, so every
    // return after one must call it.
    const bool busy = !TestFlag(kSpriteIdler);
    if (m_FileType == 3) {
        if (busy) Product().BeginBusy();
        const u16 ok = LoadFrameBitmap(0, 0);
        // One bitmap holds all the frames, so they all count as loaded together.
        if (ok) std::fill(m_Loaded.begin(), m_Loaded.end(), u16(1));
        if (busy) Product().EndBusy();
        return ok;
    }
    if (m_FrameCount <= 0) return 1;
    const i32 a = FirstFrameIndex(first), b = LastFrameIndex(last, m_FrameCount);
    if (busy) Product().BeginBusy();
    bool retried = false;
    for (i32 i = a; i <= b; ++i) {
        if (IsFrameLoaded(i)) continue;
        const QVCString name = MakeFrameName(i + 1);
        // Loaded quietly, because a first failure may still be put right below; the message comes
        // only when the frame is given up.
        if (!LoadFrameBitmap(i, 1)) {
            // Room is made once per call. If a later frame fails as well, nothing outside the
            // range is left to release, and the call ends with 0.
            if (!retried) {
                // Room for the range: the frames outside it go, then the frame is tried once more.
                retried = true;
                for (i32 k = 0; k < m_FrameCount; ++k)
                    if ((k < a || k > b) && IsFrameLoaded(k)) ReleaseFrame(k);
                if (LoadFrameBitmap(i, 1)) {
                    m_Loaded[static_cast<size_t>(i)] = 1;
                    continue;
                }
            }
            ReportMessageId(kMessageNoBitmap, name);
            if (busy) Product().EndBusy();
            return 0;
        }
        m_Loaded[static_cast<size_t>(i)] = 1;
    }
    if (busy) Product().EndBusy();
    return 1;
}

u16 SpriteObject::UnloadSpriteFrames(i32 first, i32 last) {
    if (m_FileType == 3) {
        ReleaseFrame(0);
        // ReleaseFrame clears the mark of one index only, but with the shared bitmap gone no frame
        // is loaded any more.
        std::fill(m_Loaded.begin(), m_Loaded.end(), u16(0));
        return 1;
    }
    const i32 a = FirstFrameIndex(first), b = LastFrameIndex(last, m_FrameCount);
    for (i32 i = a; i <= b; ++i)
        if (IsFrameLoaded(i)) ReleaseFrame(i);
    return 1;
}

// Loads at most one missing frame per call, searching from the current frame in the order of
// m_LoadOrder: 1 downwards, 2 to both sides, otherwise upwards. When nothing is missing or the
// load fails, the sprite leaves the panel's idle list.
void SpriteObject::IdleLoadFrame() {
    if (!TestFlag(kSpriteIdleLoader)) return;
    auto* panel = dynamic_cast<SpritePanel*>(GetPanel());
    const i32 n = m_FrameCount;
    i32 found = -1;
    const i32 c = std::clamp(m_CurrentFrame, 0, std::max(n - 1, 0));
    for (i32 k = 0; k < n && found < 0; ++k) {
        i32 i = 0;
        if (m_LoadOrder == 1) {
            // The remainder of a negative number is negative in C++, so n is added and the
            // remainder taken again: c 1, k 3 and n 5 give -2 and then 3.
            i = ((c - k) % n + n) % n;
        } else if (m_LoadOrder == 2) {
            // Below, above, at growing distances.
            const i32 distance = (k + 1) / 2;
            // k from 0 to 4 gives c, c - 1, c + 1, c - 2, c + 2.
            i = k % 2 ? c - distance : c + distance;
            i = ((i % n) + n) % n;
        } else {
            // Wraps past the last frame: c 3 of 5 frames gives 3, 4, 0, 1, 2.
            i = (c + k) % n;
        }
        if (!IsFrameLoaded(i)) found = i;
    }
    if (m_LoadOrder == 2 && found < 0) {
        for (i32 i = 0; i < n && found < 0; ++i)
            if (!IsFrameLoaded(i)) found = i;
    }
    if (found < 0 || m_FileType == 3 || !LoadFrameBitmap(found, 1)) {
        if (panel) panel->RemoveIdleLoader(this);
        return;
    }
    m_Loaded[static_cast<size_t>(found)] = 1;
}

// Gives back the bitmaps of all frames but the current one and tells whether there were any to
// release. ShowCurrentFrame loads a frame again when its turn comes. File type 3 has a single
// bitmap, which is in use, so nothing is released.
u16 SpriteObject::UnloadHiddenFrames() {
    if (!TestFlag(kSpriteIdleLoader) || m_FileType == 3) return 0;
    u16 released = 0;
    for (i32 i = 0; i < m_FrameCount; ++i)
        if (i != m_CurrentFrame && IsFrameLoaded(i)) {
            ReleaseFrame(i);
            released = 1;
        }
    return released;
}

i16 SpriteObject::ReleaseBitmapNames() {
    // 1 and -1 stand for the first and the last frame. This clears the marks in m_Loaded; the loop
    // after it clears each slot, whether marked or not, before the list goes.
    UnloadSpriteFrames(1, -1);
    for (QVCDibHandle& dib : m_Frames) Drawing().ClearDib(&dib);
    m_Frames.clear();
    m_CurrentBitmap = -1;
    return QVCDisplayObject::ReleaseBitmapNames();
}

// Works out m_Rect from the anchor m_Position and the size. The size comes from the bitmap;
// without one, or with file type 3, whose bitmap is larger than a frame, the present rectangle
// keeps its size.
void SpriteObject::PlaceRect(const QVCDibHandle* bitmap) {
    i32 w = WidthOf(m_Rect), h = HeightOf(m_Rect);
    QVCDibBits bits;
    if (m_FileType != 3 && bitmap && Drawing().GetDibBits(bitmap, &bits)) {
        w = bits.m_Width;
        // A bitmap stored from the top row down has a negative height.
        h = bits.m_Height < 0 ? -bits.m_Height : bits.m_Height;
    }
    QVCRect r;
    // With bit 1 the anchor is the left edge, otherwise the right one: position 100 and width 30
    // give 100 to 130 or 70 to 100. Bit 2 decides the same for top and bottom.
    if (m_Placement & 1) {
        r.left = m_Position.x;
        r.right = SumI32(r.left, w);
    } else {
        r.right = m_Position.x;
        r.left = SumI32(r.right, -i64(w));
    }
    if (m_Placement & 2) {
        r.top = m_Position.y;
        r.bottom = SumI32(r.top, h);
    } else {
        r.bottom = m_Position.y;
        r.top = SumI32(r.bottom, -i64(h));
    }
    m_Rect = r;
}

// Makes the current frame the one to draw: loads it when needed, moves the sprite along a type 2
// path and places the rectangle. It neither redraws nor fires events; ShowFrame does that around
// it.
void SpriteObject::ShowCurrentFrame() {
    if (m_FrameCount <= 0 && m_FileType != 3) {
        m_CurrentBitmap = -1;
        PlaceRect(nullptr);
        return;
    }
    if (m_FileType == 3) {
        if (!IsFrameLoaded(0)) LoadSpriteFrames(1, 1);
        m_CurrentBitmap = m_Frames.empty() ? -1 : 0;
    } else {
        // The frame count may have shrunk since the frame was set, and the index is used on the
        // lists below.
        m_CurrentFrame = std::clamp(m_CurrentFrame, 0, m_FrameCount - 1);
        if (!IsFrameLoaded(m_CurrentFrame)) LoadSpriteFrames(m_CurrentFrame + 1, m_CurrentFrame + 1);
        m_CurrentBitmap = m_CurrentFrame < static_cast<i32>(m_Frames.size()) ? m_CurrentFrame : -1;
    }
    // A type 2 path has one step per frame, measured from m_PathOrigin and not from the frame
    // before, so frames can be shown in any order.
    if (m_PathType == 2 && m_CurrentFrame < static_cast<i32>(m_Path.size())) {
        const QVCPoint& step = m_Path[static_cast<size_t>(m_CurrentFrame)];
        m_Position = QVCPoint(SumI32(m_PathOrigin.x, step.x), SumI32(m_PathOrigin.y, step.y));
        // In a loop the last frame shifts the origin, so that the next round goes on from there:
        // steps 0, 10, 20 from origin 0 run on with 20, 30, 40. A point beyond the number of
        // frames gives the shift instead; with 25 as that point the next round starts at 25.
        if (m_AtEnd == 1 && m_CurrentFrame == m_FrameCount - 1) {
            if (static_cast<i32>(m_Path.size()) == m_FrameCount + 1) {
                const QVCPoint& extra = m_Path[static_cast<size_t>(m_FrameCount)];
                m_PathOrigin = QVCPoint(SumI32(m_PathOrigin.x, extra.x), SumI32(m_PathOrigin.y, extra.y));
            } else {
                m_PathOrigin = m_Position;
            }
        }
    }
    PlaceRect(CurrentBitmap());
}

// The panel's area in its own coordinates, which start at 0, 0. Empty when the sprite has no
// panel.
QVCRect SpriteObject::PanelArea() const {
    QVCPanelObject* panel = GetPanel();
    if (panel == nullptr) return QVCRect();
    const QVCRect r = panel->GetRect();
    return QVCRect(0, 0, WidthOf(r), HeightOf(r));
}

// Makes a loaded sprite ready, and does so anew when the frame count is changed. The old bitmaps
// go first, then the lists get their size, and only then are frames loaded, because
// LoadFrameBitmap refuses a slot that m_Frames does not have.
i16 SpriteObject::Prepare() {
    m_Start.zOrder = GetZOrder();
    ReleaseBitmapNames();
    if (m_FrameCount < 0) m_FrameCount = 0;
    m_Loaded.resize(static_cast<size_t>(m_FrameCount), 0);
    const size_t bitmaps = m_FileType == 3 ? 1 : static_cast<size_t>(m_FrameCount);
    m_Frames.assign(bitmaps, QVCDibHandle());
    // The load range is kept in a point: x is the first frame number, y the last.
    if (!LoadSpriteFrames(m_LoadRange.x, m_LoadRange.y)) return 0;
    m_PathOrigin = m_StartPosition;
    if (TestFlag(kSpriteIdleLoader)) {
        // The range 0, -1 means all frames; they have just been loaded, so nothing is left for the
        // idle loader.
        if (m_LoadRange == QVCPoint(0, -1)) m_Flags &= ~kSpriteIdleLoader;
        else if (auto* panel = dynamic_cast<SpritePanel*>(GetPanel())) panel->AddIdleLoader(this);
    }
    // A current frame outside the load range is not fetched yet, but the sprite still gets its
    // rectangle.
    if (IsFrameLoaded(m_CurrentFrame)) ShowCurrentFrame();
    else PlaceRect(nullptr);
    // An empty rectangle stands for the whole panel.
    if (m_ClipTo.IsEmpty()) m_ClipTo = PanelArea();
    if (m_Boundary.IsEmpty()) m_Boundary = PanelArea();
    // With bit 2 the partner follows this sprite, with bit 1 this sprite follows the partner. The
    // answers are not looked at, so a partner that cannot be found does not make the preparation
    // fail.
    if (m_LinkType & 2) AddFollower(m_LinkId, 1, 1);
    else if (m_LinkType & 1) SetLeader(m_LinkId, 1, 1);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing and hit testing

i16 SpriteObject::Draw(QVCSlate* slate, const QVCRect* area) {
    if (!TestStateFlag(kSpriteEnabled) || !TestStateFlag(kSpriteRunning) || !TestStateFlag(kSpriteVisible) ||
        !IsVisible())
        return 1;
    // A finished sprite disappears, except with end behaviour 3, which holds its end frame.
    if (TestStateFlag(kSpriteFinished) && m_AtEnd != 3) return 1;
    // The frame may not be loaded yet, or may have been released, so it is fetched when it is
    // needed.
    if (CurrentBitmap() == nullptr) ShowCurrentFrame();
    const QVCDibHandle* bitmap = CurrentBitmap();
    if (bitmap == nullptr) return 1;
    // What is drawn is the common part of the area asked for, the sprite's rectangle and the clip
    // rectangle.
    QVCRect limited = area ? *area : m_Rect;
    limited.Intersect(m_Rect);
    if (!m_ClipTo.IsEmpty()) limited.Intersect(m_ClipTo);
    if (limited.IsEmpty()) return 1;
    // What was cut off on the left and at the top is skipped in the bitmap too: a sprite at 100
    // drawn from 110 starts at column 10.
    QVCPoint source(limited.left - m_Rect.left, limited.top - m_Rect.top);
    // With file type 3 the frames lie below one another: at a height of 40, frame index 3 starts
    // at row 120.
    if (m_FileType == 3) source.y = SumI32(source.y, i64(HeightOf(m_Rect)) * m_CurrentFrame);
    return Drawing().DrawBitmap(slate, limited, source, bitmap, TestFlag(kSpriteTransparent) ? 1 : 0);
}

i16 SpriteObject::HitTest(const QVCPoint* point) {
    if (!TestStateFlag(kSpriteEnabled) || !TestStateFlag(kSpriteActive) || !TestFlag(kSpriteMouseInteractive))
        return 0;
    if (point == nullptr || !QVCDisplayObject::HitTest(point)) return 0;
    const QVCDibHandle* bitmap = CurrentBitmap();
    if (bitmap == nullptr) return 0;
    // A sprite being dragged is hit on its transparent pixels too, as is one drawn without
    // transparency at all.
    if (TestStateFlag(kSpriteCaptured) || !TestFlag(kSpriteTransparent)) return 1;
    QVCPoint p = *point;
    // Moves the point down to the current frame within the shared bitmap, as Draw does with its
    // source.
    if (m_FileType == 3) p.y = SumI32(p.y, i64(HeightOf(m_Rect)) * m_CurrentFrame);
    return HitTestBitmapPixel(bitmap, &p) ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------------------
// Lifecycle

u16 SpriteObject::FireEvent(i32 event, i32 sides, SpriteObject* other) {
    return m_Handlers.FireScriptEvent(event, this, sides, other);
}

void SpriteObject::Invalidate(u32 flags, const QVCRect& oldRect, const QVCRect& newRect) {
    if (m_Notifier) m_Notifier->Notify(this, flags, oldRect, newRect);
}

void SpriteObject::DrawPanelPending() {
    if (auto* panel = dynamic_cast<SpritePanel*>(GetPanel())) panel->DrawPending();
}

// Puts the sprite at its start position and sets its clocks from tick. The start event fires only
// after the sprite is placed and marked as running, so its script finds it ready. A sprite that is
// not enabled returns 0 and stays as it is.
u16 SpriteObject::Start(u32 tick) {
    if (!TestStateFlag(kSpriteEnabled)) return 0;
    m_StateFlags &= ~kSpriteFinished;
    m_Position = m_StartPosition;
    if (m_PathType == 2 && m_CurrentFrame >= 0 && m_CurrentFrame < static_cast<i32>(m_Path.size())) {
        const QVCPoint& step = m_Path[static_cast<size_t>(m_CurrentFrame)];
        m_Position = QVCPoint(SumI32(m_Position.x, step.x), SumI32(m_Position.y, step.y));
    }
    // The first round counts as 1; CountLoop adds one for each further round.
    m_LoopCounter = 1;
    m_PathOrigin = m_StartPosition;
    m_Visible = 1;
    m_StateFlags |= kSpriteRunning;
    m_StartTick = tick;
    // The first change comes after a full frame time, so the opening frame is shown as long as the
    // others.
    if (m_MsPerFrame != 0) m_NextFrame = tick + static_cast<u32>(m_MsPerFrame);
    if (TestFlag(kSpritePathed) && m_PathType == 1) {
        m_LastMoveX = m_LastMoveY = tick;
        m_NextMove = tick + static_cast<u32>(MoveInterval());
    }
    PlaceRect(CurrentBitmap());
    FireEvent(kSpriteEventStart);
    Invalidate(kRedrawNew, m_Rect, m_Rect);
    return 1;
}

// The order matters: the stop event fires while the sprite still has its live values, the present
// place is invalidated before the reset moves the rectangle, and the state flags are changed last
// because the reset overwrites them.
void SpriteObject::Stop() {
    FireEvent(kSpriteEventStop);
    m_Visible = 0;
    Invalidate(kRedrawNew, m_Rect, m_Rect);
    ResetToStart();
    m_StateFlags &= ~kSpriteRunning;
    m_StateFlags |= kSpriteFinished;
}

void SpriteObject::ResetToStart() {
    m_MsPerFrame = m_Start.msPerFrame;
    m_Flags = m_Start.flags;
    KeepDragCapture();
    // Replaces all state bits at once, including running and finished, so a caller that wants
    // other values must set them after this call.
    m_StateFlags = m_Start.stateFlags;
    m_SpeedX = m_Start.speedX;
    m_SpeedY = m_Start.speedY;
    m_Loops = m_Start.loops;
    m_PathType = m_Start.pathType;
    m_LinkType = m_Start.linkType;
    m_AtEnd = m_Start.atEnd;
    m_AtBoundary = m_Start.atBoundary;
    m_WhenHit = m_Start.whenHit;
    m_Position = m_StartPosition;
    m_PathOrigin = m_StartPosition;
    // 0 lets Step start the axis clocks afresh at its next move.
    m_LastMoveX = m_LastMoveY = 0;
    m_CurrentFrame = m_StartFrame;
    // Comes last, since it works from the frame, path type, position and origin set above.
    ShowCurrentFrame();
}

void SpriteObject::KeepDragCapture() {
    // A draggable sprite captures the mouse itself, so that its release reaches it wherever it happens.
    if (m_Flags & kSpriteDraggable) SetStyle(kStyleOwnCapture);
}

void SpriteObject::SetFlag(u32 bits, u16 on) {
    if (on) m_Flags |= bits;
    else m_Flags &= ~bits;
    // Time that passed while the path was off must not count as movement, so the clocks start
    // anew.
    if ((bits & kSpritePathed) && on) m_LastMoveX = m_LastMoveY = 0;
    // The capture style follows the draggable flag in both directions.
    if (bits & kSpriteDraggable) {
        if (on) SetStyle(kStyleOwnCapture);
        else ClearStyle(kStyleOwnCapture);
    }
}

// Sets or clears state bits and carries out what the change means: a redraw for visible, Start or
// Stop for enabled, taking or releasing the mouse for captured. Writing a value that is already
// there does nothing, so enabling twice does not restart the sprite.
void SpriteObject::SetStateFlag(u32 bits, u16 on) {
    const u32 before = m_StateFlags;
    if (on) m_StateFlags |= bits;
    else m_StateFlags &= ~bits;
    const u32 changed = before ^ m_StateFlags;
    if (changed == 0) return;
    if (changed & kSpriteVisible) Invalidate(kRedrawNew, m_Rect, m_Rect);
    if (changed & kSpriteEnabled) {
        if (m_StateFlags & kSpriteEnabled) {
            Start(ScriptTickCount());
        } else {
            Stop();
            // The start values that the stop restores must not enable again what was just disabled.
            m_StateFlags &= ~kSpriteEnabled;
        }
    }
    if (changed & kSpriteCaptured) {
        QVCPanelObject* panel = GetPanel();
        if (m_StateFlags & kSpriteCaptured) {
            if (panel) {
                panel->SetCaptureObject(this);
                QVCPoint mouse;
                panel->GetCursorPos(&mouse);
                // Keeping the distance between mouse and anchor stops the sprite from jumping when
                // the drag begins: mouse 120 and position 100 give 20, which OnMouseMove takes off
                // again.
                m_GrabOffset =
                    QVCPoint(SumI32(mouse.x, -i64(m_Position.x)), SumI32(mouse.y, -i64(m_Position.y)));
            }
        } else {
            // The panel's capture is cleared only when this sprite holds it, as another object may
            // have taken it since.
            if (panel && panel->GetCaptureObject() == this) panel->ClearCaptureObject();
            Product().ReleaseMouseCapture();
        }
    }
}

u16 SpriteObject::SetCurrentFrame(i32 n) {
    // The number counts from 1. The wider type keeps the subtraction from overflowing for the
    // lowest number.
    i64 index = i64{n} - 1;
    // A looping sprite may be sent one frame past either end: of 5 frames, number 6 on the last
    // gives the first, and number 0 on the first gives the last. Other numbers outside the range
    // are refused.
    if (m_AtEnd == 1 && m_FrameCount > 0) {
        if (index == -1 && m_CurrentFrame == 0) index = m_FrameCount - 1;
        else if (index == m_CurrentFrame + 1 && m_CurrentFrame == m_FrameCount - 1) index = 0;
    }
    if (index < 0 || index >= m_FrameCount) return 0;
    m_CurrentFrame = static_cast<i32>(index);
    ShowFrame();
    return 1;
}

// Reads pairs of whole numbers and adds them to m_Path, up to the end of the text or the first x
// that is no number. Returns the number of pairs, or 0 when an x has no valid y.
i32 SpriteObject::ParsePathPoints(const QVCString& text) {
    QVCString rest = text;
    i32 pairs = 0;
    for (;;) {
        QVCString x, y;
        if (!NextToken(x, rest) || !IsIntegerText(x)) return pairs;
        if (!NextToken(y, rest) || !IsIntegerText(y)) return 0;
        m_Path.push_back(QVCPoint(std::atoi(x.GetBuffer()), std::atoi(y.GetBuffer())));
        ++pairs;
    }
}

// Turns frames per second into milliseconds per frame: 15 gives 66, and 0 switches the timing off.
// Rates above 40 count as 40, so a frame lasts at least 25 ms. A negative rate is refused and the
// old value kept.
u16 SpriteObject::SetFrameRate(i32 value, i32* msPerFrame) {
    if (value < 0) return 0;
    if (value == 0) {
        *msPerFrame = 0;
        return 1;
    }
    *msPerFrame = 1000 / std::min(value, 40);
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Properties

u32 SpriteObject::GetPropertyInfo(u32 id, u32* labelId) {
    u32 kind = kPropertyNone;
    // Flags from the table count as logical properties; the switch below then sets the kind for
    // the ids it names.
    if (FindFlagProperty(id) && id != kPropVisible && id != kPropTransparent) kind = kPropertyBool;
    switch (id) {
    case kPropFile: case kPropPosition: case kPropLoadFrames: case kPropBoundary: case kPropClipTo:
    case kPropPoints: case kPropStartPosition: case kPropHotPoint: case 96: case 97:
        kind = kPropertyString;
        break;
    case kPropOnClick:
        kind = kPropertyMethod;
        break;
    case kPropTransparent: case kPropVisible:
        kind = kPropertyBool;
        break;
    case kPropRight: case kPropBottom: case kPropRunningTime: case kPropFileType: case kPropMsPerFrame:
    case kPropLoadOrder:
        kind = kPropertyInt;
        break;
    default:
        if (id >= kPropStartFrame && id <= kPropStartLoops) kind = kPropertyInt;
        if (id == kPropCurrentFrame) kind = kPropertyInt;
        if (id >= kPropFirstHandler && id <= kPropLastHandler) kind = kPropertyMethod;
    }
    if (kind == kPropertyNone) return QVCDisplayObject::GetPropertyInfo(id, labelId);
    // The ids a sprite shares with other display objects keep their labels; its own have none.
    const bool shared = id == kPropFile || id == kPropOnClick || id == kPropTransparent || id == kPropVisible;
    // The label number is the id plus 1299: id 24 gives 1323.
    if (labelId) *labelId = shared ? 1299 + id : 0;
    return kind;
}

i16 SpriteObject::GetIntProperty(u32 id, i32* out) {
    if (out == nullptr) return kRefused;
    // The division back is rounded, so a rate does not always read as it was set: 36 is kept as 27
    // ms and reads as 37.
    const auto rate = [](i32 ms) { return ms == 0 ? 0 : 1000 / ms; };
    switch (id) {
    // Scripts count frames from 1, the fields from 0.
    case kPropStartFrame: *out = m_StartFrame + 1; return 0;
    case kPropFrameCount: *out = m_FrameCount; return 0;
    case kPropFrameRate: *out = rate(m_MsPerFrame); return 0;
    case kPropPathType: *out = m_PathType; return 0;
    case kPropLinkType: *out = m_LinkType; return 0;
    case kPropAtEnd: *out = m_AtEnd; return 0;
    case kPropAtBoundary: *out = m_AtBoundary; return 0;
    case kPropWhenHit: *out = m_WhenHit; return 0;
    case kPropRight: *out = m_Rect.right; return 0;
    case kPropBottom: *out = m_Rect.bottom; return 0;
    case kPropSpeedX: *out = m_SpeedX; return 0;
    case kPropSpeedY: *out = m_SpeedY; return 0;
    case kPropLoops: *out = m_Loops; return 0;
    case kPropStartFrameRate: *out = rate(m_Start.msPerFrame); return 0;
    case kPropStartPathType: *out = m_Start.pathType; return 0;
    case kPropStartLinkType: *out = m_Start.linkType; return 0;
    case kPropStartAtEnd: *out = m_Start.atEnd; return 0;
    case kPropStartAtBoundary: *out = m_Start.atBoundary; return 0;
    case kPropStartWhenHit: *out = m_Start.whenHit; return 0;
    case kPropStartZOrder: *out = m_Start.zOrder; return 0;
    case kPropStartSpeedX: *out = m_Start.speedX; return 0;
    case kPropStartSpeedY: *out = m_Start.speedY; return 0;
    case kPropStartLoops: *out = m_Start.loops; return 0;
    case kPropCurrentFrame: *out = m_CurrentFrame + 1; return 0;
    // In tenths of a second: 2500 ms since the start read as 25.
    case kPropRunningTime: *out = static_cast<i32>((ScriptTickCount() - m_StartTick) / 100); return 0;
    case kPropFileType: *out = m_FileType; return 0;
    case kPropMsPerFrame: *out = m_MsPerFrame; return 0;
    case kPropLoadOrder: *out = m_LoadOrder; return 0;
    default: return QVCDisplayObject::GetIntProperty(id, out);
    }
}

i16 SpriteObject::SetIntProperty(u32 id, i32 value) {
    // Sets one edge by moving the whole sprite; its size stays. The edge is first turned into the
    // anchor: a right edge of 200 for a sprite 30 wide and anchored on the left moves it to 170.
    const auto moveEdge = [&](bool horizontal, bool leadingEdge) {
        const u32 bit = horizontal ? 1 : 2;
        const i32 size = horizontal ? WidthOf(m_Rect) : HeightOf(m_Rect);
        // The anchor is the leading edge when the placement bit is set, else the trailing one.
        const bool anchorLeading = (m_Placement & bit) != 0;
        i32 anchor = value;
        if (leadingEdge && !anchorLeading) anchor = SumI32(value, size);
        if (!leadingEdge && anchorLeading) anchor = SumI32(value, -i64(size));
        // Going through MoveTo brings in boundary, events and followers. It also means that a
        // sprite that is not running stays where it is, although the answer is 0.
        MoveTo(horizontal ? anchor : m_Position.x, horizontal ? m_Position.y : anchor, 1);
        return i16(0);
    };
    switch (id) {
    case kPropLeft: return moveEdge(true, true);
    case kPropTop: return moveEdge(false, true);
    case kPropRight: return moveEdge(true, false);
    case kPropBottom: return moveEdge(false, false);
    case kPropStartFrame:
        if (value < 1 || value > m_FrameCount) return kRefused;
        m_StartFrame = value - 1;
        return 0;
    case kPropFrameCount:
        // The same count returns early, because Prepare would release and reload the bitmaps.
        if (value == m_FrameCount) return 0;
        // 0x7FFF is the most a signed 16-bit number, as Load reads the count, can hold.
        if (value < 0 || value > 0x7FFF) return kRefused;
        m_FrameCount = value;
        m_Loaded.assign(static_cast<size_t>(value), 0);
        return Prepare() ? 0 : kRefused;
    case kPropFrameRate: return SetFrameRate(value, &m_MsPerFrame) ? 0 : kRefused;
    case kPropStartFrameRate: return SetFrameRate(value, &m_Start.msPerFrame) ? 0 : kRefused;
    case kPropPathType: m_PathType = value; return 0;
    case kPropLinkType: m_LinkType = value; return 0;
    case kPropAtEnd: m_AtEnd = value; return 0;
    case kPropAtBoundary: m_AtBoundary = value; return 0;
    case kPropWhenHit: m_WhenHit = value; return 0;
    case kPropSpeedX: m_SpeedX = value; return 0;
    case kPropSpeedY: m_SpeedY = value; return 0;
    case kPropLoops: m_Loops = value; return 0;
    case kPropStartPathType: m_Start.pathType = value; return 0;
    case kPropStartLinkType: m_Start.linkType = value; return 0;
    case kPropStartAtEnd: m_Start.atEnd = value; return 0;
    case kPropStartAtBoundary: m_Start.atBoundary = value; return 0;
    case kPropStartWhenHit: m_Start.whenHit = value; return 0;
    case kPropStartZOrder: m_Start.zOrder = value; return 0;
    case kPropStartSpeedX: m_Start.speedX = value; return 0;
    case kPropStartSpeedY: m_Start.speedY = value; return 0;
    case kPropStartLoops: m_Start.loops = value; return 0;
    case kPropCurrentFrame: return SetCurrentFrame(value) ? 0 : kRefused;
    case kPropRunningTime: case kPropFileType: return kReadOnly;
    // Lower values become 25 ms, the same shortest frame time that SetFrameRate allows. Thus 0
    // does not switch the timing off here, as it does for the frame rate.
    case kPropMsPerFrame: m_MsPerFrame = std::max(value, 25); return 0;
    case kPropLoadOrder:
        if (value < 0 || value > 2) return kRefused;
        m_LoadOrder = static_cast<u16>(value);
        return 0;
    default: return QVCDisplayObject::SetIntProperty(id, value);
    }
}

i16 SpriteObject::GetBoolProperty(u32 id, u16* out) {
    const FlagProperty* f = FindFlagProperty(id);
    if (f == nullptr) return QVCDisplayObject::GetBoolProperty(id, out);
    if (out == nullptr) return kRefused;
    *out = f->state ? TestStateFlag(f->bit) : TestFlag(f->bit);
    return 0;
}

i16 SpriteObject::SetBoolProperty(u32 id, u16 value) {
    const FlagProperty* f = FindFlagProperty(id);
    if (f == nullptr) return QVCDisplayObject::SetBoolProperty(id, value);
    // The setters are used instead of changing the bits directly, since they also start, stop,
    // capture or set the style.
    if (f->state) SetStateFlag(f->bit, value);
    else SetFlag(f->bit, value);
    if (f->invalidates) Invalidate(kRedrawNew, m_Rect, m_Rect);
    return 0;
}

i16 SpriteObject::GetStringProperty(u32 id, QVCString* out) {
    if (out == nullptr) return kRefused;
    switch (id) {
    case kPropFile: *out = m_BaseName; return 0;
    case kPropPosition: *out = PointToText(m_Position); return 0;
    case kPropLoadFrames: *out = PointToText(m_LoadRange); return 0;
    case kPropBoundary: *out = RectToText(m_Boundary); return 0;
    case kPropClipTo: *out = RectToText(m_ClipTo); return 0;
    case kPropPoints: *out = PointListToText(m_Path.data(), static_cast<i32>(m_Path.size())); return 0;
    case kPropStartPosition: *out = PointToText(m_StartPosition); return 0;
    case kPropHotPoint: *out = PointToText(m_HotPoint); return 0;
    default: return QVCDisplayObject::GetStringProperty(id, out);
    }
}

i16 SpriteObject::SetStringProperty(u32 id, const QVCString* value) {
    if (value == nullptr) return kRefused;
    switch (id) {
    case kPropFile: return kFileFixed;
    case kPropPosition: {
        const QVCPoint p = TextToPoint(*value);
        // MoveTo applies the boundary behaviour, so the sprite may end up elsewhere than the text
        // says.
        MoveTo(p.x, p.y, 1);
        return 0;
    }
    case kPropLoadFrames: m_LoadRange = TextToPoint(*value); return 0;
    // Taken as it is, without the comparison with the panel that SetBoundary makes.
    case kPropBoundary: m_Boundary = TextToRect(*value); return 0;
    case kPropClipTo: m_ClipTo = TextToRect(*value); return 0;
    case kPropPoints: return ParsePathPoints(*value) == m_FrameCount ? 0 : kRefused;
    // Changes only the value for the next start or reset; unlike SetStartPosition it does not move
    // a sprite that is not enabled.
    case kPropStartPosition: m_StartPosition = TextToPoint(*value); return 0;
    case kPropHotPoint: {
        const QVCPoint p = TextToPoint(*value);
        const bool inside = m_Region ? m_Region->HitTest(&p) != 0 : m_Boundary.Contains(p);
        if (!inside) return kRefused;
        m_HotPoint = p;
        return 0;
    }
    default: return QVCDisplayObject::SetStringProperty(id, value);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Mouse

i16 SpriteObject::OnMouseEnter() {
    // The sprite's script hears of the mouse before the base class does its own handling; leaving
    // works the same way.
    FireEvent(kSpriteEventRollOn);
    return QVCDisplayObject::OnMouseEnter();
}

i16 SpriteObject::OnMouseLeave() {
    FireEvent(kSpriteEventRollOff);
    return QVCDisplayObject::OnMouseLeave();
}
