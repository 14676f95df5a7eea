#pragma once
// The condition GUID of every kind of finder item. A record in a condition
// list names the item that wrote it by this GUID; the stores keep the GUIDs,
// so they never change.

#include "platform/com/Guid.h"

inline constexpr GUID kFinderFavouritesCondition = platform::MakeGuid("B26AD95C-1B7E-4EFA-94DA-86E45AA75DC8");
inline constexpr GUID kFinderLabelCondition = platform::MakeGuid("288740F5-D1D6-457F-9B67-5C6C79654566");
inline constexpr GUID kFinderTitleCondition = platform::MakeGuid("FBBB701D-3159-463F-8B63-9651BBA84BB6");
inline constexpr GUID kFinderRecordDateCondition = platform::MakeGuid("E4A6E57B-5F18-4D84-80C7-3512DCC2129F");
inline constexpr GUID kFinderRecordTimeCondition = platform::MakeGuid("684982FC-0E98-4628-9C1E-8E2EB3CC0841");
inline constexpr GUID kFinderPathCondition = platform::MakeGuid("1467A8C0-830A-40E1-A0F9-125CBBA287A3");
inline constexpr GUID kFinderCommentCondition = platform::MakeGuid("255BF13C-3FB0-4920-B74F-D5BAD0511236");
inline constexpr GUID kFinderPatientNameCondition = platform::MakeGuid("A33204D5-4B78-4B26-9E25-D49908D23D07");
inline constexpr GUID kFinderPatientIdCondition = platform::MakeGuid("21797598-E525-47DC-8016-540CA22E18D3");
inline constexpr GUID kFinderDepartmentCondition = platform::MakeGuid("87CC0029-C918-456A-90E9-1431BAEDFF83");
inline constexpr GUID kFinderSexCondition = platform::MakeGuid("F39F6404-AC83-4941-859B-F9CFDE5604BC");
inline constexpr GUID kFinderAgeCondition = platform::MakeGuid("52C8767C-D63B-474C-9610-5AA235B57330");
