#pragma once

#include <string>

// Test videos made by the ffmpeg command: a clip of a lavfi source ("testsrc", "color=c=red", ...), through
// the filters given, in one codec ("cinepak", "msvideo1", "qtrle", ...) and pixel format, written to the host
// path; the container follows the path's extension (".avi", ".mov").
namespace testsupport {

struct VideoSpec {
    std::string codec = "cinepak";
    std::string source = "testsrc";
    std::string filters;     // a filter chain after the source, or empty
    std::string pixelFormat; // ffmpeg's name ("pal8", ...); the encoder's default when empty
    int width = 64;
    int height = 48;
    int frames = 10;
    int fps = 10;
};

// False (with the reason in error) when ffmpeg is missing or fails.
bool MakeVideo(const std::string& hostPath, const VideoSpec& spec, std::string* error = nullptr);
// The file's bytes, or empty.
std::string ReadHostFile(const std::string& hostPath);

} // namespace testsupport
