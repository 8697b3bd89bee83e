// The room the staff gives its texts: a stave label (an answer's name, "Correct answer") stands
// clear above whatever its stave draws over its lines (a high note's sign and ledger lines, the
// tonic tones in their brackets, a chip above a chord, the key signature), and a chip under the
// first chord keeps clear of the key signature; checked with the staff's own placement log and
// rules at every zoom step and both screen scales. With KV_SAVE_RENDERS=<folder> a drawing that
// breaks a rule is written there.
#include "controls/uCtrlBase.h"
#include "notation/kvTestStaff.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"
#include "theory/uTimeSignature.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using enum tNoteValue;

// Appends a note written with an accidental (1 flat, -1 sharp, 0 none); aChordGoesOn keeps the
// block chord's next tone at this position.
tNote* Add(tVoiceStaff& aVoice, int aTone, int8_t aAccidental, tNoteValue aValue, bool aChordGoesOn = false)
{
  auto* note = new tNote(aTone, aAccidental, 0, tNoteEvaluation::neNotEvaluated);
  note->SetRhythmProperties(aValue, tNoteType::ntNormal, false);
  note->SetLastInBlockChord(!aChordGoesOn);
  aVoice.AddMonophonicNote(note);
  return note;
}

class tStaffRoomTest : public tStaffOnManagerTest
{
protected:
  // A score of one stave with the clef and one question voice (block chords), its update begun.
  tVoiceStaff* NewVoice(tVoiceListStaff& aScore, tClefType aClef)
  {
    aScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures})
      aScore.SheetParams().SetOption(option, true);
    aScore.SheetParams().Staves().AddStave(aClef, tStaveGroupType::sgtNotGrouped);
    tVoiceStaff* voice = kvScoreTest::AddVoice(aScore, tVoiceRole::vrQuestion, 0);
    voice->SetStaffBlockChords(true);
    voice->BeginUpdate();
    return voice;
  }
  // Every collision of aRule in the drawings of aScore at every zoom step from 50 to 200 and both
  // screen scales (aOnlyWith: those with a box of kind aWith); aCheck sees each drawing's log too.
  std::vector<QString> Collisions(const char* aRule, tVoiceListStaff& aScore, const QString& aName,
                                  const std::function<void(const tPlacementLog&)>& aCheck = {},
                                  tPlacedKind aWith = tPlacedKind(0), bool aOnlyWith = false)
  {
    std::vector<QString> found;
    fMngr.SetVoiceList(&aScore);
    fStaff.SetInstrumentManager(&fMngr);
    for (const double scale : {1.0, 2.0}) {
      SetScale(scale);
      for (int zoom = 50; zoom <= 200; zoom += 10) {
        const QString where = QStringLiteral("%1 zoom %2 scale %3").arg(aName).arg(zoom).arg(scale);
        fStaff.SetZoom(zoom);
        fStaff.SetBounds(0, 0, 700, 300);
        fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
        fStaff.PaintStaff(QRectF());
        QImage picture;
        const tPlacementLog log = fStaff.RecordPlacements(&picture);
        bool broke = false;
        for (const tStaffCollision& c : CheckStaffPlacements(log))
          if (c.Rule == QLatin1String(aRule) && (!aOnlyWith || c.First.Kind == aWith || c.Second.Kind == aWith)) {
            found.push_back(where + QStringLiteral(": ") + c.Text());
            broke = true;
          }
        if (broke && qEnvironmentVariableIsSet("KV_SAVE_RENDERS")) {
          QDir().mkpath(qEnvironmentVariable("KV_SAVE_RENDERS"));
          QString name = where;
          name.replace(QLatin1Char(' '), QLatin1Char('_'));
          picture.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        if (aCheck) {
          SCOPED_TRACE(where.toStdString());
          aCheck(log);
        }
      }
    }
    fStaff.SetInstrumentManager(nullptr);
    fMngr.SetVoiceList(nullptr);
    SetScale(1);
    return found;
  }
  // The texts of the log (stave labels) lie inside the score and above the stave's top line.
  void ExpectLabelsAboveTheStave(const tPlacementLog& aLog, const tVoiceListStaff& aScore)
  {
    const double scale = ScreenMetrics.ScreenScale;
    const double staveTop = aScore.SheetParams().Staves()[0]->RowRects[0].Top * scale;
    int texts = 0;
    for (const tPlacedItem& item : aLog.Items)
      if (item.Kind == tPlacedKind::pkText) {
        ++texts;
        EXPECT_GE(item.Box.top(), 0);
        EXPECT_LT(item.Box.bottom(), staveTop);
      }
    EXPECT_GT(texts, 0) << "no stave label drawn";
  }
};

// A scale's name over a bass stave whose first note is a high F sharp with ledger lines: the name
// stands clear above the sign, not a pixel from it (and the first row moves down to make room).
TEST_F(tStaffRoomTest, AStaveLabelStandsAboveAHighNotesSign)
{
  for (const tClefType clef : {tClefType::ctF, tClefType::ctG}) {
    SCOPED_TRACE(Ord(clef));
    tVoiceListStaff score(true, 0);
    tVoiceStaff* voice = NewVoice(score, clef);
    const int octave = clef == tClefType::ctF ? 0 : 21;  // F#4 over the bass stave, C#6 over the treble
    const int tones[][2] = {{66 + octave, -1}, {64 + octave, 0}, {62 + octave, 0}, {61 + octave, -1}};
    for (const auto& tone : tones)
      Add(*voice, tone[0], int8_t(tone[1]), nvWhole);
    voice->EndUpdate();
    score.SheetParams().SetStaveLabel(0, QStringLiteral("F# Aeolian (natural minor)"), tLabelStyle::lsCorrect);
    const std::vector<QString> found =
        Collisions("texts", score, QStringLiteral("label-over-a-sharp"),
                   [&](const tPlacementLog& aLog) { ExpectLabelsAboveTheStave(aLog, score); });
    EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
  }
}

// "Correct answer" over a stave that shows the key's tonic chord high above it in brackets, and
// "Your answer" over a stave whose first chord carries a chip above it.
TEST_F(tStaffRoomTest, AStaveLabelStandsAboveTheTonicTonesAndChips)
{
  {
    tVoiceListStaff score(true, 0);
    tVoiceStaff* voice = NewVoice(score, tClefType::ctG);
    score.Key().SetSignature(2);
    score.Key().SetTonicType(tTonicType::tncChord);
    score.Key().SetScaleRootMidiTone(74);
    score.SheetParams().SetOption(tSheetParamsOption::soShowTonicOrFirstTone, true);
    Add(*voice, 74, 0, nvWhole);
    Add(*voice, 71, 0, nvWhole);
    voice->EndUpdate();
    score.SheetParams().SetStaveLabel(0, QStringLiteral("Correct answer"), tLabelStyle::lsCorrect);
    bool tonicShown = false;
    const std::vector<QString> found =
        Collisions("texts", score, QStringLiteral("label-over-tonic-tones"), [&](const tPlacementLog& aLog) {
          ExpectLabelsAboveTheStave(aLog, score);
          tonicShown = tonicShown || score.SheetParams().GetOption(tSheetParamsOption::soIsShowingTonic);
        });
    EXPECT_TRUE(tonicShown) << "the tonic tones were not drawn";
    EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
  }
  {
    tVoiceListStaff score(true, 0);
    tVoiceStaff* voice = NewVoice(score, tClefType::ctG);
    tNote* first = Add(*voice, 67, 0, nvWhole, true);
    Add(*voice, 71, 0, nvWhole, true);
    Add(*voice, 74, 0, nvWhole);
    Add(*voice, 72, 0, nvWhole);
    first->SetNoteLabel(QStringLiteral("G Major"), tLabelStyle::lsWrong, tVerticalAlignment::vaTop,
                        tHorizontalAlignment::haCenter);
    voice->EndUpdate();
    score.SheetParams().SetStaveLabel(0, QStringLiteral("Your answer: G Major (Root position)"), tLabelStyle::lsWrong);
    const std::vector<QString> found =
        Collisions("texts", score, QStringLiteral("label-over-a-chip"),
                   [&](const tPlacementLog& aLog) { ExpectLabelsAboveTheStave(aLog, score); });
    EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
  }
}

// A wide chip under a bass stave's first chord reaches back under the key signature, whose lowest
// flat hangs below the lines' middle: the chip keeps clear of it.
TEST_F(tStaffRoomTest, AChipUnderTheFirstChordKeepsClearOfTheKeySignature)
{
  tVoiceListStaff score(true, 0);
  tVoiceStaff* voice = NewVoice(score, tClefType::ctF);
  score.Key().SetSignature(-5);
  tNote* first = Add(*voice, 46, 1, nvWhole, true);
  Add(*voice, 49, 1, nvWhole, true);
  Add(*voice, 53, 0, nvWhole);
  Add(*voice, 44, 1, nvWhole);
  first->SetNoteLabel(QStringLiteral("B{b} Minor 7 (3rd inversion, without the fifth)"), tLabelStyle::lsWrong,
                      tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
  voice->EndUpdate();
  const std::vector<QString> found = Collisions("texts", score, QStringLiteral("chip-under-the-key-signature"));
  EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
}

// Key signatures of five sharps and five flats, in both styles, on a treble and a bass stave:
// neighbouring signs keep more than a pixel apart (the font's sharp is a whole space wide: a sign
// a space from the next touched it) at every zoom and both screen scales.
TEST_F(tStaffRoomTest, TheSignsOfAKeySignatureKeepApart)
{
  for (const tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
    for (const tClefType clef : {tClefType::ctG, tClefType::ctF})
      for (const int signature : {5, -5}) {
        SCOPED_TRACE(testing::Message() << "style " << Ord(style) << " clef " << Ord(clef) << " key " << signature);
        fStaff.SetTTFStyle(style);
        tVoiceListStaff score(true, 0);
        tVoiceStaff* voice = NewVoice(score, clef);
        score.Key().SetSignature(signature);
        Add(*voice, clef == tClefType::ctG ? 67 : 48, 0, nvWhole);
        voice->EndUpdate();
        int signs = 0;
        const std::vector<QString> found =
            Collisions("accidental", score, QStringLiteral("key-signature"), [&](const tPlacementLog& aLog) {
              signs = 0;
              for (const tPlacedItem& item : aLog.Items)
                signs += item.Kind == tPlacedKind::pkKeySignature ? 1 : 0;
              EXPECT_EQ(signs, std::abs(signature));
            });
        EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
      }
  fStaff.SetTTFStyle(tTTFStyle::ttClassical);
}

// Chords whose stems point down, an upper tone with a sign: the stem stands at the heads' left
// edge and reaches up to the highest head, so the sign before the heads keeps clear of it too.
TEST_F(tStaffRoomTest, ASignKeepsClearOfTheChordsDownStem)
{
  const std::vector<std::vector<std::pair<int, int8_t>>> chords = {
      {{74, 0}, {78, -1}}, {{72, 0}, {75, 1}, {79, 0}}, {{71, 0}, {73, -1}, {76, 0}}, {{74, 0}, {77, 0}, {80, -1}}};
  for (const tNoteValue value : {nvQuarter, nvHalf}) {
    SCOPED_TRACE(Ord(value));
    tVoiceListStaff score(true, 0);
    tVoiceStaff* voice = NewVoice(score, tClefType::ctG);
    for (const auto& chord : chords)
      for (size_t i = 0; i < chord.size(); ++i)
        Add(*voice, chord[i].first, chord[i].second, value, i + 1 < chord.size());
    voice->EndUpdate();
    score.SheetParams().SetShortestNoteValue(value);
    const std::vector<QString> found =
        Collisions("accidental", score, QStringLiteral("sign-beside-a-down-stem"), {}, tPlacedKind::pkStem, true);
    EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
  }
}

// Eighth chords spaced on the eighth, each a cluster with a second (a head set beside the stem)
// and three signs in three columns, up and down the stave: the room between two chords holds the
// heads set aside, the flag and the next chord's signs, so no sign meets the previous chord's
// heads, stem, flag or ledger lines, and heads keep apart, at every zoom and both scales.
TEST_F(tStaffRoomTest, CloseChordsKeepRoomForTheirSignsAndHeads)
{
  // Tones written with a sign: C#, D#, F# (a second and a third) and a fifth higher.
  const std::vector<std::vector<std::pair<int, int8_t>>> chords = {
      {{61, -1}, {63, -1}, {66, -1}}, {{68, -1}, {70, -1}, {73, -1}}, {{73, 1}, {75, 1}, {78, 1}},
      {{61, -1}, {63, -1}, {66, -1}}, {{80, 1}, {82, 1}, {85, 1}},    {{68, -1}, {70, -1}, {73, -1}}};
  for (const bool dotted : {false, true}) {
    SCOPED_TRACE(dotted);
    tVoiceListStaff score(true, 0);
    tVoiceStaff* voice = NewVoice(score, tClefType::ctG);
    for (const auto& chord : chords)
      for (size_t i = 0; i < chord.size(); ++i) {
        tNote* note = Add(*voice, chord[i].first, chord[i].second, nvEighth, i + 1 < chord.size());
        if (dotted)
          note->SetRhythmProperties(nvEighth, tNoteType::ntDotted, false);
      }
    voice->EndUpdate();
    score.SheetParams().SetShortestNoteValue(nvEighth);
    for (const char* rule : {"accidental", "heads"}) {
      const std::vector<QString> found = Collisions(rule, score, QStringLiteral("close-chords"));
      EXPECT_TRUE(found.empty()) << rule << ": " << found.size()
                                 << " collisions, first: " << found.front().toStdString();
    }
  }
}

}  // namespace

namespace {

// Rhythm error detection's two one-line staves ("As written" over the upper, "As played" over the
// lower): the lower label stands between the staves, where the line joining them runs down the
// row's start; it keeps clear of that line at every zoom and scale, by more than the texts'
// clearance: 0.7 line heights (a few pixels from the line it read as a caption on it).
TEST_F(tStaffRoomTest, ALabelBetweenStavesClearsTheLineJoiningThem)
{
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowTimeSignatures})
    score.SheetParams().SetOption(option, true);
  for (int s = 0; s < 2; ++s) {
    score.SheetParams().Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
    tVoiceStaff* voice = kvScoreTest::AddVoice(score, s == 0 ? tVoiceRole::vrQuestion : tVoiceRole::vrAnswer, s);
    for (int i = 0; i < 4; ++i)
      kvScoreTest::Append(*voice, 67, nvQuarter)->SetPercussive(true);
  }
  score.SheetParams().SetStaveLabel(0, QStringLiteral("As written"), tLabelStyle::lsNone);
  score.SheetParams().SetStaveLabel(1, QStringLiteral("As played"), tLabelStyle::lsNone);
  int labels = 0;
  const std::vector<QString> found = Collisions(
      "texts", score, QStringLiteral("label-between-staves"),
      [&](const tPlacementLog& aLog) {
        // The joining line: the bar line at the row's start, the tallest at the far left.
        const tPlacedItem* line = nullptr;
        for (const tPlacedItem& item : aLog.Items)
          if (item.Kind == tPlacedKind::pkBarLine && (line == nullptr || item.Box.left() < line->Box.left()))
            line = &item;
        ASSERT_NE(line, nullptr);
        for (const tPlacedItem& item : aLog.Items)
          if (item.Kind == tPlacedKind::pkText && item.Box.top() > line->Box.top()) {
            ++labels;
            EXPECT_GE(item.Box.left() - line->Box.right(), 0.7 * aLog.LineHeight - 1) << "a label beside the line";
          }
      },
      tPlacedKind::pkBarLine, true);
  EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
  EXPECT_GT(labels, 0) << "no label between the staves";
}

}  // namespace
