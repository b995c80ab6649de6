#pragma once

// FFmpeg's libraries (libavutil, libswscale, libavcodec, libavformat) are loaded when the first video opens,
// not with the program: only the video device needs them. Their functions are reached through a table of
// the types the headers declare; the libraries loaded are those of the major versions the program was built
// against.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <string>

namespace plat {

#define QUARN_FFMPEG_FUNCTIONS(F)                                                                              \
    F(avutil, avutil_version)                                                                                  \
    F(avutil, av_log_set_level)                                                                                \
    F(avutil, av_max_alloc)                                                                                    \
    F(avutil, av_malloc)                                                                                       \
    F(avutil, av_free)                                                                                         \
    F(avutil, av_freep)                                                                                        \
    F(avutil, av_frame_alloc)                                                                                  \
    F(avutil, av_frame_free)                                                                                   \
    F(swscale, swscale_version)                                                                                \
    F(swscale, sws_getCachedContext)                                                                           \
    F(swscale, sws_scale)                                                                                      \
    F(swscale, sws_freeContext)                                                                                \
    F(avcodec, avcodec_version)                                                                                \
    F(avcodec, avcodec_find_decoder)                                                                           \
    F(avcodec, avcodec_alloc_context3)                                                                         \
    F(avcodec, avcodec_free_context)                                                                           \
    F(avcodec, avcodec_parameters_to_context)                                                                  \
    F(avcodec, avcodec_open2)                                                                                  \
    F(avcodec, avcodec_send_packet)                                                                            \
    F(avcodec, avcodec_receive_frame)                                                                          \
    F(avcodec, avcodec_flush_buffers)                                                                          \
    F(avcodec, av_packet_alloc)                                                                                \
    F(avcodec, av_packet_free)                                                                                 \
    F(avcodec, av_packet_unref)                                                                                \
    F(avformat, avformat_version)                                                                              \
    F(avformat, av_find_input_format)                                                                          \
    F(avformat, avformat_alloc_context)                                                                        \
    F(avformat, avformat_open_input)                                                                           \
    F(avformat, avformat_close_input)                                                                          \
    F(avformat, avformat_find_stream_info)                                                                     \
    F(avformat, av_find_best_stream)                                                                           \
    F(avformat, av_read_frame)                                                                                 \
    F(avformat, av_seek_frame)                                                                                 \
    F(avformat, avformat_seek_file)                                                                            \
    F(avformat, avio_alloc_context)                                                                            \
    F(avformat, avio_context_free)

struct FfmpegLibrary {
#define QUARN_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    QUARN_FFMPEG_FUNCTIONS(QUARN_FFMPEG_POINTER)
#undef QUARN_FFMPEG_POINTER
};

// The largest block FFmpeg may take at once: a frame of the largest sides the device shows, four bytes a
// pixel, with room for the decoders' padding. A file that asks it for more (a table count in a header,
// say) fails to open instead.
inline constexpr std::size_t kFfmpegLargestBlock = std::size_t{80} << 20;

// The table, loading the libraries on the first call (FFmpeg's own log then stays quiet, and its blocks
// are held to kFfmpegLargestBlock); null, with the reason in error, when a library, one of its functions
// or its major version is not there. After a failure the next call tries again; once loaded, the
// libraries stay until the process ends.
const FfmpegLibrary* LoadFfmpegLibrary(std::string* error = nullptr);

} // namespace plat
