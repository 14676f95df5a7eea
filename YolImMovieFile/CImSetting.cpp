/*
 * Holds the importer's settings document: the constructor starts with an empty one, Load replaces
 * it with what the file gives, and the destructor saves the one then held.
 */
#include "YolImMovieFile/CImSetting.h"

#include "common/importers/ImporterSettingFile.h"

namespace {

constexpr char kNamespace[] = "http://schemas.zarvo.invalid/sov6browser/YolImMovieFile/Setting";

}  // namespace

CImSetting::CImSetting(IJovLogWriter* log, std::wstring path)
    : log_(log), path_(std::move(path)), document_(std::make_shared<tinyxml2::XMLDocument>()) {}

CImSetting::~CImSetting() { SaveImporterSettingDocument(log_.Get(), document_, path_); }

void CImSetting::Load() { document_ = LoadImporterSettingDocument(log_.Get(), path_, kNamespace); }
