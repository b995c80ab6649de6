#pragma once

#include "engine/title_services.h"
#include "foundation/colour.h"
#include "foundation/string.h"
#include "foundation/types.h"
#include "title/display_link.h"
#include "title/news_review_data.h"
#include "title/page_address.h"
#include "title/page_history.h"
#include "title/search_settings.h"
#include "title/story_ref.h"

class IndexTable;
class ObjectCatalog;
class QVCMapSearch;
class QVCMapSettings;
class QVCMappingData;
class QVCButton;
class QVCDisplayObject;
class QVCPanelObject;
class QVCStream;
class QVCStyleTable;
class QVCSubscription;
class ShuffleDeck;
class StyleSheetList;

// The title object: what the title's screens share, made by the engine at start-up and read from the
// title's part of the data file.
class TitleProduct : public QVCTitle {
public:
    static constexpr i32 kNavButtons = 12;
    struct NavButtonSlot {
        u32 m_Id = 0xFFFFFFFFu; // no object carries it until a slot is set
        u16 m_Enabled = 0;
        DisplayLink<QVCButton> m_Button; // the navigation panel's
    };
    struct NewsBarAnchor {
        i32 m_PanelId = -1;
        i32 m_ObjectId = -1;
    };

    TitleProduct();
    TitleProduct(const TitleProduct&) = delete;
    TitleProduct& operator=(const TitleProduct&) = delete;
    ~TitleProduct() override;

    bool Init() override;
    bool ReadData(QVCStream& stream) override;
    void OnPreNotify(QVCSubscription* subscription, void* sender) override;
    void OnPostNotify(QVCSubscription* subscription, void* sender) override;

    // The open stream over the title's data, opened on first use; null (reported) when the file cannot be
    // opened.
    QVCStream* GetTitleDataStream();
    // A new stream over the title's data, at its start; the caller owns it.
    QVCStream* OpenTitleDataStream();
    const StoryRef& GetCurrentStory() const { return m_CurrentStory; }
    QVCStream* SetCurrentStory(const StoryRef& story);
    // Closes the title-data stream when the story is the current one.
    void ReleaseStoryStream(const StoryRef& story);

    u16 BindNavButtons(QVCPanelObject* panel);
    u16 UnbindNavButtons(QVCPanelObject* panel);
    void SetNavButton(i32 slot, QVCDisplayObject* button);
    NavButtonSlot& GetNavSlot(i32 slot) { return m_NavButtons[slot]; }

    QVCColour GetPaletteColour(i16 index) const;

    // The title's own address of the open pages (with all, template pages too), each opened with "None";
    // null after reporting when memory runs out.
    PageAddress* MakeCurrentPageAddress(bool all);

    ObjectCatalog* GetXref() const { return m_Xref; }
    ObjectCatalog* GetIndexCatalog() const { return m_Index; }
    ObjectCatalog* GetTourCatalog() const { return m_Tour; }
    ShuffleDeck* GetTourDeck() const { return m_TourDeck; }
    PageHistory& GetHistory() { return m_History; }
    const NewsReviewData& GetNewsReview() const { return m_NewsReview; }
    NewsReviewData& GetNewsReview() { return m_NewsReview; }
    QVCStyleTable* GetStyleTable() const { return m_StyleTable; }
    StyleSheetList* GetStyleSheets() const { return m_StyleSheets; }
    const NewsBarAnchor& GetNewsBarAnchor() const { return m_NewsBar; }
    i32 GetNothingToPrintVariable() const { return m_NothingToPrint; }
    i32 GetNothingToCopyVariable() const { return m_NothingToCopy; }
    u32 GetTitleDataPosition() const { return m_TitleDataPosition; }
    QVCMappingData* GetMappingData() const { return m_MappingData; }
    QVCMapSettings* GetMapSettings() const;
    QVCMapSearch* GetSearch() const { return m_Search; }
    IndexTable* GetIndexTable() const { return m_IndexTable; }
    SearchSettings& GetSearchSettings() { return m_SearchSettings; }
    i32 m_RememberedPage = -1;

private:
    // The four subscriptions of the title, made again in place of any made before.
    void SubscribeTitleEvents();
    void UnsubscribeTitleEvents();
    void ApplyOptions();
    void RecordPlace();
    // The ids of the open pages in list order (template pages only with all; with closingWithOwnerOnly,
    // only pages that close with their owner, do not survive it and do not float) and a "None" for each;
    // the count, -1 when the arrays cannot be made.
    i32 CollectOpenPages(bool all, bool closingWithOwnerOnly, u32** ids, QVCString** names);

    NavButtonSlot m_NavButtons[kNavButtons];
    QVCPanelObject* m_NavPanel = nullptr; // not owned
    u32 m_TitleDataPosition = 0;
    StoryRef m_CurrentStory;
    NewsBarAnchor m_NewsBar;
    i32 m_NothingToPrint = -1;
    i32 m_NothingToCopy = -1;
    NewsReviewData m_NewsReview;
    QVCStream* m_TitleData = nullptr; // owned
    QVCStyleTable* m_StyleTable = nullptr;
    ObjectCatalog* m_Xref = nullptr;
    ObjectCatalog* m_Index = nullptr;
    ObjectCatalog* m_Tour = nullptr;
    ShuffleDeck* m_TourDeck = nullptr; // owned
    PageHistory m_History;
    PageAddress m_CurrentAddress;
    QVCSubscription* m_Subscriptions[5] = {}; // not owned
    StyleSheetList* m_StyleSheets = nullptr;
    QVCMappingData* m_MappingData = nullptr;
    QVCMapSearch* m_Search = nullptr;
    IndexTable* m_IndexTable = nullptr;
    SearchSettings m_SearchSettings;
    u16 m_LinkCleanup = 0;
};

// The application's title object, or null.
TitleProduct* GetTitleProduct();
// A table string of a record (a signed 16-bit index into the title data's string table); without title
// data the index is read past and the text left as it was.
void ReadTitleTableString(QVCStream& s, QVCString& out);
// Makes the engine create this title at start-up.
void RegisterTitle();
