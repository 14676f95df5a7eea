#include "platform/codecsdk/WebmMuxer.h"

#include <cstdint>

#include "platform/codecsdk/engine/WebmSegmentWriter.h"

namespace platform::webm {

MkvWriter::MkvWriter() : output_(std::make_unique<codecsdk::WebmFileOutput>()) {}

MkvWriter::~MkvWriter() = default;

bool MkvWriter::Open(const char* path) { return path && output_->Open(path); }

void MkvWriter::Close() { output_->Close(); }

std::int64_t MkvWriter::Position() const { return output_->Position(); }

int MkvWriter::Error() const { return output_->Error(); }

Segment::Segment(const codecsdk::McCallbacks* callbacks)
    : segment_(std::make_unique<codecsdk::WebmSegmentWriter>(callbacks)) {}

Segment::~Segment() = default;

bool Segment::Init(MkvWriter* writer) { return writer && segment_->Init(*writer->output_); }

std::uint64_t Segment::AddVideoTrack(int width, int height, int number) {
  return width > 0 && height > 0 ? segment_->AddVideoTrack(width, height, number) : 0;
}

std::uint64_t Segment::AddAudioTrack(int sampleRate, int channels, int number) {
  return sampleRate > 0 && channels > 0 ? segment_->AddAudioTrack(sampleRate, channels, number) : 0;
}

bool Segment::SetVideoSettings(std::uint64_t track, const VideoTrackSettings& settings) {
  return settings.codecId == "V_VP9" && segment_->SetVideoSettings(track, settings);
}

bool Segment::SetAudioSettings(std::uint64_t track, const AudioTrackSettings& settings) {
  return settings.codecId == "A_OPUS" && segment_->SetAudioSettings(track, settings);
}

bool Segment::CuesTrack(std::uint64_t track) { return segment_->CuesTrack(track); }

bool Segment::AddFrame(const std::uint8_t* data, std::uint64_t length, std::uint64_t track, std::uint64_t timestampNs,
                       bool key) {
  if (!data || length == 0 || length > INT32_MAX) return false;
  return segment_->AddFrame(data, length, track, timestampNs, key);
}

bool Segment::Finalize() { return segment_->Finalize(); }

}  // namespace platform::webm
