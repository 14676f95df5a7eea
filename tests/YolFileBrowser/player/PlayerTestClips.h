#pragma once
// Clips for the tests of a player start: a real clip record, and a face
// over one that hides chosen interfaces and names an owner.

#include <set>
#include <string>

#include "YolClipInfo.h"
#include "platform/com/ComPtr.h"

// A new clip record with a project path, an importer and empty in/out sets
// (the placeholders cleared) when clearInOut is set.
platform::ComPtr<IYolClipInfo> MakePlayerClip(const std::wstring& projectPath, const GUID& importer = GUID{},
                                              bool clearInOut = true);

// The clip's in/out sets, reached through its plain in/out face.
platform::ComPtr<IYolClipUserMovieInOutPresetInfo> InOutSetsOf(IYolClipInfo* clip);

// The clip behind a face that answers E_NOINTERFACE for the hidden
// interfaces and gives owner from GetOwner.
platform::ComPtr<IYolClipInfo> HideClipFaces(platform::ComPtr<IYolClipInfo> clip, std::set<GUID> hidden,
                                             IUnknown* owner = nullptr);
