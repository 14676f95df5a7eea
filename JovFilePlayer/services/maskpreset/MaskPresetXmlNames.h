#pragma once
// The names of "MaskPreset.xml": its file name, the root's namespace and
// version, and its elements.

inline constexpr wchar_t kMaskPresetFileName[] = L"MaskPreset.xml";
// Another address still loads: only the root's name is checked.
inline constexpr char kMaskPresetNamespace[] = "http://schemas.zarvo.invalid/sov5client/MaskPreset";
inline constexpr char kMaskPresetVersion[] = "1.00";

inline constexpr char kMaskPresetRoot[] = "sov5client";
inline constexpr char kMaskPresetListElement[] = "presetList";
inline constexpr char kMaskPresetElement[] = "preset";
inline constexpr char kMaskPresetName[] = "name";
inline constexpr char kMaskPresetTrackList[] = "trackList";
inline constexpr char kMaskPresetTrack[] = "track";
inline constexpr char kMaskPresetTrackNo[] = "trackNo";
inline constexpr char kMaskPresetMaskList[] = "maskList";
inline constexpr char kMaskPresetMask[] = "mask";
inline constexpr char kMaskPresetLeft[] = "left";
inline constexpr char kMaskPresetTop[] = "top";
inline constexpr char kMaskPresetRight[] = "right";
inline constexpr char kMaskPresetBottom[] = "bottom";
