#pragma once
// What the ffmpeg tool makes of a media file, to compare a reader with: the
// hash of each picture in framemd5 order, one picture's raw bytes, one audio
// track's PCM, a stream's first time stamp, the file's time code tag and
// when its sound is heard against its pictures; and the tool run and a
// sound source to make test media.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

std::string Md5(const Bytes& bytes);

// The hashes of ffmpeg's framemd5 lines of the first video stream, in frame
// order, with the pictures converted to pixelFormat.
std::vector<std::string> FrameHashes(const std::string& path, const char* pixelFormat);

// Picture n (counted from 0) of the first video stream as raw bytes of
// pixelFormat, planes one after the other without padding; empty when
// ffmpeg fails.
Bytes FramePicture(const std::string& path, int n, const char* pixelFormat);

// Whether each picture of the first video stream, in frame order, is a key
// picture as ffprobe decodes it.
std::vector<bool> KeyPictures(const std::string& path);

// Audio track `track` decoded by ffmpeg as interleaved little-endian PCM of
// sampleFormat ("s16le", "s24le"), by the named decoder or ffmpeg's own
// choice.
Bytes TrackPcm(const std::string& path, int track, const char* sampleFormat = "s16le", const char* decoder = nullptr);

// The first time stamp of a stream ("v:0", "a:1") in 27 MHz ticks.
std::int64_t StreamStartTicks(const std::string& path, const std::string& stream);

// Seconds from the first picture to the first sample of the first audio
// track louder than a tenth of full scale, as a player hears the file:
// ffmpeg's decode from the track's start (an MP4 edit list's skip applied)
// and the streams' start times from ffprobe. NaN without such a sample.
double HeardSoundOnset(const std::string& path);

// A lavfi sound whose onset shows where a file's sound is heard: 48 kHz,
// seconds long (as ffmpeg writes a duration), silent for its first half
// second, then a tone of hertz at half of full scale.
std::string ToneAfterHalfSecond(int hertz, const std::string& seconds);

// The container's "timecode" tag, empty when it has none.
std::string TimecodeTag(const std::string& path);

// Runs the ffmpeg tool with these arguments after "-nostdin -v error -y";
// true when it succeeded.
bool MakeWithFfmpeg(const std::vector<std::string>& arguments);
