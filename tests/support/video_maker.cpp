/*
 * Makes a test video by running ffmpeg on a generated lavfi source and waiting for it to end, and
 * reads host files back as raw bytes.
 */
#include "video_maker.h"

#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

#ifndef QUARN_FFMPEG
#define QUARN_FFMPEG "/usr/bin/ffmpeg"
#endif

} // namespace

bool MakeVideo(const std::string& hostPath, const VideoSpec& spec, std::string* error) {
    // The first option follows "=", later ones ":", so "testsrc" becomes "testsrc=size=..." and
    // "color=c=red" becomes "color=c=red:size=...".
    const std::string source = spec.source + (spec.source.find('=') == std::string::npos ? "=" : ":") +
                               "size=" + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
                               ":rate=" + std::to_string(spec.fps);
    std::vector<std::string> args = {QUARN_FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     source, "-frames:v", std::to_string(spec.frames), "-c:v", spec.codec};
    const std::string pixels = !spec.pixelFormat.empty() ? spec.pixelFormat
                               : spec.codec == "msvideo1" ? "rgb555le"
                                                          : "";
    if (!pixels.empty()) args.insert(args.end(), {"-pix_fmt", pixels});
    args.push_back(hostPath);
    // These pointers refer into args, which must not change from here until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so QUARN_FFMPEG has to be a path.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        if (error) *error = "cannot start " QUARN_FFMPEG;
        return false;
    }
    int status = 0;
    // A child ended by a signal counts as failed, like a non-zero exit.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error) *error = "ffmpeg failed for " + hostPath;
        return false;
    }
    return true;
}

std::string ReadHostFile(const std::string& hostPath) {
    // A file that cannot be opened gives an empty string, just as an empty file does.
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
