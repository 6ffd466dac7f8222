/*
 * Reads a media file back through libavformat and libavcodec and fills a DecodedFile with it.
 * DecodeFile records the container and stream facts and opens a decoder for the last video and
 * last audio stream it finds. It then reads every packet and passes it through Decode, which hands
 * each frame to TakeVideoFrame or TakeAudioFrame. Handles owns every context, the packet and the
 * frame, and frees them on any return. The scaler and resampler are built from the first frame and
 * reused for the later ones. On a failure, error is set and whatever was gathered so far is
 * returned.
 */
#include "decoded_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace capture_test {

namespace {

// Owns what DecodeFile opens.
struct Handles {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwrContext* converter = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Runs on every return from DecodeFile, so an early error return frees whatever had been
    // opened up to that point.
    ~Handles() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        swr_free(&converter);
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avformat_close_input(&format);
    }
};

// Returns nullptr when no decoder exists for the codec, or when copying the parameters or opening
// the codec fails; avcodec_free_context nulls the pointer in that case.
AVCodecContext* OpenDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
    }
    return context;
}

// RGB frames are kept as they are; Y'CbCr ones are converted the way a
// player does, by the colour matrix and range the stream is tagged with.
bool TakeVideoFrame(Handles& h, const AVFrame* frame, bool keep, DecodedFile& file) {
    ++file.videoFrames;
    // Frames are counted even when their pictures are not kept.
    if (!keep) return true;
    // One 0x00RRGGBB word per pixel, so 1280x720 gives 921600 entries.
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(frame->width) * frame->height);
    if (frame->format == AV_PIX_FMT_0RGB32) {
        for (int y = 0; y < frame->height; ++y) {
            // Copied row by row because linesize may include padding beyond width*4 bytes.
            std::memcpy(&picture[static_cast<std::size_t>(y) * frame->width], frame->data[0] + y * frame->linesize[0],
                        static_cast<std::size_t>(frame->width) * 4);
        }
    } else {
        // Built once, from the first frame's size and pixel format.
        if (h.scaler == nullptr) {
            h.scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_0RGB32,
                                      SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
            if (h.scaler == nullptr) return false;
            // Only BT.709-tagged frames use the 709 matrix; everything else, untagged frames
            // included, uses libswscale's default matrix.
            const int* matrix = sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
            // Source range is full only for JPEG-tagged frames; output is full range, with
            // brightness 0 and contrast and saturation of 1.0 in 16.16 fixed point.
            sws_setColorspaceDetails(h.scaler, matrix, frame->color_range == AVCOL_RANGE_JPEG, matrix, 1, 0, 1 << 16,
                                     1 << 16);
        }
        std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(picture.data())};
        const int outStride[] = {frame->width * 4};
        // sws_scale returns the number of output rows written; anything short of the full height
        // counts as a failure.
        if (sws_scale(h.scaler, frame->data, frame->linesize, 0, frame->height, out, outStride) != frame->height) {
            return false;
        }
    }
    file.pictures.push_back(std::move(picture));
    return true;
}

bool TakeAudioFrame(Handles& h, const AVFrame* frame, DecodedFile& file) {
    // Converts from the first frame's layout, sample format and rate to stereo float at that same
    // rate, so the sample count is left unchanged.
    if (h.converter == nullptr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout layout{};
        if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) return false;
        const int made = swr_alloc_set_opts2(&h.converter, &stereo, AV_SAMPLE_FMT_FLT, frame->sample_rate, &layout,
                                             static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (made < 0 || swr_init(h.converter) < 0) return false;
    }
    const std::size_t at = file.audio.size();
    // Two floats per sample for interleaved stereo: 1024 samples add 2048 floats. The size is then
    // trimmed to what swr_convert actually produced.
    file.audio.resize(at + 2 * static_cast<std::size_t>(frame->nb_samples));
    auto* out = reinterpret_cast<std::uint8_t*>(file.audio.data() + at);
    const int got = swr_convert(h.converter, &out, frame->nb_samples, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    if (got < 0) return false;
    file.audio.resize(at + 2 * static_cast<std::size_t>(got));
    return true;
}

// Sends packet (nullptr: the end) and takes every frame it gives back.
bool Decode(Handles& h, AVCodecContext* decoder, const AVPacket* packet, bool keep, DecodedFile& file) {
    if (avcodec_send_packet(decoder, packet) < 0) return false;
    while (true) {
        const int result = avcodec_receive_frame(decoder, h.frame);
        // EAGAIN means the decoder needs more input, and EOF means a drain has finished; both end
        // the loop without an error.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        // Audio frames are always converted; keep only affects video pictures.
        const bool taken = decoder == h.video ? TakeVideoFrame(h, h.frame, keep, file) : TakeAudioFrame(h, h.frame, file);
        if (!taken) return false;
        av_frame_unref(h.frame);
    }
}

}  // namespace

DecodedFile DecodeFile(const std::string& path, bool keepPictures) {
    DecodedFile file;
    Handles h;
    // Only errors from the libraries reach the log.
    av_log_set_level(AV_LOG_ERROR);
    if (avformat_open_input(&h.format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(h.format, nullptr) < 0) {
        file.error = "cannot open " + path;
        return file;
    }
    file.container = h.format->iformat->name;
    // The duration is in AV_TIME_BASE units (microseconds), so 5000000 gives 5.0 s; an unknown
    // duration gives 0.
    file.seconds = h.format->duration == AV_NOPTS_VALUE ? 0.0 : h.format->duration / double(AV_TIME_BASE);
    int videoIndex = -1, audioIndex = -1;
    // Every stream is counted, but when there are several of a kind, the last one's facts and
    // decoder are the ones kept.
    for (unsigned i = 0; i < h.format->nb_streams; ++i) {
        const AVStream* stream = h.format->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++file.videoStreams;
            videoIndex = static_cast<int>(i);
            file.videoCodec = avcodec_get_name(p->codec_id);
            const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format));
            file.pixelFormat = format != nullptr ? format : "";
            file.width = p->width;
            file.height = p->height;
            file.framesPerSecond = av_q2d(stream->avg_frame_rate);
            h.video = OpenDecoder(stream);
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++file.audioStreams;
            audioIndex = static_cast<int>(i);
            file.audioCodec = avcodec_get_name(p->codec_id);
            file.sampleRate = p->sample_rate;
            file.channels = p->ch_layout.nb_channels;
            h.audio = OpenDecoder(stream);
        }
    }
    // A decoder is required only for a kind of stream that is actually present.
    if ((videoIndex >= 0 && h.video == nullptr) || (audioIndex >= 0 && h.audio == nullptr)) {
        file.error = "no decoder for a stream of " + path;
        return file;
    }
    while (av_read_frame(h.format, h.packet) >= 0) {
        AVCodecContext* decoder = h.packet->stream_index == videoIndex   ? h.video
                                  : h.packet->stream_index == audioIndex ? h.audio
                                                                         : nullptr;
        // Packets from streams other than the two chosen are read and dropped.
        const bool ok = decoder == nullptr || Decode(h, decoder, h.packet, keepPictures, file);
        av_packet_unref(h.packet);
        if (!ok) {
            file.error = "cannot decode " + path;
            return file;
        }
    }
    // A null packet puts a decoder into draining mode, so frames it was still holding come out.
    // Video is drained first, and audio is not drained if the video drain fails.
    if ((h.video != nullptr && !Decode(h, h.video, nullptr, keepPictures, file)) ||
        (h.audio != nullptr && !Decode(h, h.audio, nullptr, keepPictures, file))) {
        file.error = "cannot decode the end of " + path;
    }
    return file;
}

}  // namespace capture_test
