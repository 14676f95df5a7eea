/*
 * Runs a small state machine over the bytes to count the attributes of each start tag. Scan feeds
 * Step one byte at a time, and Step hands what follows "<!" to StepMarkup until it is known which
 * construct begins. State, counters and position are members, so the input may be cut anywhere
 * between two calls, even inside a quoted value.
 */
#include "platform/xml/XmlAttributeLimit.h"

namespace platform::xml {
namespace {

constexpr std::string_view kCommentOpen = "--";
constexpr std::string_view kCDataOpen = "[CDATA[";

}  // namespace

std::size_t XmlAttributeLimit::Scan(std::string_view bytes) {
  if (exceeded_) return 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (!Step(bytes[at])) {
      exceeded_ = true;
      return at;
    }
    // The position moves only after Step, so tag_ gets the place of the "<" itself. Columns count
    // bytes, not characters.
    if (bytes[at] == '\n') {
      ++here_.line;
      here_.column = 1;
    } else {
      ++here_.column;
    }
  }
  return bytes.size();
}

bool XmlAttributeLimit::Step(char byte) {
  switch (state_) {
    case State::Text:
      if (byte == '<') {
        state_ = State::Open;
        tag_ = here_;
      }
      break;
    case State::Open:
      matched_ = 0;
      attributes_ = 0;
      state_ = byte == '!'   ? State::Markup
               : byte == '?' ? State::Instruction
               : byte == '/' ? State::EndTag
                             : State::StartTag;
      // The byte after "<" already belongs to the tag, so it is stepped again as StartTag.
      if (state_ == State::StartTag) return Step(byte);
      break;
    case State::Markup:
      StepMarkup(byte);
      break;
    case State::Comment:
      // "-->" ends it, the dashes counted after "<!--".
      if (byte == '>' && matched_ >= 2) state_ = State::Text;
      matched_ = byte == '-' ? matched_ + 1 : 0;
      break;
    case State::CData:
      if (byte == '>' && matched_ >= 2) state_ = State::Text;
      matched_ = byte == ']' ? matched_ + 1 : 0;
      break;
    case State::Instruction:
      // matched_ is still 0 after "<?", so "<?>" does not close the instruction.
      if (byte == '>' && matched_ == 1) state_ = State::Text;
      matched_ = byte == '?' ? 1 : 0;
      break;
    case State::Declaration:
    case State::EndTag:
      if (byte == '>') state_ = State::Text;
      break;
    case State::StartTag:
      if (byte == '"' || byte == '\'') {
        quote_ = byte;
        state_ = State::Quoted;
      } else if (byte == '=') {
        // Every "=" outside quotes counts, namespace declarations included; with most_ at 2, the
        // third returns false.
        if (++attributes_ > most_) return false;
      } else if (byte == '>') {
        state_ = State::Text;
      }
      break;
    case State::Quoted:
      if (byte == quote_) state_ = State::StartTag;
      break;
  }
  return true;
}

// After "<!": a comment, a CDATA section, or a declaration up to ">".
void XmlAttributeLimit::StepMarkup(char byte) {
  if (matched_ == 0) opening_ = byte == '-' ? kCommentOpen : byte == '[' ? kCDataOpen : std::string_view();
  if (opening_.empty() || byte != opening_[matched_]) {
    // "<!-x" turns into a declaration here, while "<!>" ends at once.
    state_ = byte == '>' ? State::Text : State::Declaration;
    return;
  }
  if (++matched_ < opening_.size()) return;
  state_ = opening_ == kCommentOpen ? State::Comment : State::CData;
  matched_ = 0;
}

}  // namespace platform::xml
