#pragma once
// Finds the first start tag with more attributes than allowed in UTF-8
// input given piece by piece, before the parser sees that tag: libxml2
// checks the attributes of one tag against each other, so its work grows
// with the square of their number. Comments, CDATA sections, processing
// instructions, end tags and quoted values are stepped over as XML defines
// them; the parser rejects whatever else could confuse the count.

#include <cstddef>
#include <string_view>

#include "platform/xml/XmlNode.h"

namespace platform::xml {

class XmlAttributeLimit {
 public:
  explicit XmlAttributeLimit(std::size_t mostAttributes) : most_(mostAttributes) {}

  // How many of the bytes may go to the parser: all, or those before the
  // "=" of the first attribute past the limit. Nothing once it was found.
  std::size_t Scan(std::string_view bytes);

  bool Exceeded() const { return exceeded_; }
  // Where the start tag that went past the limit begins.
  XmlPosition TagPosition() const { return tag_; }

 private:
  enum class State { Text, Open, Markup, Comment, CData, Declaration, Instruction, EndTag, StartTag, Quoted };

  // One byte; false when it is the "=" past the limit.
  [[nodiscard]] bool Step(char byte);
  void StepMarkup(char byte);

  std::size_t most_;
  State state_ = State::Text;
  std::size_t attributes_ = 0;
  char quote_ = 0;
  // After "<!", the opening of a comment or CDATA section it may start;
  // how much of it, or of the "--", "]]" or "?" before a closing ">", has
  // been seen.
  std::string_view opening_;
  std::size_t matched_ = 0;
  XmlPosition here_{1, 1};
  XmlPosition tag_;
  bool exceeded_ = false;
};

}  // namespace platform::xml
