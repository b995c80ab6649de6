#pragma once

#include "engine/display_object.h"

#include <vector>

// "ScrollingThing": a range and a position within it that other objects scroll; it can follow a partner,
// taking its range, page size and position. Derived scroll bars set the pixel span the range maps onto.
class QVCScrollingThing : public QVCDisplayObject {
public:
    QVCScrollingThing();
    ~QVCScrollingThing() override;

    i16 Prepare() override { return 1; }
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 Draw(QVCSlate* /*slate*/, const QVCRect* /*area*/) override { return 1; }
    i16 OnClick(const QVCPoint* point, u16 flags) override;
    i16 Open() override;

    virtual void SetRange(i32 minimum, i32 maximum);
    virtual void SetRangeB(i32 minimum, i32 maximum) { SetRange(minimum, maximum); }
    virtual void GetRange(i32* minimum, i32* maximum);
    virtual void GetRangeB(i32* minimum, i32* maximum) { GetRange(minimum, maximum); }
    virtual void ScrollTo(i32 value);
    virtual void SetPosition(i32 value) { ScrollTo(value); }
    virtual void Home() { ScrollTo(m_Minimum); }
    virtual void End() { ScrollTo(m_Maximum); }
    virtual void LineUp() { ScrollTo(Step(-1)); }
    virtual void LineDown() { ScrollTo(Step(1)); }
    virtual void PageUp() { ScrollTo(Step(-static_cast<i64>(m_PageSize))); }
    virtual void PageDown() { ScrollTo(Step(m_PageSize)); }
    virtual void OnPositionChanged() {}

    i32 GetPosition() const { return m_Position; }
    i32 GetSpan() const { return m_Span; }
    i32 GetPageSize() const { return m_PageSize; }
    void SetPageSize(i32 size) { m_PageSize = size; }
    i32 GetPixelSpan() const { return m_PixelSpan; }
    void SetPixelSpan(i32 span) { m_PixelSpan = span; }
    QVCScrollingThing* GetPartner() const { return m_Partner; }
    QVCScrollingThing* GetFollower() const { return m_Follower; }

    void Link(QVCScrollingThing* partner);
    // Rounded half up; 0 when the span it divides by is 0.
    i32 ValueToPixels(i32 value) const { return Scale(m_PixelSpan, value, m_Span); }
    i32 PixelsToValue(i32 pixels) const { return Scale(m_Span, pixels, m_PixelSpan); }

protected:
    static std::vector<QVCScrollingThing*>& Living();
    static i32 Scale(i32 numerator, i32 value, i32 denominator);
    // The position moved by delta, held within 32 bits.
    i32 Step(i64 delta) const;
    i32 Clamp(i64 value) const;

    u16 m_Linked = 0;
    QVCScrollingThing* m_Partner = nullptr;
    i32 m_PartnerId = 0;
    QVCScrollingThing* m_Follower = nullptr;
    i32 m_Minimum = 0;
    i32 m_Maximum = 0;
    i32 m_Start = 0;
    i32 m_Position = 0;
    i32 m_PageSize = 0;
    i32 m_Span = 1;
    i32 m_PixelSpan = 0;
};
