#include "sample_video.h"

#include "avi_writer.h"
#include "record_writer.h"

#include <fstream>

namespace sampletitle {

namespace {

enum : std::uint16_t { kVideoWindowClass = 10, kPlayVideo = 10, kVideoRes = 1 };
constexpr std::uint16_t kOnOpen = 2; // the title's id of "on_open"
constexpr std::int16_t kVideoWindowNumber = 5;
constexpr const char* kClipName = "SCIENCE";

} // namespace

void AddVideoNames(testsupport::TitleFileDescription& title) {
    title.m_NameTables[0].push_back({"videowindow", kVideoWindowClass});
    title.m_NameTables[1].push_back({"_playv", kPlayVideo});
    title.m_NameTables[5].push_back({"videores", kVideoRes});
}

void AddScienceVideo(testsupport::TitleFileDescription& title, testsupport::PanelRecord& panel,
                     std::int16_t panelId, bool headers) {
    // The video window's record is its own alone: its window number and its rectangle.
    testsupport::RecordWriter window;
    window.I16(kVideoWindowNumber).Rect(kVideoLeft, kVideoTop, kVideoLeft + kVideoWidth, kVideoTop + kVideoHeight);
    panel.m_Objects.emplace_back(kVideoWindowClass, window.Data());

    title.m_Strings.push_back(kClipName);
    const auto nameIndex = static_cast<std::int16_t>(title.m_Strings.size());
    testsupport::RecordWriter play(headers);
    play.ClassHeader("QVCBasePlayVideoAction")
        .I16(nameIndex)
        .I16(0)  // from the start
        .I16(-1) // to the end
        .U16(0)  // resource parameter
        .I16(1)  // repeat
        .U16(0)
        .I16(kVideoWindowNumber)
        .I16(panelId)
        .U16(1) // zoom
        .U16(0) // not full screen
        .I16(static_cast<std::int16_t>(kVideoRes));
    panel.m_Handlers.push_back(testsupport::HandlerRecord{kOnOpen, {{kPlayVideo, play.Data()}}});
}

bool WriteVideoFiles(const std::string& folder, std::string* error) {
    const std::string path = folder + "/" + kClipName + ".AVI";
    std::ofstream out(path, std::ios::binary);
    const std::string clip = testsupport::WriteMovingBarAvi(kVideoWidth, kVideoHeight, kVideoFrames, kBarLeft,
                                                            kBarWidth, kBarStep);
    out.write(clip.data(), static_cast<std::streamsize>(clip.size()));
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace sampletitle
