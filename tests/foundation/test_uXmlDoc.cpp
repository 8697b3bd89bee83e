/*
 * Tests the XML document wrapper: creating documents, saving them plain or encrypted, and loading
 * them under either expectation. It also covers how bad input is told apart from damaged input,
 * the depth and size limits, and the name tables. The fixture works in a temporary root and
 * records analytics events and dialogs instead of showing them. That lets each test assert exactly
 * what was reported and what the user would have seen. Two helpers build input: Load feeds bytes
 * from a buffer left mid-stream, and Encrypted produces the container form.
 */
#include "foundation/uSharedFiles.h"
#include "foundation/uXmlDoc.h"
#include "foundation/uXmlPreferences.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QDomElement>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum tXMLEncryption;

// aDepth elements, each inside the one before ("<e><e>...<e/>...</e></e>").
QByteArray Nested(int aDepth)
{
  // Nested(3) gives "<e><e><e/></e></e>" and Nested(1) gives "<e/>".
  return QByteArray("<e>").repeated(aDepth - 1) + "<e/>" + QByteArray("</e>").repeated(aDepth - 1);
}

class tXmlDocTest : public tTempRootTest
{
protected:
  // "Func|Text" of every report of that event, one a line.
  std::string Reports(tAppStateChanged aState) const
  {
    // Only events of the asked state are kept, each as "Func|Text", joined by newlines so one
    // string comparison checks them all.
    QStringList result;
    for (const tRecordingAnalytics::tEvent& event : fAnalytics.Events())
      if (event.State == aState)
        result.append(event.Info.Message.Func + "|" + event.Info.Message.Text);
    return result.join('\n').toStdString();
  }

  IXMLDocument Load(const QByteArray& aBytes, tXMLEncryption aEncryption, bool& aInvalidFile)
  {
    QBuffer buffer;
    buffer.setData(aBytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(aBytes.size() / 2);  // loading always starts at the stream's beginning
    return tXmlDoc::CreateXMLDoc(buffer, aEncryption, aInvalidFile);
  }

  static QByteArray Encrypted(const QByteArray& aPlain)
  {
    QBuffer plain;
    plain.setData(aPlain);
    plain.open(QIODevice::ReadOnly);
    QBuffer encrypted;
    encrypted.open(QIODevice::WriteOnly);
    // The container written here is what the damaged-data cases then corrupt byte by byte.
    tSharedFiles::Encrypt(plain, encrypted);
    return encrypted.data();
  }

  // A document with the things a user file holds: nested elements, attributes, texts with
  // characters that need escaping or more than one UTF-8 byte.
  static IXMLDocument SampleDocument()
  {
    IXMLDocument doc = tXmlDoc::CreateXMLDoc("user");
    QDomElement root = doc->documentElement();
    root.setAttribute("apiversion", "1.2");
    QDomElement name = doc->createElement("name");
    // The text has leading and trailing spaces, an ampersand and angle brackets to escape, and
    // multi-byte UTF-8 characters, all of which must survive a round trip.
    name.appendChild(doc->createTextNode(QString::fromUtf8("  J\xC3\xBCrg & <Co> \xE2\x99\xAD  ")));
    root.appendChild(name);
    QDomElement prefs = doc->createElement("preferences");
    // The attribute name comes from the preference name table; the round-trip test reads it back
    // as "staffzoom".
    prefs.setAttribute(cXMLpreferenceNames[tXMLpreference::xpStaffZoom], "125");
    prefs.setAttribute("quote", "say \"hi\"");
    root.appendChild(prefs);
    return doc;
  }

  tRecordingAnalytics fAnalytics;
  tRecordingDialogs fDialogs;
};

}  // namespace

TEST_F(tXmlDocTest, NewDocumentWritesUtf8WithItsRoot)
{
  IXMLDocument doc = tXmlDoc::CreateXMLDoc("assignmentscache");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->documentElement().tagName(), "assignmentscache");
  // The output is exact: a UTF-8 declaration and a self-closed root, each ending in a newline.
  EXPECT_EQ(doc->XML().toStdString(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<assignmentscache/>\n");

  // Without a root name the document has a null document element.
  IXMLDocument empty = tXmlDoc::CreateXMLDoc();
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->documentElement().isNull());
}

TEST_F(tXmlDocTest, DocumentsRoundTripThroughFilesPlainAndEncrypted)
{
  const IXMLDocument doc = SampleDocument();
  const QByteArray text = doc->XML();
  // Child elements are written on their own lines with two-space indentation.
  EXPECT_TRUE(text.contains("\n  <name>")) << text.toStdString();

  struct tCase
  {
    tXMLEncryption fEncryption;
    QByteArray fFileStart;
  };
  const std::vector<tCase> cases = {
      {xePlainText, "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
      {xeEncryptedAES, Hex("24 4B 4F 52 01 61 65 73 7A 0A")},  // "$KOR", 1, "aesz", 0x0A
  };
  for (const tCase& c : cases) {
    const QString path = fRoot->FilePath("data/Korvane/7.0/Data/Users/User7.da6");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // A file already at the path must be fully replaced, not merely overwritten at its start.
    ASSERT_TRUE(WriteFileBytes(path, "old content"));
    ASSERT_TRUE(doc->SaveToFile(path, c.fEncryption, "The user file could not be saved."));
    EXPECT_TRUE(ReadFileBytes(path).startsWith(c.fFileStart)) << Ord(c.fEncryption);

    // Readers accept both forms whatever they expect.
    for (tXMLEncryption expected : {xePlainText, xeEncryptedAES}) {
      if (c.fEncryption == xeEncryptedAES && expected == xePlainText)
        continue;  // a container read as plain text is no XML (see below)
      std::unique_ptr<QFile> file = tSharedFiles::OpenForRead(path, false);
      ASSERT_NE(file, nullptr);
      bool invalid = true;
      IXMLDocument loaded = tXmlDoc::CreateXMLDoc(*file, expected, invalid);
      ASSERT_NE(loaded, nullptr);
      EXPECT_FALSE(invalid);
      // Byte-for-byte equal output shows that escapes, whitespace and attributes survived,
      // whichever form was stored and whichever was expected.
      EXPECT_EQ(loaded->XML(), text) << Ord(c.fEncryption) << " " << Ord(expected);
      EXPECT_EQ(loaded->documentElement().firstChildElement("name").text(),
                QString::fromUtf8("  J\xC3\xBCrg & <Co> \xE2\x99\xAD  "));
      EXPECT_EQ(loaded->documentElement().firstChildElement("preferences").attribute("staffzoom"), "125");
    }
  }
  // Successful saves and loads neither show a dialog nor report an event.
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_EQ(fAnalytics.Count(), 0);
}

TEST_F(tXmlDocTest, FailedSaveLeavesNoFileAndSaysSo)
{
  const QString path = fRoot->FilePath("no such folder/User1.da6");
  // The missing folder makes the save fail; no file is left, and the dialog starts with the
  // caller's message followed by CRLF.
  EXPECT_FALSE(SampleDocument()->SaveToFile(path, xeEncryptedAES, "The user file could not be saved."));
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("The user file could not be saved.\r\n"))
      << fDialogs.Last().Text.toStdString();
}

TEST_F(tXmlDocTest, DataThatIsNoXmlGivesNoDocument)
{
  const QByteArray container = Encrypted("<a/>");
  struct tCase
  {
    QByteArray fBytes;
    tXMLEncryption fEncryption;
    const char* fWarning;
  };
  // A container read as plain, empty input in either mode, arbitrary text, and plain XML behind a
  // UTF-8 byte order mark are all refused, each with the expected encryption named in the warning.
  const std::vector<tCase> cases = {
      {container, xePlainText, "Encrypted:PlainText (PlainText)"},
      {QByteArray(), xeEncryptedAES, "Encrypted:EncryptedAES (EncryptedAES)"},
      {QByteArray(), xePlainText, "Encrypted:PlainText (PlainText)"},
      {"neither XML nor a container", xeEncryptedAES, "Encrypted:EncryptedAES (EncryptedAES)"},
      {"\xEF\xBB\xBF<a/>", xePlainText, "Encrypted:PlainText (PlainText)"},
  };
  for (const tCase& c : cases) {
    fAnalytics.Clear();
    bool invalid = false;
    // Data that is no XML returns null and sets the invalid flag, unlike damaged data, which
    // yields an empty document.
    EXPECT_EQ(Load(c.fBytes, c.fEncryption, invalid), nullptr) << c.fWarning;
    EXPECT_TRUE(invalid) << c.fWarning;
    EXPECT_EQ(Reports(tAppStateChanged::ascMessageAssertWarningInternal),
              std::string("tXmlDoc.CreateXMLDoc|Error reading XML data ") + c.fWarning);
  }
  EXPECT_EQ(fDialogs.Count(), 0);  // internal warnings are never shown
}

TEST_F(tXmlDocTest, PlainXmlIsReadWhenAContainerWasExpected)
{
  bool invalid = true;
  IXMLDocument doc =
      Load("<?xml version=\"1.0\" encoding=\"utf-8\"?><root a=\"1\"><b>x</b></root>", xeEncryptedAES, invalid);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(invalid);
  EXPECT_EQ(doc->documentElement().attribute("a"), "1");
  EXPECT_EQ(doc->documentElement().firstChildElement("b").text(), "x");

  // A document read in another encoding is written back as UTF-8 under a UTF-8 declaration.
  IXMLDocument latin = Load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xE9t\xE9</a>", xePlainText, invalid);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(latin->documentElement().text(), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(latin->XML().toStdString(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\xC3\xA9t\xC3\xA9</a>\n");
}

TEST_F(tXmlDocTest, DamagedDataIsReportedAndNeverLoadedInPart)
{
  const QByteArray xml = "<root><item>1</item><item>2</item></root>";
  QByteArray wrongLength = Encrypted(xml);
  // The plain length is under 128, so it fits the single LEB128 byte that follows the 10-byte
  // header.
  ASSERT_EQ(static_cast<uint8_t>(wrongLength[10]), xml.size());  // one LEB128 byte after the header
  // The stored length is raised by one, so it no longer matches the decrypted data.
  wrongLength[10] = static_cast<char>(xml.size() + 1);
  QByteArray cutCipher = Encrypted(xml);
  cutCipher.chop(1);

  const QByteArray tooDeep = Nested(cXmlMaxDepth + 1);
  // cXmlMaxBytes spaces plus the root tags exceed the limit by the length of the tags.
  QByteArray tooLarge = "<root>" + QByteArray(cXmlMaxBytes, ' ') + "</root>";

  struct tCase
  {
    const char* fName;
    QByteArray fBytes;
    tXMLEncryption fEncryption;
    const char* fSays;
  };
  // fSays must appear in the dialog text; an empty string accepts any text.
  const std::vector<tCase> cases = {
      {"stored length differs", wrongLength, xeEncryptedAES, "length"},
      {"cipher text cut", cutCipher, xeEncryptedAES, ""},
      {"XML that does not parse", "<root><item>1</item><item>", xePlainText, ""},
      {"nested too deep", tooDeep, xePlainText, "nested more than 256 levels"},
      {"nested too deep, in the container", Encrypted(tooDeep), xeEncryptedAES, "nested more than 256 levels"},
      {"plain XML too large", tooLarge, xePlainText, "too large"},
  };
  for (const tCase& c : cases) {
    fAnalytics.Clear();
    fDialogs.Clear();
    bool invalid = true;
    IXMLDocument doc = Load(c.fBytes, c.fEncryption, invalid);
    // Damaged data gives a non-null document that is empty, with invalid left false, so callers
    // cannot load it in part.
    ASSERT_NE(doc, nullptr) << c.fName;
    EXPECT_FALSE(invalid) << c.fName;
    EXPECT_TRUE(doc->documentElement().isNull()) << c.fName;
    EXPECT_FALSE(doc->hasChildNodes()) << c.fName;
    // Reported as an exception and shown to the user.
    const QString reported = QString::fromStdString(Reports(tAppStateChanged::ascMessageException));
    // Func is empty and the text starts with the method name, hence the leading bar.
    EXPECT_TRUE(reported.startsWith("|tXmlDoc.CreateXMLDoc")) << c.fName;
    EXPECT_EQ(fDialogs.Count(), 1) << c.fName;
    EXPECT_TRUE(fDialogs.Last().Text.contains(QLatin1String(c.fSays)))
        << c.fName << ": " << fDialogs.Last().Text.toStdString();
  }
}

TEST_F(tXmlDocTest, NestingUpToTheLimitLoadsAndSavesBack)
{
  bool invalid = true;
  // A depth exactly at the limit is accepted and causes no report.
  IXMLDocument doc = Load(Nested(cXmlMaxDepth), xePlainText, invalid);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->documentElement().isNull());
  EXPECT_TRUE(doc->XML().contains("<e/>"));
  EXPECT_EQ(fAnalytics.Events().size(), 0u);
}

// Only element nesting counts: the declaration, comments, text and CDATA content add no depth, and
// unclosed tags still count as open. The error text is filled exactly when the check fails.
TEST(XmlDepthWithinLimit, CountsElementsOnly)
{
  struct tCase
  {
    QByteArray fXml;
    int fMaxDepth;
    bool fWithin;
  };
  const tCase cases[] = {
      {"<a><b/><b><c/></b></a>", 3, true},
      {"<a><b/><b><c/></b></a>", 2, false},
      {"<?xml version=\"1.0\"?><!-- x --><a>text<![CDATA[<b><b><b>]]></a>", 1, true},
      {"<a><b><c>", 3, true},  // not well-formed: left to the parser
      {"<a><b><c><d>", 3, false},
      {Nested(100000), cXmlMaxDepth, false},  // refused in one linear pass
  };
  for (const tCase& c : cases) {
    QString error;
    // Only the first 60 bytes are printed, since one case is 100000 levels deep.
    EXPECT_EQ(XmlDepthWithinLimit(c.fXml, error, c.fMaxDepth), c.fWithin) << c.fXml.left(60).toStdString();
    EXPECT_EQ(error.isEmpty(), c.fWithin);
  }
}

TEST(tXmlDocNamesTest, TextsAndNames)
{
  struct tTextCase
  {
    QString fText;
    bool fValid;
  };
  // Text within the BMP is valid and so is empty text, while characters beyond the BMP and lone
  // surrogates of either kind are not.
  const std::vector<tTextCase> texts = {
      {QString::fromUtf8("\xC3\x9C"
                         "bung \xC3\xA9t\xC3\xA9 \xE2\x99\xAD"),
       true},
      {QString::fromUtf8("Lesson \xF0\x9F\x8E\xB5"), false},  // an emoji lies beyond the BMP
      {QString(QChar(0xD834)), false},                        // a lone high surrogate
      {QString("a") + QChar(0xDD1E), false},                  // a lone low surrogate
      {QString(), true},
  };
  for (const tTextCase& c : texts)
    EXPECT_EQ(tXmlDoc::IsValidXMLtext(c.fText), c.fValid) << c.fText.toStdString();

  EXPECT_EQ(XMLModeToStr(tXMLMode::xmlCloud), "Cloud");
  EXPECT_EQ(XMLEncryptionToStr(xeEncryptedAES), "EncryptedAES");
  EXPECT_EQ(cXMLpreferenceNames[tXMLpreference::xpAutoNewQuestionThreshold], "AutoNewquestThreshold");
  EXPECT_EQ(cXMLpreferenceNames[tXMLpreference::xpNone], "");
  EXPECT_EQ(cCleffSettingV6XmlNames[2], "auto");
  EXPECT_EQ(cCleffSettingV6XmlNames[8], "G8vb");

  tVisibleElement element = tVisibleElement::ewNone;
  EXPECT_TRUE(StrToVisibleElement("strings", element));
  EXPECT_EQ(element, tVisibleElement::ewGuitar);
  EXPECT_TRUE(ShortStrToVisibleElement("Qu", element));
  EXPECT_EQ(element, tVisibleElement::ewChordQuality);
  EXPECT_TRUE(StrToVisibleElement("none", element));
  EXPECT_EQ(element, tVisibleElement::ewNone);
  element = tVisibleElement::ewPiano;
  // Lookups are case-sensitive, and a failed lookup leaves the output unchanged, as the check
  // below shows.
  EXPECT_FALSE(StrToVisibleElement("Strings", element));  // case-sensitive
  EXPECT_FALSE(StrToVisibleElement("", element));         // the unnamed elements never match
  EXPECT_FALSE(ShortStrToVisibleElement("", element));
  EXPECT_EQ(element, tVisibleElement::ewPiano);
  // Every stored name reads back as its element.
  for (int i = 0; i < EnumCount<tVisibleElement>(); ++i) {
    // Elements with an empty long name are skipped, because an empty string never matches.
    const auto e = EnumFromOrd<tVisibleElement>(i);
    if (cVisibleElementNames[e].isEmpty())
      continue;
    tVisibleElement longName{}, shortName{};
    EXPECT_TRUE(StrToVisibleElement(cVisibleElementNames[e], longName));
    EXPECT_TRUE(ShortStrToVisibleElement(cVisibleElementShortNames[e], shortName));
    EXPECT_EQ(longName, e);
    EXPECT_EQ(shortName, e);
  }
}
