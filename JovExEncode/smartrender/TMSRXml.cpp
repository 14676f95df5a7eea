/*
 * Writes the job of one channel as an XML document with a Source element for each stretch of a
 * file and one Output element. CreateXmlFile walks the channel's in/out ranges, asks RangeOverlaps
 * which files lie under each, and has ActualFrames turn every span into the file's own frame
 * numbers. The document is built in memory and saved as the last step, so a job without sources
 * leaves no file.
 */
#include "JovExEncode/smartrender/TMSRXml.h"

#include <tinyxml2.h>

#include "RovaFileReader.h"
#include "RovaReader.h"
#include "common/log/JovLog.h"
#include "common/log/UrlForLog.h"
#include "common/xml/XmlDocFile.h"
#include "platform/text/Utf.h"

namespace {

// The span in the frames of the file itself.
FileSpan ActualFrames(const CJovLog& log, IRovaFileReader& reader, FileSpan span) {
  // Readers may present a shifted or rate-converted view of a file. The offset is added first, and
  // the conversion then works on the shifted numbers: 100 to 200 with an offset of 50 is converted
  // as 150 to 250.
  if (const auto section = platform::QueryAs<IRovaSectionFileReader>(&reader)) {
    INT offset = 0;
    if (SUCCEEDED(section->GetOffsetFrame(&offset))) {
      log.Info(L"section file reader detected. add offset : %d", offset);
      span.first += offset;
      span.end += offset;
    }
  }
  if (const auto converter = platform::QueryAs<IRovaFrameRateConvertReader>(&reader)) {
    log.Info(L"frame rate convert reader detected");
    INT actual = 0;
    // Each end is replaced only if its own conversion succeeds; otherwise it keeps the number it
    // had.
    if (SUCCEEDED(converter->ConvertFrameIndex(span.first, &actual))) {
      log.Info(L"rate converted IN frame : %d -> actual IN frame : %d", span.first, actual);
      span.first = actual;
    }
    if (SUCCEEDED(converter->ConvertFrameIndex(span.end, &actual))) {
      log.Info(L"rate converted OUT frame : %d -> actual OUT frame : %d", span.end, actual);
      span.end = actual;
    }
  }
  return span;
}

}  // namespace

HRESULT TMSRXml::CreateXmlFile(IJovLogWriter* logWriter, const std::wstring& jobFile, INT channel,
                               IRovaTimeLineFilePlayer* player, const ChannelInOutLists& inOuts,
                               const std::wstring& outputPath) {
  const CJovLog log(logWriter);
  log.Info(L"TMSRXml::CreateXmlFile(%s)", jobFile.c_str());
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration(R"(xml version="1.0" encoding="UTF-8")"));
  tinyxml2::XMLElement* root = document->NewElement("TMSR4Input");
  document->InsertEndChild(root);

  int sources = 0;
  // A null player or a channel outside the lists skips the loop and ends in the same E_FAIL as a
  // channel without ranges.
  if (player && channel >= 0 && static_cast<size_t>(channel) < inOuts.size()) {
    for (const _JOV_IN_OUT_INFO& range : inOuts[static_cast<size_t>(channel)]) {
      log.Info(L"timeline in/out section - in : %d, out : %d", range.in, range.out);
      bool found = false;
      for (const FileOverlap& overlap : RangeOverlaps(*player, channel, range, true)) {
        if (!overlap.reader) continue;
        found = true;
        const std::wstring path = SourceFilePath(*overlap.reader);
        const FileSpan span = ActualFrames(log, *overlap.reader, overlap.span);
        tinyxml2::XMLElement* source = root->InsertNewChildElement("Source");
        source->SetAttribute("Path", platform::WideToUtf8(path).c_str());
        source->SetAttribute("StartFrameNumber", span.first);
        // The span's end is the first frame after the stretch, while the job names the last frame
        // inside it: 150 to 250 is written as 150 and 249.
        source->SetAttribute("EndFrameNumber", span.end - 1);
        log.Info(L"add source - file : %s, in : %d, out : %d", PathForLog(path.c_str()).c_str(), span.first, span.end);
        ++sources;
      }
      if (!found) log.Warn(L"not found in/out section in all files - in : %d, out : %d", range.in, range.out);
    }
  }
  // A single range without a file only gives a warning; the job fails when no range at all yielded
  // a source.
  if (sources == 0) {
    log.Warn(L"no in/out section in track");
    return E_FAIL;
  }
  root->InsertNewChildElement("Output")->SetAttribute("Path", platform::WideToUtf8(outputPath).c_str());
  log.Info(L"set output file path : %s", PathForLog(outputPath.c_str()).c_str());
  return XmlDocSaveToFile(logWriter, document, jobFile);
}
