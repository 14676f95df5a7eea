#include "YolFileBrowser/player/Sorvand5ClientOverlay.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "YolFileBrowser/player/Sorvand5ClientXml.h"
#include "common/log/JovLog.h"
#include "common/xml/XmlText.h"

namespace {

using nlohmann::json;

// A number member, or a boolean as 0 or 1 where one is allowed.
void ReadInt(const json& object, const char* name, bool booleanAllowed, INT& value) {
  // An absent member leaves value untouched, which is how the caller's defaults survive.
  const auto member = object.find(name);
  if (member == object.end()) return;
  if (member->is_boolean() && !booleanAllowed) throw json::type_error::create(302, "type must be number", &*member);
  if (!member->is_number() && !member->is_boolean())
    throw json::type_error::create(302, "type must be number", &*member);
  if (member->is_boolean()) {
    value = member->get<bool>() ? 1 : 0;
    return;
  }
  // Reading as double admits fractions, and the cast cuts 12.9 to 12. The range test has to come
  // before the cast, since converting a value such as 3000000000 to INT would be undefined.
  const double number = member->get<double>();
  if (number < std::numeric_limits<INT>::min() || number > std::numeric_limits<INT>::max())
    throw json::out_of_range::create(406, "number out of range", &*member);
  value = static_cast<INT>(number);
}

std::wstring CutPath(std::wstring path) {
  if (path.size() > OverlayParam::kMaxPathLength) path.resize(OverlayParam::kMaxPathLength);
  return path;
}

}  // namespace

bool OverlayParamFromJson(IJovLogWriter* log, const std::wstring& text, OverlayParam& param) {
  try {
    const json object = json::parse(WideToUtf8(text.c_str()));
    if (!object.is_object()) throw json::type_error::create(302, "type must be object", &object);
    // Members are read into a copy, so an error in a late one, such as a boolean "fit" after a
    // valid "path", leaves param unchanged as a whole.
    OverlayParam read = param;
    if (const auto path = object.find("path"); path != object.end())
      read.path = CutPath(Utf8StringToWide(path->get<std::string>()));
    ReadInt(object, "x", true, read.x);
    ReadInt(object, "y", true, read.y);
    ReadInt(object, "fit", false, read.fit);
    ReadInt(object, "enable", true, read.enable);
    param = std::move(read);
    return true;
  } catch (const json::exception& error) {
    CJovLog(log).Error(L"json parse error : %S", error.what());
    return false;
  }
}

std::wstring OverlayParamToJson(IJovLogWriter* log, const OverlayParam& param) {
  try {
    json object;
    object["enable"] = param.enable;
    object["fit"] = param.fit;
    object["path"] = WideToUtf8(param.path.c_str());
    object["x"] = param.x;
    object["y"] = param.y;
    // dump throws on a string that is not valid UTF-8; the handler below turns that into an empty
    // text.
    return Utf8StringToWide(object.dump());
  } catch (const json::exception& error) {
    CJovLog(log).Error(L"json create error : %S", error.what());
    return std::wstring();
  }
}

void AppendOverlayElement(IJovLogWriter* log, tinyxml2::XMLElement* parent, const std::wstring& json) {
  if (json.empty()) return;
  OverlayParam param;
  // Checked before the element is inserted, so a rejected text leaves nothing half filled under
  // parent.
  if (!OverlayParamFromJson(log, json, param) || param.path.empty()) return;
  tinyxml2::XMLElement* overlay = parent->InsertNewChildElement("overlay");
  AppendTextElement(overlay, "filePath", WideToUtf8(param.path.c_str()));
  AppendIntElement(overlay, "x", param.x);
  AppendIntElement(overlay, "y", param.y);
  AppendIntElement(overlay, "fit", param.fit);
  AppendIntElement(overlay, "enable", param.enable);
}

std::wstring OverlayElementToJson(IJovLogWriter* log, const tinyxml2::XMLElement* overlay) {
  OverlayParam param;
  for (const tinyxml2::XMLElement* child = overlay->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (ElementNameIs(child, "filePath")) {
      if (std::wstring path = ElementWideText(child, OverlayParam::kMaxPathLength); !path.empty())
        param.path = std::move(path);
    } else if (ElementNameIs(child, "x")) {
      param.x = ElementInt(child);
    } else if (ElementNameIs(child, "y")) {
      param.y = ElementInt(child);
    } else if (ElementNameIs(child, "fit")) {
      param.fit = ElementInt(child);
    } else if (ElementNameIs(child, "enable")) {
      // A child that is present but does not parse gives 0, not the default: an "enable" of "abc"
      // stores 0, while a missing "enable" stays 1.
      param.enable = ElementInt(child);
    }
  }
  return OverlayParamToJson(log, param);
}
