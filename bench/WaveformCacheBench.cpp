// The waveform cache of a 2-hour stereo AAC file made through the reader
// engine (CreateRovaFileReader) beside decoding the same file with
// libavformat and libavcodec into nothing (target ratio 1.15): once
// converted into the interleaved 16-bit PCM the cache is made from, as the
// reader engine delivers it, and once left in the decoder's planar floats;
// the longest writer pass (target 1.1 s); checking the complete cache beside
// hashing the same 2 MiB with OpenSSL; resampling one hour at 1920 pixels
// beside a plain min/max over the same points read from the file. Each
// comparison takes turns for five rounds, every cache made afresh; prints
// each side's median round with the fastest and slowest and the median of
// the rounds' ratios.

#include <openssl/evp.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "JovFilePlayer/timeline/waveform/CWaveformCacheResampler.h"
#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"
#include "JovFilePlayer/timeline/waveform/WaveformCacheCheck.h"
#include "RovaReader.h"
#include "RunFfmpeg.h"
#include "platform/com/Result.h"
#include "platform/text/Path.h"

namespace {

constexpr int kRuns = 5;

// Decodes every audio packet and drops the samples; with toInterleaved16
// each frame is first converted by libswresample into the interleaved
// 16-bit PCM that the reader engine hands to the cache writer.
double DecodeWithLibav(const std::string& path, bool toInterleaved16) {
  // Opening, probing, decoder setup and clean-up all count towards the time, not just the
  // decoding.
  return bench::TimedMs([&] {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // Has to come before avcodec_open2: AAC in MP4 keeps its decoder configuration in the stream
    // parameters, not in the packets.
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    avcodec_open2(context, codec, nullptr);
    // Stays null when the planar floats are wanted; the decode loop tests it, and swr_free accepts
    // a pointer to null.
    SwrContext* convert = nullptr;
    if (toInterleaved16) {
      // Layout and rate are equal on both sides, so only the sample format changes and each frame
      // yields as many samples as it holds.
      swr_alloc_set_opts2(&convert, &context->ch_layout, AV_SAMPLE_FMT_S16, context->sample_rate, &context->ch_layout,
                          context->sample_fmt, context->sample_rate, 0, nullptr);
      swr_init(convert);
    }
    std::vector<std::uint8_t> pcm;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(format, packet) >= 0) {
      // Packets of other streams are skipped. Frames are then received until the decoder has no
      // more, so that it can accept the next packet.
      if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
        while (avcodec_receive_frame(context, frame) >= 0) {
          if (convert) {
            // Two bytes per sample and channel: a stereo frame of 1024 samples needs 1024 * 2 * 2
            // = 4096 bytes. The vector outlives the frame, so equal frames cause no new
            // allocation.
            pcm.resize(static_cast<std::size_t>(frame->nb_samples) *
                       static_cast<std::size_t>(context->ch_layout.nb_channels) * 2);
            // Interleaved output has a single plane, hence one pointer whose address is passed.
            std::uint8_t* out = pcm.data();
            swr_convert(convert, &out, frame->nb_samples, const_cast<const std::uint8_t**>(frame->extended_data),
                        frame->nb_samples);
          }
          av_frame_unref(frame);
        }
      // Runs for skipped packets too, as av_read_frame hands over a reference with each packet.
      av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&convert);
    avcodec_free_context(&context);
    avformat_close_input(&format);
  });
}

// Times the file read together with the SHA-256. Hashing gcount bytes keeps the unread tail of the
// buffer out of the digest when the file is shorter than 2 MiB.
double HashHead(const std::string& path) {
  return bench::TimedMs([&] {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> head(2 * 1024 * 1024);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(head.data(), static_cast<std::size_t>(in.gcount()), digest, &length, EVP_sha256(), nullptr);
  });
}

}  // namespace

int main() {
  char pattern[] = "/tmp/waveform-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path folder(pattern);
  const std::string movie = (folder / "movie.m4a").string();
  if (!bench::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=7200", "-ac", "2", "-c:a",
                         "aac", "-b:a", "128k", movie})) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  const std::wstring moviePath = platform::WideFromPath(movie);
  const std::wstring cachePath = moviePath + L".ylfc";

  const auto openReader = [&](platform::ComPtr<IRovaFileReader>& reader) {
    return SUCCEEDED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr)) &&
           SUCCEEDED(reader->Open(moviePath.c_str(), 0, nullptr, nullptr));
  };
  platform::ComPtr<IRovaFileReader> reader;
  if (!openReader(reader)) {
    std::fprintf(stderr, "the reader engine cannot open the movie\n");
    return 1;
  }
  // Each round makes the cache anew from a fresh reader and writer.
  std::vector<double> longestPasses;
  HRESULT hr = S_OK;
  const auto cacheRounds = bench::Alternate(
      kRuns,
      [&] {
        std::filesystem::remove(movie + ".ylfc");
        platform::ComPtr<IRovaFileReader> roundReader;
        if (!openReader(roundReader)) return -1.0;
        CWaveformCacheWriter writer(nullptr, nullptr);
        double longestPass = 0;
        hr = E_ABORT;
        const double ms = bench::TimedMs([&] {
          bool first = true;
          while (hr == E_ABORT) {
            const double pass = bench::TimedMs([&] {
              hr = first ? writer.Create(moviePath, cachePath, roundReader.Get(), nullptr)
                         : writer.Resume(cachePath, roundReader.Get(), nullptr);
            });
            longestPass = std::max(longestPass, pass);
            first = false;
          }
        });
        longestPasses.push_back(longestPass);
        return hr == S_OK ? ms : -1.0;
      },
      [&] { return DecodeWithLibav(movie, true); }, [&] { return DecodeWithLibav(movie, false); });
  if (bench::AnyFailed(cacheRounds)) {
    std::fprintf(stderr, "cache build failed: 0x%08x\n", static_cast<unsigned>(hr));
    return 1;
  }

  bool growing = false;
  const bench::Rounds checkRounds = bench::Alternate(
      kRuns,
      [&] {
        return bench::TimedMs([&] { CheckWaveformCacheFile(nullptr, moviePath, reader.Get(), cachePath, growing); });
      },
      [&] { return HashHead(movie); });

  auto cacheReader = std::make_shared<CWaveformReader>(nullptr);
  bench::Require(cacheReader->Open(cachePath), "Open");
  CWaveformCacheResampler::ResampleCacheItem item;
  item.cacheReader = cacheReader;
  item.displayCache = std::make_shared<CWaveformDisplayCache>();
  item.bandCount = 2;
  item.lastX = 1919;
  item.width = 1920;
  item.viewLength = 30 * 3600;
  item.rateNumerator = 30;
  item.rateDenominator = 1;
  item.bandTops = {0, 40};
  item.bandHeight = 39;
  const bench::Rounds resampleRounds = bench::Alternate(
      kRuns, [&] { return bench::TimedMs([&] { CWaveformCacheResampler::ResampleItem(item); }); },
      [&] {
        return bench::TimedMs([&] {
          std::vector<WAVEFORM_CHANNEL_DATA> points;
          CWaveformReader plain(nullptr);
          bench::Require(plain.Open(cachePath), "Open");
          bench::Require(plain.GetData(0, 360000, points), "GetData");
          volatile std::int64_t sink = 0;
          for (int x = 0; x < 1920; ++x) {
            const auto from = points[0].minValues.begin() + x * 187, to = from + 187;
            sink = sink + *std::min_element(from, to) + *std::max_element(from, to);
          }
        });
      });

  const bench::RoundsTable table("ms", kRuns);
  table.Row("cache of 2 h stereo AAC", cacheRounds[0], "libav decode to interleaved 16-bit, dropped",
            "target ratio 1.15");
  table.Row("cache of 2 h stereo AAC", cacheRounds[1], "libav decode into nothing (planar float)");
  // The target stands in the peer's column, as the ratio's yardstick.
  table.Row("longest pass", {longestPasses, std::vector<double>(longestPasses.size(), 1100)}, "target",
            "target 1100 ms");
  table.Row("check of the complete cache", checkRounds, "OpenSSL SHA-256 of the 2 MiB head");
  table.Row("resample 1 h at 1920 px", resampleRounds, "read all points, min/max per column");
  std::filesystem::remove_all(folder);
  return 0;
}
