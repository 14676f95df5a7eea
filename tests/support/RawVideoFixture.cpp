/*
 * Has ffmpeg write one generated frame to a temporary file and returns its bytes, which are read
 * before the folder goes at the end of the function.
 */
#include "support/RawVideoFixture.h"

#include <filesystem>
#include <fstream>

#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

std::optional<std::vector<std::uint8_t>> MakeRawVideoFrame(const std::string& pixelFormat, int width, int height,
                                                           const std::string& encoder, std::string& error) {
  const TemporaryFolder folder;
  const std::string output = (folder.Path() / "frame.raw").string();
  // The colour source keeps subsampled formats at even sizes; made in 4:4:4
  // and converted, the picture keeps an odd width or height.
  const std::string source =
      "color=c=0x3080C0:s=" + std::to_string(width) + "x" + std::to_string(height) + ",format=yuv444p";
  const ProgramResult result =
      RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", source, "-frames:v",
                  "1", "-pix_fmt", pixelFormat, "-c:v", encoder, "-f", "rawvideo", output});
  if (result.exitCode != 0) {
    error = "ffmpeg failed: " + result.errors;
    return std::nullopt;
  }
  // The size comes from the file, not from a formula, so whatever layout the encoder writes is
  // kept whole. A 3x3 yuv420p frame with rawvideo, for instance, gives 9 luma and twice 4 chroma
  // bytes, 17 in all.
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(output));
  std::ifstream file(output, std::ios::binary);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}
