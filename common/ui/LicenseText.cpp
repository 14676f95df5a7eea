/*
 * Reads at most limit bytes in one go, ends the text at the first zero byte or else mends a
 * character split by the limit, and decodes the rest as UTF-8.
 */
#include "common/ui/LicenseText.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// Bytes of a UTF-8 sequence by its lead byte; 0 for a continuation byte.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Drops a last character that lacks bytes of its sequence.
void CutSplitCharacter(std::string& text) {
  // A UTF-8 character has at most four bytes, so the lead byte of the last one lies within this
  // reach.
  const std::size_t lookBack = std::min<std::size_t>(text.size(), 4);
  for (std::size_t back = 1; back <= lookBack; ++back) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[text.size() - back]));
    if (length == 0) continue;
    // If the text ends in E2 82, the lead is 2 back but needs 3 bytes, so both go; a complete
    // character has length equal to back and stays.
    if (length > back) text.erase(text.size() - back);
    return;
  }
}

}  // namespace

QString ReadLicenseText(const std::filesystem::path& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string bytes(limit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  // A file shorter than the limit sets the end and fail flags but not bad, so it still counts as
  // read.
  if (in.bad()) return {};
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos)
    bytes.resize(zero);
  else if (bytes.size() == limit)
    CutSplitCharacter(bytes);
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
