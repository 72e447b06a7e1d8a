/*
 * Writes a small test AVI with libavformat. The video is raw BGR24 whose frames cycle through
 * eight flat colours. An optional stereo 16-bit 44.1 kHz sine tone adds one audio frame per video
 * frame. Output and Codec free their contexts on every early return. drain moves encoded packets
 * into the file after each frame is sent and again at the final flush.
 */
#include "audio/movie/avi_fixture.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {
// Frees the output context on every return, closing the file first if avio_open has opened it.
struct Output {
    AVFormatContext* format = nullptr;
    ~Output() {
        if (!format) return;
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
struct Codec {
    AVCodecContext* context = nullptr;
    ~Codec() { avcodec_free_context(&context); }
};

// Pulls each packet the encoder has ready, rescales its timestamps from the codec's time base to
// the stream's, and writes it interleaved; a failed write clears the result, but the loop still
// empties the encoder.
bool drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream) {
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(codec, packet) == 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) ok = false;
    }
    av_packet_free(&packet);
    return ok;
}
}  // namespace

uint32_t fixtureColour(int frame) {
    static const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080};
    return colours[frame % 8];
}

bool writeFixtureMovie(const std::string& path, int frames, int fps, int width, int height, bool sound) {
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "avi", path.c_str()) < 0) return false;

    Codec video;
    video.context = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO));
    video.context->width = width;
    video.context->height = height;
    // In BGR24 each pixel is stored as blue, green, red bytes, matching the fill loop below.
    video.context->pix_fmt = AV_PIX_FMT_BGR24;
    video.context->time_base = AVRational{1, fps};
    if (avcodec_open2(video.context, video.context->codec, nullptr) < 0) return false;
    AVStream* videoStream = avformat_new_stream(out.format, nullptr);
    avcodec_parameters_from_context(videoStream->codecpar, video.context);
    videoStream->time_base = video.context->time_base;

    Codec audio;
    AVStream* audioStream = nullptr;
    // Integer division: 25 fps gives 1764 samples per frame, and a rate that does not divide 44100
    // loses the remainder every frame.
    const int samplesPerFrame = 44100 / fps;
    if (sound) {
        audio.context = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE));
        audio.context->sample_fmt = AV_SAMPLE_FMT_S16;
        audio.context->sample_rate = 44100;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&audio.context->ch_layout, &stereo);
        audio.context->time_base = AVRational{1, 44100};
        if (avcodec_open2(audio.context, audio.context->codec, nullptr) < 0) return false;
        audioStream = avformat_new_stream(out.format, nullptr);
        avcodec_parameters_from_context(audioStream->codecpar, audio.context);
        audioStream->time_base = audio.context->time_base;
    }
    // The file is opened after both streams exist and before the header is written.
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(out.format, nullptr) < 0) return false;

    AVFrame* picture = av_frame_alloc();
    AVFrame* tone = av_frame_alloc();
    bool ok = true;
    for (int k = 0; k < frames && ok; ++k) {
        picture->format = AV_PIX_FMT_BGR24;
        picture->width = width;
        picture->height = height;
        av_frame_get_buffer(picture, 0);
        const uint32_t c = fixtureColour(k);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = picture->data[0] + y * picture->linesize[0];
            for (int x = 0; x < width; ++x) {
                // A 0xRRGGBB colour is split low byte first, so 0xFF0000 writes the bytes 0, 0,
                // 255, which is red in BGR order.
                row[3 * x] = c & 0xFF;
                row[3 * x + 1] = (c >> 8) & 0xFF;
                row[3 * x + 2] = (c >> 16) & 0xFF;
            }
        }
        // The timestamp counts frames in the 1/fps time base.
        picture->pts = k;
        ok = avcodec_send_frame(video.context, picture) == 0 && drain(out.format, video.context, videoStream);
        av_frame_unref(picture);
        if (sound && ok) {
            tone->format = AV_SAMPLE_FMT_S16;
            tone->sample_rate = 44100;
            tone->nb_samples = samplesPerFrame;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            av_channel_layout_copy(&tone->ch_layout, &stereo);
            av_frame_get_buffer(tone, 0);
            auto* s = reinterpret_cast<int16_t*>(tone->data[0]);
            for (int i = 0; i < samplesPerFrame; ++i) {
                // Time comes from the absolute sample index, so the 1000 Hz sine runs on across
                // frames without a jump; its amplitude of 12000 stays within the 16-bit range.
                const double t = double(k * samplesPerFrame + i) / 44100.0;
                const auto v = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 1000 * t)));
                // Packed stereo: left and right get the same sample.
                s[2 * i] = v;
                s[2 * i + 1] = v;
            }
            // The timestamp counts samples in the 1/44100 base; at 25 fps, frame 2 starts at 3528.
            tone->pts = int64_t(k) * samplesPerFrame;
            ok = avcodec_send_frame(audio.context, tone) == 0 && drain(out.format, audio.context, audioStream);
            av_frame_unref(tone);
        }
    }
    // A null frame starts the encoder's flush, and drain writes whatever it still held; the flush
    // results leave ok unchanged.
    avcodec_send_frame(video.context, nullptr);
    drain(out.format, video.context, videoStream);
    if (sound) {
        avcodec_send_frame(audio.context, nullptr);
        drain(out.format, audio.context, audioStream);
    }
    av_frame_free(&picture);
    av_frame_free(&tone);
    // The trailer's result only counts when every frame went through.
    return ok && av_write_trailer(out.format) == 0;
}
