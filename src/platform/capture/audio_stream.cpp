// The audio stream: the soundtrack as the caller renders it (interleaved
// stereo float at AudioRate) gathered into the encoder's frame size,
// converted by swresample to the sample format the encoder takes (planar
// float for AAC, 16-bit for FLAC; the rate is already the file's) and
// encoded. AAC at 256 kbit/s is transparent for this music; FLAC is exact.

#include <algorithm>
#include <array>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/capture/capture_internal.h"

namespace platform::capture::detail {

namespace {

constexpr std::int64_t AacBitRate = 256'000;
// Encoders that take any frame size get this many frames at a time; one
// that asks for more than the gathering buffer holds is refused.
constexpr int AnyFrameSize = 4096;
constexpr int MaxFrameSize = 16384;

AVCodecContext* Encoder = nullptr;
AVStream* Stream = nullptr;
AVFrame* Frame = nullptr;
SwrContext* Converter = nullptr;
const char* Name = "";
int FrameSize = AnyFrameSize;
std::int64_t SamplesSent = 0;

std::array<float, MaxFrameSize * AudioChannels> Gathered{};
int GatheredFrames = 0;

bool Supports(const AVCodec* codec, AVSampleFormat format) {
    if (codec->sample_fmts == nullptr) return true;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == format) return true;
    }
    return false;
}

bool SupportsRate(const AVCodec* codec) {
    if (codec->supported_samplerates == nullptr) return true;
    for (const int* rate = codec->supported_samplerates; *rate != 0; ++rate) {
        if (*rate == AudioRate) return true;
    }
    return false;
}

// Encodes what has been gathered, a whole frame or the last, shorter one.
const char* SendGathered() {
    if (GatheredFrames == 0) return nullptr;
    int result = av_frame_make_writable(Frame);
    if (result < 0) return FailWith("audio", result);
    const auto* in = reinterpret_cast<const std::uint8_t*>(Gathered.data());
    result = swr_convert(Converter, Frame->data, GatheredFrames, &in, GatheredFrames);
    if (result != GatheredFrames) return FailWith("audio conversion", result < 0 ? result : AVERROR_BUG);
    Frame->nb_samples = GatheredFrames;
    Frame->pts = SamplesSent;
    SamplesSent += GatheredFrames;
    GatheredFrames = 0;
    return EncodeAndWrite(Encoder, Stream, Frame);
}

}  // namespace

const char* OpenAudio(const Container& container) {
    SamplesSent = 0;
    GatheredFrames = 0;
    const bool aac = std::string_view(container.audioEncoder) == "aac";
    Name = aac ? "AAC" : "FLAC";
    const AVCodec* codec = avcodec_find_encoder_by_name(container.audioEncoder);
    if (codec == nullptr) return Fail("this build of FFmpeg has no %s encoder (%s audio)", container.audioEncoder, Name);
    // AAC takes planar float, FLAC 16-bit samples.
    const AVSampleFormat format = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    if (!Supports(codec, format) || !SupportsRate(codec)) {
        return Fail("this build of FFmpeg's %s encoder cannot take 48 kHz %s samples", container.audioEncoder,
                    av_get_sample_fmt_name(format));
    }
    Stream = avformat_new_stream(Output, nullptr);
    Encoder = avcodec_alloc_context3(codec);
    Frame = av_frame_alloc();
    if (Stream == nullptr || Encoder == nullptr || Frame == nullptr) return FailWith("audio", AVERROR(ENOMEM));
    Encoder->sample_fmt = format;
    Encoder->sample_rate = AudioRate;
    Encoder->time_base = {1, AudioRate};
    // swr_alloc_set_opts2 takes the layouts by non-const pointer.
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int result = av_channel_layout_copy(&Encoder->ch_layout, &stereo);
    if (result < 0) return FailWith("audio", result);
    if (aac) Encoder->bit_rate = AacBitRate;
    if (Output->oformat->flags & AVFMT_GLOBALHEADER) Encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = avcodec_open2(Encoder, codec, nullptr);
    if (result < 0) return FailWith("cannot start the audio encoder", result);
    result = avcodec_parameters_from_context(Stream->codecpar, Encoder);
    if (result < 0) return FailWith("audio", result);
    Stream->time_base = Encoder->time_base;
    FrameSize = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || Encoder->frame_size <= 0
                    ? AnyFrameSize
                    : Encoder->frame_size;
    if (FrameSize > MaxFrameSize) return Fail("the %s encoder wants frames of %d samples", Name, FrameSize);

    result = swr_alloc_set_opts2(&Converter, &stereo, format, AudioRate, &stereo, AV_SAMPLE_FMT_FLT, AudioRate, 0,
                                 nullptr);
    if (result >= 0) result = swr_init(Converter);
    if (result < 0) return FailWith("cannot start the audio conversion", result);

    Frame->format = format;
    Frame->sample_rate = AudioRate;
    Frame->nb_samples = FrameSize;
    result = av_channel_layout_copy(&Frame->ch_layout, &stereo);
    if (result >= 0) result = av_frame_get_buffer(Frame, 0);
    return result < 0 ? FailWith("audio", result) : nullptr;
}

const char* EncodeAudio(const float* samples, int frames) {
    while (frames > 0) {
        const int take = std::min(frames, FrameSize - GatheredFrames);
        std::copy_n(samples, take * AudioChannels, Gathered.begin() + GatheredFrames * AudioChannels);
        GatheredFrames += take;
        samples += take * AudioChannels;
        frames -= take;
        if (GatheredFrames == FrameSize) {
            if (const char* error = SendGathered()) return error;
        }
    }
    return nullptr;
}

const char* DrainAudio() {
    if (const char* error = SendGathered()) return error;
    return EncodeAndWrite(Encoder, Stream, nullptr);
}

void CloseAudio() {
    avcodec_free_context(&Encoder);
    av_frame_free(&Frame);
    swr_free(&Converter);
    Stream = nullptr;
}

const char* AudioName() { return Name; }

}  // namespace platform::capture::detail
