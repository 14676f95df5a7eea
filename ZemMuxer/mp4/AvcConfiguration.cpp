/*
 * Serialises H.264 parameter sets into the decoder configuration record. Carried first picks the
 * sets that fit the record's fields, and the counts and AppendSets then both work from that same
 * selection, so a count cannot disagree with the sets that follow it.
 */
#include "ZemMuxer/mp4/AvcConfiguration.h"

#include <algorithm>

namespace UMC {

namespace {

constexpr std::size_t kMaxSequenceSets = 31;  // five bits of count
constexpr std::size_t kMaxPictureSets = 255;
constexpr std::size_t kMaxSetLength = 0xFFFF;

// Returns pointers into the caller's vectors, so the result must not outlive them. An oversized
// set is skipped without using up a place under the limit.
std::vector<const std::vector<std::uint8_t>*> Carried(const std::vector<std::vector<std::uint8_t>>& sets,
                                                      std::size_t limit) {
  std::vector<const std::vector<std::uint8_t>*> carried;
  for (const std::vector<std::uint8_t>& set : sets) {
    if (carried.size() < limit && set.size() <= kMaxSetLength) carried.push_back(&set);
  }
  return carried;
}

void AppendSets(std::vector<std::uint8_t>& payload, const std::vector<const std::vector<std::uint8_t>*>& sets) {
  for (const std::vector<std::uint8_t>* set : sets) {
    // Each set is preceded by its length in two big-endian bytes: 300 becomes 01 2C.
    payload.push_back(static_cast<std::uint8_t>(set->size() >> 8));
    payload.push_back(static_cast<std::uint8_t>(set->size()));
    payload.insert(payload.end(), set->begin(), set->end());
  }
}

}  // namespace

std::vector<std::uint8_t> BuildAvcConfiguration(const std::vector<std::vector<std::uint8_t>>& sequenceSets,
                                                const std::vector<std::vector<std::uint8_t>>& pictureSets,
                                                const sVideoStreamInfo& description) {
  const auto sequence = Carried(sequenceSets, kMaxSequenceSets);
  const auto picture = Carried(pictureSets, kMaxPictureSets);
  std::vector<std::uint8_t> payload;
  payload.push_back(1);
  // Byte 0 is the NAL header, so a set starting 67 64 00 1F yields 64 00 1F. The size test keeps
  // index 3 valid.
  if (!sequence.empty() && sequence.front()->size() > 3) {
    for (std::size_t at = 1; at <= 3; ++at) payload.push_back((*sequence.front())[at]);
  } else {
    payload.push_back(static_cast<std::uint8_t>(description.profile));
    payload.push_back(0xE0);
    payload.push_back(static_cast<std::uint8_t>(description.level != 0 ? description.level : 30));
  }
  // Six reserved one bits, then the NAL length size minus one: 3 for 4 bytes.
  payload.push_back(0xFF);
  // The top three bits are reserved ones; the limit of 31 keeps the count out of them. One set
  // gives E1.
  payload.push_back(static_cast<std::uint8_t>(0xE0 | sequence.size()));
  AppendSets(payload, sequence);
  payload.push_back(static_cast<std::uint8_t>(picture.size()));
  AppendSets(payload, picture);
  return payload;
}

}  // namespace UMC
