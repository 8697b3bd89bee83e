// The MusicXML import: chord symbols, directions, sound and dynamics.

#include "library/kvMusicXmlFixture.h"

#include "foundation/uOSCommon_Streams.h"
#include "library/uScoreLibrary.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/uVoiceDynamics.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"

#include <QBuffer>

using namespace kvMusicXmlTest;
using enum tMusicXMLImportResult;
using enum tMusicXMLImportErrorType;
using enum tChordQuality;

namespace {

// A null kind leaves out the kind element, while an empty string writes an empty one. The tests
// rely on this: an empty kind imports as a major chord, a missing kind as a toneless percussive
// note.
QString Harmony(const QString& aStep, const QString& aKind, const QString& aExtra = QString())
{
  return QStringLiteral("<harmony><root><root-step>%1</root-step></root>%2%3</harmony>")
      .arg(aStep, aKind.isNull() ? QString() : QStringLiteral("<kind>%1</kind>").arg(aKind), aExtra);
}

// A bar of four quarter notes in 4/4 with the given harmonies before beats 1 and 3.
QString Bar(int aNumber, const QString& aBeat1, const QString& aBeat3, const QString& aAttributes = QString())
{
  // With one division per quarter each note lasts one division, so the two harmonies fall on the
  // bar's start and its half, 3360 apart in a 6720 bar.
  return Measure(aNumber, aAttributes + aBeat1 + N("C", 4, 1) + N("D", 4, 1) + aBeat3 + N("E", 4, 1) + N("F", 4, 1));
}

struct tChord
{
  // Holds the chord root tone when the note has one, else the stored tone, so a slash chord
  // reports its root and not its bass.
  int Tone;  // -1: a rest
  tChordQuality Quality;
  // In the same units as note lengths: a quarter is 1680, so a 4/4 bar is 6720 and a 3/4 bar 5040.
  int32_t Length;
  friend bool operator==(const tChord&, const tChord&) = default;
  // Lets gtest print a readable chord when a vector comparison fails.
  friend std::ostream& operator<<(std::ostream& aStream, const tChord& a)
  {
    return aStream << "{" << a.Tone << " q" << int(Ord(a.Quality)) << " " << a.Length << "}";
  }
};

}  // namespace

class tMusicXmlChordTest : public tMusicXmlTest
{
protected:
  tVoiceChordLeadSheet* ChordVoice() const
  {
    // Null when there are no voices or when voice 0 is not a lead sheet voice, so tests can assert
    // that an import made no chord voice.
    return fList->Count() > 0 ? dynamic_cast<tVoiceChordLeadSheet*>(fList->Items(0)) : nullptr;
  }
  std::vector<tChord> Chords() const
  {
    std::vector<tChord> result;
    const tVoiceChordLeadSheet* voice = ChordVoice();
    for (int i = 0; voice != nullptr && i < voice->Count(); ++i) {
      const tNote* note = voice->Items(i);
      result.push_back({note->IsRest()               ? -1
                        : note->ChordRootTone() >= 0 ? note->ChordRootTone()
                                                     : note->StoredTone(),
                        note->ChordQuality(), note->Length()});
    }
    return result;
  }
  tVoiceDynamicsList* Dynamics(int aPart = 0) const
  {
    // Looks up the dynamics list kept for the given part's voice in the list's generic items.
    return fList->GenericItemList().GetVoiceDynamicsList(PartVoice(aPart), false);
  }
};

TEST_F(tMusicXmlChordTest, ChordSymbolsBecomeALeadSheetVoiceInFrontOfTheParts)
{
  ASSERT_EQ(Import(OnePart(Bar(1, Harmony("C", "major"), Harmony("G", "dominant"), Attr(1)))), xiSuccess)
      << Text().toStdString();
  // The chord voice is voice 0, a harmony voice is voice 1 and the melody part follows.
  ASSERT_EQ(fList->Count(), 3);
  ASSERT_NE(ChordVoice(), nullptr);
  EXPECT_EQ(ChordVoice()->VoiceName(), "LeadSheetVoice");
  EXPECT_TRUE(fList->Items(1)->IsHarmonyVoice());
  EXPECT_NE(PartVoice(0), nullptr);
  EXPECT_EQ(fList->LeadSheetVoice(), ChordVoice());
  // C, rest, G, rest, each chord then extended over the rest after it.
  EXPECT_EQ(Chords(), (std::vector<tChord>{{60, cqMaj, 3360}, {67, cq7, 3360}}));
  EXPECT_GT(fList->Items(1)->Count(), 0);
  EXPECT_TRUE(fImporter->GetContains(tMusicXMLImporterContains::xicChords));
  EXPECT_FALSE(fImporter->GetContains(tMusicXMLImporterContains::xicDynamics));

  // Without chord symbols there is no chord voice and the flag stays off.
  ASSERT_EQ(Import(OnePart(Bar(1, "", "", Attr(1)))), xiSuccess);
  EXPECT_EQ(ChordVoice(), nullptr);
  EXPECT_FALSE(fImporter->GetContains(tMusicXMLImporterContains::xicChords));

  // Only the first part with chord symbols gives a chord voice.
  const QString bar = Bar(1, Harmony("C", "major"), "", Attr(1));
  // Both parts have chord symbols; only the first becomes the chord voice, the second is reported
  // as unsupported, and the four voices are the three from one part plus the second part.
  ASSERT_EQ(Import(Partwise({{"P1", bar}, {"P2", bar}})), xiAcceptUnsupported);
  EXPECT_TRUE(Text().contains("Multiple voices with Chords"));
  EXPECT_TRUE(HasKind(xieChordMultiple));
  EXPECT_EQ(fList->Count(), 4);

  // A rejected import drops the chord voice.
  ASSERT_EQ(Import(Partwise({{"P1", bar}, {"P2", Measure(1, Attr(16) + N("C", 4, 1, "64th"))}})),
            xiRejectUnsupportedNoteValue);
  EXPECT_EQ(ChordVoice(), nullptr);
  EXPECT_FALSE(fImporter->GetContains(tMusicXMLImporterContains::xicChords));
}

TEST_F(tMusicXmlChordTest, KindsDegreesAndSlashChords)
{
  struct tCase
  {
    QString Harmony;
    tChordQuality Quality;  // cqNone with Tone -1: no chord note at all
    int Tone;
    const char* Text;
  };
  // Flat B with kind 7 gives tone 70. An added fourth on a dominant gives sus4 seven, and a
  // flattened fifth gives seven flat five. An added ninth keeps the seventh chord but reports the
  // alteration. A bass note does not change the tone, because Chords() prefers the root.
  const std::vector<tCase> cases{
      {Harmony("D", "minor-seventh"), cqMi7, 62, ""},
      {Harmony("D", "min1"), cqMi7, 62, ""},
      {Harmony("E", ""), cqMaj, 64, ""},
      {"<harmony><root><root-step>B</root-step><root-alter>-1</root-alter></root><kind>7</kind></harmony>", cq7, 70,
       ""},
      {Harmony("G", "dominant",
               "<degree><degree-value>4</degree-value><degree-alter>0</degree-alter>"
               "<degree-type>add</degree-type></degree>"),
       cqSus47, 67, ""},
      {Harmony("G", "dominant",
               "<degree><degree-value>5</degree-value><degree-alter>-1</degree-alter>"
               "<degree-type>alter</degree-type></degree>"),
       cq7b5, 67, ""},
      {Harmony("G", "dominant",
               "<degree><degree-value>9</degree-value><degree-alter>0</degree-alter>"
               "<degree-type>add</degree-type></degree>"),
       cq7, 67, "Unsupported alteration of chord \""},
      {Harmony("C", "major", "<bass><bass-step>E</bass-step></bass>"), cqMaj, 60, ""},
      {Harmony("C", "dom9"), cqNone, -1, "Unsupported chord \"dom9\""},
      {Harmony("C", "none"), cqNone, -1, "Unsupported chord \"none\""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Harmony.toStdString());
    const tMusicXMLImportResult result = Import(OnePart(Bar(1, c.Harmony, "", Attr(1))));
    // An empty expected text means a clean import; any text means accepted with unsupported
    // content. contains("") always holds, so clean cases only check the result.
    EXPECT_EQ(result, QString(c.Text).isEmpty() ? xiSuccess : xiAcceptUnsupported);
    EXPECT_TRUE(Text().contains(c.Text)) << Text().toStdString();
    const std::vector<tChord> chords = Chords();
    ASSERT_FALSE(chords.empty());
    if (c.Tone < 0) {
      // No chord note and no rests for it: the voice is the rest filling of the bar.
      for (const tChord& chord : chords)
        EXPECT_EQ(chord.Tone, -1);
    } else {
      EXPECT_EQ(chords[0].Tone, c.Tone);
      EXPECT_EQ(chords[0].Quality, c.Quality);
    }
  }
  // A slash chord keeps the bass as its tone and the root in the chord-root fields.
  Import(OnePart(
      Bar(1, Harmony("C", "major", "<bass><bass-step>E</bass-step><bass-alter>-1</bass-alter></bass>"), "", Attr(1))));
  const tNote* slash = ChordVoice()->Items(0);
  EXPECT_TRUE(slash->IsSlashChord());
  EXPECT_EQ(slash->ChordRootTone(), 60);
  // The root stays C (60) and the bass is E with a flat, 63.
  EXPECT_EQ(slash->ChordBassTone(), 63);

  // A harmony without a kind fills its beat with a toneless, percussive note.
  Import(OnePart(Bar(1, Harmony("C", QString()), "", Attr(1))));
  const tNote* none = ChordVoice()->Items(0);
  EXPECT_TRUE(none->IsPercussive());
  EXPECT_EQ(none->ChordQuality(), cqNone);

  struct tBad
  {
    const char* Harmony;
    const char* Text;
  };
  // Each malformed harmony rejects the file as invalid XML with a message naming the element, and
  // no chord voice is kept; Bb fails because a step takes a single letter.
  for (const tBad& c : std::vector<tBad>{
           {"<harmony><kind>major</kind></harmony>", "\"root\" not found in harmony"},
           {"<harmony><root/></harmony>", "\"root-step\" not found in harmony"},
           {"<harmony><root><root-step>Bb</root-step></root></harmony>", "Invalid value of \"root-step\" in harmony"},
           {"<harmony><root><root-step>B</root-step><root-alter>x</root-alter></root></harmony>",
            "Invalid value of \"root-alter\" in harmony"},
           {"<harmony><root><root-step>B</root-step></root><bass/></harmony>", "\"bass-step\" not found in harmony"},
           {"<harmony><root><root-step>B</root-step></root><bass><bass-step>B</bass-step>"
            "<bass-alter>x</bass-alter></bass></harmony>",
            "Invalid value of \"bass-alter\" in harmony"}}) {
    EXPECT_EQ(Import(OnePart(Bar(1, c.Harmony, "", Attr(1)))), xiRejectInvalidXML) << c.Harmony;
    EXPECT_TRUE(Text().contains(c.Text)) << Text().toStdString();
    EXPECT_EQ(ChordVoice(), nullptr);
  }
}

TEST_F(tMusicXmlChordTest, ChordPlacementFollowsTheMelody)
{
  // Chord members and grace notes do not move the next chord symbol; backup and forward do.
  const QString m =
      Measure(1, Attr(2) + Harmony("C", "major") + N("C", 4, 2) + N("E", 4, 2, "quarter", "<chord/>") +
                     "<note><grace/><pitch><step>D</step><octave>4</octave></pitch><type>eighth</type></note>" +
                     N("D", 4, 2) + Harmony("F", "major") + N("F", 4, 4, "half"));
  Import(OnePart(m));
  EXPECT_EQ(Chords(), (std::vector<tChord>{{60, cqMaj, 3360}, {65, cqMaj, 3360}}));

  // An offset of -1 division at a beat boundary lands a beat earlier.
  const QString early = Measure(1, Attr(1) + N("C", 4, 1) + N("D", 4, 1) +
                                       Harmony("G", "major", "<offset>-1</offset>") + N("E", 4, 2, "half"));
  Import(OnePart(early));
  EXPECT_EQ(Chords(), (std::vector<tChord>{{-1, cqNone, 1680}, {67, cqMaj, 5040}}));

  // A pickup bar padded with rests counts as a whole bar for the chords.
  const QString pickup = Measure(0, Attr(1) + N("G", 3, 1)) + Bar(1, Harmony("C", "major"), Harmony("G", "major"));
  ASSERT_EQ(Import(OnePart(pickup)), xiSuccess) << Text().toStdString();
  const tVoiceChordLeadSheet* voice = ChordVoice();
  ASSERT_NE(voice, nullptr);
  const tNote* first = voice->Items(voice->GetFirstNoteIndex());
  EXPECT_EQ(voice->GetNoteAbsolutePosition(first), 6720);
  EXPECT_EQ(first->ChordRootTone() >= 0 ? first->ChordRootTone() : first->StoredTone(), 60);

  // Where a new time signature ends the melody, its chords end too.
  const QString cut = Bar(1, Harmony("C", "major"), "", Attr(1)) +
                      Measure(2, Attr(-1, 3, 4) + Harmony("G", "major") + N("D", 4, 3, "half", "<dot/>"));
  ASSERT_EQ(Import(OnePart(cut)), xiAcceptPartly);
  for (const tChord& chord : Chords())
    EXPECT_NE(chord.Tone, 67);
  EXPECT_EQ(ChordVoice()->GetBarCount(), PartVoice(0)->GetBarCount());

  // A two-voice part (backup inside the bar) is no rewind error in the chord pass.
  const QString twoVoices = Measure(1, Attr(1) + Harmony("C", "major") + N("C", 5, 4, "whole") +
                                           "<backup><duration>4</duration></backup>" + N("C", 3, 4, "whole"));
  Import(OnePart(twoVoices));
  EXPECT_FALSE(Text().contains("Rewind error")) << Text().toStdString();
  EXPECT_EQ(Chords(), (std::vector<tChord>{{60, cqMaj, 6720}}));
}

TEST_F(tMusicXmlChordTest, DynamicsWedgesWordsAndLines)
{
  auto direction = [](const QString& aType, const QString& aAttributes = QString()) {
    return QStringLiteral("<direction placement=\"below\"%1><direction-type>%2</direction-type></direction>")
        .arg(aAttributes, aType);
  };
  // Bar 1 has mf before C, a crescendo starting before D, and pp with the wedge stop before F. Bar
  // 2 has words, dashes, a poco qualifier and f before G, then the dash stop and an empty dynamics
  // element before A. That gives note indexes 0 to 5 across both bars.
  const QString m = Measure(1, Attr(1) + direction("<dynamics><mf/></dynamics>") + N("C", 4, 1) +
                                   direction("<wedge type=\"crescendo\" number=\"1\"/>") + N("D", 4, 1) + N("E", 4, 1) +
                                   direction("<dynamics><pp/></dynamics>") +
                                   direction("<wedge type=\"stop\" number=\"1\"/>") + N("F", 4, 1)) +
                    Measure(2, direction("<words>Cresc.</words>") + direction("<dashes type=\"start\" number=\"2\"/>") +
                                   direction("<dynamics><other-dynamics>poco </other-dynamics></dynamics>") +
                                   direction("<dynamics><f/></dynamics>") + N("G", 4, 2, "half") +
                                   direction("<dashes type=\"stop\" number=\"2\"/>") + direction("<dynamics/>") +
                                   N("A", 4, 2, "half"));
  ASSERT_EQ(Import(OnePart(m)), xiSuccess) << Text().toStdString();
  tVoiceDynamicsList* list = Dynamics();
  ASSERT_NE(list, nullptr);
  struct tItem
  {
    tDynamicsType Type;
    QString Name;
    int32_t Index;
  };
  std::vector<tItem> items;
  for (int i = 0; i < list->Count(); ++i)
    items.push_back({list->Items(i)->DT, list->Items(i)->Name, list->Items(i)->Point.NoteIndex});
  using enum tDynamicsType;
  // Six items remain: mf, pp, the wedge, the line, the qualified f and the unnamed marking. The
  // words and poco entries were merged away.
  ASSERT_EQ(items.size(), 6u);
  auto find = [&](tDynamicsType aType, const QString& aName) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Items(i)->DT == aType && list->Items(i)->Name == aName)
        return list->Items(i);
    return static_cast<tVoiceDynamics*>(nullptr);
  };
  ASSERT_NE(find(dtMarking, "mf"), nullptr);
  EXPECT_EQ(find(dtMarking, "mf")->Point.NoteIndex, 0);
  EXPECT_EQ(find(dtMarking, "mf")->Placement, tNotationPlacement::npBelow);
  ASSERT_NE(find(dtMarking, "pp"), nullptr);
  EXPECT_EQ(find(dtMarking, "pp")->Point.NoteIndex, 3);
  auto* wedge = dynamic_cast<tVoiceDynamicsWedge*>(find(dtWedge, "crescendo"));
  ASSERT_NE(wedge, nullptr);
  EXPECT_EQ(wedge->Point.NoteIndex, 1);
  EXPECT_EQ(wedge->PointStop.NoteIndex, 3);
  // Words followed by dashes make one line with the words' name.
  auto* line = dynamic_cast<tVoiceDynamicsLine*>(find(dtLine, "cresc."));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Point.NoteIndex, 4);
  EXPECT_EQ(line->PointStop.NoteIndex, 5);
  EXPECT_EQ(find(dtWords, "cresc."), nullptr);
  // A qualifying word followed by a marking at the same note is one qualified marking.
  auto* forte = dynamic_cast<tVoiceDynamicsMarking*>(find(dtMarking, "f"));
  ASSERT_NE(forte, nullptr);
  EXPECT_EQ(forte->DOM, tDynamicsOtherMarking::domPoco);
  EXPECT_EQ(find(dtOtherMarking, "poco "), nullptr);
  // A dynamics element without a mark is a marking with the empty name.
  ASSERT_NE(find(dtMarking, ""), nullptr);
  EXPECT_EQ(find(dtMarking, "")->Point.NoteIndex, 5);
}

TEST_F(tMusicXmlChordTest, TempoAndSoundDynamics)
{
  auto sound = [](const QString& aAttributes) { return QStringLiteral("<sound %1/>").arg(aAttributes); };
  Import(OnePart(Measure(1, Attr(1) + sound("tempo=\"96.5\"") + N("C", 4, 4, "whole"))));
  // A sound tempo of 96.5 gives 96 beats per minute.
  EXPECT_EQ(fImporter->TempoBPM(), 96);
  // A later sound tempo replaces it, across parts; a direction's per-minute only counts while none was read.
  const QByteArray two = Partwise({{"P1", Measure(1, Attr(1) + sound("tempo=\"96.5\"") + N("C", 4, 4, "whole"))},
                                   {"P2", Measure(1, Attr(1) +
                                                         "<direction><direction-type><words>x</words></direction-type>"
                                                         "<sound tempo=\"60\"/></direction>" +
                                                         N("C", 4, 4, "whole"))}});
  Import(two);
  // The second part's sound tempo of 60 is read last and replaces 96 from the first part.
  EXPECT_EQ(fImporter->TempoBPM(), 60);
  Import(
      OnePart(Measure(1, Attr(1) +
                             "<direction><direction-type><words>x</words></direction-type><per-minute>72</per-minute>"
                             "</direction>" +
                             N("C", 4, 4, "whole"))));
  EXPECT_EQ(fImporter->TempoBPM(), 72);

  // The beat of the time signature scales the tempo: 120 quarters are 60 halves and 240 eighths.
  struct tCase
  {
    int Beats;
    int BeatType;
    const char* Content;
    int Bpm;
  };
  // None of these bars gives a tempo, so each value is the importer's own starting tempo, 120,
  // scaled by the time signature's beat.
  for (const tCase& c :
       std::vector<tCase>{{4, 4, "<note><rest/><duration>4</duration><type>whole</type></note>", 120},
                          {2, 2, "<note><rest/><duration>4</duration><type>whole</type></note>", 60},
                          {6, 8, "<note><rest/><duration>3</duration><type>half</type><dot/></note>", 240}}) {
    Import(OnePart(Measure(1, Attr(1, c.Beats, c.BeatType) + c.Content)));
    EXPECT_EQ(fImporter->TempoBPM(), c.Bpm) << c.Beats << "/" << c.BeatType;
  }
  // Tiny tempos do not round to a standstill; texts reject the file.
  Import(OnePart(Measure(1, Attr(1) + sound("tempo=\"0.3\"") + N("C", 4, 4, "whole"))));
  // 0.3 would give 0 and is raised to 1.
  EXPECT_EQ(fImporter->TempoBPM(), 1);
  // A text tempo, a tempo too large to use and a text dynamics value each reject the file,
  // recorded as a tempo or a dynamics problem.
  for (const char* bad : {"tempo=\"fast\"", "tempo=\"1e300\"", "dynamics=\"loud\""}) {
    EXPECT_EQ(Import(OnePart(Measure(1, Attr(1) + sound(bad) + N("C", 4, 4, "whole")))), xiRejectInvalidXML) << bad;
    EXPECT_TRUE(HasKind(QString(bad).startsWith("tempo") ? xieTempo : xieDynamics));
  }

  // A sound dynamics value reaches the marking at the next note.
  Import(OnePart(Measure(1, Attr(1) +
                                "<direction><direction-type><dynamics><p/></dynamics></direction-type>"
                                "<sound dynamics=\"54\"/></direction>" +
                                N("C", 4, 4, "whole"))));
  auto* marking = dynamic_cast<tVoiceDynamicsMarking*>(Dynamics()->Items(0));
  ASSERT_NE(marking, nullptr);
  // The sound element's dynamics value 54 is stored on the p marking as its SoundDynamics.
  EXPECT_FLOAT_EQ(marking->SoundDynamics, 54);
}

TEST_F(tMusicXmlChordTest, AWholeLeadSheetPlainAndCompressed)
{
  QFile source(QStringLiteral(KV_TEST_DATA_DIR "/musicxml/lead_sheet.musicxml"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray document = source.readAll();
  // The container points into a subfolder, so the archive path must match the plain file's results
  // in every check below.
  ASSERT_TRUE(WriteZip(fDir.filePath("lead_sheet.mxl"), {{"META-INF/container.xml", Container("waltz/lead_sheet.xml")},
                                                         {"waltz/lead_sheet.xml", document}}));
  for (const QString& path : {Write(document, "lead_sheet.musicxml"), fDir.filePath("lead_sheet.mxl")}) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_EQ(ImportFile(path), xiSuccess) << Text().toStdString();
    EXPECT_EQ(fImporter->Title(), "Little Waltz");
    EXPECT_EQ(fImporter->Composer(), "Test Writer");
    EXPECT_EQ(fImporter->TempoBPM(), 144);
    EXPECT_EQ(fList->TimeSignature().Index(), tTimeSignatureIndex::ts3_4);
    EXPECT_EQ(fList->Key().Signature(), -1);
    EXPECT_EQ(fList->SheetParams().Bars().Count(), 4);
    ASSERT_EQ(fList->Count(), 3);
    // Notes 5 and 6 are both tone 70 and are tied. The chord lengths follow 3/4 bars of 5040,
    // where 1680 plus 3360 fill one bar.
    EXPECT_EQ(Tones(PartVoice(0)), (std::vector<int>{69, 72, 70, 67, 69, 70, 70, 67, 64, 65}));
    EXPECT_EQ(PartVoice(0)->Items(5)->NoteLinkList().TiedNextNote(), PartVoice(0)->Items(6));
    EXPECT_EQ(Chords(), (std::vector<tChord>{
                            {65, cqMaj, 5040}, {60, cq7, 5040}, {67, cqMi, 1680}, {60, cq7, 3360}, {65, cqMaj, 5040}}));
    tVoiceDynamicsList* dynamics = Dynamics();
    ASSERT_NE(dynamics, nullptr);
    ASSERT_EQ(dynamics->Count(), 2);
    EXPECT_EQ(dynamics->Items(0)->Name, "mp");
    auto* wedge = dynamic_cast<tVoiceDynamicsWedge*>(dynamics->Items(1));
    ASSERT_NE(wedge, nullptr);
    EXPECT_EQ(wedge->Point.NoteIndex, 7);
    EXPECT_EQ(wedge->PointStop.NoteIndex, 9);
    EXPECT_TRUE(fImporter->GetContains(tMusicXMLImporterContains::xicChords));
  }
}

// An imported lead sheet stored as a library score keeps its chord flag through a course's score
// list ("KS75"), so its voice count still names the chord voice.
TEST_F(tMusicXmlChordTest, ALeadSheetKeepsItsChordFlagThroughAScoreList)
{
  QFile source(QStringLiteral(KV_TEST_DATA_DIR "/musicxml/lead_sheet.musicxml"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  ASSERT_EQ(ImportFile(Write(source.readAll(), "lead_sheet.musicxml")), xiSuccess) << Text().toStdString();
  const bool chords = fImporter->GetContains(tMusicXMLImporterContains::xicChords);
  ASSERT_TRUE(chords);

  tStreamScoreLib lib;
  // The library score gets the import's metadata with a single voice count and the imported chord
  // flag; the flag is what this test follows through the stream.
  auto score = std::make_unique<tLibScore>(QStringLiteral("Me"), fImporter->Composer(), fImporter->Title(),
                                           QStringLiteral("Folk"), fList->Key().Signature(), tScaleMode::roMajor,
                                           fImporter->TempoBPM(), fList->TimeSignature().Index(), chords, 1,
                                           fList->SheetParams().Bars().Count());
  ASSERT_TRUE(score->SaveVoiceListToBlob(fList.get(), tVoiceListVersion::vlv80));
  const QString voiceCount = score->VoiceCountString();
  lib.ScoreList().Add(std::move(score));

  QByteArray chunk;
  {
    QBuffer out(&chunk);
    out.open(QIODevice::WriteOnly);
    ASSERT_GT(lib.SaveToStream(out, tVoiceListVersion::vlv80), 0);
  }
  QBuffer in(&chunk);
  in.open(QIODevice::ReadOnly);
  uint32_t id = 0;
  uint32_t size = 0;
  // SaveToStream writes a chunk id and size first; the id must be the KS75 chunk and the size
  // bounds the following load.
  ASSERT_TRUE(StreamReadCardinalPair(in, id, size));
  ASSERT_EQ(id, cChunkIdKS75);
  tStreamScoreLib back;
  ASSERT_TRUE(back.LoadFromStream(in, size));
  ASSERT_EQ(back.ScoreList().Count(), 1);
  EXPECT_TRUE(back.ScoreList()[0]->Chords());
  // A changed voice count string would show that the chord flag was lost on the way back.
  EXPECT_EQ(back.ScoreList()[0]->VoiceCountString(), voiceCount);
  EXPECT_TRUE(voiceCount.contains(QLatin1Char('+')));
}
