#pragma once
// What the source engines' tests ask of a media file through ffprobe and
// ffmpeg, and of its bytes.

#include <string>
#include <vector>

// The non-empty lines of a text.
std::vector<std::string> Lines(const std::string& text);
// ffprobe's csv lines (no key names) of entries for the selected streams.
std::string Probe(const std::string& path, const std::string& streams, const std::string& entries);
// The hashes of the decoded video pictures in order: equal pictures from
// equal video packets, whatever the container's framing of them.
std::vector<std::string> VideoPacketHashes(const std::string& path);
// The packets ffprobe reads of the first stream of a kind ("v" or "a"); -1
// when it cannot read the file.
int PacketCount(const std::string& path, const char* kind);
// Every byte of a file.
std::string ReadAll(const std::string& path);
// ffmpeg's header trace of the first video packet, with the stream's own
// parameter sets.
std::string FirstPacketHeaders(const std::string& path);
// The RMS level of the first audio stream in dB.
double RmsLevel(const std::string& path);
// The times in seconds from the first, in presentation order.
std::vector<double> RelativeTimes(std::vector<double> times);
void ExpectSameTimes(const std::vector<double>& written, const std::vector<double>& source);
