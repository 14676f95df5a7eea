#pragma once
// The small in-process server the scaffolding tests load by file name
// ("ComTestServer.dll"), made of the platform's server scaffolding over a
// class table of three classes.

#include "platform/com/Unknown.h"

struct ITestAnswer : IUnknown {
  virtual LONG Answer() = 0;

 protected:
  ~ITestAnswer() = default;
};
PLATFORM_INTERFACE_ID(ITestAnswer, "413A06B3-E512-4943-978A-B89FE7E39B90");

// Makes objects that answer 42; registered with threading model "Both".
inline constexpr CLSID CLSID_TestAnswer = platform::MakeGuid("11DA2F2D-D748-4C70-982F-E38AA2054E95");
// Its creation runs out of memory; registered with threading model
// "Apartment".
inline constexpr CLSID CLSID_TestOutOfMemory = platform::MakeGuid("515EDCC1-1517-48F0-A982-35B332921B9F");
// Its creation throws something other than std::bad_alloc.
inline constexpr CLSID CLSID_TestBroken = platform::MakeGuid("49B7B7AE-634C-458E-BCB0-5759EEBBE99B");

inline constexpr wchar_t kTestAnswerName[] = L"Test Answer";
inline constexpr wchar_t kTestOutOfMemoryName[] = L"Test Out Of Memory";
inline constexpr wchar_t kTestBrokenName[] = L"Test Broken";
