#pragma once

#include "foundation/string.h"
#include "script/sprite_panel.h"

// "NewsScreen": the sprite panel of a news-review page, naming the story the page shows. Loading it makes
// that story the title's current one; preparing it points the page's news review bar at the current story.
class NewsScreen : public SpritePanel {
public:
    NewsScreen() = default;
    ~NewsScreen() override;

    static QVCPanelObject* Create();
    static QVCPanelTypeName& TypeName();

    i16 Prepare() override;
    i16 Load(QVCStream* stream, QVCPageDefinition* definition) override;

    const QVCString& GetStoryCode() const { return m_StoryCode; }

private:
    QVCString m_StoryCode;
};

// Registers "NewsScreen"; called by the title's name table.
void RegisterNewsScreen();
