// Every text of a job description goes into a field of 1024 units with its
// terminator: a text that does not fit is refused whole, whichever object
// and setter it is given to.

#include <functional>
#include <string>
#include <vector>

#include "JobRegisterServerTest.h"

namespace {

// One text of one object: how to set it and how to read it back.
struct TextSlot {
  std::string name;
  // Returns the setter's own result. The text goes on as a raw pointer, so a null text reaches the
  // setter as null.
  std::function<HRESULT(const wchar_t*)> set;
  // Gives a copy of what the object holds. For the job destination and the relational files it
  // includes the number stored beside the text, so a comparison notices a change in either.
  std::function<std::wstring()> get;
};

// Holds one object of each kind that takes texts: a job, and a source, a net connection and a
// registration made through that job.
class JobText : public JobRegisterServerTest {
 protected:
  void SetUp() override {
    JobRegisterServerTest::SetUp();
    job_ = NewJob();
    source_ = NewSource(*job_);
    ASSERT_EQ(job_->CreateNetConnectionInfo(connection_.ReleaseAndGetAddressOf()), S_OK);
    // The registration is created through the second job interface, so the job is queried for that
    // one first.
    ASSERT_EQ(Query<ITeskDBRegisterJobInfo2>(job_)->CreateSovRegistrationInfo(registration_.ReleaseAndGetAddressOf()),
              S_OK);
  }
  // Lets go of the objects before the base class tears down. As members they would otherwise live
  // on until the fixture's destructor, which runs after TearDown.
  void TearDown() override {
    job_ = nullptr;
    source_ = nullptr;
    connection_ = nullptr;
    registration_ = nullptr;
    JobRegisterServerTest::TearDown();
  }

  // Builds the table of texts the first test walks through. The lambdas capture raw pointers taken
  // from the fixture's members, so a slot may be used only while those members still hold their
  // objects, that is, before TearDown.
  std::vector<TextSlot> Slots() {
    ITeskDBRegisterJobInfo* job = job_.Get();
    ITeskDBRegisterNetConnectionInfo* connection = connection_.Get();
    ITeskDBRegisterSovRegistrationInfo* r = registration_.Get();
    // Joins path and overwrite value, so a path `out` set through its slot reads back as `out|7`.
    // The -1 would show if GetDestination left the value unwritten.
    const auto destination = [job] {
      LPCWSTR path = nullptr;
      INT overwrite = -1;
      EXPECT_EQ(job->GetDestination(&path, &overwrite), S_OK);
      return std::wstring(path) + L"|" + std::to_wstring(overwrite);
    };
    // The connection's three texts are set together; each slot changes one.
    const auto connectionText = [connection](int which) {
      LPCWSTR texts[3] = {};
      EXPECT_EQ(connection->GetConnection(&texts[0], &texts[1], &texts[2]), S_OK);
      return std::wstring(texts[which]);
    };
    // Replaces one of the three texts and passes the other two again as they were read. The kept
    // texts are copies, so these arguments do not point into the connection's own storage while
    // SetConnection writes to it.
    const auto setConnection = [connection, connectionText](int which, const wchar_t* text) {
      std::wstring kept[3] = {connectionText(0), connectionText(1), connectionText(2)};
      const wchar_t* texts[3] = {kept[0].c_str(), kept[1].c_str(), kept[2].c_str()};
      // Put in as it came and not through a std::wstring, which cannot be built from null; the
      // null check of the first test depends on this.
      texts[which] = text;
      return connection->SetConnection(texts[0], texts[1], texts[2]);
    };
    // Lists the relational files in one string, such as `a|1;b|1;`. AddRelationalFile appends
    // where the other setters replace, so this string grows with each text that is taken.
    const auto relationalFile = [job] {
      std::wstring files;
      const auto third = Query<ITeskDBRegisterJobInfo3>(ComPtr<ITeskDBRegisterJobInfo>(job));
      for (INT i = 0; i < third->GetRelationalFileCount(); ++i) {
        LPCWSTR path = nullptr;
        INT useFileCopy = -1;
        EXPECT_EQ(third->GetRelationalFile(i, &path, &useFileCopy), S_OK);
        files += std::wstring(path) + L"|" + std::to_wstring(useFileCopy) + L";";
      }
      return files;
    };
    return {
        {"job name", [job](auto t) { return job->SetName(t); }, [job] { return std::wstring(job->GetName()); }},
        {"job comment", [job](auto t) { return job->SetComment(t); },
         [job] { return std::wstring(job->GetComment()); }},
        {"job user data", [job](auto t) { return job->SetUserData(t); },
         [job] { return std::wstring(job->GetUserData()); }},
        {"job destination", [job](auto t) { return job->SetDestination(t, 7); }, destination},
        {"relational file",
         [job](auto t) {
           return Query<ITeskDBRegisterJobInfo3>(ComPtr<ITeskDBRegisterJobInfo>(job))->AddRelationalFile(t, 1);
         },
         relationalFile},
        {"source path", [s = source_.Get()](auto t) { return s->SetFilePath(t); },
         [s = source_.Get()] { return std::wstring(s->GetFilePath()); }},
        {"connection host", [=](auto t) { return setConnection(0, t); }, [=] { return connectionText(0); }},
        {"connection user", [=](auto t) { return setConnection(1, t); }, [=] { return connectionText(1); }},
        {"connection password", [=](auto t) { return setConnection(2, t); }, [=] { return connectionText(2); }},
        {"content file", [r](auto t) { return r->SetHdxFilePath(t); },
         [r] { return std::wstring(r->GetHdxFilePath()); }},
        {"record id", [r](auto t) { return r->SetRecId(t); }, [r] { return std::wstring(r->GetRecId()); }},
        {"server address", [r](auto t) { return r->SetServerAddr(t); },
         [r] { return std::wstring(r->GetServerAddr()); }},
        {"user code", [r](auto t) { return r->SetUserCode(t); }, [r] { return std::wstring(r->GetUserCode()); }},
        {"ticket", [r](auto t) { return r->SetTicket(t); }, [r] { return std::wstring(r->GetTicket()); }},
        {"additional option", [r](auto t) { return r->SetAdditionalOption(t); },
         [r] { return std::wstring(r->GetAdditionalOption()); }},
    };
  }

  ComPtr<ITeskDBRegisterJobInfo> job_;
  ComPtr<ITeskDBRegisterSourceInfo> source_;
  ComPtr<ITeskDBRegisterNetConnectionInfo> connection_;
  ComPtr<ITeskDBRegisterSovRegistrationInfo> registration_;
};

// Runs each length against each slot, then a null text. An empty text is valid, a null one is an
// error.
TEST_F(JobText, KeepsWhatFitsItsFieldAndRefusesTheRestWhole) {
  const std::wstring before = L"\\\\server\\共有\\Müller";
  struct Case {
    const char* name;
    std::wstring text;
    HRESULT expected;
  };
  // The limit lies between 1023 and 1024: 1023 units and the terminator fill the 1024 units of the
  // field exactly, while 1024 units would put the terminator in a 1025th.
  const Case cases[] = {
      {"empty", L"", S_OK},
      {"names outside ASCII", L"山田 Müller ☃", S_OK},
      {"1023 units", std::wstring(1023, L'x'), S_OK},
      {"1024 units, no room for the terminator", std::wstring(1024, L'x'), E_INVALIDARG},
      {"1025 units", std::wstring(1025, L'x'), E_INVALIDARG},
  };
  for (const TextSlot& slot : Slots()) {
    for (const Case& c : cases) {
      // Starts each case from a text that fits, so a refusal is judged against a known content and
      // not against what the case before left.
      ASSERT_EQ(slot.set(before.c_str()), S_OK) << slot.name;
      // Read back instead of compared with the text just set, because the destination and the
      // relational files read back as more than that text.
      const std::wstring kept = slot.get();
      EXPECT_EQ(slot.set(c.text.c_str()), c.expected) << slot.name << ", " << c.name;
      // Looks for the text within the string, since the destination adds `|7` and the relational
      // file slot still lists the files added by earlier cases.
      if (c.expected == S_OK)
        EXPECT_NE(slot.get().find(c.text), std::wstring::npos) << slot.name << ", " << c.name;
      else
        EXPECT_EQ(slot.get(), kept) << slot.name << ", " << c.name << ": nothing changed";
    }
    // Read again after the loop. The last two cases are refused, so the text set before them is
    // still in place.
    const std::wstring kept = slot.get();
    EXPECT_EQ(slot.set(nullptr), E_INVALIDARG) << slot.name;
    EXPECT_EQ(slot.get(), kept) << slot.name << ": nothing changed by a null text";
  }
}

// The bad text stands first, second and last in turn. A setter that stored each text as soon as it
// had checked it would leave `other` in the host when the user or the password is refused.
TEST_F(JobText, AConnectionTakesAllThreeTextsOrNone) {
  ASSERT_EQ(connection_->SetConnection(L"\\\\nas\\共有", L"müller", L"secret"), S_OK);
  // Must outlive the table below, which keeps pointers into this string.
  const std::wstring tooLong(1024, L'p');
  const struct {
    const char* name;
    const wchar_t* texts[3];
  } refused[] = {
      {"host", {tooLong.c_str(), L"other", L"other"}},
      {"user", {L"other", tooLong.c_str(), L"other"}},
      {"password", {L"other", L"other", tooLong.c_str()}},
      {"a null password", {L"other", L"other", nullptr}},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(connection_->SetConnection(c.texts[0], c.texts[1], c.texts[2]), E_INVALIDARG) << c.name;
    LPCWSTR host = nullptr, user = nullptr, password = nullptr;
    ASSERT_EQ(connection_->GetConnection(&host, &user, &password), S_OK);
    EXPECT_STREQ(host, L"\\\\nas\\共有") << c.name;
    EXPECT_STREQ(user, L"müller") << c.name;
    EXPECT_STREQ(password, L"secret") << c.name;
  }
}

// Passes the pointer handed out by GetName back to SetName, so the argument and the field can be
// the same memory.
TEST_F(JobText, TakesItsOwnTextBack) {
  ASSERT_EQ(job_->SetName(L"Müller 山田"), S_OK);
  EXPECT_EQ(job_->SetName(job_->GetName()), S_OK);
  EXPECT_STREQ(job_->GetName(), L"Müller 山田");
  // `Müller ` is seven units long, so the argument starts at `山田` inside the current name. The
  // setter must not clear or overwrite the field before it has read the argument, or the rest of
  // the name would be lost.
  EXPECT_EQ(job_->SetName(job_->GetName() + 7), S_OK) << "a text that overlaps the field";
  EXPECT_STREQ(job_->GetName(), L"山田");
}

}  // namespace
