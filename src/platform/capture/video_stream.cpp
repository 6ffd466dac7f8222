// The video stream. Every frame is drawn by the cell rasteriser, the one
// source of the show's pixels, at 1x and then enlarged row by row into the
// encoder's frame (picture_rows.h says which picture pixel each video pixel
// shows).
//
// H.264 is encoded as 4:4:4 (yuv444p, High 4:4:4 profile): every pixel
// keeps its own colour. With 4:2:0, the usual choice, one colour sample
// serves four pixels and players interpolate it back, which smears every
// edge between colours of different hue (red against blue, the show's
// favourite) across a pixel or two, even at 2x where the blocks line up. The 16 console colours are converted to Y'CbCr (BT.709, video
// range, tagged as such so players convert them back) once, by swscale, at
// the start; each frame is then a table look-up per picture pixel.
//
// FFV1 (--lossless) takes the rasteriser's RGB pixels as they are: decoded,
// the frame is the picture bit for bit.

#include <algorithm>
#include <array>
#include <cstring>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "display/cell_raster.h"
#include "display/console_palette.h"
#include "platform/capture/capture_internal.h"

namespace platform::capture::detail {

namespace {

AVCodecContext* Encoder = nullptr;
AVStream* Stream = nullptr;
AVFrame* Frame = nullptr;
const std::uint8_t* FontBits = nullptr;
bool Lossless = false;
int Scale = 1;
FrameSize Size{0, 0};
std::int64_t NextPts = 0;
// The cells the frame's picture shows (valid once HasPicture).
display::CellBuffer LastCells{};
bool HasPicture = false;

// The picture at 1x: console colour numbers (H.264) or RGB (FFV1).
std::array<std::uint8_t, display::PicturePixels> Indices{};
std::array<std::uint32_t, display::PicturePixels> Rgb{};

// Y', Cb and Cr of each console colour.
std::array<std::array<std::uint8_t, 16>, 3> PaletteYuv{};

// x264 settings, measured on the show (bench/capture.sh): the fastest
// preset is what keeps a 2-core machine ahead of four times real time (the
// next one, superfast, takes twice the CPU for a file 2% smaller), and
// arithmetic coding, which that preset leaves out, halves the file for a
// few per cent more time. At this quality a frame is about 50 dB from the
// picture (PSNR): no visible difference.
constexpr const char* X264Preset = "ultrafast";
constexpr const char* X264Quality = "16";  // constant rate factor: lower is better
constexpr int KeyframeSeconds = 4;        // how far a seek may have to decode

// The palette through swscale: one row of the 16 colours in, one row of
// each plane out.
const char* ConvertPalette() {
    constexpr int Width = 16;
    std::array<std::uint32_t, Width> rgb{};
    std::copy(display::ConsolePalette.begin(), display::ConsolePalette.end(), rgb.begin());
    SwsContext* context = sws_getContext(Width, 1, AV_PIX_FMT_0RGB32, Width, 1, AV_PIX_FMT_YUV444P,
                                         SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (context == nullptr) return Fail("this build of FFmpeg cannot convert RGB to YUV 4:4:4");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(context, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* source[] = {reinterpret_cast<const std::uint8_t*>(rgb.data())};
    const int sourceStride[] = {Width * 4};
    std::uint8_t* planes[] = {PaletteYuv[0].data(), PaletteYuv[1].data(), PaletteYuv[2].data()};
    const int strides[] = {Width, Width, Width};
    const int rows = sws_scale(context, source, sourceStride, 0, 1, planes, strides);
    sws_freeContext(context);
    if (rows != 1) return Fail("this build of FFmpeg cannot convert RGB to YUV 4:4:4");
    return nullptr;
}

// Fills one plane of the frame, of Out pixels, from the picture's In
// pixels through map: each video row from its picture row, each picture
// pixel Scale times; a row that shows the same picture row as the one
// above is a copy of it.
template <typename In, typename Out, typename Map>
void FillPlane(const In* picture, std::uint8_t* plane, int stride, Map map) {
    const auto rowBytes = static_cast<std::size_t>(Size.width) * sizeof(Out);
    int shown = -1;
    for (int y = 0; y < Size.height; ++y) {
        std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * stride;
        const int source = SourceRow(y, Size.height);
        if (source == shown) {
            std::memcpy(row, row - stride, rowBytes);
            continue;
        }
        shown = source;
        const In* from = picture + static_cast<std::ptrdiff_t>(source) * display::PictureWidth;
        // The frame's rows are aligned for any pixel type.
        Out* to = reinterpret_cast<Out*>(row);
        // Written out for the common scales: a fill call per pixel would
        // cost more than the pixel.
        switch (Scale) {
        case 1:
            for (int x = 0; x < display::PictureWidth; ++x) to[x] = map(from[x]);
            break;
        case 2:
            for (int x = 0; x < display::PictureWidth; ++x) to[2 * x] = to[2 * x + 1] = map(from[x]);
            break;
        default:
            for (int x = 0; x < display::PictureWidth; ++x, to += Scale) {
                const Out value = map(from[x]);
                for (int i = 0; i < Scale; ++i) to[i] = value;
            }
            break;
        }
    }
}

const char* SetOption(const char* name, const char* value) {
    const int result = av_opt_set(Encoder->priv_data, name, value, 0);
    return result < 0 ? FailWith(name, result) : nullptr;
}

const char* ConfigureH264() {
    Encoder->pix_fmt = AV_PIX_FMT_YUV444P;
    Encoder->color_range = AVCOL_RANGE_MPEG;
    Encoder->colorspace = AVCOL_SPC_BT709;
    Encoder->color_primaries = AVCOL_PRI_BT709;
    Encoder->color_trc = AVCOL_TRC_BT709;
    Encoder->gop_size = KeyframeSeconds * Encoder->framerate.num;
    if (const char* error = SetOption("preset", X264Preset)) return error;
    if (const char* error = SetOption("coder", "cabac")) return error;
    if (const char* error = SetOption("crf", X264Quality)) return error;
    return ConvertPalette();
}

const char* ConfigureFfv1() {
    Encoder->pix_fmt = AV_PIX_FMT_0RGB32;
    Encoder->color_range = AVCOL_RANGE_JPEG;
    Encoder->colorspace = AVCOL_SPC_RGB;
    Encoder->color_primaries = AVCOL_PRI_BT709;
    Encoder->color_trc = AVCOL_TRC_IEC61966_2_1;
    // Version 3 with slices: the frame is coded in parts that run on every
    // core, each with a checksum.
    Encoder->level = 3;
    Encoder->slices = 4;
    return SetOption("slicecrc", "1");
}

}  // namespace

const char* OpenVideo(const Settings& settings, const Container& container, display::CellFontView font) {
    Lossless = settings.lossless;
    Scale = settings.scale;
    Size = VideoFrameSize(settings.aspect, settings.scale);
    FontBits = font.data();
    NextPts = 0;
    HasPicture = false;
    const char* name = Lossless ? container.losslessEncoder : container.videoEncoder;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
        return Fail("this build of FFmpeg has no %s encoder (%s video)", name, Lossless ? "FFV1" : "H.264");
    }
    Stream = avformat_new_stream(Output, nullptr);
    Encoder = avcodec_alloc_context3(codec);
    Frame = av_frame_alloc();
    if (Stream == nullptr || Encoder == nullptr || Frame == nullptr) return FailWith("video", AVERROR(ENOMEM));
    Encoder->width = Size.width;
    Encoder->height = Size.height;
    Encoder->sample_aspect_ratio = {1, 1};
    Encoder->time_base = {1, settings.framesPerSecond};
    Encoder->framerate = {settings.framesPerSecond, 1};
    Encoder->thread_count = 0;  // as many as the machine has
    if (Output->oformat->flags & AVFMT_GLOBALHEADER) Encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const char* error = Lossless ? ConfigureFfv1() : ConfigureH264()) return error;
    int result = avcodec_open2(Encoder, codec, nullptr);
    if (result < 0) {
        std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
        av_strerror(result, text.data(), text.size());
        return Fail("cannot start the %s encoder at %dx%d, %d frames a second: %s", name, Size.width, Size.height,
                    settings.framesPerSecond, text.data());
    }
    result = avcodec_parameters_from_context(Stream->codecpar, Encoder);
    if (result < 0) return FailWith("video", result);
    Stream->time_base = Encoder->time_base;
    Stream->avg_frame_rate = Encoder->framerate;
    Frame->format = Encoder->pix_fmt;
    Frame->width = Size.width;
    Frame->height = Size.height;
    result = av_frame_get_buffer(Frame, 0);
    return result < 0 ? FailWith("video", result) : nullptr;
}

const char* EncodeVideo(const display::ConsoleCell* cells) {
    // The encoder may still hold the last frame's buffer for reference;
    // a new buffer then starts as a copy of it.
    const int result = av_frame_make_writable(Frame);
    if (result < 0) return FailWith("video", result);
    Frame->pts = NextPts++;
    // A fifth of the show's frames at 60 a second repeat the one before
    // (still pictures, the closing black): the frame holds them already.
    if (HasPicture && std::equal(cells, cells + display::CellCount, LastCells.begin())) {
        return EncodeAndWrite(Encoder, Stream, Frame);
    }
    std::copy_n(cells, display::CellCount, LastCells.begin());
    HasPicture = true;
    const display::CellsView view(cells, display::CellCount);
    const display::CellFontView font(FontBits, display::CellFontBytes);
    if (Lossless) {
        display::RasteriseRgb(view, font, Rgb);
        FillPlane<std::uint32_t, std::uint32_t>(Rgb.data(), Frame->data[0], Frame->linesize[0],
                                                [](std::uint32_t pixel) { return pixel; });
    } else {
        display::RasteriseIndices(view, font, Indices);
        for (int plane = 0; plane < 3; ++plane) {
            const auto& table = PaletteYuv[static_cast<std::size_t>(plane)];
            FillPlane<std::uint8_t, std::uint8_t>(Indices.data(), Frame->data[plane], Frame->linesize[plane],
                                                  [&table](std::uint8_t colour) { return table[colour & 15]; });
        }
    }
    return EncodeAndWrite(Encoder, Stream, Frame);
}

const char* DrainVideo() { return EncodeAndWrite(Encoder, Stream, nullptr); }

void CloseVideo() {
    avcodec_free_context(&Encoder);
    av_frame_free(&Frame);
    Stream = nullptr;  // the muxer owns it
}

const char* VideoName() { return Lossless ? "FFV1" : "H.264"; }

FrameSize VideoSize() { return Size; }

}  // namespace platform::capture::detail
