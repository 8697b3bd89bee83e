// The MusicXML import: measures, attributes and notes of a part.

#include "library/kvMusicXmlFixture.h"

#include "theory/uKey.h"

using namespace kvMusicXmlTest;
using enum tMusicXMLImportResult;
using enum tMusicXMLImportErrorType;
using enum tNoteValue;
using enum tNoteType;

TEST_F(tMusicXmlTest, MeasureNumbersFromOneOrFromAPickupBarGiveTheSameBars)
{
  // Three whole notes at divisions 1 in the default 4/4 metre. A whole bar is 6720 ticks, so the
  // notes are expected at 0, 6720 and 13440.
  const QString a = Measure(1, Attr(1) + N("C", 4, 4, "whole")) + Measure(2, N("D", 4, 4, "whole")) +
                    Measure(3, N("E", 4, 4, "whole"));
  ASSERT_EQ(Import(OnePart(a)), xiSuccess);
  EXPECT_EQ(Positions(PartVoice(0)), (std::vector<int32_t>{0, 6720, 13440}));
  // Bars are counted from the notes that were imported, so three one-note measures give three bars
  // whatever number the first measure carries.
  EXPECT_EQ(fList->SheetParams().Bars().Count(), 3);

  // Numbered from 0, with a one-beat pickup padded by leading rests.
  const QString b =
      Measure(0, Attr(1) + N("G", 3, 1)) + Measure(1, N("C", 4, 4, "whole")) + Measure(2, N("E", 4, 4, "whole"));
  // Measure 0 holds only G3 with duration 1, one quarter at divisions 1. The import fills the rest
  // of that bar with rests, so the final E4 (tone 64) still starts the third bar at 2 × 6720 =
  // 13440.
  ASSERT_EQ(Import(OnePart(b)), xiSuccess);
  const tVoiceImportMusicXml* voice = PartVoice(0);
  EXPECT_EQ(Tones(voice).back(), 64);
  EXPECT_EQ(voice->GetNoteAbsolutePosition(voice->Count() - 1), 13440);
  // The first item is one of the padding rests, not the G3.
  EXPECT_TRUE(voice->Items(0)->IsRest());
  // FirstNoteInBar(0, 0) is turned back into an index to check that bar 0 still begins at tick 0
  // after the padding.
  EXPECT_EQ(voice->GetNoteAbsolutePosition(voice->IndexOf(voice->FirstNoteInBar(0, 0)) + 0), 0);
  EXPECT_EQ(fList->SheetParams().Bars().Count(), 3);

  // Numbered from 1 with a short first bar: the bar is padded in front, the later bars stay.
  const QString d = Measure(1, Attr(1) + N("G", 3, 1)) + Measure(2, N("C", 4, 4, "whole"));
  // Here the short bar is numbered 1. The G3 is pushed to the end of bar 1, at 6720 − 1680 = 5040.
  // The C4 (tone 60) opens bar 2 at 6720.
  ASSERT_EQ(Import(OnePart(d)), xiSuccess);
  EXPECT_EQ(Tones(PartVoice(0)).back(), 60);
  EXPECT_EQ(PartVoice(0)->GetNoteAbsolutePosition(PartVoice(0)->Count() - 1), 6720);
  EXPECT_EQ(PartVoice(0)->GetNoteAbsolutePosition(FirstNote(PartVoice(0))), 5040);

  // A measure continued under the same number follows on in the same bar.
  const QString c = Measure(5, Attr(1) + N("C", 4, 2, "half")) + Measure(5, N("D", 4, 2, "half"));
  // Both measures are numbered 5, so bar 5 starts at 4 × 6720 = 26880. The second half note
  // follows the first at +3360 inside that bar rather than opening a bar of its own.
  ASSERT_EQ(Import(OnePart(c)), xiSuccess);
  const std::vector<int32_t> positions = Positions(PartVoice(0));
  // Bars 1 to 4 also produce items before bar 5, so only the last two positions are compared.
  ASSERT_GE(positions.size(), 2u);
  EXPECT_EQ(std::vector<int32_t>(positions.end() - 2, positions.end()),
            (std::vector<int32_t>{4 * 6720, 4 * 6720 + 3360}));

  // A number that is not a usable integer stops the import.
  for (const char* number : {"12a", "-3", "100000"}) {
    // Each bad number goes into an empty second measure after a valid first one. The report quotes
    // the text exactly as it was written.
    const QString bad =
        Measure(1, Attr(1) + N("C", 4, 4, "whole")) + QStringLiteral("<measure number=\"%1\"/>").arg(number);
    EXPECT_EQ(Import(OnePart(bad)), xiRejectInvalidXML) << number;
    EXPECT_TRUE(Text().contains(QStringLiteral("Part id \"P1\" Measure number \"%1\" was not found").arg(number)))
        << Text().toStdString();
  }
  // The label of a continued measure says so.
  const QString e = Measure(7, Attr(1) + N("C", 4, 4, "whole")) + Measure(7, "<barline><repeat/></barline>");
  // The result is not checked here; only the label matters. The second measure 7 is reported as "7
  // cont." because it reuses the number.
  Import(OnePart(e));
  EXPECT_TRUE(Text().startsWith("Part id \"P1\" Measure \"7\" cont.: Unsupported \"repeat\" marks"))
      << Text().toStdString();
}

TEST_F(tMusicXmlTest, TimeSignatures)
{
  // One row per time element: the text spliced in, the expected result, the signature chosen when
  // one is, and a substring of the report.
  struct tCase
  {
    // The text is inserted between <beats> and </beat-type>, so it carries the closing beats tag
    // and opening beat-type tag itself. For example, "3</beats><beat-type>4" yields
    // <beats>3</beats><beat-type>4</beat-type>.
    const char* Time;
    tMusicXMLImportResult Result;
    tTimeSignatureIndex Index;
    // An empty Text places no demand on the report, because QString::contains of an empty string
    // is true.
    const char* Text;
  };
  using enum tTimeSignatureIndex;
  // Unsupported but regular metres are remapped and reported: 6/16 becomes 3/8 and 12/16 becomes
  // 6/8, both halved. 1/2 becomes 2/4 and 2/1 becomes 4/2, both doubled. 7/4 and malformed numbers
  // are refused.
  const std::vector<tCase> cases{
      {"3</beats><beat-type>4", xiSuccess, ts3_4, ""},
      {"6</beats><beat-type>16", xiAcceptPartly, ts3_8, "Unsupported time signature: 6/16 using 3/8"},
      {"12</beats><beat-type>16", xiAcceptPartly, ts6_8, "Unsupported time signature: 12/16 using 6/8"},
      {"1</beats><beat-type>2", xiAcceptPartly, ts2_4, "Unsupported time signature: 1/2 using 2/4"},
      {"2</beats><beat-type>1", xiAcceptPartly, ts4_2, "Unsupported time signature: 2/1 using 4/2"},
      {"7</beats><beat-type>4", xiRejectUnsupported, tsNotSet, "Unsupported time signature: "},
      {"-1</beats><beat-type>4", xiRejectInvalidXML, tsNotSet, ""},
      {"3+2</beats><beat-type>8", xiRejectInvalidXML, tsNotSet, "Invalid value of \"beats\""},
      {"3</beats><beat-type>x", xiRejectInvalidXML, tsNotSet, "Invalid value of \"beat-type\""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Time);
    const QString attributes =
        QStringLiteral("<attributes><divisions>4</divisions><time><beats>%1</beat-type></time></attributes>")
            .arg(c.Time);
    EXPECT_EQ(Import(OnePart(Measure(1, attributes + Rest(4)))), c.Result);
    // The signature is only compared when the import chose one; rejected rows leave it unset.
    if (c.Index != tsNotSet) {
      EXPECT_EQ(fList->TimeSignature().Index(), c.Index);
    }
    EXPECT_TRUE(Text().contains(c.Text)) << Text().toStdString();
  }

  // A change ends the part; each later change is still listed; the measure of the change counts.
  const QString changes =
      Measure(1, Attr(1) + N("C", 4, 4, "whole")) + Measure(2, Attr(-1, 3, 4) + N("D", 4, 3, "half", "<dot/>")) +
      Measure(3, N("E", 4, 3, "half", "<dot/>")) + Measure(4, Attr(-1, 4, 4) + N("F", 4, 4, "whole"));
  // Bar 1 is 4/4, bar 2 switches to 3/4 and bar 4 back to 4/4. Only the C4 (tone 60) before the
  // first change is kept, so the result is partial.
  EXPECT_EQ(Import(OnePart(changes)), xiAcceptPartly);
  EXPECT_EQ(Tones(PartVoice(0)), std::vector<int>{60});
  // Each change gives its own message, two in all, although the import already stopped at the
  // first.
  EXPECT_EQ(Text().count("Multiple time signatures found: "), 2) << Text().toStdString();
  EXPECT_TRUE(Text().contains("Multiple time signatures found: 3/4, 4/4"));
  EXPECT_TRUE(Text().contains("Multiple time signatures found: 4/4, 4/4"));
  // The bar count is 2, not 1, because the measure holding the change is still counted.
  EXPECT_EQ(fList->SheetParams().Bars().Count(), 2);

  // The first part's signature governs: a 3/4 part after a 7/8 part ends before its notes.
  const QByteArray two = Partwise({{"P1", Measure(1, Attr(2, 7, 8) + N("C", 4, 7, "half", "<dot/><dot/>"))},
                                   {"P2", Measure(1, Attr(2, 3, 4) + N("C", 4, 6, "half", "<dot/>"))}});
  // P1 sets 7/8 at divisions 2, and its double-dotted half lasts 7 eighths, so duration 7. P2 then
  // declares 3/4.
  EXPECT_EQ(Import(two), xiAcceptPartly);
  EXPECT_EQ(fList->TimeSignature().Index(), ts7_8);
  // P1's 7/8 stays in force, and P2 ends before its first note, so that voice has no note.
  EXPECT_EQ(FirstNote(PartVoice(1)), nullptr);
}

TEST_F(tMusicXmlTest, KeysModesClefsStavesAndTransposition)
{
  // Attr's fourth argument is the fifths value: 1 in bar 1, then 2 in bars 2 and 3. Key arguments
  // of −1 are left out of the attributes.
  const QString second = Measure(1, Attr(1, 4, 4, 1) + N("C", 4, 4, "whole")) +
                         Measure(2, Attr(-1, -1, 4, 2) + N("C", 4, 4, "whole")) +
                         Measure(3, Attr(-1, -1, 4, 2) + N("C", 4, 4, "whole"));
  EXPECT_EQ(Import(OnePart(second)), xiAcceptUnsupported);
  // The first key, one sharp, is kept. Each later measure that restates two sharps gives its own
  // message, so there are two.
  EXPECT_EQ(fList->Key().Signature(), 1);
  EXPECT_EQ(Text().count("Multiple key signatures found"), 2);
  // The first listed detail names both keys, the one kept and the one met, as "G, D".
  EXPECT_EQ(fImporter->ErrorTypeStrList().first(), "G, D");

  // Far outside the circle the key still wraps, and the same fifths again is no second key.
  const QString far =
      Measure(1, Attr(1, 4, 4, 19) + N("C", 4, 4, "whole")) + Measure(2, Attr(-1, -1, 4, 19) + N("C", 4, 4, "whole"));
  // A fifths value of 19 is expected to land on −5, that is 19 − 24, one of the twelve keys.
  // Repeating the same 19 in bar 2 is not counted as a second key, so the import succeeds.
  EXPECT_EQ(Import(OnePart(far)), xiSuccess);
  EXPECT_EQ(fList->Key().Signature(), -5);

  struct tCase
  {
    const char* Attributes;
    tMusicXMLImportResult Result;
    const char* Text;
  };
  // Each row adds its elements after the time element inside one attributes block. A missing sign,
  // a missing chromatic, a staves value of 3 and a negative divisions value are refused as
  // invalid. An unknown mode, a TAB clef and a numbered transpose are accepted but listed.
  const std::vector<tCase> cases{
      {"<key><fifths>0</fifths><mode>Dorian</mode></key>", xiSuccess, ""},
      {"<key><fifths>0</fifths><mode>blues</mode></key>", xiAcceptUnsupported, "Key (\"mode\") is \"blues\""},
      {"<key><fifths>x</fifths></key>", xiRejectInvalidXML, "Invalid value of \"fifths\""},
      {"<staves>2</staves>", xiSuccess, ""},
      {"<staves>3</staves>", xiRejectInvalidXML, "Invalid value of \"staves\" 3"},
      {"<clef><sign>F</sign></clef>", xiSuccess, ""},
      {"<clef><line>2</line></clef>", xiRejectInvalidXML, "\"sign\" node was not found"},
      {"<clef><sign>TAB</sign></clef>", xiAcceptUnsupported, "Clef (\"sign\") is \"TAB\""},
      {"<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>", xiSuccess, ""},
      {"<transpose number=\"1\"><chromatic>-2</chromatic></transpose>", xiAcceptUnsupported,
       "Transpose number attribute found"},
      {"<transpose><diatonic>-1</diatonic></transpose>", xiRejectInvalidXML, "\"chromatic\" value was not found"},
      {"<divisions>-2</divisions>", xiRejectInvalidXML, "Invalid value of \"divisions\" -2"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Attributes);
    const QString part =
        Measure(1, "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>" +
                       QString(c.Attributes) + "</attributes>" + N("D", 4, 4, "whole"));
    EXPECT_EQ(Import(OnePart(part)), c.Result);
    EXPECT_TRUE(Text().contains(c.Text)) << Text().toStdString();
    // Every successful row writes D4, and tone 62 shows that a transpose element does not change
    // the pitch that is stored.
    if (c.Result == xiSuccess) {  // transposition leaves the written pitch
      EXPECT_EQ(Tones(PartVoice(0)), std::vector<int>{62});
    }
  }
  // Three flats in minor, with a G clef moved down one octave by clef-octave-change −1.
  Import(OnePart(Measure(1, "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></"
                            "time><key><fifths>-3</fifths><mode>minor</mode></key><clef><sign>G</sign>"
                            "<clef-octave-change>-1</clef-octave-change></clef></attributes>" +
                                N("C", 4, 4, "whole"))));
  EXPECT_EQ(fList->Key().Scale(), tScaleMode::roMinor);
  EXPECT_EQ(fList->Key().Signature(), -3);
  // StaffDestStave gives the voice's stave index; the clef is read from that stave.
  EXPECT_EQ(fList->SheetParams().Staves()[PartVoice(0)->StaffDestStave()]->ClefType(), tClefType::ctG_8vb);
}

TEST_F(tMusicXmlTest, PitchesAndAlterations)
{
  struct tCase
  {
    const char* Pitch;
    int Tone;
    int Accidental;  // the note's absolute accidental code
    tMusicXMLImportResult Result;
  };
  // The codes in this table run against the sign of alter: alter 1 gives −1 and alter −2 gives 2.
  // An alter of 0.5 leaves the tone at 60 with code 0. The lowercase step "a" in octave 0 is read
  // as tone 21.
  const std::vector<tCase> cases{
      {"<step>C</step><alter>1</alter><octave>4</octave>", 61, -1, xiSuccess},
      {"<step>C</step><alter>0.5</alter><octave>4</octave>", 60, 0, xiSuccess},
      {"<step>B</step><alter>-2</alter><octave>3</octave>", 57, 2, xiSuccess},
      {"<step>a</step><octave>0</octave>", 21, 0, xiSuccess},
      // Outside the MIDI range: moved by whole octaves and listed.
      {"<step>G</step><octave>12</octave>", 127, 0, xiAcceptUnsupported},
      {"<step>C</step><octave>-3</octave>", 0, 0, xiAcceptUnsupported},
      {"<step>C</step><octave>99999999</octave>", 120, 0, xiAcceptUnsupported},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Pitch);
    const QString note =
        QStringLiteral("<note><pitch>%1</pitch><duration>4</duration><type>whole</type></note>").arg(c.Pitch);
    ASSERT_EQ(Import(OnePart(Measure(1, Attr(1) + note))), c.Result) << Text().toStdString();
    // Exactly one item is required, so a bad pitch cannot be hidden by extra padding rests.
    ASSERT_EQ(PartVoice(0)->Count(), 1);
    tNote* n = PartVoice(0)->Items(0);
    EXPECT_EQ(n->Tone(), c.Tone);
    EXPECT_EQ(n->AbsoluteAccidental().Value(), c.Accidental);
    // The octave report appears exactly when the tone had to be moved, so successful rows must not
    // raise it.
    EXPECT_EQ(HasKind(xieNoteOctave), c.Result != xiSuccess);
  }

  struct tBad
  {
    const char* Pitch;
    const char* Text;
  };
  // The step message shows the value in lower case ("cb") although "Cb" was written. An alter that
  // is not a number is refused.
  for (const tBad& c :
       std::vector<tBad>{{"<octave>4</octave>", "\"step\" not found"},
                         {"<step>Cb</step><octave>4</octave>", "Invalid value of \"step\":cb"},
                         {"<step>C</step>", "\"octave\" not found"},
                         {"<step>C</step><octave>4</octave><alter>sharp</alter>", "Invalid value of \"alter\""}}) {
    const QString note =
        QStringLiteral("<note><pitch>%1</pitch><duration>4</duration><type>whole</type></note>").arg(c.Pitch);
    EXPECT_EQ(Import(OnePart(Measure(1, Attr(1) + note))), xiRejectInvalidXML);
    EXPECT_TRUE(Text().contains(c.Text)) << Text().toStdString();
  }
}

TEST_F(tMusicXmlTest, NoteValuesFromTypeOrDuration)
{
  // With divisions 4 and no type element the duration decides.
  struct tCase
  {
    int Duration;
    tNoteValue Value;
    tNoteType Type;
  };
  // At divisions 4 a quarter is 4 divisions. So 6 is a dotted quarter, 2 an eighth, 1 a sixteenth
  // and 16 a whole note. A duration of 5 is taken as a half-note triplet.
  for (const tCase& c : std::vector<tCase>{{6, nvQuarter, ntDotted},
                                           {2, nvEighth, ntNormal},
                                           {1, nv16th, ntNormal},
                                           {5, nvHalf, ntTriplet},
                                           {16, nvWhole, ntNormal}}) {
    const QString note =
        QStringLiteral("<note><pitch><step>C</step><octave>4</octave></pitch><duration>%1</duration></note>")
            .arg(c.Duration);
    ASSERT_EQ(Import(OnePart(Measure(1, Attr(4) + note))), xiSuccess) << c.Duration;
    ASSERT_GE(PartVoice(0)->Count(), 1);
    EXPECT_EQ(FirstNote(PartVoice(0))->NoteValue(), c.Value) << c.Duration;
    EXPECT_EQ(FirstNote(PartVoice(0))->NoteType(), c.Type) << c.Duration;
  }
  const QString seven = "<note><pitch><step>C</step><octave>4</octave></pitch><duration>7</duration></note>";
  // A duration of 7 matches none of the plain, dotted or triplet values, so the import is refused.
  EXPECT_EQ(Import(OnePart(Measure(1, Attr(4) + seven))), xiRejectInvalidXML);
  EXPECT_TRUE(Text().contains("invalid \"duration\" value:7"));
  // Attr(4, −1) leaves out the time element. The same note is then refused earlier, for coming
  // before any time signature, and the duration is not reached.
  EXPECT_EQ(Import(OnePart(Measure(1, Attr(4, -1) + seven))), xiRejectUnsupported);
  EXPECT_TRUE(Text().contains("Note found before a time signature was defined"));

  // Types, tuplets and dots.
  struct tTyped
  {
    const char* Extra;
    tNoteValue Value;
    tNoteType Type;
    tMusicXMLImportResult Result;
  };
  // A triplet eighth and a dotted half are accepted. A 64th note, and a breve with a time
  // modification, are refused with their own result code.
  const std::vector<tTyped> typed{
      {"<type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></"
       "time-modification>",
       nvEighth, ntTriplet, xiSuccess},
      {"<type>half</type><dot/>", nvHalf, ntDotted, xiSuccess},
      {"<type>64th</type>", nvNotSet, ntNormal, xiRejectUnsupportedNoteValue},
      {"<type>breve</type><time-modification><actual-notes>3</actual-notes></time-modification>", nvNotSet, ntNormal,
       xiRejectUnsupportedNoteValue},
  };
  for (const tTyped& c : typed) {
    SCOPED_TRACE(c.Extra);
    const QString note =
        QStringLiteral("<note><pitch><step>C</step><octave>4</octave></pitch><duration>2</duration>%1</note>")
            .arg(c.Extra);
    EXPECT_EQ(Import(OnePart(Measure(1, Attr(4) + note))), c.Result) << Text().toStdString();
    if (c.Result == xiSuccess) {
      EXPECT_EQ(FirstNote(PartVoice(0))->NoteValue(), c.Value);
      EXPECT_EQ(FirstNote(PartVoice(0))->NoteType(), c.Type);
    }
  }

  // Divisions 0 (or none read) make a duration fail loudly, never divide by zero.
  EXPECT_THROW(Import(OnePart(Measure(1, Attr(0) + N("C", 4, 4, "whole")))), eMusicXMLImport);
  EXPECT_THROW(Import(OnePart(Measure(1, Attr(-1) + N("C", 4, 4, "whole")))), eMusicXMLImport);
}

TEST_F(tMusicXmlTest, RestsGraceNotesAndChordMembers)
{
  // A whole rest filling a 3/4 bar is a full-bar rest (which the score rewrites as rests it can
  // show); in 4/4 a whole rest stays one.
  ASSERT_EQ(Import(OnePart(Measure(1, Attr(1, 3, 4) + Rest(3, "whole")) + Measure(2, N("C", 4, 3, "half", "<dot/>")))),
            xiAcceptUnsupported);
  // In 3/4 a whole rest fills the bar, so it is converted and listed as FullBarRest.
  EXPECT_TRUE(Text().contains("Unsupported notes converted, details:FullBarRest")) << Text().toStdString();
  // The dotted half in bar 2 starts after three quarters, at 3 × 1680 = 5040.
  EXPECT_EQ(PartVoice(0)->GetNoteAbsolutePosition(FirstNote(PartVoice(0))), 5040);
  // In 4/4 the whole rest is kept as one whole rest, and the note follows at 6720.
  ASSERT_EQ(Import(OnePart(Measure(1, Attr(1) + Rest(4, "whole")) + Measure(2, N("C", 4, 4, "whole")))), xiSuccess)
      << Text().toStdString();
  EXPECT_EQ(PartVoice(0)->Items(0)->NoteValue(), nvWhole);
  EXPECT_EQ(Positions(PartVoice(0)), (std::vector<int32_t>{0, 6720}));

  // A grace note and a chord member do not move the next note.
  const QString m =
      Measure(1, Attr(2) + "<note><grace/><pitch><step>D</step><octave>4</octave></pitch><type>eighth</type></note>" +
                     N("C", 4, 2) + N("E", 4, 2, "quarter", "<chord/>") + N("G", 4, 6, "half", "<dot/>"));
  // At divisions 2 the grace note has no duration. The chord member E4 shares C4's start and adds
  // no time, so G4 still comes one quarter in. The chord is reduced to a single line, which gives
  // the polyphonic report.
  ASSERT_EQ(Import(OnePart(m)), xiAcceptUnsupported);  // the chord is made monophonic
  const tVoiceImportMusicXml* voice = PartVoice(0);
  // The last item is the G4 (tone 67) at 1680.
  EXPECT_EQ(voice->GetNoteAbsolutePosition(voice->Count() - 1), 1680);
  EXPECT_EQ(voice->Items(voice->Count() - 1)->Tone(), 67);
  EXPECT_TRUE(HasKind(xiePolyphonic));

  // A note without pitch on a G clef becomes a rest, with an internal report when it was not a rest.
  fWarnings.Clear();
  // An unpitched note on the default G clef becomes a rest. Its display-step does not turn it into
  // a tone.
  Import(
      OnePart(Measure(1, Attr(1) + "<note><unpitched><display-step>C</display-step></unpitched><duration>4</duration>"
                                   "<type>whole</type></note>")));
  EXPECT_TRUE(PartVoice(0)->Items(0)->IsRest());
  EXPECT_TRUE(fWarnings.Contains("tMusicXMLImporter.ParseNote: Tone not rest, but not pitch either"));
  // On a percussion clef it stays a note without pitch.
  Import(OnePart(Measure(1, Attr(1) + "<attributes><clef><sign>percussion</sign></clef></attributes>"
                                      "<note><unpitched/><duration>4</duration><type>whole</type></note>")));
  // The percussion clef arrives in a second attributes element of the same measure and still
  // applies to the note after it.
  EXPECT_FALSE(PartVoice(0)->Items(0)->IsRest());
}

TEST_F(tMusicXmlTest, VelocityStemsTiesAndTuplets)
{
  // The dynamics attribute is a percentage of velocity 90, stored as an absolute velocity (7 and
  // above); without one the voice's own beat accents (steps 0..6) stay.
  struct tCase
  {
    const char* Dynamics;
    int Accentuation;
  };
  // Dynamics is a percentage of 90. So 200 gives 180, limited to 127. 100 gives 90, and 88.9 gives
  // 80. 3 gives 2.7, raised to 7, the lowest absolute velocity. 0 and the non-numeric "loud" leave
  // the single note at 1.
  for (const tCase& c : std::vector<tCase>{{"200", 127}, {"3", 7}, {"100", 90}, {"88.9", 80}, {"0", 1}, {"loud", 1}}) {
    const QString note = QStringLiteral("<note dynamics=\"%1\"><pitch><step>C</step><octave>4</octave></pitch>"
                                        "<duration>4</duration><type>whole</type></note>")
                             .arg(c.Dynamics);
    ASSERT_EQ(Import(OnePart(Measure(1, Attr(1) + note))), xiSuccess);
    EXPECT_EQ(PartVoice(0)->Items(0)->Accentuation(), c.Accentuation) << c.Dynamics;
  }

  // A tie across the bar line joins the notes; a stop without its start is listed.
  const QString tied =
      Measure(1, Attr(1) + N("C", 4, 4, "whole", "<tie type=\"start\"/>")) +
      Measure(2, N("C", 4, 4, "whole", "<tie type=\"stop\"/>") + N("D", 4, 4, "whole", "<tie type=\"stop\"/>"));
  // The C4 pair forms a tie across the bar line. The D4 has a stop with no start, so the tie
  // report makes the result partial.
  EXPECT_EQ(Import(OnePart(tied)), xiAcceptUnsupported);
  const tVoiceImportMusicXml* voice = PartVoice(0);
  // The tie is stored as a link from the first C4 to the second.
  EXPECT_EQ(voice->Items(0)->NoteLinkList().TiedNextNote(), voice->Items(1));
  EXPECT_TRUE(HasKind(xieNoteTie));
  EXPECT_TRUE(Text().contains("No matching note found for tied note:"));

  // Triplet positions: from the tuplet elements, or counted on without them.
  QString triplets;
  // Six triplet eighths. Only the first group of three has tuplet start and stop notations; the
  // second group has none and is counted on from the time modification alone.
  for (int i = 0; i < 6; ++i) {
    const char* notation = i == 0   ? "<notations><tuplet type=\"start\"/></notations>"
                           : i == 2 ? "<notations><tuplet type=\"stop\"/></notations>"
                                    : "";
    triplets += N("C", 4, 2, "eighth",
                  QStringLiteral("<time-modification><actual-notes>3</actual-notes></time-modification>") + notation);
  }
  ASSERT_EQ(Import(OnePart(Measure(1, Attr(3, 2, 4) + triplets))), xiSuccess) << Text().toStdString();
  std::vector<int> positions;
  for (int i = 0; i < PartVoice(0)->Count(); ++i)
    positions.push_back(PartVoice(0)->Items(i)->PosInTuplet());
  // Both groups number their notes 1, 2, 3. This shows the counting restarts after three even
  // without tuplet elements.
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(tMusicXmlTest, BackupForwardAndBarlines)
{
  // A forward right before a barline changes nothing; elsewhere it must be matched by a backup.
  const QString ignored =
      Measure(1, Attr(1) + N("C", 4, 2, "half") + "<forward><duration>2</duration></forward><barline/>") +
      Measure(2, N("D", 4, 4, "whole"));
  // The forward lies directly before the barline and is dropped, so the half-note bar is accepted
  // and the next measure starts normally.
  EXPECT_EQ(Import(OnePart(ignored)), xiSuccess) << Text().toStdString();
  const QString unmatched = Measure(1, Attr(1) + "<forward><duration>2</duration></forward>" + N("C", 4, 2, "half"));
  // This forward has no backup to match it, so it is listed. It still moves the C4 on by 2
  // divisions, a half note, to 3360.
  EXPECT_EQ(Import(OnePart(unmatched)), xiAcceptUnsupported);
  EXPECT_TRUE(Text().contains("\"forward\" element does not match \"backup\" element"));
  EXPECT_EQ(PartVoice(0)->GetNoteAbsolutePosition(FirstNote(PartVoice(0))), 3360);

  // A backup past the start of the bar puts no note before the score.
  const QString before = Measure(1, Attr(1) + "<backup><duration>2</duration></backup>" + N("C", 4, 4, "whole"));
  // The backup would move before tick 0. The import is refused and the voice is left empty, so no
  // note can land before the score.
  EXPECT_EQ(Import(OnePart(before)), xiRejectInvalidXML);
  EXPECT_EQ(PartVoice(0)->Count(), 0);

  const QString endings =
      Measure(1, Attr(1) + N("C", 4, 4, "whole") + "<barline><ending number=\"1\" type=\"start\"/></barline>") +
      Measure(2, N("C", 4, 4, "whole") + "<barline><bar-style>light-heavy</bar-style></barline>");
  // The volta ending in bar 1 makes the result partial, and its message appears twice for this
  // input.
  EXPECT_EQ(Import(OnePart(endings)), xiAcceptUnsupported);
  EXPECT_EQ(Text().count("Unsupported \"ending\" (volta) brackets"), 2);
}
