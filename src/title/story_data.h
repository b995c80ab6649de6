#pragma once

#include "engine/display_object.h"
#include "title/story_ref.h"

// "StoryData": the title's current story as properties for scripts, 1-based: 115 section, 116 chapter, 117
// story; 119 the section's name (read only). It draws nothing. It takes the title's current story whenever
// that has moved since it last looked; a script's own settings hold until then.
class StoryData : public QVCDisplayObject {
public:
    enum : u32 { kPropSection = 115, kPropChapter = 116, kPropStory = 117, kPropSectionName = 119 };

    StoryData();
    i16 GetIntProperty(u32 id, i32* out) override;
    i16 SetIntProperty(u32 id, i32 value) override;
    i16 GetStringProperty(u32 id, QVCString* out) override;
    i16 SetStringProperty(u32 id, const QVCString* value) override;
    u32 GetPropertyInfo(u32 id, u32* labelId) override;

    StoryRef m_Story;

private:
    // Takes the title's current story when it differs from the one taken last.
    void Follow();

    StoryRef m_Followed;
    u16 m_HasFollowed = 0;
};

// Registers "StoryData"; called by the title's name table.
void RegisterStoryData();
