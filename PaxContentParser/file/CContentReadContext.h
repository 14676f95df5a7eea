#pragma once
// What the readers of the content description file share during one load:
// the XML input with the loops every element reader runs, the document
// password, the derived keys, and whether any protected text failed to
// decipher (the caller must then not mistake the emptied texts for data).

#include <string>
#include <string_view>

#include "PaxContentParser/cipher/CContentCipher.h"
#include "PaxContentParser/cipher/CPasswordKeyCache.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlReader.h"

// Element and attribute names are matched without regard to case.
bool SameName(std::wstring_view a, std::wstring_view b);

class CContentReadContext {
 public:
  CContentReadContext(platform::xml::XmlReader& input, std::wstring password);

  // Pulls the next node; false at the end of the input or on a failure,
  // after which every loop ends.
  [[nodiscard]] bool Next(platform::xml::XmlNodeType& type);
  std::wstring Name() const { return input_.LocalName(); }
  bool IsEmptyElement() const { return input_.IsEmptyElement(); }

  // visit(name, value) for every attribute of the current start tag.
  template <typename Visit>
  void ForEachAttribute(Visit&& visit) {
    for (HRESULT hr = input_.MoveToFirstAttribute(); hr == S_OK; hr = input_.MoveToNextAttribute()) {
      visit(input_.LocalName(), input_.Value());
    }
  }

  // Pulls nodes up to the end tag named element. Each start tag becomes the
  // current name and goes to onStart(name), which may run a nested reader;
  // each text node goes to onText(current name, text). An end tag also
  // becomes the current name.
  template <typename OnStart, typename OnText>
  void ReadContent(std::wstring_view element, OnStart&& onStart, OnText&& onText) {
    std::wstring current;
    platform::xml::XmlNodeType type{};
    while (Next(type)) {
      if (type == platform::xml::XmlNodeType::Element) {
        current = Name();
        onStart(current);
      } else if (type == platform::xml::XmlNodeType::Text) {
        onText(current, input_.Value());
      } else if (type == platform::xml::XmlNodeType::EndElement) {
        current = Name();
        if (SameName(current, element)) return;
      }
    }
  }

  // A list element: at each start tag named item, create(out) makes a model
  // object, readItem(object) reads it, and add(object) follows when the read
  // succeeded; a failed create, read or add is Noted. An empty list element
  // holds nothing.
  template <typename Item, typename Create, typename ReadItem, typename Add>
  void ReadList(std::wstring_view list, std::wstring_view item, Create&& create, ReadItem&& readItem, Add&& add) {
    if (IsEmptyElement()) return;
    ReadContent(
        list,
        [&](const std::wstring& name) {
          if (!SameName(name, item)) return;
          platform::ComPtr<Item> object;
          if (const HRESULT created = create(object.ReleaseAndGetAddressOf()); FAILED(created)) {
            Note(created);
            return;
          }
          const HRESULT read = readItem(object.Get());
          Note(read);
          if (SUCCEEDED(read)) Note(add(object.Get()));
        },
        [](const std::wstring&, const std::wstring&) {});
  }

  // A remarkList element: its remarks go to the holder's remark list, their
  // values deciphered with cipher when one is given.
  void ReadRemarkList(IUnknown* holder, IContentCipher* cipher);

  // The plain text of a protected one. A text that does not decipher (or
  // no cipher at all) gives an empty text and marks the load; one that ran
  // out of memory fails it.
  std::wstring Decipher(IContentCipher* cipher, const std::wstring& text);

  // The cipher of an item password: password mode with the document
  // password when the item names a salt, else key-text mode. Null (and the
  // load marked) when it cannot be made.
  platform::ComPtr<IContentCipher> ItemPasswordCipher(const std::wstring& salt);
  // The cipher of the additional information's protection mode.
  platform::ComPtr<IContentCipher> BlockCipher(LONG mode, const std::wstring& salt);

  // The result of a step that builds the document: a failed one (out of
  // memory) fails the load like a read error, since the document lacks
  // what it would have given.
  void Note(HRESULT result) {
    if (FAILED(result) && SUCCEEDED(readFailure_)) readFailure_ = result;
  }

  bool DecipherFailed() const { return decipherFailed_; }
  // The error of reading the file, when the reading ended on one rather than
  // at the end or on damaged text, or of a step that could not build the
  // document; S_OK otherwise.

  [[nodiscard]] HRESULT ReadFailure() const { return readFailure_; }
  // How many password-mode keys the load tried to derive.
  std::size_t KeyDerivations() const { return keys_.Derivations(); }

 private:
  // A heap that is full is not a wrong password or a damaged text.
  void CipherFailed(HRESULT result);

  platform::xml::XmlReader& input_;
  std::wstring password_;
  CPasswordKeyCache keys_;
  bool decipherFailed_ = false;
  HRESULT readFailure_ = S_OK;
};
