/*
 * Feeds small XML files to XmlReader and compares the whole node stream with an expected line of
 * text. Each test writes a file, opens it and lets Trace pull nodes until Read returns something
 * other than S_OK: S_FALSE at a proper end, an error code otherwise. Beyond well-formed input, the
 * tests fix what is still reported before a failure, what may appear in the log, and the limits on
 * attributes and text length. Bad content shows up in Read, not in Open.
 */
#include "platform/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/text/Path.h"
#include "support/MessageCapture.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::xml::XmlNodeType;
using platform::xml::XmlReader;

std::wstring WidePath(const std::filesystem::path& path) { return platform::WideFromPath(path); }

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode and a std::string keep the bytes exact, including the zero bytes in the UTF-16
  // cases.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The node stream as one line of text: <name a=v/>, </name>, "text", [ws], [cdata].
std::wstring Trace(XmlReader& reader, HRESULT* end) {
  std::wstring trace;
  XmlNodeType type{};
  HRESULT hr;
  while ((hr = reader.Read(&type)) == S_OK) {
    switch (type) {
      case XmlNodeType::Element: {
        trace += L"<" + reader.LocalName();
        // Asked before the attribute loop, because moving to an attribute changes what the
        // reader's answers refer to.
        const bool empty = reader.IsEmptyElement();
        for (HRESULT a = reader.MoveToFirstAttribute(); a == S_OK; a = reader.MoveToNextAttribute()) {
          // LocalName and Value now describe the current attribute. The prefix is not part of the
          // local name, so x:n="p" appears as n=p.
          trace += L" " + reader.LocalName() + L"=" + reader.Value();
        }
        trace += empty ? L"/>" : L">";
        break;
      }
      case XmlNodeType::EndElement:
        trace += L"</" + reader.LocalName() + L">";
        break;
      case XmlNodeType::Text:
        trace += L"\"" + reader.Value() + L"\"";
        break;
      case XmlNodeType::CData:
        trace += L"[cdata]";
        break;
      case XmlNodeType::Whitespace:
        trace += L"[ws]";
        break;
      // Covers comments and processing instructions. The XML declaration and the whitespace
      // outside the root don't appear in a trace at all.
      case XmlNodeType::Other:
        trace += L"[other]";
        break;
    }
  }
  *end = hr;
  return trace;
}

std::wstring Repeat(const std::wstring& part, int count) {
  std::wstring whole;
  for (int i = 0; i < count; ++i) whole += part;
  return whole;
}

std::string Repeat(const std::string& part, int count) {
  std::string whole;
  for (int i = 0; i < count; ++i) whole += part;
  return whole;
}

TEST(XmlReader, ReportsNodesAttributesAndEmptyElements) {
  TemporaryFolder folder;
  WriteFile(folder.File("a.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root xmlns:x=\"urn:x\" version=\"3\" x:n=\"p\">\n"
            "  <!-- note -->\n"
            "  <item name=\"a&amp;b\" empty=\"\" raw=\"&#38;#38;&lt;\"/><pair></pair>\n"
            "  <text>K\xC3\xB6ln &lt;1&gt; &#x41;&amp;</text>\n"
            "  <blank>   </blank><data><![CDATA[raw]]></data><?pi x?>\n"
            "</root>\n");
  XmlReader reader;
  ASSERT_EQ(reader.Open(WidePath(folder.File("a.xml"))), S_OK);
  HRESULT end = S_OK;
  // References are expanded once: &#38;#38;&lt; becomes &#38;< and is not expanded again. The pair
  // element must stay a start and an end tag although it has no content, and a text with
  // references in it must arrive as one node.
  EXPECT_EQ(Trace(reader, &end),
            L"<root x=urn:x version=3 n=p>[ws][other][ws]<item name=a&b empty= raw=&#38;</><pair></pair>[ws]"
            L"<text>\"K\u00f6ln <1> A&\"</text>[ws]<blank>[ws]</blank><data>[cdata]</data>[other][ws]</root>");
  // S_FALSE is the regular end of the document, distinct from every error code.
  EXPECT_EQ(end, S_FALSE);
}

// A failure comes only after every node the parser completed before it:
// a start tag once its ">" was read, a text once markup followed it.
TEST(XmlReader, ReportsEverythingBeforeAFailure) {
  TemporaryFolder folder;
  // This is the target of the outside entity. If the reader ever loaded it, the word would turn up
  // in the trace, which is checked below.
  WriteFile(folder.File("secret.txt"), "secret");
  struct Case {
    const char* name;
    std::string text;
    HRESULT end;
    std::wstring trace;
  };
  // The DTD cases expect an empty trace, as the refusal must come before the root. The two long
  // cases put the error about 1200 and 24000 bytes into the file, so nodes already parsed must
  // survive an error found much later in the input.
  const Case cases[] = {
      {"internal entity", "<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>", platform::xml::XML_E_DTD_REFUSED, L""},
      {"outside entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + folder.File("secret.txt").string() + "\">]><r>&e;</r>",
       platform::xml::XML_E_DTD_REFUSED, L""},
      {"outside subset", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>", platform::xml::XML_E_DTD_REFUSED, L""},
      {"undeclared entity", "<r><a/>&e;</r>", platform::xml::XML_E_MALFORMED, L"<r><a/>"},
      {"cut inside a start tag", "<r><a x=\"1\"><b/>t</a><c", platform::xml::XML_E_MALFORMED,
       L"<r><a x=1><b/>\"t\"</a>"},
      {"cut inside an attribute", "<r><a x=\"1", platform::xml::XML_E_MALFORMED, L"<r>"},
      {"cut inside an end tag", "<r><a>done</a", platform::xml::XML_E_MALFORMED, L"<r><a>\"done\""},
      {"cut after a reference", "<r>a&amp;</r", platform::xml::XML_E_MALFORMED, L"<r>\"a&\""},
      {"cut after other text", "<r>K\xC3\xB6ln</", platform::xml::XML_E_MALFORMED, L"<r>\"K\u00f6ln\""},
      {"cut inside a text", "<r><a>hal", platform::xml::XML_E_MALFORMED, L"<r><a>"},
      {"cut inside other text", "<r><a>K\xC3\xB6", platform::xml::XML_E_MALFORMED, L"<r><a>"},
      {"cut inside a reference", "<r><a>x&am", platform::xml::XML_E_MALFORMED, L"<r><a>"},
      {"cut inside a comment", "<r><!-- no", platform::xml::XML_E_MALFORMED, L"<r>"},
      {"cut inside a CDATA section", "<r><![CDATA[x", platform::xml::XML_E_MALFORMED, L"<r>"},
      {"mismatched end tag", "<r><a>x</b></r>", platform::xml::XML_E_MALFORMED, L"<r><a>\"x\""},
      {"error far into a block", "<r>" + Repeat("<i/>", 300) + "<x y></r>", platform::xml::XML_E_MALFORMED,
       L"<r>" + Repeat(L"<i/>", 300)},
      {"error blocks later", "<r>" + Repeat("<i>t</i>", 3000) + "<x y></r>", platform::xml::XML_E_MALFORMED,
       L"<r>" + Repeat(L"<i>\"t\"</i>", 3000)},
      {"content after the root", "<r/><s/>", platform::xml::XML_E_MALFORMED, L"<r/>"},
      {"empty", "", platform::xml::XML_E_MALFORMED, L""},
      {"not XML", "hello", platform::xml::XML_E_MALFORMED, L""},
  };
  for (const Case& c : cases) {
    WriteFile(folder.File("b.xml"), c.text);
    MessageCapture messages(folder.File("stderr.txt"));
    XmlReader reader;
    // Open succeeds even for an empty file or one that isn't XML; the failure belongs to the first
    // Read that meets it.
    ASSERT_EQ(reader.Open(WidePath(folder.File("b.xml"))), S_OK) << c.name;
    HRESULT end = S_OK;
    const std::wstring trace = Trace(reader, &end);
    EXPECT_EQ(end, c.end) << c.name;
    EXPECT_EQ(trace.find(L"secret"), std::wstring::npos) << c.name;
    EXPECT_EQ(trace.find(L"boom"), std::wstring::npos) << c.name;
    EXPECT_EQ(trace, c.trace) << c.name;
    XmlNodeType type{};
    // This extra Read happens while messages are still being captured, so a second log entry for
    // the same failure would break the count below.
    EXPECT_EQ(reader.Read(&type), c.end) << c.name << ": a failed reader stays failed";
    messages.Stop();
    EXPECT_EQ(messages.Lines().size(), 1u) << c.name << ": the failure is logged once";
  }
}

TEST(XmlReader, ReadsUtf8WhateverTheDeclarationSays) {
  TemporaryFolder folder;
  // In the second row the bytes C3 A9 are one letter in UTF-8 but two in the declared ISO-8859-1.
  // The expected single letter shows that the declaration is ignored.
  const std::pair<const char*, std::string> readable[] = {
      {"byte-order mark", "\xEF\xBB\xBF<r>\xC3\xA9</r>"},
      {"other encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA9</r>"},
  };
  for (const auto& [name, text] : readable) {
    WriteFile(folder.File("a.xml"), text);
    XmlReader reader;
    ASSERT_EQ(reader.Open(WidePath(folder.File("a.xml"))), S_OK) << name;
    HRESULT end = S_OK;
    EXPECT_EQ(Trace(reader, &end), L"<r>\"\u00e9\"</r>") << name;
    EXPECT_EQ(end, S_FALSE) << name;
  }
  // The UTF-16 text needs its length of 10 spelled out, since a plain literal would end at its
  // first zero byte. In the other row a lone E9 is valid Latin-1 but not UTF-8, so the declaration
  // doesn't rescue it.
  const std::pair<const char*, std::string> unreadable[] = {
      {"UTF-16", std::string("\xFF\xFE<\0r\0/\0>\0", 10)},
      {"Latin-1 bytes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>"},
  };
  for (const auto& [name, text] : unreadable) {
    WriteFile(folder.File("a.xml"), text);
    MessageCapture messages(folder.File("stderr.txt"));
    XmlReader reader;
    ASSERT_EQ(reader.Open(WidePath(folder.File("a.xml"))), S_OK) << name;
    HRESULT end = S_OK;
    Trace(reader, &end);
    EXPECT_EQ(end, platform::xml::XML_E_MALFORMED) << name;
  }
}

// The library's messages quote the bytes around an error, which may be
// patient data: only the file and the position may be logged.
TEST(XmlReader, MessagesNameThePositionButNeverTheText) {
  TemporaryFolder folder;
  // Columns count from 1. In the first row <name> takes 6 columns and the family name with its
  // space 7, so the bad byte stands in column 14. For the bad reference and the wrong end tag the
  // position is just behind them, in columns 18 and 25. The space after each number keeps column 1
  // from matching column 14.
  const std::pair<std::string, std::wstring> cases[] = {
      {"<r>\n<name>Yamada \xC3 Taro</name></r>", L"line 2, column 14 "},
      {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<r><name>Yamada \x8E Taro</name></r>", L"line 2, column 17 "},
      {"<r>\n<name>Yamada &#1; Taro</name></r>", L"line 2, column 18 "},
      {std::string("\xFF\xFE<\0r\0>\0\0\xD8T\0a\0r\0o\0", 18), L"line 1, column 1 "},
      {"<r>\n<name>Yamada Taro</nome></r>", L"line 2, column 25 "},
  };
  for (const auto& [text, position] : cases) {
    WriteFile(folder.File("patient.xml"), text);
    MessageCapture messages(folder.File("stderr.txt"));
    XmlReader reader;
    ASSERT_EQ(reader.Open(WidePath(folder.File("patient.xml"))), S_OK);
    HRESULT end = S_OK;
    Trace(reader, &end);
    EXPECT_EQ(end, platform::xml::XML_E_MALFORMED) << text;
    messages.Stop();
    // libxml2 prints errors to standard error by default, which would bypass the log and quote the
    // text, so nothing may arrive there.
    EXPECT_EQ(messages.StandardError(), "") << text;
    ASSERT_EQ(messages.Lines().size(), 1u) << text;
    const std::wstring& line = messages.Lines().front();
    EXPECT_NE(line.find(WidePath(folder.File("patient.xml"))), std::wstring::npos) << text;
    EXPECT_NE(line.find(position), std::wstring::npos) << text;
    EXPECT_EQ(line.find(L"Taro"), std::wstring::npos) << text;
    // A hex dump of the bytes near the error would give away content just as the letters do.
    EXPECT_EQ(line.find(L"0x8E"), std::wstring::npos) << text;
  }
}

TEST(XmlReader, RefusesStartTagsWithMoreAttributesThanAllowed) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    std::string text;
    HRESULT end;
    std::wstring trace;
  };
  // The limit is 3, passed to Open below. Namespace declarations count like other attributes, so
  // the third row has 4. In the last row the values in <r> hold six equals signs and a ">", yet it
  // has only two attributes; quotes, comments, CDATA and processing instructions must all be
  // recognised for a correct count.
  const Case cases[] = {
      {"at the limit", "<r a=\"1\" b=\"2\" c=\"3\"/>", S_FALSE, L"<r a=1 b=2 c=3/>"},
      {"past the limit", "<r><s a=\"1\"/>text<t a=\"1\" b=\"2\" c=\"3\" d=\"4\"/></r>",
       platform::xml::XML_E_TOO_MANY_ATTRIBUTES, L"<r><s a=1/>\"text\""},
      {"namespace declarations count", "<r xmlns=\"u\" xmlns:p=\"v\" a=\"1\" p:b=\"2\"/>",
       platform::xml::XML_E_TOO_MANY_ATTRIBUTES, L""},
      {"equals signs elsewhere do not count",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><?pi > <x a=1 b=2 c=3 d=4>?>"
       "<r a='w=x=y=z>\"=\"' b=\"p='q'=r\"><!-- > <x a=1 b=2 c=3 d=4> --><!---->"
       "<![CDATA[ > <x a=1 b=2 c=3 d=4> ]]]]><s c = \"=\" /></r >",
       S_FALSE, L"[other]<r a=w=x=y=z>\"=\" b=p='q'=r>[other][other][cdata]<s c==/></r>"},
  };
  for (const Case& c : cases) {
    WriteFile(folder.File("a.xml"), c.text);
    MessageCapture messages(folder.File("stderr.txt"));
    XmlReader reader;
    ASSERT_EQ(reader.Open(WidePath(folder.File("a.xml")), 3), S_OK) << c.name;
    HRESULT end = S_OK;
    // Trace also sets end, so this check has to come before the one on the status.
    EXPECT_EQ(Trace(reader, &end), c.trace) << c.name;
    EXPECT_EQ(end, c.end) << c.name;
  }
}

// libxml2 compares every attribute of a tag with every other one, so the
// tag must be refused before the parser reads it: the duplicate at its end
// would otherwise make the file malformed.
TEST(XmlReader, RefusesAHugeStartTagBeforeParsingIt) {
  TemporaryFolder folder;
  std::string tag = "<e";
  // Comparing 100000 attributes pairwise would take about five billion comparisons.
  for (int i = 0; i < 100000; ++i) tag += " a" + std::to_string(i) + "=\"x\"";
  WriteFile(folder.File("a.xml"), "<r>\n<before/>\n" + tag + " a0=\"x\"/></r>");
  MessageCapture messages(folder.File("stderr.txt"));
  XmlReader reader;
  ASSERT_EQ(reader.Open(WidePath(folder.File("a.xml")), 10), S_OK);
  HRESULT end = S_OK;
  // The nodes ahead of the refused tag are still delivered, including the line break directly
  // before it.
  EXPECT_EQ(Trace(reader, &end), L"<r>[ws]<before/>[ws]");
  EXPECT_EQ(end, platform::xml::XML_E_TOO_MANY_ATTRIBUTES);
  messages.Stop();
  ASSERT_EQ(messages.Lines().size(), 1u);
  // The position is where the tag begins, not the attribute that went over the limit.
  EXPECT_NE(messages.Lines().front().find(L"line 3, column 1 "), std::wstring::npos) << messages.Lines().front();
}

TEST(XmlReader, RefusesTextsLongerThanTheLibraryAllows) {
  TemporaryFolder folder;
  const std::size_t most = platform::xml::kMostTextBytes;
  // Tests both sides of the boundary: the longest text that is still allowed and one byte more.
  for (const std::size_t length : {most, most + 1}) {
    WriteFile(folder.File("a.xml"), "<r>" + std::string(length, 'x') + "</r>");
    MessageCapture messages(folder.File("stderr.txt"));
    XmlReader reader;
    ASSERT_EQ(reader.Open(WidePath(folder.File("a.xml"))), S_OK);
    XmlNodeType type{};
    // The first Read returns the start tag, so the text is what the second one meets.
    ASSERT_EQ(reader.Read(&type), S_OK);
    const HRESULT hr = reader.Read(&type);
    if (length == most) {
      EXPECT_EQ(hr, S_OK);
      // The limit is in bytes and Value counts wide characters; the two agree here because each x
      // is one byte in UTF-8.
      EXPECT_EQ(reader.Value().size(), most);
    } else {
      EXPECT_EQ(hr, platform::xml::XML_E_TEXT_TOO_LONG);
    }
  }
}

TEST(XmlReader, MissingFileCannotBeOpened) {
  TemporaryFolder folder;
  XmlReader reader;
  EXPECT_EQ(reader.Open(WidePath(folder.File("missing.xml"))), E_FAIL);
  XmlNodeType type{};
  // After a failed Open, Read must answer with an error of its own, neither a node nor the S_FALSE
  // of a finished document.
  EXPECT_EQ(reader.Read(&type), E_UNEXPECTED);
}

}  // namespace
