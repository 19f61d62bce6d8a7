/*
 * Encodes 16-bit samples into a complete Ogg Vorbis file held in memory. Samples pass through the
 * Vorbis analysis state as blocks, then packets, then Ogg pages, and each finished page is
 * appended to the result.
 */
#pragma once
// Writes Ogg Vorbis files with libvorbisenc from interleaved 16-bit samples. The demo's data
// build makes its music with it, and the tests their fixtures.

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <vector>

namespace sound_writer {

inline std::vector<uint8_t> OggVorbisFile(int channels, int rate,
                                          const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  // Copies the page at once, because its pointers refer to memory the stream reuses.
  auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  ogg_packet header;
  ogg_packet commentHeader;
  ogg_packet codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Flushing closes the header pages early, as Vorbis requires audio data to begin on a fresh
  // page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append(page);

  // Counts whole frames only: 7 stereo samples give 3 frames and the last sample is ignored.
  const size_t frames = samples.size() / channels;
  size_t done = 0;
  bool finished = false;
  while (!finished) {
    // 10000 frames go in as 4096, 4096 and 1808; the next chunk is 0 and marks the end of the
    // stream.
    const size_t chunk = std::min<size_t>(4096, frames - done);
    if (chunk == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
      for (size_t i = 0; i < chunk; ++i) {
        // Separates the channels and scales to floats, -32768 becoming -1.0.
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
      done += chunk;
    }
    // Everything ready is drained before more samples are submitted.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          append(page);
          if (ogg_page_eos(&page) != 0) finished = true;
        }
      }
    }
    if (chunk == 0) finished = true;
  }
  while (ogg_stream_flush(&stream, &page) != 0) append(page);
  // The block and analysis state are cleared before the info they were set up from.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace sound_writer
