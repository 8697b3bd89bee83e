// The MusicXML import: files, archives, the document walk, the part list, titles and results.

#include "library/kvMusicXmlFixture.h"

#include "score/uVoices_Derived.h"

using namespace kvMusicXmlTest;
using enum tMusicXMLImportResult;
using enum tMusicXMLImportErrorType;

namespace {

// The smallest valid part: one bar with a single whole-note C4 (tone 60). Tests use it wherever
// only the surrounding document is under test.
const QString cSimple = Measure(1, Attr(1) + N("C", 4, 4, "whole"));

}  // namespace

TEST_F(tMusicXmlTest, DocumentsThatAreRefusedBeforeAnyPartIsRead)
{
  struct tCase
  {
    const char* Name;
    QByteArray Bytes;
    QString FileName;
    tMusicXMLImportResult Result;
    bool MessageExpected;
  };
  // Two hundred nested elements inside the score element give a document the reader refuses for
  // its depth, with a message.
  const QByteArray nested = (cDecl + QStringLiteral("<score-partwise>") + QStringLiteral("<a>").repeated(200) +
                             QStringLiteral("</a>").repeated(200) + QStringLiteral("</score-partwise>"))
                                .toUtf8();
  const std::vector<tCase> cases{
      {"empty file", QByteArray(), "score.xml", xiRejectInvalidXML, false},
      {"broken XML", "<score-partwise><part>", "score.xml", xiRejectInvalidXML, true},
      {"timewise", (cDecl + "<score-timewise version=\"3.1\"><part-list/></score-timewise>").toUtf8(), "score.xml",
       xiRejectNotPartwise, false},
      {"declaration version 1.1 (the loader knows 1.0 only)",
       OnePart(cSimple).replace("version=\"1.0\"", "version=\"1.1\""), "score.musicxml", xiRejectInvalidXML, true},
      {"no declaration passes", OnePart(cSimple).mid(cDecl.size()), "score.xml", xiSuccess, false},
      {"nested too deeply", nested, "score.xml", xiRejectInvalidXML, true},
      {"an archive named in capitals is read as plain XML", QByteArray("PK\x03\x04 not xml", 13), "score.MXL",
       xiRejectInvalidXML, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Whatever the outcome, the statistics title falls back to the file's complete base name, and
    // every failed case leaves no voices.
    EXPECT_EQ(Import(c.Bytes, c.FileName), c.Result);
    EXPECT_EQ(!Text().isEmpty(), c.MessageExpected) << Text().toStdString();
    EXPECT_EQ(fStats.Title, QFileInfo(c.FileName).completeBaseName());
    if (c.Result != xiSuccess) {
      EXPECT_EQ(fList->Count(), 0);
    }
  }
  // The score element's own version attribute plays no part.
  EXPECT_EQ(Import(OnePart(cSimple).replace("version=\"3.1\"", "version=\"4.0\"")), xiSuccess);
}

TEST_F(tMusicXmlTest, MissingFilesRaise)
{
  tVoiceListStaff list(true, 0);
  tMusicXMLImporter importer;
  // A missing file throws eMusicXMLImport for both the plain and the archive extension instead of
  // returning a result code.
  EXPECT_THROW(importer.ImportXmlFile(fDir.filePath("absent.xml"), &list, fStats), eMusicXMLImport);
  EXPECT_THROW(importer.ImportXmlFile(fDir.filePath("absent.mxl"), &list, fStats), eMusicXMLImport);
}

TEST_F(tMusicXmlTest, CompressedScores)
{
  const QByteArray score = OnePart(cSimple, "<work><work-title>Zipped</work-title></work>");
  // The container names the root file; other entries are not read.
  ASSERT_TRUE(WriteZip(fDir.filePath("good.mxl"), {{"mimetype", "application/vnd.recordare.musicxml"},
                                                   {"META-INF/container.xml", Container("music/score.xml")},
                                                   {"music/score.xml", score}}));
  // The archive is found through its container file, which names music/score.xml as the root.
  EXPECT_EQ(ImportFile(fDir.filePath("good.mxl")), xiSuccess);
  EXPECT_EQ(fImporter->Title(), "Zipped");
  EXPECT_EQ(Tones(PartVoice(0)), std::vector<int>{60});

  // The document can be written beside the archive as plain XML.
  EXPECT_TRUE(fImporter->ConvertMxlFileToXmlFile(fDir.filePath("good.mxl")));
  QFile converted(fDir.filePath("good.xml"));
  ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
  EXPECT_EQ(converted.readAll(), score);

  // A container that names a missing root file raises (the caller reports invalid MusicXML).
  ASSERT_TRUE(WriteZip(fDir.filePath("missing.mxl"), {{"META-INF/container.xml", Container("other.xml")}}));
  // The three archive failures here throw, while the container cases below return
  // xiRejectInvalidXML; callers must handle both paths.
  EXPECT_THROW(ImportFile(fDir.filePath("missing.mxl")), eMusicXMLImport);
  // No container at all, and a file that is no archive, raise as well.
  ASSERT_TRUE(WriteZip(fDir.filePath("bare.mxl"), {{"score.xml", score}}));
  EXPECT_THROW(ImportFile(fDir.filePath("bare.mxl")), eMusicXMLImport);
  // Plain XML bytes under an .mxl name are read as an archive and throw.
  EXPECT_THROW(Import(score, "plain.mxl"), eMusicXMLImport);

  // Containers without a usable root file give no document.
  struct tCase
  {
    const char* Name;
    QByteArray ContainerXml;
  };
  // Each container below is refused the same way: wrong root element case, no rootfile, no
  // full-path, a path with .. or a leading slash, or broken XML.
  const std::vector<tCase> cases{
      {"wrong root element", "<Container><rootfiles><rootfile full-path=\"s.xml\"/></rootfiles></Container>"},
      {"no rootfile", "<container><rootfiles/></container>"},
      {"no full-path", "<container><rootfiles><rootfile/></rootfiles></container>"},
      {"path leaving the archive", Container("../s.xml")},
      {"absolute path", Container("/s.xml")},
      {"broken XML", "<container><rootfiles>"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(WriteZip(fDir.filePath("bad.mxl"), {{"META-INF/container.xml", c.ContainerXml}, {"s.xml", score}}));
    EXPECT_EQ(ImportFile(fDir.filePath("bad.mxl")), xiRejectInvalidXML);
    EXPECT_EQ(fList->Count(), 0);
  }
  // An empty root file is an empty document.
  ASSERT_TRUE(
      WriteZip(fDir.filePath("empty.mxl"), {{"META-INF/container.xml", Container("s.xml")}, {"s.xml", QByteArray()}}));
  // An empty root file is rejected like the empty plain file, with no message text.
  EXPECT_EQ(ImportFile(fDir.filePath("empty.mxl")), xiRejectInvalidXML);
  EXPECT_TRUE(Text().isEmpty());

  tWarnCatcher warnings;
  EXPECT_FALSE(fImporter->ConvertMxlFileToXmlFile(fDir.filePath("bad.mxl")));
  // Converting an archive whose container cannot be used fails, and the warning comes from the
  // stream check.
  EXPECT_TRUE(warnings.Contains("SrcStream not TMemoryStream"));
}

TEST_F(tMusicXmlTest, TitlesAndComposer)
{
  struct tCase
  {
    const char* Head;
    const char* Title;
  };
  // Work title and work number are trimmed and joined with a space. A number alone does not count,
  // and the title falls back to the file name "score". A movement title equal to the work title is
  // not repeated; a different one is appended after " - ".
  const std::vector<tCase> cases{
      {"<work><work-title> Suite </work-title><work-number>No. 2</work-number></work>", "Suite No. 2"},
      {"<work><work-number>No. 2</work-number></work>", "score"},
      {"<work><work-title>Suite</work-title></work><movement-title>Suite</movement-title>", "Suite"},
      {"<work><work-title>Suite</work-title></work><movement-title>Gigue</movement-title>", "Suite - Gigue"},
      {"<movement-title>Gigue</movement-title>", "Gigue"},
      {"", "score"},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(Import(OnePart(cSimple, c.Head)), xiSuccess);
    EXPECT_EQ(fImporter->Title(), c.Title) << c.Head;
  }
  // The first creator typed composer or untyped counts, its text as written.
  Import(OnePart(cSimple, "<identification><creator type=\"lyricist\">A</creator><creator> B </creator>"
                          "<creator type=\"composer\">C</creator></identification>"));
  // The lyricist is skipped and the untyped creator wins over the later composer; its surrounding
  // spaces are kept.
  EXPECT_EQ(fImporter->Composer(), " B ");
}

TEST_F(tMusicXmlTest, PartListGivesOneVoiceAndStavePerNamedPart)
{
  const QByteArray doc = (cDecl +
                          "<score-partwise><part-list>"
                          "<score-part id=\"P1\"><part-name>Piano</part-name></score-part>"
                          "<part-group type=\"start\"/>"
                          "<score-part id=\"P2\"><part-name>Flute</part-name></score-part>"
                          "</part-list>"
                          "<part id=\"P1\">" +
                          cSimple + "</part><part id=\"P2\">" + cSimple +
                          "</part>"
                          "</score-partwise>")
                             .toUtf8();
  ASSERT_EQ(Import(doc), xiSuccess);
  ASSERT_EQ(fList->Count(), 2);
  // Each voice name joins the part name and the part id, and the part name becomes the voice
  // title. The part-group element between the parts adds neither a voice nor a stave.
  EXPECT_EQ(fList->Items(0)->VoiceName(), "ImportedVoice(Piano_P1)");
  EXPECT_EQ(fList->Items(0)->GetTitle(), "Piano");
  EXPECT_EQ(fList->Items(1)->VoiceName(), "ImportedVoice(Flute_P2)");
  EXPECT_EQ(fList->SheetParams().Staves().Count(), 2);
  EXPECT_EQ(fList->Items(1)->StaffDestStave(), 1);
  EXPECT_EQ(fList->SheetParams().Bars().Count(), 1);

  // A part without a name gets no voice and its part is refused; an empty id is refused.
  QByteArray unnamed = doc;
  unnamed.replace("<part-name>Flute</part-name>", "");
  // Removing the name of P2 leaves no voice for it, so its part element finds no match, and only
  // the first part remains.
  EXPECT_EQ(Import(unnamed), xiRejectInvalidXML);
  EXPECT_TRUE(Text().contains("part: Part \"P2\" was not found")) << Text().toStdString();
  EXPECT_EQ(fList->Count(), 1);
  QByteArray noId = doc;
  noId.replace("<score-part id=\"P2\">", "<score-part id=\"\">");
  EXPECT_EQ(Import(noId), xiRejectInvalidXML);
  EXPECT_TRUE(Text().startsWith("part-list: score-part id is empty, ")) << Text().toStdString();
  EXPECT_TRUE(HasKind(xiePart));

  // Parts are bounded (every voice is completed to the score's length).
  std::vector<std::pair<QString, QString>> parts;
  // One part more than cMusicXMLMaxParts is refused as unsupported; with exactly the maximum every
  // part gets a voice.
  for (int i = 1; i <= cMusicXMLMaxParts + 1; ++i)
    parts.emplace_back(QStringLiteral("P%1").arg(i), cSimple);
  EXPECT_EQ(Import(Partwise(parts)), xiRejectUnsupported);
  EXPECT_TRUE(Text().contains("More than 64 parts"));
  parts.pop_back();
  EXPECT_EQ(Import(Partwise(parts)), xiSuccess);
  EXPECT_EQ(fList->Count(), cMusicXMLMaxParts);
}

TEST_F(tMusicXmlTest, MessageTextGrowsByDotsPastItsLimitAndTheLatestProblemDecides)
{
  // Every repeat barline after the first one adds its problem again.
  QString measures = Measure(1, Attr(1) + N("C", 4, 4, "whole") + "<barline><repeat direction=\"forward\"/></barline>");
  // Bars 2 to 40 each end in a double barline, so 40 problems are recorded, one for each bar.
  for (int i = 2; i <= 40; ++i)
    measures += Measure(i, N("C", 4, 4, "whole") + "<barline><bar-style>light-light</bar-style></barline>");
  EXPECT_EQ(Import(OnePart(measures)), xiAcceptUnsupported);
  const QString text = Text();
  // cut is the first dot after the last ", " separator. The checks require separators to stop
  // before about 1100 characters and the dots to start at 1000 or later, while ErrorTypeList still
  // holds all 40 entries.
  const int cut = text.indexOf('.', text.lastIndexOf(", "));
  ASSERT_GT(cut, 0);
  EXPECT_GE(cut, 1000);
  EXPECT_LT(text.lastIndexOf(", "), 1000 + 100);
  EXPECT_TRUE(text.endsWith(".")) << text.toStdString();
  EXPECT_EQ(fImporter->ErrorTypeList().size(), 40u);

  // A part cut at a new time signature (accepted partly) that is then found polyphonic ends as
  // accepted with unsupported content.
  const QString twoVoices =
      Measure(1, Attr(1) + N("C", 4, 4, "whole") + "<backup><duration>4</duration></backup>" + N("E", 4, 4, "whole")) +
      Measure(2, Attr(-1, 3, 4) + N("D", 4, 3, "half", "<dot/>"));
  // Both problem kinds are recorded, and the later polyphony finding turns the partial acceptance
  // into acceptance with unsupported content.
  EXPECT_EQ(Import(OnePart(twoVoices)), xiAcceptUnsupported);
  EXPECT_TRUE(HasKind(xieTimeMultiple));
  EXPECT_TRUE(HasKind(xiePolyphonic));
}

TEST_F(tMusicXmlTest, ResultNamesAndAcceptance)
{
  EXPECT_EQ(MusicXMLImportResultText(xiAcceptPartly), "Imported first part of score until new time signature");
  EXPECT_EQ(MusicXMLImportResultShortName(xiRejectUnsupportedNoteValue), "RejectUnsupportedNoteValue");
  EXPECT_EQ(MusicXMLImportErrorTypeName(xieEnding), "Ending brackets");
  EXPECT_EQ(MusicXMLImporterContainsName(tMusicXMLImporterContains::xicInstruments), "Instruments");
  // Lowercase letters map to their semitone above C (g is 7, b is 11); an uppercase G gives 0, the
  // same as c.
  EXPECT_EQ(tMusicXMLImporter::LetterToMidiNote('g'), 7);
  EXPECT_EQ(tMusicXMLImporter::LetterToMidiNote('G'), 0);
  EXPECT_EQ(tMusicXMLImporter::LetterToMidiNote('c'), 0);
  EXPECT_EQ(tMusicXMLImporter::LetterToMidiNote('b'), 11);
}
