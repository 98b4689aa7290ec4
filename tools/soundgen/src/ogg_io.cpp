/*
 * Converts stereo buffers to Ogg Vorbis files and back. Encoding passes samples through the Vorbis
 * analysis in chunks, packs the resulting packets into Ogg pages and collects these in memory, so
 * the disk is touched once, at the end. Decoding appends whatever the library delivers per call
 * until the stream ends. Neither direction keeps state between calls.
 */
#include "ogg_io.hpp"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace soundgen {

namespace {

// Copies at once, because the page points into memory of the Ogg stream that later calls reuse.
void appendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::string writeOggVorbis(const std::string& path, const StereoBuffer& audio, const EncodeSettings& settings) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kSampleRateHz, settings.quality) != 0) {
        // Nothing else has been initialised yet, so this is all there is to release.
        vorbis_info_clear(&info);
        return "vorbis_encode_init_vbr refused the settings";
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (!settings.title.empty()) {
        vorbis_comment_add_tag(&comment, "TITLE", settings.title.c_str());
    }
    vorbis_comment_add_tag(&comment, "ARTIST", "Shardfall");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);

    ogg_stream_state stream;
    ogg_stream_init(&stream, settings.serial);

    std::vector<unsigned char> bytes;
    ogg_page page;
    ogg_packet packet;
    {
        ogg_packet header;
        ogg_packet headerComment;
        ogg_packet headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        // Flushing, not waiting for full pages, ends the headers on a page of their own; the
        // Vorbis format requires audio to begin on a fresh page.
        while (ogg_stream_flush(&stream, &page) != 0) {
            appendPage(bytes, page);
        }
    }

    constexpr std::size_t chunk = 1024;
    std::size_t pos = 0;
    bool finished = false;
    while (!finished) {
        // Becomes 0 once all frames are handed over: 2500 frames go in as 1024, 1024, 452 and 0.
        // An empty buffer goes straight to the end marker.
        const std::size_t n = std::min(chunk, audio.frames() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            // Ask for this buffer anew for each chunk; it belongs to the encoder and is valid only
            // until the matching `wrote` call.
            float** in = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy(audio.left.begin() + static_cast<std::ptrdiff_t>(pos),
                      audio.left.begin() + static_cast<std::ptrdiff_t>(pos + n), in[0]);
            std::copy(audio.right.begin() + static_cast<std::ptrdiff_t>(pos),
                      audio.right.begin() + static_cast<std::ptrdiff_t>(pos + n), in[1]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            pos += n;
        }
        // May yield no block or several per chunk, since the encoder holds samples back until it
        // has enough for a window.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is passed here because packets are fetched from the bitrate layer two
            // calls further on.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Hands out a page only when enough data has gathered; the rest waits in the
                // stream.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(bytes, page);
                    if (ogg_page_eos(&page) != 0) {
                        finished = true;
                    }
                }
            }
        }
        if (n == 0) {
            // Everything submitted has been drained.
            while (ogg_stream_flush(&stream, &page) != 0) {
                appendPage(bytes, page);
            }
            finished = true;
        }
    }

    // Released in reverse order of set-up. The info goes last, as the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot open " + path + " for writing";
    }
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Buffered data may reach the disk only on closing, so a full disk can show up here even after
    // `fwrite` reported success.
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size() || !closed) {
        return "short write to " + path;
    }
    return "";
}

std::string readOggVorbis(const std::string& path, StereoBuffer& audio, int& channels, long& rateHz) {
    OggVorbis_File vf;
    // When opening fails, the output arguments remain as they were and there is no decoder to
    // clear.
    if (ov_fopen(path.c_str(), &vf) != 0) {
        return "cannot open " + path + " as Ogg Vorbis";
    }
    const vorbis_info* info = ov_info(&vf, -1);
    channels = info->channels;
    rateHz = info->rate;
    // Discards what the caller had in the buffer, so the appending below starts at frame 0.
    audio = StereoBuffer(0);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Delivers at most 4096 frames and often fewer, so the count has to be used. The sample
        // pointers belong to the decoder and hold until the next read.
        const long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got == 0) {
            break;
        }
        // Damaged or missing data also reports a negative value; it ends the read instead of being
        // skipped, leaving a partly filled buffer.
        if (got < 0) {
            ov_clear(&vf);
            return "decode error in " + path;
        }
        for (long i = 0; i < got; ++i) {
            audio.left.push_back(pcm[0][i]);
            audio.right.push_back(channels > 1 ? pcm[1][i] : pcm[0][i]);
        }
    }
    ov_clear(&vf);
    return "";
}

}  // namespace soundgen
