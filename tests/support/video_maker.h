#pragma once

#include <string>

// Test videos made by the ffmpeg command: a clip of a lavfi source ("testsrc", "color=c=red", ...) in one
// codec ("cinepak", "msvideo1", "qtrle", ...), written to the host path; the container follows the path's
// extension (".avi", ".mov").
namespace testsupport {

struct VideoSpec {
    std::string codec = "cinepak";
    std::string source = "testsrc";
    int width = 64;
    int height = 48;
    int frames = 10;
    int fps = 10;
    std::string pixelFormat; // ffmpeg's name ("pal8", ...); empty: the codec's own choice
};

// False (with the reason in error) when ffmpeg is missing or fails.
bool MakeVideo(const std::string& hostPath, const VideoSpec& spec, std::string* error = nullptr);
// The file's bytes, or empty.
std::string ReadHostFile(const std::string& hostPath);

} // namespace testsupport
