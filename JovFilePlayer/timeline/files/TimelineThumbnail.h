#pragma once
// The head and tail thumbnails of a movie on the timeline: small JPEG files
// in the thumbnail folder, named after the movie (name, path hash, "head" or
// "tail") so that later runs reuse them, and the 192 x 144 pictures the seek
// bar draws from them.
// Threads: called on the head/tail worker only; the stretcher serves one call
// at a time.

#include <memory>
#include <string>

#include "RovaFileReader.h"
#include "RovaImageEncoder.h"
#include "RovaStretch.h"
#include "RovaTimeLineFilePlayer.h"

class QImage;

inline constexpr INT kTimelineThumbnailWidth = 192;
inline constexpr INT kTimelineThumbnailHeight = 144;

// <thumbnail folder>/TimelineThumbnail/<content key>/<name>_<hash>_<head|tail>.jpg;
// a section of a movie hashes its offset and length with the path.
std::wstring MakeTimelineThumbnailPath(const std::wstring& thumbnailFolder, const std::wstring& contentKey,
                                       const std::wstring& moviePath, IRovaFileReader* reader, bool head);

// Writes the JPEG of the file's head (a third in, or ten seconds in) or tail
// (two thirds in, or ten seconds before the end) unless it exists already.
// The file and its folders are private to the user.
[[nodiscard]] HRESULT MakeTimelineThumbnailFile(IRovaTimeLineFilePlayer* player, IRovaStretch* stretcher,
                                                IRovaImageEncoder* encoder, INT track, INT fileStartFrame,
                                                IRovaFileReader* reader, const std::wstring& path, bool head);

// The JPEG fitted into a black 192 x 144 picture, aspect kept and centred;
// null when the file cannot be read as a JPEG.
std::shared_ptr<QImage> LoadTimelineThumbnail(const std::wstring& path);
