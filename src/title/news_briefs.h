#pragma once

// News in brief: the invisible object that holds the items, one story text with up to two link buttons
// each, the data manager that shows them in a collage, and the group collage that follows later links.

#include "components/data_manager.h"
#include "components/group_collage.h"
#include "engine/display_object.h"
#include "foundation/list.h"
#include "foundation/point.h"
#include "foundation/rect.h"
#include "foundation/string.h"
#include "title/link_target.h"
#include "title/title_buttons.h"

#include <memory>

class NewsInBrief;
class QVCSubscription;

// One brief: its text column and its link buttons, in the coordinates of the collage's panel.
class NewsBriefItem : public QVCRootObject {
public:
    enum : u16 { kRightLink = 1, kLeftLink = 2 };
    static constexpr i32 kButtonWidth = 21, kButtonHeight = 7;

    explicit NewsBriefItem(NewsInBrief* owner) : m_Owner(owner) {}
    ~NewsBriefItem() override;

    // The item record, then the text laid out and the buttons made.
    u16 Read(QVCStream& stream, QVCPanelObject* owner);
    u16 PrepareText();
    u16 MakeButtons();
    // The brief style, with "H" when the pending link targets this item.
    QVCString GetStyleName() const;
    // The style set again and the text laid out again.
    void Restyle();
    void Draw(QVCSlate* slate, const QVCRect& slot);
    void MoveTo(QVCPoint point);
    void OnMouseMove(QVCPoint point);
    void OnClick(QVCPoint point);

    i32 GetId() const { return m_Id; }
    u16 GetEnd() const { return m_End; }
    u16 GetLinkFlags() const { return m_LinkFlags; }
    const QVCRect& GetRect() const { return m_Rect; }
    QVCDisplayObject* GetColumn() const { return m_Column.get(); }
    QuarnRollButton* GetLeftButton() const { return m_LeftButton.get(); }
    QuarnRollButton* GetRightButton() const { return m_RightButton.get(); }
    const LinkTarget* GetLeftLink() const { return m_LeftLink.get(); }
    const LinkTarget* GetRightLink() const { return m_RightLink.get(); }

private:
    // A copy of the link read from the stream; null (the flag bit cleared) when there is no memory. False
    // when the record does not read.
    bool ReadLink(QVCStream& stream, u16 bit, std::unique_ptr<LinkTarget>* out);
    // A button at the rectangle; null after its failure is reported.
    std::unique_ptr<QuarnRollButton> MakeButton(const QVCRect& rect, bool right, const LinkTarget* link);

    NewsInBrief* m_Owner;
    u16 m_End = 0;
    QVCRect m_Rect;
    i32 m_Id = -1;
    std::unique_ptr<QVCDisplayObject> m_Column;
    u16 m_LinkFlags = 0;
    std::unique_ptr<LinkTarget> m_LeftLink, m_RightLink;
    std::unique_ptr<QuarnRollButton> m_LeftButton, m_RightButton;
};

// "NewsInBrief": holds the briefs of a news-in-brief column; it does not draw.
class NewsInBrief : public QVCDisplayObject {
public:
    static QVCDisplayObject* Create();
    static QVCClassName& ClassName();

    // The display object's record, the item style name (a table string), a u16 count and the items.
    i16 Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) override;
    i16 IsClass(const QVCClassName& name) override { return NamesEqual(name, m_ClassName) ? 1 : 0; }

    QVCTypedList<NewsBriefItem>& GetItems() { return m_Items; }
    const QVCString& GetItemStyleName() const { return m_ItemStyleName; }
    QVCPanelObject* GetOwnerPanel() const { return m_OwnerPanel; }
    QuarnRollButton* m_HotButton = nullptr;

private:
    QVCTypedList<NewsBriefItem> m_Items;
    QVCString m_ItemStyleName;
    QVCPanelObject* m_OwnerPanel = nullptr;
};

// The first object of the panel, in list order, of class "NewsInBrief"; null when none.
NewsInBrief* FindNewsInBrief(QVCPanelObject* panel);

// "NewsInBriefData": shows the briefs of the panel's NewsInBrief, one a slot.
class NewsInBriefData : public QVCDataManager {
public:
    NewsInBriefData();
    static QVCDataManager* Create();

    // Takes the panel's briefs, a unit of 16 and selects the link's target at the top; 0 when the panel has
    // no NewsInBrief.
    u16 Attach(QVCCollage* collage) override;
    // The last item that the pending link targets; -1 when none.
    i32 FindTargetItem() const;
    NewsBriefItem* GetItem(i32 index) const;

    QVCTypedList<NewsBriefItem>* m_Items = nullptr;
    QVCPoint m_LastPoint;
};

// "NSBriefsGroupCollage": the group collage of a news-in-brief column; after every followed link it
// highlights and selects the brief the link targets.
class NSBriefsGroupCollage : public QVCGroupCollage {
public:
    static QVCDisplayObject* Create();
    ~NSBriefsGroupCollage() override;

    i16 Prepare() override;
    i16 Open() override;
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;

private:
    NewsInBriefData* Data() const;

    QVCSubscription* m_LinkFinish = nullptr; // owned
};

// Registers the classes and the data manager of this file; called by the title's name table.
void RegisterNewsBriefs();
