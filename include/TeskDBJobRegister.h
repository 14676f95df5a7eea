#pragma once
// The job database server: an in-process COM server whose one class gives,
// by the interface asked of its factory, an empty job description
// (ITeskDBRegisterJobInfo) or a connection to the job server's database
// (ITeskDBConnector). Clients load "TeskDBJobRegister.dll" by file name and
// ask its DllGetClassObject for CLSID_TeskDBJobRegister. Objects keep the
// server loaded while they live.
//
// Threads: the objects' own headers say how they may be shared.

#include "TeskDBConnector.h"
#include "TeskDBRegisterJobInfo.h"

inline constexpr CLSID CLSID_TeskDBJobRegister = platform::MakeGuid("9ECBED38-C6F7-4313-8532-0DE51E2D3ECB");
