/*
 * Opens a movie with FFmpeg, picks its best video stream and, when one decodes, an audio stream,
 * then hands out video frames one call at a time. nextFrame reads packets only when the video
 * decoder asks for input; audio packets met on the way are decoded and resampled into a buffer
 * that takeSound empties, so sound keeps pace with the pictures read. Every FFmpeg handle lives in
 * Impl under a deleter, so close or a failed open frees them all.
 */
#include "platform/movie/movie_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

namespace {
// RAII for every FFmpeg handle.
struct FormatCloser {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecCloser {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFree {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct SwrFree {
    void operator()(SwrContext* p) const { swr_free(&p); }
};

// Returns null on any failure, freeing a half-built context through its deleter.
std::unique_ptr<AVCodecContext, CodecCloser> openDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return nullptr;
    // Gives the decoder the packets' time base, the one convert later rescales frame timestamps
    // from.
    context->pkt_timebase = stream->time_base;
    // A picture that grows beyond the limit later in the stream is refused by the decoder
    // itself, before it decodes it.
    context->max_pixels = MovieReader::kMaxSourcePixels;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}
}  // namespace

struct MovieReader::Impl {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> video, audio;
    std::unique_ptr<AVFrame, FrameFree> frame, soundFrame;
    std::unique_ptr<AVPacket, PacketFree> packet;
    std::unique_ptr<SwsContext, SwsFree> scaler;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    int videoIndex = -1, audioIndex = -1;
    int width = 0, height = 0;
    int64_t frameMs = 66;
    int64_t frameCount = 0;
    int64_t startPts = AV_NOPTS_VALUE;
    bool inputEnded = false;
    std::vector<int16_t> sound;

    bool openResampler() {
        SwrContext* raw = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Converts whatever layout, sample format and rate the stream has to interleaved 16-bit
        // stereo at kSoundRate.
        if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0) {
            return false;
        }
        resampler.reset(raw);
        // The context is owned before swr_init runs, so a failed init still frees it.
        return swr_init(raw) >= 0;
    }

    void resample(const AVFrame* in) {
        if (!resampler) return;
        const int inSamples = in ? in->nb_samples : 0;
        // swr_get_out_samples gives an upper bound that counts samples the resampler still holds;
        // the buffer grows by that much, two values per sample frame for left and right, and is
        // cut back to what swr_convert wrote.
        const int room = swr_get_out_samples(resampler.get(), inSamples);
        if (room <= 0) return;
        const size_t at = sound.size();
        sound.resize(at + static_cast<size_t>(room) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound.data() + at)};
        const int got = swr_convert(resampler.get(), out, room,
                                    in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                    inSamples);
        sound.resize(at + static_cast<size_t>(got > 0 ? got : 0) * 2);
    }

    void drainSound() {
        while (avcodec_receive_frame(audio.get(), soundFrame.get()) == 0) {
            resample(soundFrame.get());
            av_frame_unref(soundFrame.get());
        }
    }

    bool convert(MovieFrame& out) {
        AVFrame* f = frame.get();
        // Checked again per frame because a stream may change size after open checked its first
        // picture.
        if (f->width <= 0 || f->height <= 0 || f->width > kMaxSourceSide || f->height > kMaxSourceSide ||
            int64_t(f->width) * f->height > kMaxSourcePixels) {
            return false;
        }
        // release hands the old context to sws_getCachedContext, which reuses it when the frame's
        // size and format are unchanged.
        scaler.reset(sws_getCachedContext(scaler.release(), f->width, f->height,
                                          static_cast<AVPixelFormat>(f->format), width, height,
                                          AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler) return false;
        out.width = width;
        out.height = height;
        // BGR0 writes the bytes blue, green, red, zero, which on a little-endian machine read as
        // one uint32 of 0x00RRGGBB; each row is width times 4 bytes.
        out.pixels.assign(static_cast<size_t>(width) * height, 0);
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
        int pitches[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler.get(), f->data, f->linesize, 0, f->height, planes, pitches);

        const AVStream* stream = format->streams[videoIndex];
        int64_t pts = f->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            // Times count from the stream's start time when known, else from the first timestamped
            // frame. With time base 1/90000 and start 0, a timestamp of 180000 gives 2000 ms.
            if (startPts == AV_NOPTS_VALUE) startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : pts;
            out.timeMs = av_rescale_q(pts - startPts, stream->time_base, AVRational{1, 1000});
            if (out.timeMs < 0) out.timeMs = 0;
        } else {
            // Without a timestamp the frame is placed by count: the tenth frame at 66 ms each
            // starts at 594 ms.
            out.timeMs = frameCount * frameMs;
        }
        out.durationMs = frameMs;
        ++frameCount;
        return true;
    }
};

MovieReader::MovieReader() = default;
MovieReader::~MovieReader() = default;

bool MovieReader::open(const std::string& path, int width, int height) {
    // Any movie already open is closed first, so a failed open leaves the reader closed.
    close();
    if (width <= 0 || height <= 0) return false;
    auto impl = std::make_unique<Impl>();
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return false;
    impl->format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return false;

    impl->videoIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl->videoIndex < 0) return false;
    const AVCodecParameters* picture = raw->streams[impl->videoIndex]->codecpar;
    if (picture->width <= 0 || picture->height <= 0 || picture->width > kMaxSourceSide ||
        picture->height > kMaxSourceSide || int64_t(picture->width) * picture->height > kMaxSourcePixels) {
        return false;
    }
    impl->video = openDecoder(raw->streams[impl->videoIndex]);
    if (!impl->video) return false;
    AVRational rate = raw->streams[impl->videoIndex]->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = raw->streams[impl->videoIndex]->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        // av_rescale rounds to nearest: 15 fps gives 1000/15 = 66.67, so 67 ms, and 30000/1001
        // gives 33 ms; never below 1. Without any rate the default of 66 ms stays.
        impl->frameMs = std::max<int64_t>(1, av_rescale(1000, rate.den, rate.num));
    }

    // Sound is optional: a movie whose sound cannot be decoded plays silently.
    impl->audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, impl->videoIndex, nullptr, 0);
    if (impl->audioIndex >= 0) {
        impl->audio = openDecoder(raw->streams[impl->audioIndex]);
        if (!impl->audio || !impl->openResampler()) {
            impl->audio.reset();
            impl->audioIndex = -1;
        }
    }
    impl->frame.reset(av_frame_alloc());
    impl->soundFrame.reset(av_frame_alloc());
    impl->packet.reset(av_packet_alloc());
    if (!impl->frame || !impl->soundFrame || !impl->packet) return false;
    impl->width = width;
    impl->height = height;
    // impl_ is set only here, so any earlier return leaves isOpen false.
    impl_ = std::move(impl);
    return true;
}

void MovieReader::close() { impl_.reset(); }
bool MovieReader::isOpen() const { return impl_ != nullptr; }
bool MovieReader::hasSound() const { return impl_ && impl_->audio != nullptr; }

bool MovieReader::nextFrame(MovieFrame& out) {
    if (!impl_) return false;
    Impl& m = *impl_;
    for (;;) {
        int result = avcodec_receive_frame(m.video.get(), m.frame.get());
        if (result == 0) {
            bool converted = m.convert(out);
            av_frame_unref(m.frame.get());
            return converted;
        }
        // Any result but EAGAIN, such as the end after a drain, or EAGAIN once the input has
        // ended, ends the movie.
        if (result != AVERROR(EAGAIN) || m.inputEnded) return false;

        result = av_read_frame(m.format.get(), m.packet.get());
        if (result < 0) {
            // End of file (or a read error): drain both decoders.
            m.inputEnded = true;
            // A null packet puts each decoder into draining, so later turns of the loop still
            // receive the last buffered pictures; the audio is drained at once and the resampler's
            // tail flushed by resampling nothing.
            avcodec_send_packet(m.video.get(), nullptr);
            if (m.audio) {
                avcodec_send_packet(m.audio.get(), nullptr);
                m.drainSound();
                m.resample(nullptr);
            }
            continue;
        }
        if (m.packet->stream_index == m.videoIndex) {
            avcodec_send_packet(m.video.get(), m.packet.get());  // a damaged packet is skipped
        } else if (m.audio && m.packet->stream_index == m.audioIndex) {
            // Sound is decoded as its packets pass, so it piles up in the buffer until takeSound
            // moves it out.
            if (avcodec_send_packet(m.audio.get(), m.packet.get()) == 0) m.drainSound();
        }
        av_packet_unref(m.packet.get());
    }
}

void MovieReader::takeSound(std::vector<int16_t>& out) {
    if (!impl_) return;
    // Appends rather than replaces, then empties the buffer so no sample is handed out twice.
    out.insert(out.end(), impl_->sound.begin(), impl_->sound.end());
    impl_->sound.clear();
}

}  // namespace platform
