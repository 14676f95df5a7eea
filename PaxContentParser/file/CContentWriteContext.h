#pragma once
// What the writers of the content description file share during one save:
// the XML output with the helpers that put out a model property in its
// text form when it is set, and the first failure of the save. A text that
// cannot be enciphered is a failure and is never written in the clear.

#include <string>

#include "PaxContentParser/cipher/CContentCipher.h"
#include "PaxContentParser/file/ContentValueText.h"
#include "platform/xml/XmlWriter.h"

class CContentWriteContext {
 public:
  explicit CContentWriteContext(platform::xml::XmlWriter& output) : output_(output) {}

  platform::xml::XmlWriter& Output() { return output_; }

  // Records the first failure of the save.
  void Fail(HRESULT hr) {
    if (SUCCEEDED(failure_) && FAILED(hr)) failure_ = hr;
  }
  [[nodiscard]] HRESULT Failure() const { return failure_; }

  void Attribute(const wchar_t* name, const std::wstring& value) { output_.WriteAttributeString(name, value); }

  template <typename Object>
  void TextAttribute(Object* object, HRESULT (Object::*get)(LPCWSTR*), const wchar_t* name) {
    LPCWSTR value = nullptr;
    if (object && SUCCEEDED((object->*get)(&value)) && value) Attribute(name, value);
  }
  template <typename Object>
  void UintAttribute(Object* object, HRESULT (Object::*get)(LONG*), const wchar_t* name) {
    LONG value = 0;
    if (object && SUCCEEDED((object->*get)(&value))) Attribute(name, FormatContentUint(value));
  }
  template <typename Object>
  void TimeAttribute(Object* object, HRESULT (Object::*get)(SYSTEMTIME*), const wchar_t* name) {
    SYSTEMTIME value{};
    if (object && SUCCEEDED((object->*get)(&value))) Attribute(name, FormatContentTime(value));
  }
  // An element holding the text, when the property is set.
  template <typename Object>
  void TextElement(Object* object, HRESULT (Object::*get)(LPCWSTR*), const wchar_t* name) {
    LPCWSTR value = nullptr;
    if (object && SUCCEEDED((object->*get)(&value)) && value) output_.WriteElementString(name, value);
  }

  // An element holding the enciphered text; nothing when enciphering fails.
  void ProtectedElement(IContentCipher* cipher, const wchar_t* name, const std::wstring& text);
  // The enciphered text, or nothing (and the save failed).
  [[nodiscard]] bool Encipher(IContentCipher* cipher, const std::wstring& text, std::wstring& cipherText);

  // username and password of an item; the password in key-text mode.
  void Credentials(LPCWSTR userName, LPCWSTR password);

  // The holder's remarks, their values enciphered with cipher when given.
  void RemarkList(IUnknown* holder, IContentCipher* cipher);

 private:
  platform::xml::XmlWriter& output_;
  HRESULT failure_ = S_OK;
};
