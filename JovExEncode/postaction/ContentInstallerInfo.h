#pragma once
// The records of the content-installer post action: what the host hands on
// for the installer's command line, and one channel of the content file
// written for it per job of the export.

#include <string>
#include <vector>

#include "TeskDBRegisterJobInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Records.h"

// The texts of the installer's options " -s " (the content server), " -u "
// (the user code) and " -t " (the ticket); an empty text leaves its option
// out. The user code and the ticket are secrets: they go to the installer
// on its standard input, never on its command line or into the log.
struct CONTENT_INSTALLER_ARG_INFO {
  std::wstring server;
  std::wstring userCode;
  std::wstring ticket;
};

// One job of the export as a channel of the content file.
struct HDX_CHANNEL_JOB_INFO {
  platform::ComPtr<ITeskDBRegisterJobInfo> job;
  std::vector<std::wstring> outputFiles;
  // The moment the job's section starts; all zero until matched.
  SYSTEMTIME startTime{};
  // -1 until matched with a channel of the open content.
  INT channelId = -1;
  std::wstring channelName;
};

using HdxChannelJobList = std::vector<HDX_CHANNEL_JOB_INFO>;
