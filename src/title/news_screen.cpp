#include "title/news_screen.h"

#include "foundation/registry.h"
#include "foundation/stream.h"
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
    ReadString(*stream, m_StoryCode);
    if (TitleProduct* title = GetTitleProduct()) title->SetCurrentStory(StoryRefParse(m_StoryCode));
    return 1;
}

i16 NewsScreen::Prepare() {
    return SpritePanel::Prepare();
}
