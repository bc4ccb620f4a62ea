/*
 * Reads the video of an Ogg file through libogg and libtheora, pulling bytes from the source 4096
 * at a time into one sync state. readHeaders finds the first stream whose first packet is a Theora
 * identification header, reads its other two headers and creates the decoder. scanDuration reads
 * on to the end and rewinds. decodeFrame moves pages into the stream and packets into the decoder
 * until a picture comes out, and it returns false while no decoder exists.
 */
#include "theora_stream.h"

#include <cstring>

namespace glint {

namespace {

constexpr uint32_t kFeedBytes = 4096;

bool showable(const th_info& info) {
    // The picture must fit inside the frame and be at least 2 wide and 1 high, so a zero frame
    // size fails too. For example, a 640-wide frame accepts pic_x 16 with pic_width 624 but not
    // with 625.
    return info.fps_numerator != 0 && info.fps_denominator != 0 && info.frame_width <= kMaxVideoDimension &&
           info.frame_height <= kMaxVideoDimension && info.pic_width >= 2 && info.pic_height >= 1 &&
           info.pic_x + info.pic_width <= info.frame_width && info.pic_y + info.pic_height <= info.frame_height;
}

} // namespace

// Only a reference to the source is kept, so the source must outlive the stream.
KTheoraStream::KTheoraStream(KVideoSource& source) : source_(source) {
    ogg_sync_init(&sync_);
    th_info_init(&info_);
    th_comment_init(&comment_);
}

KTheoraStream::~KTheoraStream() {
    if (decoder_)
        th_decode_free(decoder_);
    if (setup_)
        th_setup_free(setup_);
    if (haveStream_)
        ogg_stream_clear(&stream_);
    th_comment_clear(&comment_);
    th_info_clear(&info_);
    ogg_sync_clear(&sync_);
}

bool KTheoraStream::feed() {
    char* buffer = ogg_sync_buffer(&sync_, kFeedBytes);
    if (!buffer)
        return false;
    uint32_t count = source_.read(buffer, kFeedBytes);
    ogg_sync_wrote(&sync_, static_cast<long>(count));
    return count > 0;
}

// The next complete page, feeding data as needed; false at the end of the
// file.
bool KTheoraStream::takePage(ogg_page& page) {
    for (;;) {
        int result = ogg_sync_pageout(&sync_, &page);
        if (result > 0)
            return true;
        // A negative result means libogg skipped bytes to find the next page, so the loop simply
        // tries again.
        if (result == 0 && !feed())
            return false;
    }
}

// A header that was refused may have filled part of the records.
void KTheoraStream::resetHeaderRecords() {
    th_info_clear(&info_);
    th_info_init(&info_);
    th_comment_clear(&comment_);
    th_comment_init(&comment_);
    if (setup_)
        th_setup_free(setup_);
    setup_ = nullptr;
}

bool KTheoraStream::acceptsIdentification(ogg_stream_state& trial) {
    ogg_packet packet;
    // A missing packet (0) and a gap (-1) both refuse the stream.
    if (ogg_stream_packetout(&trial, &packet) != 1)
        return false;
    if (th_decode_headerin(&info_, &comment_, &setup_, &packet) > 0)
        return true;
    resetHeaderRecords();
    return false;
}

// Every stream starts with a page of its own; the first one whose first
// packet is a Theora identification header is the video. The search ends
// at the first page that begins no stream. False at the end of the file.
bool KTheoraStream::findVideoStream(int& headers) {
    ogg_page page;
    while (takePage(page)) {
        if (!ogg_page_bos(&page)) {
            // This page may carry the Theora stream's later header packets. ogg_stream_pagein
            // refuses a page with any other serial number.
            if (haveStream_)
                ogg_stream_pagein(&stream_, &page);
            return true;
        }
        ogg_stream_state trial;
        ogg_stream_init(&trial, ogg_page_serialno(&page));
        ogg_stream_pagein(&trial, &page);
        if (!haveStream_ && acceptsIdentification(trial)) {
            // The state is copied bytewise and trial is not cleared, so its buffers now belong to
            // stream_ alone and are freed only through it.
            std::memcpy(&stream_, &trial, sizeof trial);
            haveStream_ = true;
            headers = 1;
        } else {
            ogg_stream_clear(&trial);
        }
    }
    return false;
}

KTheoraHeaders KTheoraStream::readRemainingHeaders(int headers) {
    ogg_packet packet;
    ogg_page page;
    // There are three headers in all: identification, comment and setup.
    while (headers < 3) {
        int result = ogg_stream_packetout(&stream_, &packet);
        if (result < 0)
            return KTheoraHeaders::Corrupt;
        if (result > 0) {
            if (th_decode_headerin(&info_, &comment_, &setup_, &packet) <= 0)
                return KTheoraHeaders::Corrupt;
            ++headers;
            continue;
        }
        // No packet is ready yet. Pages of other streams that reach pagein are refused by serial
        // number.
        if (!takePage(page))
            return KTheoraHeaders::EndOfFile;
        ogg_stream_pagein(&stream_, &page);
    }
    return KTheoraHeaders::Ok;
}

KTheoraHeaders KTheoraStream::readHeaders() {
    int headers = 0;
    bool searched = findVideoStream(headers);
    // A missing video stream is reported before an early end of file.
    if (!haveStream_)
        return KTheoraHeaders::NoVideo;
    if (!searched)
        return KTheoraHeaders::EndOfFile;
    KTheoraHeaders result = readRemainingHeaders(headers);
    if (result != KTheoraHeaders::Ok)
        return result;
    if (!showable(info_))
        return KTheoraHeaders::Unsupported;
    return startDecoder() ? KTheoraHeaders::Ok : KTheoraHeaders::Corrupt;
}

bool KTheoraStream::startDecoder() {
    if (decoder_)
        th_decode_free(decoder_);
    decoder_ = th_decode_alloc(&info_, setup_);
    if (!decoder_)
        return false;
    int level = 0;
    // Level 0 turns the decoder's post-processing off.
    th_decode_ctl(decoder_, TH_DECCTL_SET_PPLEVEL, &level, sizeof level);
    return true;
}

double KTheoraStream::scanDuration() {
    double duration = 0;
    ogg_page page;
    while (takePage(page)) {
        ogg_int64_t granule = ogg_page_granulepos(&page);
        // Pages of other streams are skipped, and so are pages on which no packet ends (granule
        // -1).
        if (ogg_page_serialno(&page) != stream_.serialno || granule < 0)
            continue;
        ogg_int64_t frame = th_granule_frame(decoder_, granule);
        if (frame < 0) // a header page
            continue;
        double time = th_granule_time(decoder_, granule);
        // Example: a granule time of 10 s at frame 249 gives 10 + 10 / 250 = 10.04 s.
        double end = time + time / static_cast<double>(frame + 1);
        if (end > duration)
            duration = end;
    }
    // The scan leaves the source at its end. After rewinding, the header packets come again, and
    // decodeFrame skips them.
    rewind();
    return duration;
}

bool KTheoraStream::decodeFrame(KTheoraPicture& picture) {
    ogg_packet packet;
    ogg_page page;
    while (decoder_) {
        int result = ogg_stream_packetout(&stream_, &packet);
        if (result == 0) {
            if (!takePage(page))
                return false;
            ogg_stream_pagein(&stream_, &page);
            continue;
        }
        // Holes in the data and the headers met again after a rewind.
        if (result < 0 || th_packet_isheader(&packet))
            continue;
        // Passing the packet's granule to the decoder keeps the granule it reports for this packet
        // in step with the file.
        if (packet.granulepos >= 0)
            th_decode_ctl(decoder_, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof packet.granulepos);
        ogg_int64_t granule = -1;
        int decoded = th_decode_packetin(decoder_, &packet, &granule);
        // TH_DUPFRAME marks a zero-byte frame that leaves the previous picture unchanged, and it
        // still counts as a picture.
        if ((decoded != 0 && decoded != TH_DUPFRAME) || granule < 0)
            continue;
        if (th_decode_ycbcr_out(decoder_, picture.planes) != 0)
            continue;
        // Example: at 25 fps the period is 0.04 s, so a granule time of 1.0 s gives a start of
        // 0.96 s.
        picture.startTime = th_granule_time(decoder_, granule) - framePeriod();
        picture.frame = th_granule_frame(decoder_, granule);
        return true;
    }
    return false;
}

void KTheoraStream::rewind() {
    source_.rewind();
    // Bytes buffered from the old read position are discarded, as are any partial packets held in
    // the stream.
    ogg_sync_reset(&sync_);
    if (haveStream_)
        ogg_stream_reset(&stream_);
    if (decoder_)
        startDecoder();
}

} // namespace glint
