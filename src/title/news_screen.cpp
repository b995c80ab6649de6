/*
 * Ties a page's panel to one story of the news review. Load reads the story code and makes it the
 * title's current story; Prepare later points the news bar at the title's current story, so Load
 * has to run first for the bar to follow this page. The destructor parses the same code to release
 * the story's stream. Without a title these steps are skipped.
 */
#include "title/news_screen.h"

#include "engine/page.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "title/news_review_bar.h"
#include "title/story_ref.h"
#include "title/title_product.h"

#include <new>

namespace {

const QVCPanelTypeRegistration g_NewsScreen("NewsScreen", ToAnyFunction(&NewsScreen::Create), &NewsScreen::TypeName());

} // namespace

void RegisterNewsScreen() {}

QVCPanelObject* NewsScreen::Create() { return new (std::nothrow) NewsScreen; }

QVCPanelTypeName& NewsScreen::TypeName() {
    static auto* name = new QVCPanelTypeName;
    return *name;
}

NewsScreen::~NewsScreen() {
    // The page of the current story closes: the title's data stream closes with it until it is needed.
    if (TitleProduct* title = GetTitleProduct()) title->ReleaseStoryStream(StoryRefParse(m_StoryCode));
}

i16 NewsScreen::Load(QVCStream* stream, QVCPageDefinition* definition) {
    const i16 result = SpritePanel::Load(stream, definition);
    if (!result) return result;
    // The code lies behind the base panel's own data, so the base must read first.
    ReadString(*stream, m_StoryCode);
    if (TitleProduct* title = GetTitleProduct()) title->SetCurrentStory(StoryRefParse(m_StoryCode));
    return 1;
}

i16 NewsScreen::Prepare() {
    const i16 result = SpritePanel::Prepare();
    if (!result) return result;
    TitleProduct* title = GetTitleProduct();
    QVCPage* page = GetPage();
    if (title == nullptr || page == nullptr) return 1;
    const TitleProduct::NewsBarAnchor& anchor = title->GetNewsBarAnchor();
    QVCPanelObject* panel = page->FindPanel(anchor.m_PanelId);
    const u32 window = static_cast<u32>(anchor.m_ObjectId);
    // A missing panel or an object of another class leaves the bar alone, and Prepare still
    // succeeds.
    if (auto* bar = dynamic_cast<NewsReviewBar*>(panel ? panel->FindObjectByWindow(&window) : nullptr))
        bar->SetStory(title->GetCurrentStory());
    return 1;
}
