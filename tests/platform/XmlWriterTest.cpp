/*
 * Drives an XmlWriter over open descriptors and checks the exact bytes it puts out, how it answers
 * text that XML cannot hold, and what Flush says when the device takes no bytes. The tests open
 * the writer first, issue calls in document order and then judge by the file's content, Flush or
 * RefusedPlace. The writer is handed a bare descriptor number, so whoever opened it has to keep it
 * open until the writer is done.
 */
#include "platform/xml/XmlWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "support/MessageCapture.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::xml::XmlWriter;

// Owns one descriptor for a scope. The tests declare it before the writer, so destruction in
// reverse order ends the writer first and closes the descriptor after it.
class File {
 public:
  // O_TRUNC lets the table-driven test reuse one path, with each case starting from an empty file.
  // A failed open leaves -1, which the destructor does not close.
  explicit File(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

TEST(XmlWriter, WritesIndentedEscapedUtf8WithByteOrderMark) {
  TemporaryFolder folder;
  {
    // The inner scope closes the file before its content is read back below.
    File file(folder.File("a.xml"));
    XmlWriter writer;
    ASSERT_EQ(writer.Open(file.Get()), S_OK);
    EXPECT_EQ(writer.WriteStartDocument(), S_OK);
    EXPECT_EQ(writer.WriteStartElement(L"root"), S_OK);
    EXPECT_EQ(writer.WriteAttributeString(L"version", L"3"), S_OK);
    EXPECT_EQ(writer.WriteStartElement(L"unit"), S_OK);
    // The line break must come out as &#13;&#10;, because a parser turns raw line breaks inside an
    // attribute value into spaces.
    EXPECT_EQ(writer.WriteAttributeString(L"name", L"a\"<&>\r\n"), S_OK);
    EXPECT_EQ(writer.WriteEndElement(), S_OK);
    EXPECT_EQ(writer.WriteElementString(L"note", L"K\u00f6ln <&> \u65e5"), S_OK);
    // Writing an empty string still gives a start and an end tag, while unit, which got no content
    // call, closes as a single tag.
    EXPECT_EQ(writer.WriteElementString(L"empty", L""), S_OK);
    EXPECT_EQ(writer.WriteStartElement(L"file"), S_OK);
    EXPECT_EQ(writer.WriteAttributeString(L"format", L"mp4"), S_OK);
    EXPECT_EQ(writer.WriteString(L"/a/b.mp4"), S_OK);
    // Both file and root are still open here, so this one call has to write both end tags.
    EXPECT_EQ(writer.WriteEndDocument(), S_OK);
    EXPECT_EQ(writer.Flush(), S_OK);
  }
  EXPECT_EQ(ReadWholeFile(folder.File("a.xml")),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root version=\"3\">\n"
            "  <unit name=\"a&quot;&lt;&amp;&gt;&#13;&#10;\"/>\n"
            "  <note>K\xC3\xB6ln &lt;&amp;&gt; \xE6\x97\xA5</note>\n"
            "  <empty></empty>\n"
            "  <file format=\"mp4\">/a/b.mp4</file>\n"
            "</root>\n");
}

TEST(XmlWriter, RefusesTextXmlCannotCarry) {
  TemporaryFolder folder;
  File file(folder.File("a.xml"));
  XmlWriter writer;
  ASSERT_EQ(writer.Open(file.Get()), S_OK);
  ASSERT_EQ(writer.WriteStartElement(L"root"), S_OK);
  EXPECT_EQ(writer.WriteAttributeString(L"a", std::wstring(L"x\x01y")), platform::xml::XML_E_INVALID_CHARACTER);
  // A refusal does not block later calls: this write still succeeds.
  EXPECT_EQ(writer.WriteElementString(L"b", L"ok"), S_OK);
  EXPECT_EQ(writer.WriteString(L"\xFFFF"), platform::xml::XML_E_INVALID_CHARACTER);
  EXPECT_EQ(writer.WriteEndDocument(), S_OK);
  // Both refusals carry the same code, so only the place checked next shows that the first one, in
  // attribute a, was kept and not the later text of root.
  EXPECT_EQ(writer.Flush(), platform::xml::XML_E_INVALID_CHARACTER) << "the first failure of the run";
  EXPECT_EQ(writer.RefusedPlace(), L"element \"root\", attribute \"a\"") << "the first refusal";
}

// Where a text was refused, so that a caller can name the field; the text
// itself is never repeated.
TEST(XmlWriter, NamesWhereATextWasRefused) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    std::function<void(XmlWriter&)> write;
    std::wstring place;
  };
  const Case cases[] = {
      {"attribute of a nested element",
       [](XmlWriter& w) {
         w.WriteStartElement(L"outer");
         w.WriteStartElement(L"unit");
         // With unit closed again, the place has to name movie, the innermost element still open.
         w.WriteEndElement();
         w.WriteStartElement(L"movie");
         w.WriteAttributeString(L"id", L"1");
         w.WriteAttributeString(L"type", L"\x02");
       },
       L"element \"movie\", attribute \"type\""},
      {"text of an element written whole",
       [](XmlWriter& w) {
         w.WriteStartElement(L"outer");
         w.WriteElementString(L"note", L"a\x1F");
       },
       L"element \"note\""},
      {"text of the open element after a closed one",
       [](XmlWriter& w) {
         w.WriteStartElement(L"outer");
         w.WriteStartElement(L"file");
         w.WriteEndElement();
         // A lone surrogate is not a character. Since file is closed, the text belongs to outer.
         w.WriteString(L"\xD800");
       },
       L"element \"outer\""},
      {"nothing refused",
       [](XmlWriter& w) {
         w.WriteStartElement(L"outer");
         // Tab, carriage return and line feed are the control characters below U+0020 that XML 1.0
         // allows, and U+1F600 checks a character beyond U+FFFF.
         w.WriteString(L"\t\r\n\U0001F600");
       },
       L""},
  };
  for (const Case& c : cases) {
    File file(folder.File("a.xml"));
    XmlWriter writer;
    ASSERT_EQ(writer.Open(file.Get()), S_OK) << c.name;
    c.write(writer);
    EXPECT_EQ(writer.RefusedPlace(), c.place) << c.name;
  }
}

TEST(XmlWriter, FlushReportsAFileThatCannotTakeTheBytes) {
  // On Linux /dev/full opens normally, but writes to it fail with ENOSPC, so the error can only
  // show up after Open.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  TemporaryFolder folder;
  {
    MessageCapture messages(folder.File("stderr.txt"));
    XmlWriter writer;
    ASSERT_EQ(writer.Open(full), S_OK);
    writer.WriteStartDocument();
    writer.WriteStartElement(L"root");
    writer.WriteElementString(L"text", std::wstring(10000, L'x'));
    writer.WriteEndDocument();
    // 0x80070070 is the Win32 facility, 7, with code 0x70, which is 112. The cast is there because
    // the literal is unsigned and HRESULT is signed.
    EXPECT_EQ(writer.Flush(), static_cast<HRESULT>(0x80070070)) << "ERROR_DISK_FULL";
    messages.Stop();
    EXPECT_EQ(messages.StandardError(), "") << "the library's messages go to the diagnostic channel";
    EXPECT_FALSE(messages.Lines().empty());
  }
  ::close(full);
}

}  // namespace
