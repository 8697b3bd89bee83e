// What the staff says it placed (tInstStaff::RecordPlacements) and the rules it must keep
// (notation/uStaffRules.h): each rule on a small fixture of boxes, then the staff's own drawing
// of the places where it broke them, at every zoom step and both screen scales.
#include "controls/uCtrlBase.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uLabels.h"
#include "theory/uTimeSignature.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <cmath>
#include <limits>
#include <vector>

namespace kvStaffPlacementsTest {

using enum tPlacedKind;
using enum tNoteValue;

std::vector<QString> RulesFound(const tPlacementLog& aLog)
{
  std::vector<QString> rules;
  for (const tStaffCollision& c : CheckStaffPlacements(aLog))
    rules.push_back(c.Rule);
  return rules;
}

// ---- The rules on boxes ----------------------------------------------------------------------

struct tPairCase
{
  const char* Name;
  tPlacedItem First;
  tPlacedItem Second;
  const char* Rule;               // what two boxes half a pixel apart break ("" none)
  double Room = cStaffClearance;  // the least gap that keeps the rule
};

// Each pair of kinds the rules name breaks its rule when less than its room (a pixel; a sign's
// room from stems, ledger lines and other signs) lies between the two, and keeps it with
// that room between; pairs the rules let meet are not reported.
TEST(tStaffRulesTest, EachPairBreaksItsRuleOnlyWithLessThanAPixelBetween)
{
  const QRectF a(100, 100, 10, 10);
  auto item = [](tPlacedKind aKind, int aOwner = 1, bool aInBrackets = false) {
    return tPlacedItem{aKind, QRectF(), aOwner, aInBrackets, 0};
  };
  const tPairCase cases[] = {
      {"accidental and ledger line", item(pkAccidental), item(pkLedgerLine), "accidental", cSignClearance},
      {"accidental and its own head", item(pkAccidental), item(pkHead), "accidental"},
      {"accidental and stem", item(pkAccidental), item(pkStem, 2), "accidental", cSignClearance},
      {"two accidentals", item(pkAccidental), item(pkAccidental, 2), "accidental", cSignClearance},
      {"accidental and the dot before it", item(pkAccidental), item(pkDot, 2), "accidental"},
      {"accidental and a flag", item(pkAccidental), item(pkFlag, 2), "accidental"},
      {"accidental and a beam", item(pkAccidental), item(pkBeam, 2), "accidental"},
      {"accidental and a rest", item(pkAccidental), item(pkRest, 2), "accidental"},
      {"accidental and a tie", item(pkAccidental), item(pkTieOrSlur, 2), "accidental"},
      {"accidental and the time signature", item(pkAccidental), item(pkTimeSignature, 0), "accidental"},
      {"accidental and a tuplet bracket", item(pkAccidental), item(pkTupletBracket, 3), "accidental"},
      {"accidental and key signature", item(pkAccidental), item(pkKeySignature, 0), "accidental"},
      {"accidental and bar line", item(pkAccidental), item(pkBarLine, 0), "accidental"},
      {"two signs of a key signature", item(pkKeySignature, 0), item(pkKeySignature, 0), "accidental",
       cSignClearance},
      {"heads of two notes", item(pkHead, 1), item(pkHead, 2), "heads"},
      {"heads of one chord (a displaced second)", item(pkHead, 1), item(pkHead, 1), ""},
      {"a head and a tuplet bracket", item(pkHead, 1), item(pkTupletBracket, 3), "heads"},
      {"chip and stave line", item(pkChip), item(pkStaveLine, 0), "texts"},
      {"chord symbol and stave line", item(pkChordSymbol), item(pkStaveLine, 0), "texts"},
      {"label and stem", item(pkLabel), item(pkStem, 2), "texts"},
      {"text and key signature", item(pkText, 0), item(pkKeySignature, 0), "texts"},
      {"two chips", item(pkChip, 1), item(pkChip, 2), "texts"},
      {"two texts of nobody", item(pkText, 0), item(pkText, 0), "texts"},
      {"two texts of their own", item(pkText, 5), item(pkText, 6), "texts"},
      {"a text and its own flat", item(pkText, 5), item(pkText, 5), ""},
      {"text and clef", item(pkText, 5), item(pkClef, 0), "texts"},
      {"text and time signature", item(pkText, 5), item(pkTimeSignature, 0), "texts"},
      {"text and bar line", item(pkText, 5), item(pkBarLine, 0), "texts"},
      {"label and rest", item(pkLabel), item(pkRest, 2), "texts"},
      {"label and dot", item(pkLabel), item(pkDot, 2), "texts"},
      {"label and tie", item(pkLabel), item(pkTieOrSlur, 2), "texts"},
      {"text and brace", item(pkText, 5), item(pkBrace, 0), "texts"},
      {"text and stave marking", item(pkText, 5), item(pkStaveMarking, 0), "texts"},
      {"text and another tuplet's bracket", item(pkText, 5), item(pkTupletBracket, 6), "texts"},
      {"a tuplet's number and its bracket", item(pkText, 5), item(pkTupletBracket, 5), ""},
      {"evaluation mark and a tuplet bracket", item(pkEvaluationMark), item(pkTupletBracket, 5), "marks"},
      {"a bracketed head and the first note's head", item(pkHead, -1, true), item(pkHead, 2), "heads"},
      {"bracket and the tone after it", item(pkBracket, 0, true), item(pkHead, 2), "brackets"},
      {"bracketed ledger line and an accidental", item(pkLedgerLine, -1, true), item(pkAccidental, 2), "accidental",
       cSignClearance},
      {"evaluation mark and a head", item(pkEvaluationMark), item(pkHead, 2), "marks"},
      {"evaluation mark and its own stem", item(pkEvaluationMark), item(pkStem), "marks"},
      {"evaluation mark and ledger line", item(pkEvaluationMark), item(pkLedgerLine), "marks"},
      {"evaluation mark and stave line", item(pkEvaluationMark, 1), item(pkStaveLine, 0), "marks"},
      {"evaluation mark and label", item(pkEvaluationMark), item(pkLabel), "marks"},
      {"evaluation mark and chip", item(pkEvaluationMark), item(pkChip, 2), "marks"},
      {"evaluation mark and text", item(pkEvaluationMark), item(pkText, 0), "marks"},
      {"evaluation marks of two notes", item(pkEvaluationMark, 1), item(pkEvaluationMark, 2), "marks"},
      {"evaluation mark and bar line", item(pkEvaluationMark), item(pkBarLine, 0), ""},
      {"stem and its head", item(pkStem), item(pkHead), ""},
      {"head and stave line", item(pkHead), item(pkStaveLine, 0), ""},
  };
  for (const tPairCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const double gap : {0.5, c.Room}) {
      SCOPED_TRACE(gap);
      tPlacementLog log;
      log.LineHeight = 10;
      tPlacedItem first = c.First;
      tPlacedItem second = c.Second;
      first.Box = a;
      second.Box = a.translated(a.width() + gap, 0);
      log.Items = {first, second};
      const std::vector<QString> found = RulesFound(log);
      if (gap >= c.Room || *c.Rule == 0)
        EXPECT_TRUE(found.empty()) << found.front().toStdString();
      else
        EXPECT_TRUE(std::find(found.begin(), found.end(), QLatin1String(c.Rule)) != found.end());
    }
  }
}

// A sign keeps more than a pixel from a ledger line, stem or sign beside it; its tip a pixel above
// or below one (the two not side by side) meets nothing.
TEST(tStaffRulesTest, ASignsRoomIsBesideIt)
{
  const QRectF sign(100, 100, 8, 20);
  for (const tPlacedKind other : {pkLedgerLine, pkStem, pkAccidental}) {
    SCOPED_TRACE(PlacedKindName(other).toStdString());
    tPlacementLog log;
    log.LineHeight = 10;
    log.Items = {{pkAccidental, sign, 1}, {other, QRectF(109, 110, 12, 1), 2}};
    EXPECT_EQ(RulesFound(log), std::vector<QString>{QStringLiteral("accidental")}) << "a pixel beside";
    log.Items[1].Box = QRectF(105, 121, 12, 1);
    EXPECT_TRUE(RulesFound(log).empty()) << "a pixel below its tip";
  }
}

// Two heads of one chord on one place (a unison) or over one another half a space apart (a
// displaced second not displaced) are reported; beside each other or a space apart they are not.
TEST(tStaffRulesTest, HeadsOfOneChordStandBesideOrAboveEachOther)
{
  struct tCase
  {
    const char* Name;
    QPointF Offset;  // of the second head, in its widths and line heights
    bool Breaks;
  };
  const tCase cases[] = {
      {"a unison", {0, 0}, true},
      {"a second not displaced", {0, 0.5}, true},
      {"a second displaced", {1, 0.5}, false},
      {"a third", {0, 1}, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tPlacementLog log;
    log.LineHeight = 10;
    const QRectF head(100, 100, 12, 10);
    log.Items = {{pkHead, head, 4}, {pkHead, head.translated(12 * c.Offset.x(), 10 * c.Offset.y()), 4}};
    EXPECT_EQ(RulesFound(log), c.Breaks ? std::vector<QString>{QStringLiteral("heads")} : std::vector<QString>{});
  }
}

// The heads of a column (thirds of one chord over two voices) touch and are allowed to; a head
// half a space off the column is not.
TEST(tStaffRulesTest, HeadsOfAColumnStandAboveEachOther)
{
  tPlacementLog log;
  log.LineHeight = 10;
  log.Items = {{pkHead, QRectF(100, 100, 12, 10), 1}, {pkHead, QRectF(100, 110, 12, 10), 2}};
  EXPECT_TRUE(RulesFound(log).empty());
  log.Items[1].Box.translate(5, 0);
  EXPECT_EQ(RulesFound(log), std::vector<QString>{QStringLiteral("heads")});
}

// Spacing: in a row a half note with less room than a quarter breaks the rule; across rows it may
// have less by the rows' justification, not down to a squeezed bar.
TEST(tStaffRulesTest, ALongerValueNeverGetsLessRoom)
{
  struct tCase
  {
    const char* Name;
    tPlacedSpan Longer;
    tPlacedSpan Shorter;
    bool Breaks;
  };
  const tCase cases[] = {
      {"same row, more room", {0, 0, 0, 0, 80, 960}, {0, 0, 1, 200, 250, 480}, false},
      {"same row, less room", {0, 0, 0, 0, 40, 960}, {0, 0, 1, 200, 250, 480}, true},
      {"another row, a little less", {1, 0, 0, 0, 40, 960}, {0, 0, 1, 200, 250, 480}, false},
      {"another row, squeezed", {1, 0, 0, 0, 25, 960}, {0, 0, 1, 200, 300, 480}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tPlacementLog log;
    log.LineHeight = 10;
    log.Spans = {c.Longer, c.Shorter};
    EXPECT_EQ(RulesFound(log).size(), c.Breaks ? 1u : 0u);
  }
}

// The insertion triangle: under the next note's place, just below the stave being entered;
// under the time signature or far below the stave it is wrong.
TEST(tStaffRulesTest, TheCursorStandsUnderTheNextNotesPlace)
{
  struct tCase
  {
    const char* Name;
    QRectF Triangle;
    bool Breaks;
  };
  const QRectF stave(10, 100, 500, 40);
  const tCase cases[] = {
      {"under the next note", QRectF(195, 150, 10, 8), false},
      {"under the time signature", QRectF(75, 150, 10, 8), true},
      {"a note away", QRectF(235, 150, 10, 8), true},
      {"far below", QRectF(195, 200, 10, 8), true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tPlacementLog log;
    log.LineHeight = 10;
    log.Items = {{pkTimeSignature, QRectF(70, 100, 20, 40)}, {pkCursor, c.Triangle}};
    log.Cursors = {{stave, 200, true}};
    EXPECT_EQ(RulesFound(log).size(), c.Breaks ? 1u : 0u);
  }
}

// ---- The staff's drawing ----------------------------------------------------------------------

tNote* Add(tVoiceStaff& aVoice, int aTone, int8_t aAccidental, tNoteValue aValue, bool aChordGoesOn = false)
{
  auto* note = new tNote(aTone, aAccidental, 0, tNoteEvaluation::neNotEvaluated);
  note->SetRhythmProperties(aValue, tNoteType::ntNormal, false);
  note->SetLastInBlockChord(!aChordGoesOn);
  aVoice.AddMonophonicNote(note);
  return note;
}

class tStaffPlacementsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void TearDown() override
  {
    fStaff.SetInstrumentManager(nullptr);
    SetScale(1);
  }
  static void SetScale(double aScale)
  {
    SetScreenScale(aScale);
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
  }
  tVoiceStaff* NewVoice(tClefType aClef)
  {
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures})
      fScore.SheetParams().SetOption(option, true);
    fScore.SheetParams().Staves().AddStave(aClef, tStaveGroupType::sgtNotGrouped);
    fStaff.SetTTFStyle(tTTFStyle::ttClassical);
    tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
    voice->SetStaffBlockChords(true);
    voice->BeginUpdate();
    return voice;
  }
  // The score laid out and recorded at a zoom (the picture written to KV_SAVE_RENDERS as aName
  // when a rule breaks).
  tPlacementLog Record(double aZoom, const QString& aName)
  {
    fMngr.SetVoiceList(&fScore);
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetZoom(aZoom);
    fStaff.SetBounds(0, 0, 700, 260);
    fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
    fStaff.PaintStaff(QRectF());
    QImage picture;
    tPlacementLog log = fStaff.RecordPlacements(&picture);
    if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS") && !CheckStaffPlacements(log).empty()) {
      QDir().mkpath(qEnvironmentVariable("KV_SAVE_RENDERS"));
      picture.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QLatin1Char('/') + aName + QStringLiteral(".png"));
    }
    return log;
  }
  // Every collision by aRule at every zoom step from 50 to 200 and both screen scales.
  std::vector<QString> SweepZooms(const char* aRule, const QString& aName)
  {
    std::vector<QString> found;
    for (const double scale : {1.0, 2.0}) {
      SetScale(scale);
      for (int zoom = 50; zoom <= 200; zoom += 10) {
        const QString where = QStringLiteral("%1 zoom %2 scale %3").arg(aName).arg(zoom).arg(scale);
        for (const tStaffCollision& c : CheckStaffPlacements(Record(zoom, where)))
          if (c.Rule == QLatin1String(aRule))
            found.push_back(where + QStringLiteral(": ") + c.Text());
      }
    }
    SetScale(1);
    return found;
  }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tInstStaff fStaff;
};

// A head's box is the music font's outline box of the glyph, not its em square: a whole note's
// box is as wide as the font's metadata says (1.69 spaces in the classical font), centred on the
// note and a space high.
TEST_F(tStaffPlacementsTest, AHeadsBoxIsTheFontsOutlineBox)
{
  tVoiceStaff* voice = NewVoice(tClefType::ctG);
  tNote* note = Add(*voice, 72, 0, nvWhole);
  voice->EndUpdate();
  const tPlacementLog log = Record(100, QStringLiteral("head-box"));
  const double space = log.LineHeight;
  ASSERT_GT(space, 0);
  std::vector<tPlacedItem> heads;
  for (const tPlacedItem& item : log.Items)
    if (item.Kind == pkHead)
      heads.push_back(item);
  ASSERT_EQ(heads.size(), 1u);
  const tSmuflGlyphMetrics metrics = MusicGlyphMetrics(tTTFStyle::ttClassical, 119);
  ASSERT_TRUE(metrics.Valid);
  EXPECT_NEAR(heads[0].Box.width(), (metrics.BoxNE.x() - metrics.BoxSW.x()) * space, 0.01);
  EXPECT_NEAR(heads[0].Box.height(), (metrics.BoxNE.y() - metrics.BoxSW.y()) * space, 0.01);
  EXPECT_NEAR(heads[0].Box.center().y(), note->YPos(), 0.6);
  EXPECT_NEAR(heads[0].Box.center().x(), note->XPos(), 1.0);
  EXPECT_LT(heads[0].Box.height(), 1.2 * space) << "an em square would be four spaces high";
  // Nothing is recorded by a plain paint.
  fStaff.PaintStaff(QRectF());
}

// An answered note's evaluation mark (a green tick, a red cross, a gold or red arrow) is recorded
// with the box of its ink as drawn: it reaches the coloured pixels of the picture on every side
// (within the pixel an antialiased edge may tint) and no more than a pixel and a half past them.
TEST_F(tStaffPlacementsTest, AnEvaluationMarksBoxIsItsInk)
{
  const tNoteEvaluation evaluations[] = {tNoteEvaluation::neCorrect, tNoteEvaluation::neWrong, tNoteEvaluation::neLate,
                                         tNoteEvaluation::neTooLow};
  for (const tNoteEvaluation evaluation : evaluations) {
    SCOPED_TRACE(int(evaluation));
    tVoiceStaff* voice = NewVoice(tClefType::ctG);
    Add(*voice, 57, 0, nvWhole)->SetEvaluation(evaluation);
    voice->EndUpdate();
    for (const double scale : {1.0, 2.0})
      for (const int zoom : {60, 100, 170}) {
        SCOPED_TRACE(QStringLiteral("zoom %1 scale %2").arg(zoom).arg(scale).toStdString());
        SetScale(scale);
        fMngr.SetVoiceList(&fScore);
        fStaff.SetInstrumentManager(&fMngr);
        fStaff.SetZoom(zoom);
        fStaff.SetBounds(0, 0, 700, 260);
        fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
        QImage picture;
        const tPlacementLog log = fStaff.RecordPlacements(&picture);
        std::vector<QRectF> marks;
        for (const tPlacedItem& item : log.Items)
          if (item.Kind == pkEvaluationMark)
            marks.push_back(item.Box);
        ASSERT_EQ(marks.size(), 1u);
        // The ink: pixels far from grey (the notation is black on white).
        QRect ink;
        for (int y = 0; y < picture.height(); ++y)
          for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 16)
              ink |= QRect(x, y, 1, 1);
          }
        ASSERT_FALSE(ink.isEmpty());
        const QRectF box = marks[0];
        const QRectF drawn(ink);
        EXPECT_LE(box.left(), drawn.left() + 1);
        EXPECT_LE(box.top(), drawn.top() + 1);
        EXPECT_GE(box.right(), drawn.right() - 1);
        EXPECT_GE(box.bottom(), drawn.bottom() - 1);
        EXPECT_GE(box.left(), drawn.left() - 1.5);
        EXPECT_GE(box.top(), drawn.top() - 1.5);
        EXPECT_LE(box.right(), drawn.right() + 1.5);
        EXPECT_LE(box.bottom(), drawn.bottom() + 1.5);
      }
  }
  SetScale(1);
}

// Accidentals of tones on ledger lines, above and below the stave, alone and in chords: the
// sign keeps a pixel clear of every ledger line, head and other sign at every zoom and scale.
TEST_F(tStaffPlacementsTest, AccidentalsKeepClearOfLedgerLines)
{
  struct tCase
  {
    const char* Name;
    tClefType Clef;
    std::vector<std::pair<int, int8_t>> Tones;  // tone, written accidental (1 flat, -1 sharp)
  };
  const tCase cases[] = {
      {"C#4", tClefType::ctG, {{61, -1}}},
      {"Bb3", tClefType::ctG, {{58, 1}}},
      {"F#4 C#4 chord", tClefType::ctG, {{61, -1}, {66, -1}}},
      {"Bb3 D4 F4 chord", tClefType::ctG, {{58, 1}, {62, 0}, {65, 0}}},
      {"A#5", tClefType::ctG, {{82, -1}}},
      {"Db6", tClefType::ctG, {{85, 1}}},
      {"F#2", tClefType::ctF, {{42, -1}}},
      {"C#4 in the bass", tClefType::ctF, {{61, -1}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tVoiceStaff* voice = NewVoice(c.Clef);
    for (size_t i = 0; i < c.Tones.size(); ++i)
      Add(*voice, c.Tones[i].first, c.Tones[i].second, nvWhole, i + 1 < c.Tones.size());
    Add(*voice, c.Clef == tClefType::ctG ? 71 : 50, 0, nvWhole);
    voice->EndUpdate();
    const std::vector<QString> found = SweepZooms("accidental", QString::fromLatin1(c.Name));
    EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
  }
}

// The names of two neighbouring chords after an answer (the user's wrong one and the correct one,
// in the bold text a chip is drawn in) are nearly as wide as the chords' distance: neither meets
// the other, a head or a stave line at any zoom and scale.
TEST_F(tStaffPlacementsTest, ChipsOfNeighbouringChordsKeepApart)
{
  tVoiceStaff* voice = NewVoice(tClefType::ctG);
  // B flat diminished and G diminished in first inversion, written with flats, a bar each.
  const std::pair<std::vector<int>, tLabelStyle> chords[] = {{{70, 73, 76}, tLabelStyle::lsWrong},
                                                             {{70, 73, 79}, tLabelStyle::lsCorrect}};
  const QString names[] = {QStringLiteral("B{b} Diminished (Root position)"),
                           QStringLiteral("G Diminished (1st inversion)")};
  std::vector<const tNote*> firsts;
  for (size_t c = 0; c < std::size(chords); ++c) {
    const std::vector<int>& tones = chords[c].first;
    tNote* first = nullptr;
    for (size_t i = 0; i < tones.size(); ++i) {
      tNote* note = Add(*voice, tones[i], tones[i] == 79 ? 0 : 1, nvWhole, i + 1 < tones.size());
      if (first == nullptr)
        first = note;
    }
    first->SetNoteLabel(names[c], chords[c].second, tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
    first->NoteLabel()->SetAlignOnStave(true);
    firsts.push_back(first);
  }
  voice->EndUpdate();
  const std::vector<QString> found = SweepZooms("texts", QStringLiteral("chips-of-neighbouring-chords"));
  EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
  // Both were drawn as chips, each centred under the chord it names as it was arranged (a chip
  // measured in another font when drawn than when arranged grows to one side, into its neighbour).
  for (const int zoom : {70, 100, 150}) {
    SCOPED_TRACE(zoom);
    const tPlacementLog log = Record(zoom, QStringLiteral("chips"));
    std::vector<QRectF> chips;
    for (const tPlacedItem& item : log.Items)
      if (item.Kind == pkChip)
        chips.push_back(item.Box);
    ASSERT_EQ(chips.size(), 2u);
    // Chips and chords from left to right (the chords may stand in two rows, the first one after
    // the time signature, further right than the second, or in one).
    std::sort(chips.begin(), chips.end(),
              [](const QRectF& aA, const QRectF& aB) { return aA.center().x() < aB.center().x(); });
    std::vector<size_t> order{0, 1};
    std::sort(order.begin(), order.end(),
              [&](size_t aA, size_t aB) { return firsts[aA]->XPos() < firsts[aB]->XPos(); });
    for (size_t c = 0; c < chips.size(); ++c)
      EXPECT_NEAR(chips[c].center().x(), firsts[order[c]]->XPos(), 1.0) << names[order[c]].toStdString();
  }
}

// The octave clef's "8" stands under its tail, below the stave: a wide chip under the row's first
// chord, which reaches back under the clef, keeps clear of it (as of the clef's glyph) at every zoom
// and scale.
TEST_F(tStaffPlacementsTest, AChipKeepsClearOfTheOctaveClefsEight)
{
  tVoiceStaff* voice = NewVoice(tClefType::ctG_8vb);
  tNote* first = nullptr;
  for (const int tone : {55, 59, 62}) {
    tNote* note = Add(*voice, tone, 0, nvWhole, tone != 62);
    if (first == nullptr)
      first = note;
  }
  Add(*voice, 60, 0, nvWhole);
  first->SetNoteLabel(QStringLiteral("G Dominant 7th (3rd inversion)"), tLabelStyle::lsWrong,
                      tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
  voice->EndUpdate();
  // The clef's glyph and its "8" under it are both drawn, and the chip reaches back under the clef.
  const tPlacementLog log = Record(100, QStringLiteral("octave-clef"));
  std::vector<QRectF> clef;
  QRectF chip;
  for (const tPlacedItem& item : log.Items) {
    if (item.Kind == pkClef && (clef.empty() || item.Box.top() < clef.front().bottom() + log.LineHeight))
      clef.push_back(item.Box);
    if (item.Kind == pkChip && chip.isEmpty())
      chip = item.Box;
  }
  ASSERT_EQ(clef.size(), 2u) << "the glyph and its 8";
  EXPECT_GE(clef[1].top(), clef[0].bottom()) << "the 8 under the glyph";
  ASSERT_FALSE(chip.isEmpty());
  EXPECT_LT(chip.left(), clef[1].right());
  const std::vector<QString> found = SweepZooms("texts", QStringLiteral("octave-clef"));
  EXPECT_TRUE(found.empty()) << found.size() << " collisions, first: " << found.front().toStdString();
}

// After an answer the entered voice's stave (the user's answer) stands above or below the stave of
// the correct answer: the insertion triangle stands just under the entered stave, under its first
// note, at every zoom and scale; not at the foot of the row under the other stave.
TEST_F(tStaffPlacementsTest, TheCursorStandsUnderTheEnteredStaveAfterAnAnswer)
{
  for (const int answerStave : {0, 1}) {
    SCOPED_TRACE(answerStave);
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures, tSheetParamsOption::soShowBarPlaying})
      fScore.SheetParams().SetOption(option, true);
    fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fStaff.SetTTFStyle(tTTFStyle::ttClassical);
    auto* answer = kvScoreTest::AddVoice<tVoiceEdit>(fScore, tVoiceRole::vrAnswer, answerStave);
    tVoiceStaff* question = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 1 - answerStave);
    for (const int tone : {67, 65, 64, 62}) {
      kvScoreTest::Append(*question, tone, nvQuarter);
      kvScoreTest::Append(*answer, tone + 2, nvQuarter);
    }
    fScore.SetSelectedVoiceIndex(0);
    fStaff.SetPlayCursorEnabled(true);
    const std::vector<QString> found =
        SweepZooms("cursor", QStringLiteral("cursor-answer-on-stave-%1").arg(answerStave));
    EXPECT_TRUE(found.empty()) << found.size() << " misplaced, first: " << found.front().toStdString();
    // It was drawn and checked.
    const tPlacementLog log = Record(100, QStringLiteral("cursor"));
    ASSERT_EQ(log.Cursors.size(), 1u);
    EXPECT_EQ(std::count_if(log.Items.begin(), log.Items.end(),
                            [](const tPlacedItem& aItem) { return aItem.Kind == pkCursor; }),
              1);
    fStaff.SetPlayCursorEnabled(false);
  }
}

// On the one-line rhythm stave the time signature reaches two spaces below the line. The
// count-in's triangle (the play cursor while no voice is entered, marking where play starts)
// stands clear of it, under the stave, at every zoom and scale.
TEST_F(tStaffPlacementsTest, TheCountInTriangleKeepsClearOfTheTimeSignature)
{
  tVoiceStaff* voice = NewVoice(tClefType::ctPercussionLine);
  for (int i = 0; i < 8; ++i)
    kvScoreTest::Append(*voice, 67, nvQuarter)->SetPercussive(true);
  voice->EndUpdate();
  for (tSheetParamsOption option : {tSheetParamsOption::soShowBarPlaying, tSheetParamsOption::soPlayCursorAtCountIn})
    fScore.SheetParams().SetOption(option, true);
  fStaff.SetPlayCursorEnabled(true);
  const std::vector<QString> found = SweepZooms("cursor", QStringLiteral("count-in-one-line"));
  EXPECT_TRUE(found.empty()) << found.size() << " misplaced, first: " << found.front().toStdString();
  for (const double scale : {1.0, 2.0}) {
    SetScale(scale);
    for (const int zoom : {50, 100, 170}) {
      SCOPED_TRACE(QStringLiteral("zoom %1 scale %2").arg(zoom).arg(scale).toStdString());
      const tPlacementLog log = Record(zoom, QStringLiteral("count-in"));
      std::vector<QRectF> marks;
      std::vector<QRectF> times;
      for (const tPlacedItem& item : log.Items) {
        if (item.Kind == pkCursor)
          marks.push_back(item.Box);
        if (item.Kind == pkTimeSignature)
          times.push_back(item.Box);
      }
      ASSERT_EQ(marks.size(), 1u);
      ASSERT_FALSE(times.empty());
      ASSERT_EQ(log.Cursors.size(), 1u);
      EXPECT_GT(marks[0].top(), log.Cursors[0].EnteredStave.bottom()) << "under the stave";
      for (const QRectF& figure : times)
        EXPECT_GE(BoxGap(marks[0], figure), cStaffClearance) << "on the time signature";
    }
  }
  fStaff.SetPlayCursorEnabled(false);
}

}  // namespace kvStaffPlacementsTest

// ---- Planted faults ---------------------------------------------------------------------------

namespace kvStaffPlacementsTest {

// The rules a test run leaves on: all, less those KV_STAFF_RULES_OFF names (a comma list of rule
// names), so that a run shows what each planted fault needs.
tSet<tStaffRule> RulesOn()
{
  tSet<tStaffRule> rules = tSet<tStaffRule>::All();
  const QStringList off = qEnvironmentVariable("KV_STAFF_RULES_OFF").split(u',', Qt::SkipEmptyParts);
  for (int r = 0; r < EnumCount<tStaffRule>(); ++r)
    if (off.contains(StaffRuleName(EnumFromOrd<tStaffRule>(r))))
      rules.Exclude(EnumFromOrd<tStaffRule>(r));
  return rules;
}

// The first item of aKind in aLog that aTest accepts (null: none).
tPlacedItem* FirstItem(tPlacementLog& aLog, tPlacedKind aKind,
                       const std::function<bool(const tPlacedItem&)>& aTest = nullptr)
{
  for (tPlacedItem& item : aLog.Items)
    if (item.Kind == aKind && (!aTest || aTest(item)))
      return &item;
  return nullptr;
}

bool SameItem(const tPlacedItem& aFirst, const tPlacedItem& aSecond)
{
  return aFirst.Kind == aSecond.Kind && aFirst.Box == aSecond.Box && aFirst.Owner == aSecond.Owner;
}

// aBox moved so that its centre stands at aCentre.
QRectF CentredAt(const QRectF& aBox, QPointF aCentre)
{
  return aBox.translated(aCentre - aBox.center());
}

// A fault planted into a real drawing: the item planted (its neighbour must be of aOther), the rule
// that must report it.
struct tPlant
{
  const char* Name;
  tStaffRule Rule;
  tPlacedKind Other;
  // Plants the fault into the log; returns the item planted (nullopt: the drawing lacks what the
  // fault needs).
  std::function<std::optional<tPlacedItem>(tPlacementLog&)> Plant;
};

const std::vector<tPlant>& Plants()
{
  static const std::vector<tPlant> cPlants{
      {"an accidental on a ledger line", tStaffRule::srAccidental, pkLedgerLine,
       [](tPlacementLog& aLog) -> std::optional<tPlacedItem> {
         const tPlacedItem* ledger = FirstItem(aLog, pkLedgerLine);
         const tPlacedItem* sign = FirstItem(aLog, pkAccidental);
         if (!ledger || !sign)
           return std::nullopt;
         tPlacedItem planted = *sign;
         planted.Box = CentredAt(sign->Box, QPointF(ledger->Box.left(), ledger->Box.center().y()));
         planted.Owner = ledger->Owner;
         aLog.Items.push_back(planted);
         return planted;
       }},
      {"a label across a stave line", tStaffRule::srTexts, pkStaveLine,
       [](tPlacementLog& aLog) -> std::optional<tPlacedItem> {
         tPlacedItem* label = FirstItem(aLog, pkText);
         const tPlacedItem* line = FirstItem(aLog, pkStaveLine);
         if (!label || !line)
           return std::nullopt;
         // The label moved down onto the stave's top line.
         label->Box = CentredAt(label->Box, QPointF(label->Box.center().x(), line->Box.center().y()));
         return *label;
       }},
      {"two owner-0 texts overlapping", tStaffRule::srTexts, pkText,
       [](tPlacementLog& aLog) -> std::optional<tPlacedItem> {
         tPlacedItem* label = FirstItem(aLog, pkText);
         if (!label)
           return std::nullopt;
         label->Owner = 0;
         tPlacedItem planted = *label;
         planted.Box.translate(0.5 * label->Box.width(), 0);
         aLog.Items.push_back(planted);
         return planted;
       }},
      {"a natural 1 px from a stem", tStaffRule::srAccidental, pkStem,
       [](tPlacementLog& aLog) -> std::optional<tPlacedItem> {
         const tPlacedItem* stem = FirstItem(aLog, pkStem);
         const tPlacedItem* sign = FirstItem(aLog, pkAccidental);
         if (!stem || !sign)
           return std::nullopt;
         tPlacedItem planted = *sign;
         planted.Owner = aLog.NewOwner();
         planted.Box.moveRight(stem->Box.left() - 1);
         planted.Box.moveTop(stem->Box.center().y() - 0.5 * planted.Box.height());
         aLog.Items.push_back(planted);
         return planted;
       }},
      {"two heads of one chord on one place", tStaffRule::srHeads, pkHead,
       [](tPlacementLog& aLog) -> std::optional<tPlacedItem> {
         const tPlacedItem* head = FirstItem(aLog, pkHead, [](const tPlacedItem& aItem) { return aItem.Owner > 0; });
         if (!head)
           return std::nullopt;
         tPlacedItem planted = *head;
         aLog.Items.push_back(planted);
         return planted;
       }},
  };
  return cPlants;
}

// A real drawing: a stave with its label after an answer, a low note on its ledger line with a
// sign, a chord, stems up and down, a high note on ledger lines.
class tStaffPlantedTest : public tStaffPlacementsTest
{
protected:
  void MakeScore()
  {
    tVoiceStaff* voice = NewVoice(tClefType::ctG);
    fScore.SheetParams().SetStaveLabel(0, QStringLiteral("Your answer"), tLabelStyle::lsWrong);
    Add(*voice, 61, -1, nvQuarter);
    Add(*voice, 64, 0, nvQuarter, true);
    Add(*voice, 67, 0, nvQuarter, true);
    Add(*voice, 72, 0, nvQuarter);
    Add(*voice, 78, -1, nvQuarter);
    Add(*voice, 84, 0, nvQuarter);
    voice->EndUpdate();
    fScore.SheetParams().SetShortestNoteValue(nvQuarter);
  }
};

// Each fault planted into the real drawing at both screen scales is reported by its rule, with the
// item planted and the neighbour it meets; the drawing was clean before. With that rule switched
// off nothing reports it: each rule is what sees its fault.
TEST_F(tStaffPlantedTest, EachPlantedFaultIsReportedByItsRule)
{
  const tSet<tStaffRule> rules = RulesOn();
  for (const double scale : {1.0, 2.0}) {
    SetScale(scale);
    MakeScore();
    const QString state = QStringLiteral("zoom 100 scale %1").arg(scale);
    const tPlacementLog real = Record(100, QStringLiteral("planted"));
    const std::vector<tStaffCollision> before = CheckStaffPlacements(real);
    ASSERT_TRUE(before.empty()) << state.toStdString() << ": " << before.front().Text().toStdString();
    for (const tPlant& plant : Plants()) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(plant.Name), state).toStdString());
      tPlacementLog log = real;
      const std::optional<tPlacedItem> planted = plant.Plant(log);
      ASSERT_TRUE(planted.has_value()) << "the drawing lacks what the fault needs";
      auto reported = [&](const std::vector<tStaffCollision>& aFound, bool aByItsRule) {
        return std::any_of(aFound.begin(), aFound.end(), [&](const tStaffCollision& aCollision) {
          const bool planted1 = SameItem(aCollision.First, *planted) && aCollision.Second.Kind == plant.Other;
          const bool planted2 = SameItem(aCollision.Second, *planted) && aCollision.First.Kind == plant.Other;
          return (planted1 || planted2) && (!aByItsRule || aCollision.Rule == StaffRuleName(plant.Rule));
        });
      };
      EXPECT_TRUE(reported(CheckStaffPlacements(log, rules), true))
          << "not reported by " << StaffRuleName(plant.Rule).toStdString();
      tSet<tStaffRule> without = tSet<tStaffRule>::All();
      without.Exclude(plant.Rule);
      EXPECT_FALSE(reported(CheckStaffPlacements(log, without), false)) << "another rule reports it too";
    }
  }
  SetScale(1);
}

}  // namespace kvStaffPlacementsTest
