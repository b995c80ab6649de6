/*
 * Puts a film on the science page and writes the files it needs. AddVideoNames registers the
 * numbers that AddScienceVideo then puts into the panel's window object and its opening handler.
 * WriteVideoFiles writes the film and caption picture under the same name constants that those
 * records use, so data file and folder stay in step.
 */
#include "sample_video.h"

#include "record_writer.h"
#include "sample_common.h"
#include "sample_drawing.h"
#include "sample_films.h"

namespace sampletitle {

namespace {

// The window class and the play action can both be 10 because their names go into different
// tables, 0 and 1.
enum : std::uint16_t { kVideoWindowClass = 10, kPlayVideo = 10, kVideoRes = 1 };
// Written into both the window's record and the play action, which must agree.
constexpr std::int16_t kVideoWindowNumber = 5;
constexpr std::int16_t kCaptionId = 61;
constexpr const char* kClipName = "SCIENCE";
constexpr const char* kCaptionPicture = "SCIFILM";

// The film's caption: two lines in the serif face on the page's paper, under a hairline.
Picture FilmCaption() {
    Picture p(kVideoWidth, kVideoCaptionHeight, kSciencePaper);
    p.Fill(0, 0, kVideoWidth, 1, Grey(96));
    Letter(p, "On film: the", "Times New Roman", 11, false, kVideoWidth / 2, 12, kInk);
    Letter(p, "dome opens", "Times New Roman", 11, false, kVideoWidth / 2, 25, kInk);
    return p;
}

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
    // With the header's sizes this is 418, 66 to 498, 126; the caption starts two pixels lower, at
    // 128.
    window.I16(kVideoWindowNumber).Rect(kVideoLeft, kVideoTop, kVideoLeft + kVideoWidth, kVideoTop + kVideoHeight);
    panel.m_Objects.emplace_back(kVideoWindowClass, window.Data());
    panel.m_Objects.emplace_back(kBitmapClass, ObjectRecord(At(kCaptionId, kVideoLeft, kVideoCaptionTop,
                                                                  kVideoLeft + kVideoWidth,
                                                                  kVideoCaptionTop + kVideoCaptionHeight, 0),
                                                               kBitmapClass, kCaptionPicture, headers));

    title.m_Strings.push_back(kClipName);
    // Taken after the push, so the index counts from one: with three strings already there, the
    // clip gets 4.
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

// Stops at the first failure, so a film that cannot be written leaves the caption unwritten.
bool WriteVideoFiles(const std::string& folder, std::string* error) {
    return WriteFilm(folder + "/" + kClipName + ".AVI", ObservatoryFilm(kVideoWidth, kVideoHeight), error) &&
           WritePngFile(folder + "/" + kCaptionPicture + ".PNG", FilmCaption(), error);
}

} // namespace sampletitle
