#pragma once
// Which source engine a remuxer's prepare call makes: by the source's
// extension an MP4-side engine or the MPEG-2 engine first, and the other
// when the first cannot open the source (unless the first failed because
// an old output could not be deleted, which the other would meet too).

#include <string>

#include "TeskRemuxer/engine/RemuxEngineSettings.h"

enum class RemuxerKind { Mp4, Mpts };

struct RemuxEngineMakers {
  RemuxEngineMaker mp4Source;
  RemuxEngineMaker mediaFoundationSource;  // the MP4 remuxer's MP4-side engine for FileReaderType 2
  RemuxEngineMaker mp2Source;
};

// The text from the last dot of the path's last component, empty without one.
std::wstring SourceExtension(const std::wstring& path);

// Whether the remuxer treats the source as MP4: ".mp4", ".m4a", ".m4v" in
// any letter case, and ".mov" for the MP4 remuxer only.
bool IsMp4FamilySource(RemuxerKind kind, const std::wstring& path);

// Makes the engine into out; the last attempt's result when none could be
// made, out then untouched.
[[nodiscard]] HRESULT PrepareRemuxEngine(RemuxerKind kind, const RemuxEngineSettings& settings,
                                         const RemuxEngineMakers& makers, ITeskFileRemuxerEngine** out);
