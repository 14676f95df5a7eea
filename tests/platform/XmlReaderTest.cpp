#include "platform/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TemporaryFolder.h"

namespace {

using platform::xml::XmlNodeType;
using platform::xml::XmlReader;

std::wstring WidePath(const std::filesystem::path& path) { return path.wstring(); }

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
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
        const bool empty = reader.IsEmptyElement();
        for (HRESULT a = reader.MoveToFirstAttribute(); a == S_OK; a = reader.MoveToNextAttribute()) {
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
      case XmlNodeType::Other:
        trace += L"[other]";
        break;
    }
  }
  *end = hr;
  return trace;
}

TEST(XmlReader, ReportsNodesAttributesAndEmptyElements) {
  TemporaryFolder folder;
  WriteFile(folder.File("a.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root xmlns:x=\"urn:x\" version=\"3\" x:n=\"p\">\n"
            "  <!-- note -->\n"
            "  <item name=\"a&amp;b\" empty=\"\"/>\n"
            "  <text>K\xC3\xB6ln &lt;1&gt;</text>\n"
            "  <blank>   </blank><data><![CDATA[raw]]></data>\n"
            "</root>\n");
  XmlReader reader;
  ASSERT_EQ(reader.Open(WidePath(folder.File("a.xml"))), S_OK);
  HRESULT end = S_OK;
  EXPECT_EQ(Trace(reader, &end),
            L"<root x=urn:x version=3 n=p>[ws][other][ws]<item name=a&b empty=/>[ws]"
            L"<text>\"K\u00f6ln <1>\"</text>[ws]<blank>[ws]</blank><data>[cdata]</data>[ws]</root>");
  EXPECT_EQ(end, S_FALSE);
}

TEST(XmlReader, RefusesDocumentTypesAndBrokenInput) {
  TemporaryFolder folder;
  WriteFile(folder.File("secret.txt"), "secret");
  struct Case {
    const char* name;
    std::string text;
    HRESULT end;
    std::wstring trace;
  };
  const Case cases[] = {
      {"internal entity", "<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>", platform::xml::XML_E_DTD_REFUSED, L""},
      {"outside entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + folder.File("secret.txt").string() + "\">]><r>&e;</r>",
       platform::xml::XML_E_DTD_REFUSED, L""},
      {"outside subset", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>", platform::xml::XML_E_DTD_REFUSED, L""},
      {"undeclared entity", "<r>&e;</r>", platform::xml::XML_E_MALFORMED, L""},
      {"cut off", "<r><a x=\"1\"><b/>t</a><c", platform::xml::XML_E_MALFORMED, L"<r><a x=1><b/>\"t\"</a>"},
      {"empty", "", platform::xml::XML_E_MALFORMED, L""},
      {"not XML", "hello", platform::xml::XML_E_MALFORMED, L""},
  };
  for (const Case& c : cases) {
    WriteFile(folder.File("b.xml"), c.text);
    XmlReader reader;
    ASSERT_EQ(reader.Open(WidePath(folder.File("b.xml"))), S_OK) << c.name;
    HRESULT end = S_OK;
    const std::wstring trace = Trace(reader, &end);
    EXPECT_EQ(end, c.end) << c.name;
    EXPECT_EQ(trace.find(L"secret"), std::wstring::npos) << c.name;
    EXPECT_EQ(trace.find(L"boom"), std::wstring::npos) << c.name;
    EXPECT_EQ(trace, c.trace) << c.name;
    XmlNodeType type{};
    EXPECT_EQ(reader.Read(&type), c.end) << c.name << ": a failed reader stays failed";
  }
}

TEST(XmlReader, MissingFileCannotBeOpened) {
  TemporaryFolder folder;
  XmlReader reader;
  EXPECT_EQ(reader.Open(WidePath(folder.File("missing.xml"))), E_FAIL);
  XmlNodeType type{};
  EXPECT_EQ(reader.Read(&type), E_UNEXPECTED);
}

}  // namespace
