// Request bodies, hand-written, and the reading of the answer elements.
#include "online/uCloudConnect.h"

#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QDomDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

using enum tWebConnectResult;
using enum tHTTPRequestCommandType;

// Builds the requests without a request table: the envelope is captured as it is posted.
class tCloudBodiesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The fixture expects no HTTP manager; with none, each command is refused after its envelope
    // is built, yet the envelope still reaches OnRawXMLdata, which the last check of
    // EachCommandsBody relies on.
    ASSERT_EQ(gAsyncHTTPManager, nullptr);
    fConnector.SetAccount(QStringLiteral("a"));
    fConnector.SetUsername(QStringLiteral("u"));
    fConnector.SetPassword(QStringLiteral("p"));
    // Commands other than checkaccount and getuser are only built with a known API version, so 1.2
    // is set before any case runs.
    fConnector.SetApiVersion(tCloudApiVersion::cavApi12);
    // Only the outgoing direction is kept; a call with aRequest false would carry an answer, and
    // keeping it would overwrite the posted envelope.
    fConnector.OnRawXMLdata = [this](const QString&, QIODevice& aStream, bool aRequest) {
      if (aRequest)
        fPosted = aStream.readAll();
    };
  }
  // The body of the envelope that aSend posts ("" for an envelope closed with " />").
  QByteArray Body(const std::function<void()>& aSend)
  {
    // Cleared so each call sees only the envelope its own send posts.
    fPosted.clear();
    aSend();
    // The password attribute is the envelope's last attribute, and `password="p"` is 12 bytes
    // long, so rest starts right after it.
    const qsizetype open = fPosted.indexOf("password=\"p\"");
    const QByteArray rest = fPosted.mid(open + 12);
    // A command without a body closes the envelope at once, as GetAccountInfo and ListUsers with
    // no arguments do.
    if (rest == " />")
      return QByteArray();
    // A body is framed by ">\r\n" in front and "\r\n</request>" behind, which the next line cuts
    // off.
    EXPECT_TRUE(rest.startsWith(">\r\n")) << rest.toStdString();
    EXPECT_TRUE(rest.endsWith("\r\n</request>")) << rest.toStdString();
    // 3 bytes go in front and 12 behind; for rest ">\r\nX\r\n</request>", 16 bytes long, this
    // gives mid(3, 1), which is "X".
    return rest.mid(3, rest.size() - 3 - 12);
  }

  tWebConnector fConnector;
  QByteArray fPosted;
};

TEST_F(tCloudBodiesTest, EachCommandsBody)
{
  tXMLresultlist results;
  // The expected results body has no username element, so this value must never appear in it.
  results.Username = QStringLiteral("not sent");
  // Local time 1234, assigned true, data version rdv20 and data "abc" come out as version="2.0",
  // true and the base64 text YWJj.
  results.ResultList.push_back({1234, true, false, tResultDataVersion::rdv20, QByteArray("abc")});
  tXMLtutorData tutor;
  // The ampersand checks escaping in the title, which goes out as T&amp;1.
  tutor.Title = QStringLiteral("T&1");
  tutor.Filename = QStringLiteral("f.tut");
  tutor.Author = QStringLiteral("Me");
  // The id 2^63 is written as a signed number, -9223372036854775808.
  tutor.TutorID = 0x8000000000000000ULL;
  tutor.DataBin = "xy";
  // Title "Class <1>", id 42 and queue "q"; EditClass writes these on one line, with no line
  // breaks between the elements.
  tXMLclassData klass{QStringLiteral("Class <1>"), 42, QStringLiteral("q")};
  tXMLassetData asset;
  asset.UniqueID = QStringLiteral("id9");
  asset.AssetType = QStringLiteral("pic");
  // With class scope, CreateAsset writes classid="5" on the scope element, while EditAsset writes
  // the scope without it.
  asset.Scope = tAssetScope::ascClass;
  asset.ClassID = 5;
  asset.Name = QStringLiteral("a&b");
  asset.DataBin = "z";
  tXMLassignmentData personal;
  personal.AssignmentID = 77;
  personal.IsPersonal = true;
  personal.Username = QStringLiteral("Bob");
  personal.Assignedby = QStringLiteral("Teach");
  // The largest unsigned 64-bit id goes out as -1 in both assignment bodies.
  personal.WorkbookID = 18446744073709551615ULL;
  // In the assignment bodies the deadline, the username and the assigned-by name are lowercased,
  // while the options keep their case and are only escaped.
  personal.Deadline = QStringLiteral("2024-01-01T00:00Z");
  personal.Startdate = QStringLiteral("");
  personal.Options = QStringLiteral("O<");
  // The copy differs only in IsPersonal; with it false the username line is left blank, leaving
  // just its indentation and line break.
  tXMLassignmentData neither = personal;
  neither.IsPersonal = false;
  // CreateUser is expected to post this stream's bytes unchanged as the body.
  QByteArray profile = "<user><username>x</username></user>";
  QBuffer profileStream(&profile);
  profileStream.open(QIODevice::ReadOnly);
  tWarnCatcher warnings;

  // Each case pairs a send with its expected body; an empty expected body means the envelope was
  // self-closed.
  const std::pair<std::function<void()>, QByteArray> cases[] = {
      {[&] { fConnector.GetAccountInfo(); }, ""},
      {[&] { fConnector.CreateUser(profileStream); }, profile},
      {[&] { fConnector.DeleteUser(QStringLiteral("Ann&Co")); },
       "<user>\r\n  <username>ann&amp;co</username>\r\n</user>"},
      {[&] { fConnector.ListUsers({}, {}, {}); }, ""},
      {[&] { fConnector.ListUsers(QStringLiteral("3"), {}, QStringLiteral("c&1")); },
       "  <class>3</class>\r\n  <cursor>c&amp;1</cursor>\r\n"},
      {[&] { fConnector.PostResults(results, 45000.5); },
       "<results>\r\n <result version=\"2.0\">\r\n  <localtime>1234</localtime>\r\n  "
       "<assignedcourseresult>true</assignedcourseresult>\r\n  <data>YWJj</data>\r\n </result>\r\n</results>"},
      {[&] {
         // Each user gets its own results block, and a server time of -1 is written as given.
         fConnector.GetResults({{QStringLiteral("a<"), 5}, {QStringLiteral("b"), -1}});
       },
       "<results>\r\n  <username>a&lt;</username>\r\n  <servertime>5</servertime>\r\n</results>\r\n"
       "<results>\r\n  <username>b</username>\r\n  <servertime>-1</servertime>\r\n</results>\r\n"},
      {[&] { fConnector.GetResults({}); }, ""},
      {[&] { fConnector.DeleteResults(QStringLiteral("ann"), 99, false); },
       "<results>\r\n  <username>ann</username>\r\n  <localtimeto>99</localtimeto>\r\n  "
       "<includeassignedcourseresults>false</includeassignedcourseresults>\r\n</results>"},
      {[&] { fConnector.PostTutor(tutor, true); },
       "<tutor version=\"1.0\" allowoverwrite=\"true\">\r\n  <title>T&amp;1</title>\r\n  <filename>f.tut</filename>\r\n"
       "  <author>Me</author>\r\n  <id>-9223372036854775808</id>\r\n  <data>eHk=</data>\r\n</tutor>"},
      {[&] { fConnector.GetTutor(QStringLiteral("18446744073709551615")); },
       "<tutor>\r\n    <id>-1</id>\r\n</tutor>\r\n"},
      {[&] { fConnector.GetTutor(QStringLiteral("0")); }, "<tutor>\r\n  <filename>0</filename>\r\n</tutor>\r\n"},
      {[&] { fConnector.DeleteTutor(QStringLiteral("My <course>.tut")); },
       "<tutor>\r\n  <filename>My &lt;course&gt;.tut</filename>\r\n</tutor>\r\n"},
      {[&] { fConnector.CreateClass(QStringLiteral("A&B")); }, "<class><title>A&amp;B</title></class>"},
      {[&] { fConnector.EditClass(klass); },
       "<class>  <id>42</id>  <title>Class &lt;1&gt;</title>  <courseTeacherQueue>q</courseTeacherQueue></class>"},
      {[&] { fConnector.DeleteClass(42); }, "<class><id>42</id></class>"},
      {[&] {
         // One assettype line per type, with no element around them, unlike GetAssets below.
         fConnector.ListAssets({QStringLiteral("pic"), QStringLiteral("snd")});
       },
       "<assettype>pic</assettype>\r\n<assettype>snd</assettype>"},
      {[&] { fConnector.ListAssets({}); }, ""},
      {[&] {
         // The ids are wrapped in a single assets element, one per line.
         fConnector.GetAssets({QStringLiteral("1"), QStringLiteral("2")});
       },
       "<assets>\r\n<id>1</id>\r\n<id>2</id>\r\n</assets>"},
      {[&] { fConnector.CreateAsset(asset); },
       "<asset>\r\n <type>pic</type>\r\n <scope classid=\"5\">CLASS</scope>\r\n <name>a&amp;b</name>\r\n"
       " <data>eg==</data>\r\n</asset>"},
      {[&] { fConnector.EditAsset(asset); },
       "<asset>\r\n <id>id9</id>\r\n <type>pic</type>\r\n <scope>CLASS</scope>\r\n <name>a&amp;b</name>\r\n"
       " <data>eg==</data>\r\n</asset>"},
      {[&] { fConnector.DeleteAsset(QStringLiteral("id9"), QStringLiteral("pic"), tAssetScope::ascUser); },
       "<asset>\r\n <id>id9</id>\r\n <type>pic</type>\r\n <scope>USER</scope>\r\n</asset>"},
      {[&] { fConnector.AddAssignment(personal); },
       "<assignment>\r\n    <username>bob</username>\r\n    <assignedby>teach</assignedby>\r\n"
       "    <workbookid>-1</workbookid>\r\n    <deadline>2024-01-01t00:00z</deadline>\r\n"
       "    <startdate></startdate>\r\n    <options>O&lt;</options>\r\n</assignment>"},
      {[&] { fConnector.EditAssignment(neither); },
       "<assignment id=\"77\">\r\n    \r\n    <assignedby>teach</assignedby>\r\n"
       "    <workbookid>-1</workbookid>\r\n    <deadline>2024-01-01t00:00z</deadline>\r\n"
       "    <startdate></startdate>\r\n    <options>O&lt;</options>\r\n</assignment>"},
      {[&] { fConnector.RemoveAssignment(77); }, "<assignment id=\"77\"/>"},
  };
  int index = 0;
  for (const auto& [send, expected] : cases) {
    // The case index in the trace names the failing entry of cases.
    SCOPED_TRACE(index++);
    EXPECT_EQ(Body(send), expected);
  }
  // With version 1.1 a numeric course id goes as a file name too.
  fConnector.SetApiVersion(tCloudApiVersion::cavApi11);
  // Under 1.1 a numeric id goes as a file name, as "123" does here; under 1.2, "0" went as a file
  // name and the largest unsigned id went as an id of -1.
  EXPECT_EQ(Body([&] { fConnector.GetTutor(QStringLiteral("123")); }),
            "<tutor>\r\n  <filename>123</filename>\r\n</tutor>\r\n");
  // With no HTTP manager, every command in this test was refused, so the last result recorded for
  // getTutor is weMaximumRequestExceeded.
  EXPECT_EQ(fConnector.GetLastRequestResult(ctGetTutor), weMaximumRequestExceeded);  // no table here
}

// Answers read element by element.
class tCloudAnswersTest : public ::testing::Test
{
protected:
  tWebConnectResult Parse(const QByteArray& aChildren)
  {
    // The children are wrapped in an ok response that carries a server time and API version 1.2,
    // so only the children decide the result.
    QByteArray bytes = "<response status=\"ok\" datetime=\"10\" apiversion=\"1.2\">" + aChildren + "</response>";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return fConnector.ParseResponse(ctListClasses, buffer);
  }
  // Reads one element straight through ParseXMLMainNode, without an envelope; on false, aError
  // holds the message.
  bool Element(const QByteArray& aElement, QString& aError)
  {
    QDomDocument document;
    EXPECT_TRUE(document.setContent(aElement));
    return fConnector.ResponseData().ParseXMLMainNode(document.documentElement(), aError);
  }
  tWebConnector fConnector;
};

TEST_F(tCloudAnswersTest, CourseIdAtOrAbove2To63ReadsBack)
{
  // The id 2^63 is accepted in its signed form and the largest unsigned id as written; version "x"
  // reads as -1, and the tutor marked version 2.0 is not kept but counted.
  ASSERT_EQ(Parse("<tutor><filename>a.tut</filename><id>-9223372036854775808</id><version>x</version></tutor>"
                  "<tutor><filename>b.tut</filename><id>18446744073709551615</id><data>eHk=</data></tutor>"
                  "<tutor version=\"2.0\"><filename>c.tut</filename></tutor>"),
            weNoError);
  const auto& tutors = fConnector.ResponseData().TutorList;
  ASSERT_EQ(tutors.Items.size(), 2u);
  EXPECT_EQ(tutors.Items[0].TutorID, 0x8000000000000000ULL);
  EXPECT_EQ(tutors.Items[0].Version, -1);
  EXPECT_EQ(tutors.Items[1].TutorID, 18446744073709551615ULL);
  EXPECT_EQ(tutors.Items[1].DataBin, QByteArray("xy"));
  // The tutor with version 2.0 is dropped from Items and counted here instead.
  EXPECT_EQ(tutors.UnknownVersionTutorCount, 1);
  // An id that is no number, or no file name, fails the answer.
  EXPECT_EQ(Parse("<tutor><filename>a.tut</filename><id>12a</id></tutor>"), weParserError);
  EXPECT_EQ(Parse("<tutor><id>12</id></tutor>"), weParserError);
}

TEST_F(tCloudAnswersTest, ResultsByVersionAndValidity)
{
  // A result marked 1.0 and one with no version both read as rdv10; the one marked 3.0 is counted,
  // not kept; a line break inside the base64 data still decodes, and state inactive marks the
  // result deleted.
  ASSERT_EQ(Parse("<results><username>ann</username>"
                  "<result version=\"1.0\"><localtime>5</localtime><data>YQ==</data></result>"
                  "<result version=\"3.0\"><localtime>6</localtime><data>YQ==</data></result>"
                  "<result><localtime>7</localtime><data>Y\r\nQ==</data><state>inactive</state></result>"
                  "</results>"),
            weNoError);
  const auto& lists = fConnector.ResponseData().UserResultList;
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].Username, QStringLiteral("ann"));
  EXPECT_EQ(lists[0].UnknownVersionResultCount, 1);
  ASSERT_EQ(lists[0].ResultList.size(), 2u);
  EXPECT_EQ(lists[0].ResultList[0].DataVersion, tResultDataVersion::rdv10);
  EXPECT_EQ(lists[0].ResultList[1].DataVersion, tResultDataVersion::rdv10);
  EXPECT_FALSE(lists[0].ResultList[0].Deleted);
  EXPECT_TRUE(lists[0].ResultList[1].Deleted);
  EXPECT_EQ(lists[0].ResultList[1].DataBin, QByteArray("a"));
  // Each of these fails the answer: local time 0, no data, local time not a number, and local time
  // too large to read.
  for (const char* bad :
       {"<results><result><localtime>0</localtime><data>YQ==</data></result></results>",
        "<results><result><localtime>3</localtime></result></results>",
        "<results><result><localtime>x</localtime><data>YQ==</data></result></results>",
        "<results><result><localtime>99999999999999999999</localtime><data>YQ==</data></result></results>"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Parse(bad), weParserError);
  }
}

TEST_F(tCloudAnswersTest, ClassesUsersAccountAndAssets)
{
  // The unknown element at the end is passed over, and the answer still reads without error.
  ASSERT_EQ(Parse("<user><username>ann</username></user><accountinfo><title>School</title></accountinfo>"
                  "<class><id>3</id><title>One</title><courseTeacherQueue>q</courseTeacherQueue></class>"
                  "<asset><id>i</id><type>pic</type><scope classid=\"4\">CLASS</scope><version>2</version>"
                  "<name>n</name><data>YQ==</data></asset><unknown/>"),
            weNoError);
  const tResponseData& data = fConnector.ResponseData();
  EXPECT_EQ(data.Username, QStringLiteral("ann"));
  EXPECT_EQ(data.AccountInfo.Title, QStringLiteral("School"));
  ASSERT_EQ(data.ClassList.size(), 1u);
  EXPECT_EQ(data.ClassList[0].ClassID, 3);
  ASSERT_EQ(data.AssetList.size(), 1u);
  // The class id of an asset comes from the classid attribute on its scope element.
  EXPECT_EQ(data.AssetList[0].ClassID, 4);
  EXPECT_EQ(data.AssetList[0].Version, 2);

  QString error;
  // Each failing element is paired with the exact message it must leave in error.
  const std::pair<const char*, const char*> failures[] = {
      {"<user><username/></user>", "Error parsing user"},
      {"<class><id>3</id><id>9999999999</id></class>", "Error parsing Class"},
      {"<asset><id>i</id><type>t</type><scope>CLASS</scope></asset>",
       "Error parsing asset: Scope=Class, but no ClassID specified"},
      {"<asset><id>i</id><type>t</type><scope>PLANET</scope></asset>", "Error parsing asset"},
      {"<assets><assetgroup scope=\"USER\"><id>1</id></assetgroup></assets>",
       "Error parsing Assetgroup: Type not found"},
      {"<assets type=\"pic\"><assetgroup><id>1</id></assetgroup></assets>", "Error parsing assetgroup: no Scope"},
      {"<assets type=\"pic\"><assetgroup scope=\"KLASS\"><id>1</id></assetgroup></assets>",
       "Error parsing assetgroup: no Scope"},
  };
  // The catcher must be in place before the loop, since the PLANET case reports its scope through
  // a warning checked after the loop.
  tWarnCatcher warnings;
  for (const auto& [element, message] : failures) {
    SCOPED_TRACE(element);
    // Cleared so each message is compared on its own, not appended to the previous one.
    error.clear();
    EXPECT_FALSE(Element(element, error));
    EXPECT_EQ(error, QString::fromLatin1(message));
  }
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tXMLassetData.SetScopeStr: Scope note found=PLANET")));
  // Without a type but with only single assets, "assets" reads.
  fConnector.ResponseData().Clear();
  EXPECT_TRUE(Element("<assets><asset><id>i</id><type>t</type><scope>USER</scope></asset></assets>", error));
}

TEST_F(tCloudAnswersTest, ClassGroupStopsAtTheIdWithoutClassId)
{
  // In a class group, the first id gives class 7 and version 3; the id without classid fails the
  // answer and the id after it is not read, leaving one asset that takes its type from the group.
  EXPECT_EQ(Parse("<assets type=\"pic\"><assetgroup scope=\"CLASS\"><id classid=\"7\" v=\"3\">a</id>"
                  "<id>b</id><id classid=\"8\">c</id></assetgroup></assets>"),
            weParserError);
  const auto& assets = fConnector.ResponseData().AssetList;
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0].UniqueID, QStringLiteral("a"));
  EXPECT_EQ(assets[0].AssetType, QStringLiteral("pic"));
  EXPECT_EQ(assets[0].ClassID, 7);
  EXPECT_EQ(assets[0].Version, 3);

  // A global group reads without error even with the unknown <x/> element and the non-numeric
  // v="q".
  EXPECT_EQ(Parse("<assets type=\"pic\"><assetgroup scope=\"GLOBAL\"><id>a</id><x/><id v=\"q\">b</id></assetgroup>"
                  "</assets>"),
            weNoError);
  ASSERT_EQ(assets.size(), 2u);
  // The non-numeric v leaves the version at -1.
  EXPECT_EQ(assets[1].Version, -1);
  EXPECT_EQ(assets[1].Scope, tAssetScope::ascGlobal);
}

}  // namespace
