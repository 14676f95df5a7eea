/*
 * Maps an extension to its reader family through one table, and derives from that family whether
 * the extension is offered to callers. Matching goes through SameExtension, so ".MP4" and ".mp4"
 * are the same.
 */
#include "RovaReader/bridge/FileFamily.h"

#include "RovaReader/bridge/FileExtension.h"

namespace {

struct ExtensionFamily {
  std::wstring_view extension;
  FileFamily family;
};

// Each extension stands here once, with its leading dot and in the form FileExtension returns;
// "mp4" without the dot would not match. The search takes the first match, so a second entry for
// the same extension would have no effect.
constexpr ExtensionFamily kExtensions[] = {
    {L".mpg", FileFamily::MpegMp4},      {L".mpeg", FileFamily::MpegMp4},  {L".mpe", FileFamily::MpegMp4},
    {L".m2p", FileFamily::MpegMp4},      {L".m2v", FileFamily::MpegMp4},   {L".mts", FileFamily::MpegMp4},
    {L".m2t", FileFamily::MpegMp4},      {L".m2ts", FileFamily::MpegMp4},  {L".ts", FileFamily::MpegMp4},
    {L".mp4", FileFamily::MpegMp4},      {L".m4v", FileFamily::MpegMp4},   {L".264", FileFamily::MpegMp4},
    {L".265", FileFamily::MpegMp4},      {L".mov", FileFamily::MpegMp4},   {L".mxf", FileFamily::MpegMp4},
    {L".mkv", FileFamily::Matroska},     {L".webm", FileFamily::Matroska}, {L".wmv", FileFamily::WindowsMedia},
    {L".asf", FileFamily::WindowsMedia}, {L".avi", FileFamily::Avi},       {L".mp3", FileFamily::SdkAudio},
    {L".mp2", FileFamily::SdkAudio},     {L".mpa", FileFamily::SdkAudio},  {L".m2a", FileFamily::SdkAudio},
    {L".m4a", FileFamily::SdkAudio},     {L".adts", FileFamily::SdkAudio}, {L".aac", FileFamily::SdkAudio},
    {L".ac3", FileFamily::SdkAudio},     {L".wav", FileFamily::Wav},       {L".flac", FileFamily::Flac},
    {L".ogg", FileFamily::OggVorbis},    {L".opus", FileFamily::OggOpus},  {L".bmp", FileFamily::StillWic},
    {L".jpg", FileFamily::StillWic},     {L".jpeg", FileFamily::StillWic}, {L".jpe", FileFamily::StillWic},
    {L".png", FileFamily::StillWic},     {L".tif", FileFamily::StillWic},  {L".tiff", FileFamily::StillWic},
    {L".gif", FileFamily::StillGdiplus}, {L".avif", FileFamily::Avif},     {L".jxl", FileFamily::JpegXl},
    {L".webp", FileFamily::WebP},
};

}  // namespace

FileFamily FamilyOfExtension(std::wstring_view extension) {
  for (const ExtensionFamily& entry : kExtensions)
    if (SameExtension(entry.extension, extension)) return entry.family;
  // An empty extension ends here too, since no entry is empty.
  return FileFamily::Unknown;
}

// Works from the family and not from a list of its own, so a new table entry is offered at once
// unless it is put under StillGdiplus.
bool IsOfferedExtension(std::wstring_view extension) {
  const FileFamily family = FamilyOfExtension(extension);
  return family != FileFamily::Unknown && family != FileFamily::StillGdiplus;
}
