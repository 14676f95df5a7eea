// Which packets of an H.264, HEVC or MPEG-2 stream a target search may leave
// undecoded: hand-built packets for the rules, and ffmpeg-made files whose
// every other picture decodes the same without them.

#include "platform/codecsdk/engine/UnreferencedPictures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/hash.h>
}

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/codecsdk/engine/AvPointers.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::codecsdk::UnreferencedPackets;
using Bytes = std::vector<std::uint8_t>;

// A packet of units, each a header (one byte for H.264, two for HEVC) and two
// payload bytes behind a big-endian length of lengthSize bytes.
Bytes LengthPrefixed(const std::vector<Bytes>& headers, int lengthSize) {
  // Each unit counts its header and two payload bytes, so with a one-byte header and lengthSize 4
  // the packet {0x01} comes out as 00 00 00 03 01 88 84.
  Bytes packet;
  for (const Bytes& header : headers) {
    const std::size_t length = header.size() + 2;
    // Counting i down puts the highest byte first, as both records' formats require: a length of 3
    // in two bytes is written 00 03.
    for (int i = lengthSize - 1; i >= 0; --i) packet.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    packet.insert(packet.end(), header.begin(), header.end());
    packet.insert(packet.end(), {0x88, 0x84});
  }
  return packet;
}

// A packet of Annex-B units, each a header and two payload bytes.
Bytes AnnexB(const std::vector<Bytes>& headers) {
  // The payload bytes hold no zeros, so the only start codes in the packet are the ones written
  // here. {0x09}, {0x01} becomes 00 00 00 01 09 88 84 00 00 00 01 01 88 84.
  Bytes packet;
  for (const Bytes& header : headers) {
    packet.insert(packet.end(), {0, 0, 0, 1});
    packet.insert(packet.end(), header.begin(), header.end());
    packet.insert(packet.end(), {0x88, 0x84});
  }
  return packet;
}

// An MPEG-2 packet: a picture header of each coding type (1 I, 2 P, 3 B),
// each followed by a slice, after a sequence and a group header.
Bytes MpegPictures(std::initializer_list<int> codingTypes) {
  // Sixteen bytes: two four-byte start codes (B3 sequence, B8 group), each with four bytes behind
  // it. An empty list of coding types returns just these, a packet without any picture.
  Bytes packet = {0, 0, 1, 0xB3, 0x14, 0x00, 0xF0, 0x13, 0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x00};
  for (const int type : codingTypes) {
    // The coding type fills bits 3 to 5 of the second byte after the start code, and the shift
    // binds tighter than the bitwise or: type 3 gives 0x40 | 0x18 = 0x58. The first picture header
    // starts at byte 16, which puts this byte at 21.
    packet.insert(packet.end(), {0, 0, 1, 0x00, 0x00, static_cast<std::uint8_t>(0x40 | type << 3), 0xFF, 0xF8});
    packet.insert(packet.end(), {0, 0, 1, 0x01, 0x12, 0x34, 0x56});
  }
  return packet;
}

// An "avcC" record's first bytes: version 1 and lengthSizeMinusOne.
Bytes Avcc(int lengthSize) { return {1, 0x64, 0, 0x28, static_cast<std::uint8_t>(0xFC | (lengthSize - 1)), 0xE0}; }

// An "hvcC" record without parameter sets: numTemporalLayers and
// lengthSizeMinusOne in byte 21, no arrays.
Bytes Hvcc(int temporalLayers, int lengthSize) {
  // The fixed part of the record is 23 bytes long. Its last byte counts the arrays and stays 0.
  Bytes record(23, 0);
  record[0] = 1;
  // Two layers with four-byte lengths give 2 << 3 | 3 = 0x13. Zero layers stands for a stream
  // whose number of sub-layers is not known.
  record[21] = static_cast<std::uint8_t>(temporalLayers << 3 | (lengthSize - 1));
  return record;
}

// The unit type sits above the lowest bit of the first byte, and the second byte stores the
// temporal id plus one, since zero is not allowed there. Type 33 at temporal id 0 becomes 42 01.
Bytes HevcHeader(std::uint8_t type, int temporalId) {
  return {static_cast<std::uint8_t>(type << 1), static_cast<std::uint8_t>(temporalId + 1)};
}

// The byte vectors are taken by value because the FFmpeg structs want pointers to writable data.
// The copies live until the return, so they outlast both structs that point into them.
bool IsUnreferenced(AVCodecID codec, Bytes extradata, Bytes packetBytes) {
  AVCodecParameters parameters{};
  parameters.codec_id = codec;
  // An empty vector is passed as a null pointer with size 0, the way FFmpeg describes a stream
  // without extradata.
  parameters.extradata = extradata.empty() ? nullptr : extradata.data();
  parameters.extradata_size = static_cast<int>(extradata.size());
  const UnreferencedPackets packets(parameters);
  // The packet lives on the stack and owns no buffer, so there is nothing to unreference
  // afterwards.
  AVPacket packet{};
  packet.data = packetBytes.empty() ? nullptr : packetBytes.data();
  packet.size = static_cast<int>(packetBytes.size());
  return packets.IsUnreferenced(packet);
}

// Leaving out a packet that is needed would spoil other pictures, while decoding one too many only
// costs time. Whatever is damaged, holds no slice or leaves the sub-layers unknown is therefore
// expected to be false.
TEST(UnreferencedPicturesTest, OnlyPacketsWhoseSlicesAreAllUnreferencedAreLeftOut) {
  // HEVC unit types: a trailing picture that its own sub-layer does not reference, one that may be
  // referenced, a sequence parameter set and an SEI message.
  constexpr std::uint8_t kTrailN = 0, kTrailR = 1, kSps = 33, kSei = 39;
  // Annex-B extradata: a sequence parameter set whose byte after the header
  // holds sps_max_sub_layers_minus1 (0, then 1).
  const Bytes kAnnexBSps = {0, 0, 0, 1, kSps << 1, 1, 0x01};
  // The field is three bits wide and sits above the lowest bit of the byte: 0x01 holds 0, so one
  // sub-layer, and 0x03 holds 1, so two.
  const Bytes kAnnexBSpsTwoSubLayers = {0, 0, 0, 1, kSps << 1, 1, 0x03};
  // The length still promises three bytes, but only two follow once the last is dropped.
  Bytes cut = LengthPrefixed({{0x01}}, 4);
  cut.pop_back();
  // The first unit is whole and unreferenced, yet the two bytes behind it cannot hold a four-byte
  // length, so the packet as a whole must not be left out.
  Bytes shortLength = LengthPrefixed({{0x01}}, 4);
  shortLength.insert(shortLength.end(), {0, 0});
  // A B picture cut inside its header: before its coding type (byte 21)
  // and just after it.
  const Bytes bPicture = MpegPictures({3});
  const Bytes cutBeforeCodingType(bPicture.begin(), bPicture.begin() + 21);
  const Bytes cutAfterCodingType(bPicture.begin(), bPicture.begin() + 22);
  // The name is printed with a failed expectation, as the loop below covers the whole table in one
  // test.
  struct Case {
    const char* name;
    AVCodecID codec;
    Bytes extradata;
    Bytes packet;
    bool unreferenced;
  };
  // An H.264 header byte holds the reference indicator in bits 5 and 6 and the unit type in the
  // low five bits. 0x01 is a slice with indicator 0; 0x21, 0x41 and 0x65 carry 1, 2 and 3, the
  // last being an IDR slice. 0x06, 0x09, 0x67 and 0x68 are no slices, so they neither make a
  // packet droppable nor prevent it.
  const Case cases[] = {
      {"H264Unreferenced", AV_CODEC_ID_H264, Avcc(4), LengthPrefixed({{0x01}}, 4), true},
      {"H264AfterDelimiterAndSei", AV_CODEC_ID_H264, Avcc(4), LengthPrefixed({{0x09}, {0x06}, {0x01}}, 4), true},
      {"H264TwoByteLengths", AV_CODEC_ID_H264, Avcc(2), LengthPrefixed({{0x01}, {0x01}}, 2), true},
      {"H264Referenced", AV_CODEC_ID_H264, Avcc(4), LengthPrefixed({{0x21}}, 4), false},
      {"H264Idr", AV_CODEC_ID_H264, Avcc(4), LengthPrefixed({{0x65}}, 4), false},
      {"H264OneOfTwoSlicesReferenced", AV_CODEC_ID_H264, Avcc(4), LengthPrefixed({{0x01}, {0x41}}, 4), false},
      {"H264ParameterSetsOnly", AV_CODEC_ID_H264, Avcc(4), LengthPrefixed({{0x67}, {0x68}}, 4), false},
      {"H264UnitPastTheEnd", AV_CODEC_ID_H264, Avcc(4), cut, false},
      {"H264LengthCutShort", AV_CODEC_ID_H264, Avcc(4), shortLength, false},
      {"H264Empty", AV_CODEC_ID_H264, Avcc(4), {}, false},
      {"H264AnnexB", AV_CODEC_ID_H264, {0, 0, 0, 1, 0x67}, AnnexB({{0x09}, {0x01}}), true},
      {"H264AnnexBReferenced", AV_CODEC_ID_H264, {0, 0, 0, 1, 0x67}, AnnexB({{0x09}, {0x41}}), false},
      {"H264AnnexBWithoutExtradata", AV_CODEC_ID_H264, {}, AnnexB({{0x01}}), true},
      // A length-prefixed packet read as Annex B has no start codes, and so
      // no slices.
      {"H264LengthPrefixedWithoutARecord", AV_CODEC_ID_H264, {}, LengthPrefixed({{0x01}}, 4), false},
      {"HevcTrailingNonReference", AV_CODEC_ID_HEVC, Hvcc(1, 4), LengthPrefixed({HevcHeader(kTrailN, 0)}, 4), true},
      {"HevcAfterSpsAndSei", AV_CODEC_ID_HEVC, Hvcc(1, 4),
       LengthPrefixed({HevcHeader(kSps, 0), HevcHeader(kSei, 0), HevcHeader(kTrailN, 0)}, 4), true},
      {"HevcTrailingReference", AV_CODEC_ID_HEVC, Hvcc(1, 4), LengthPrefixed({HevcHeader(kTrailR, 0)}, 4), false},
      // A lower sub-layer's non-reference picture may be referenced from above.
      {"HevcLowerSubLayer", AV_CODEC_ID_HEVC, Hvcc(2, 4), LengthPrefixed({HevcHeader(kTrailN, 0)}, 4), false},
      {"HevcHighestOfTwoSubLayers", AV_CODEC_ID_HEVC, Hvcc(2, 4), LengthPrefixed({HevcHeader(kTrailN, 1)}, 4), true},
      {"HevcSubLayersUnknown", AV_CODEC_ID_HEVC, Hvcc(0, 4), LengthPrefixed({HevcHeader(kTrailN, 0)}, 4), false},
      {"HevcAnnexB", AV_CODEC_ID_HEVC, kAnnexBSps, AnnexB({HevcHeader(kTrailN, 0)}), true},
      {"HevcAnnexBReference", AV_CODEC_ID_HEVC, kAnnexBSps, AnnexB({HevcHeader(kTrailR, 0)}), false},
      {"HevcAnnexBLowerSubLayer", AV_CODEC_ID_HEVC, kAnnexBSpsTwoSubLayers, AnnexB({HevcHeader(kTrailN, 0)}), false},
      // Without a sequence parameter set the highest sub-layer is unknown.
      {"HevcAnnexBWithoutExtradata", AV_CODEC_ID_HEVC, {}, AnnexB({HevcHeader(kTrailN, 0)}), false},
      {"Mpeg2B", AV_CODEC_ID_MPEG2VIDEO, {}, MpegPictures({3}), true},
      {"Mpeg1B", AV_CODEC_ID_MPEG1VIDEO, {}, MpegPictures({3}), true},
      {"Mpeg2TwoBFields", AV_CODEC_ID_MPEG2VIDEO, {}, MpegPictures({3, 3}), true},
      {"Mpeg2P", AV_CODEC_ID_MPEG2VIDEO, {}, MpegPictures({2}), false},
      {"Mpeg2I", AV_CODEC_ID_MPEG2VIDEO, {}, MpegPictures({1}), false},
      {"Mpeg2IAndPFields", AV_CODEC_ID_MPEG2VIDEO, {}, MpegPictures({1, 2}), false},
      {"Mpeg2HeadersOnly", AV_CODEC_ID_MPEG2VIDEO, {}, MpegPictures({}), false},
      {"Mpeg2CutBeforeCodingType", AV_CODEC_ID_MPEG2VIDEO, {}, cutBeforeCodingType, false},
      {"Mpeg2CutAfterCodingType", AV_CODEC_ID_MPEG2VIDEO, {}, cutAfterCodingType, true},
      {"OtherCodec", AV_CODEC_ID_MPEG4, Avcc(4), LengthPrefixed({{0x01}}, 4), false},
  };
  for (const Case& test : cases)
    EXPECT_EQ(IsUnreferenced(test.codec, test.extradata, test.packet), test.unreferenced) << test.name;
}

// A decode of the file's video by time stamp: each picture's MD5 and
// whether it is a B picture, and the packets left out.
struct Decoded {
  // Keyed by time stamp so that two decodes can be compared even when one has fewer pictures. Two
  // pictures with the same stamp would share an entry and lower the count.
  std::map<std::int64_t, std::string> pictures;
  std::map<std::int64_t, bool> bidirectional;
  // Presentation stamps of the packets in the order they were read, which is decoding order and
  // not display order.
  std::vector<std::int64_t> leftOut;
};

// Expects planar 4:2:0 with three planes. If no hash can be allocated the text is empty.
std::string Md5(const AVFrame& frame) {
  AVHashContext* hash = nullptr;
  if (av_hash_alloc(&hash, "md5") < 0) return {};
  av_hash_init(hash);
  // Formats other than 8-bit yuv420p are taken as two bytes per sample, which fits the yuv420p10le
  // file of the test below.
  const int bytesPerSample = frame.format == AV_PIX_FMT_YUV420P ? 1 : 2;
  for (int plane = 0; plane < 3; ++plane) {
    // Width is in bytes and height in rows. A 320x240 picture gives 320 by 240 for luma and 160 by
    // 120 for each chroma plane; at 10 bits the widths double to 640 and 320.
    const int width = (plane == 0 ? frame.width : frame.width / 2) * bytesPerSample;
    const int height = plane == 0 ? frame.height : frame.height / 2;
    // Rows are hashed one at a time because linesize may exceed the width, and the padding behind
    // a row is not part of the picture and may differ between decodes.
    for (int row = 0; row < height; ++row) av_hash_update(hash, frame.data[plane] + row * frame.linesize[plane], width);
  }
  char text[64];
  av_hash_final_hex(hash, reinterpret_cast<std::uint8_t*>(text), sizeof text);
  av_hash_freep(&hash);
  return text;
}

// Any failure to open returns an empty result, which the caller notices by its picture count.
Decoded Decode(const std::string& path, bool leaveOutUnreferenced) {
  Decoded decoded;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return decoded;
  // From here the pointer closes the file on every return; `opened` stays in use as a plain alias.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
      opened, [](AVFormatContext* owned) { avformat_close_input(&owned); });
  if (avformat_find_stream_info(opened, nullptr) < 0) return decoded;
  const int stream = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return decoded;
  const AVCodecParameters& parameters = *opened->streams[stream]->codecpar;
  const UnreferencedPackets unreferenced(parameters);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
      avcodec_alloc_context3(avcodec_find_decoder(parameters.codec_id)),
      [](AVCodecContext* owned) { avcodec_free_context(&owned); });
  // The stream's parameters, extradata included, have to be in the context before it is opened.
  if (!decoder || avcodec_parameters_to_context(decoder.get(), &parameters) < 0 ||
      avcodec_open2(decoder.get(), decoder->codec, nullptr) < 0)
    return decoded;
  const platform::codecsdk::AvPacketPtr packet(av_packet_alloc());
  const platform::codecsdk::AvFramePtr frame(av_frame_alloc());
  // Takes every picture the decoder has ready. It runs after each accepted packet, so output does
  // not pile up and block the next one, and once more at the end.
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      decoded.pictures[frame->best_effort_timestamp] = Md5(*frame);
      decoded.bidirectional[frame->best_effort_timestamp] = frame->pict_type == AV_PICTURE_TYPE_B;
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(opened, packet.get()) >= 0) {
    if (packet->stream_index == stream) {
      // A packet left out never reaches the decoder and yields no frame, so its own time stamp is
      // the only trace of its picture.
      if (leaveOutUnreferenced && unreferenced.IsUnreferenced(*packet))
        decoded.leftOut.push_back(packet->pts);
      else if (avcodec_send_packet(decoder.get(), packet.get()) == 0)
        receive();
    }
    // Each read hands over a new reference, also for packets of other streams, so this stands
    // outside the stream check.
    av_packet_unref(packet.get());
  }
  // A null packet tells the decoder that the input has ended. Pictures held back for reordering
  // come out only then; without it the last ones would be missing.
  avcodec_send_packet(decoder.get(), nullptr);
  receive();
  return decoded;
}

TEST(UnreferencedPicturesTest, EveryOtherPictureOfAnEncodedFileDecodesTheSameWithoutThem) {
  const TemporaryFolder folder;
  struct File {
    const char* name;
    std::vector<std::string> encoding;
    // No B picture is referenced: all of them are left out.
    bool flatB;
  };
  // MP4 and Matroska store length-prefixed units and transport streams store Annex B, so both ways
  // of splitting a packet meet real encoder output. Where flatB is false the encoder may use B
  // pictures as references, and those must stay.
  const File files[] = {
      {"h264.mp4", {"-c:v", "libx264", "-g", "30", "-bf", "3", "-pix_fmt", "yuv420p"}, false},
      {"h264.ts", {"-c:v", "libx264", "-g", "30", "-bf", "3", "-pix_fmt", "yuv420p"}, false},
      {"mpeg2.ts", {"-c:v", "mpeg2video", "-g", "15", "-bf", "2"}, true},
      {"h264.mkv",
       {"-c:v", "libx264", "-g", "30", "-bf", "2", "-x264-params", "b-pyramid=none", "-pix_fmt", "yuv420p"},
       true},
      {"hevc10.mp4",
       {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=30:bframes=3", "-pix_fmt", "yuv420p10le"},
       false},
  };
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = folder.File(file.name).string();
    // Three seconds at 30 pictures a second make the 90 pictures expected below.
    std::vector<std::string> arguments = {"ffmpeg", "-v",    "error", "-y",
                                          "-f",     "lavfi", "-i",    "testsrc2=size=320x240:rate=30:duration=3"};
    arguments.insert(arguments.end(), file.encoding.begin(), file.encoding.end());
    arguments.push_back(path);
    const ProgramResult made = RunProgram(arguments);
    ASSERT_EQ(made.exitCode, 0) << made.errors;

    const Decoded all = Decode(path, false);
    const Decoded without = Decode(path, true);
    ASSERT_EQ(all.pictures.size(), 90u);
    // Guards against passing for nothing: if no packet were left out, the comparisons below would
    // all hold.
    EXPECT_GT(without.leftOut.size(), 10u);
    // Every picture is either decoded or left out, so none goes missing unnoticed.
    EXPECT_EQ(without.pictures.size() + without.leftOut.size(), all.pictures.size());
    // The encoders refer to every I and P picture.
    std::size_t bidirectional = 0;
    for (const auto& [time, isB] : all.bidirectional) bidirectional += isB ? 1 : 0;
    for (const std::int64_t time : without.leftOut) {
      const auto picture = all.bidirectional.find(time);
      // The test for end() comes first, as a stamp unknown to the full decode must not be
      // dereferenced.
      EXPECT_TRUE(picture != all.bidirectional.end() && picture->second) << time;
    }
    if (file.flatB) {
      EXPECT_EQ(without.leftOut.size(), bidirectional);
    }
    // Had a left-out picture served as a reference, the pictures predicted from it would decode
    // differently and their hashes would no longer match.
    for (const auto& [time, md5] : without.pictures) {
      const auto full = all.pictures.find(time);
      ASSERT_NE(full, all.pictures.end()) << time;
      EXPECT_EQ(md5, full->second) << time;
    }
  }
}

}  // namespace
