/*
 * Runs external programs and uses ImageMagick's convert to produce BMP fixtures. ImageMagickBmp
 * writes the picture as a binary PPM, has RunProgram convert it, and reads the resulting file back
 * as bytes. Every failure on the way, from a missing convert to a non-zero exit, comes back as an
 * empty result.
 */
#include "image_magick.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

bool RunProgram(const std::vector<std::string>& args, const std::string& outputPath) {
    if (args.empty()) return false;
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the spawn; the cast is there because
    // posix_spawn takes non-const char pointers.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument has to be a path. It returns an
    // error number instead of setting errno, and pid is valid only when that number is 0.
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A program ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ConvertProgram() {
#ifdef QUARN_CONVERT
    return QUARN_CONVERT;
#else
    return {};
#endif
}

Bytes ImageMagickBmp(const std::string& folder, int headerSize, int width, int height,
                     const std::function<Rgb(int x, int y)>& colour) {
    const std::string convert = ConvertProgram();
    if (convert.empty()) return {};
    const std::string source = folder + "/bmp_source.ppm";
    const std::string bmp = folder + "/bmp_" + std::to_string(headerSize) + ".bmp";
    {
        // The enclosing block closes the stream, so that all pixels are on disk before convert
        // opens the file.
        std::ofstream out(source, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb c = colour(x, y);
                out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
            }
    }
    std::vector<std::string> args = {convert, source, "-type", "Palette", "-compress", "none"};
    // BMP3 is the 40-byte header; the others are told apart by whether a rendering intent is written.
    if (headerSize == 108) args.insert(args.end(), {"-intent", "Undefined"});
    args.push_back((headerSize == 40 ? "BMP3:" : "BMP:") + bmp);
    if (!RunProgram(args, folder + "/convert.out")) return {};
    std::ifstream in(bmp, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
