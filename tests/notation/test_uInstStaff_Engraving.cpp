// How the staff sets what meets in one place, checked on renders: the heads of a second, the
// accidentals of a chord, the bar lines of the one-line percussion staff, and the jazz style's
// heads and time signatures. With KV_SAVE_RENDERS=<folder> the renders are written there (at
// screen scale 1 and 2) for looking at.
#include "controls/uCtrlBase.h"
#include "input/kvShownToneNames.h"
#include "input/uMngr.h"
#include "notation/kvTestStaff.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using enum tCalcNeeded;
using enum tPlacedKind;
using enum tNoteValue;

bool IsInk(QRgb aPixel)
{
  return qAlpha(aPixel) > 0 && qGray(aPixel) < 160;
}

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

// The staff's renderer without its stems (the strokes it paints), so that the ink of a head can
// be measured beside the stem of its chord.
template <class TBase>
class tStemlessTruetype : public TBase
{
public:
  tStemlessTruetype() : TBase(QString()) {}

protected:
  void PaintPath(const QPainterPath& aPath, bool aFill) override
  {
    if (aFill)
      TBase::PaintPath(aPath, aFill);
  }
};

class tStaffEngravingTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override { SetScale(1); }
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
  void Options(tTimeSignatureIndex aTime = tTimeSignatureIndex::ts4_4)
  {
    fScore.TimeSignature().SetIndex(aTime);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures})
      fScore.SheetParams().SetOption(option, true);
  }
  // A fresh score of one stave with the clef and one question voice, its update begun; on a G
  // stave the voice's chords are block chords and the staff draws in aStyle.
  tVoiceStaff* NewVoice(tClefType aClef, tTTFStyle aStyle = tTTFStyle::ttClassical)
  {
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    Options();
    fScore.SheetParams().Staves().AddStave(aClef, tStaveGroupType::sgtNotGrouped);
    fStaff.SetTTFStyle(aStyle);
    tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
    if (aClef != tClefType::ctPercussionLine)
      voice->SetStaffBlockChords(true);
    voice->BeginUpdate();
    return voice;
  }
  // Laid out and drawn at the size; the whole score's pixels (written to KV_SAVE_RENDERS as aName).
  QImage Render(const char* aName, double aWidth = 600, double aHeight = 200)
  {
    fMngr.SetVoiceList(&fScore);
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetZoom(100);
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.SetCalcNeeded(cnAll);
    fStaff.PaintStaff(QRectF());
    QImage image = RenderWholeScore(fStaff);
    if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS")) {
      const QString folder = qEnvironmentVariable("KV_SAVE_RENDERS");
      QDir().mkpath(folder);
      image.save(folder +
                 QStringLiteral("/%1_x%2.png").arg(QString::fromLatin1(aName)).arg(int(ScreenMetrics.ScreenScale)));
    }
    return image;
  }
  // The ink's columns in row aY between aLeft and aRight (exclusive): first and last; (-1, -1)
  // when none.
  static std::pair<int, int> InkSpan(const QImage& aImage, int aY, int aLeft, int aRight)
  {
    int first = -1;
    int last = -1;
    for (int x = std::max(aLeft, 0); x < std::min(aRight, aImage.width()); ++x)
      if (IsInk(aImage.pixel(x, aY))) {
        if (first < 0)
          first = x;
        last = x;
      }
    return {first, last};
  }
  // True for a pixel row of one of the stave's five lines (the lines run through the gap).
  static bool IsStaveLineRow(const tStave& aStave, int aY, double aLineHeight)
  {
    for (int j = 0; j < 5; ++j) {
      const int line = aStave.RowRects[0].Top + int(std::lround(j * aLineHeight));
      if (aY >= line - 2 && aY <= line + 2)
        return true;
    }
    return false;
  }
  const tSheetParams& Sheet() const { return fScore.SheetParams(); }
  int L() const { return fStaff.LineHeight(); }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tInstStaff fStaff;
};

// The two heads of a second stand side by side, the displaced one a full head width aside (the
// width of the head as drawn: whole-note heads are wider than black ones, jazz heads smaller):
// the ink of one ends where the other's begins, in both styles, at screen scale 1 and 2 (the
// heads drawn without the chord's stem, which stands between them).
TEST_F(tStaffEngravingTest, HeadsOfASecondStandSideBySide)
{
  for (double scale : {1.0, 2.0})
    for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " style " << Ord(style));
      SetScale(scale);
      tVoiceStaff* voice = NewVoice(tClefType::ctG, style);
      if (style == tTTFStyle::ttJazz)
        fStaff.ReplaceTTF(std::make_unique<tStemlessTruetype<tJazzTruetype>>());
      else
        fStaff.ReplaceTTF(std::make_unique<tStemlessTruetype<tClassicTruetype>>());
      const std::vector<std::pair<int, int8_t>> chords[] = {{{60, 0}, {61, 1}}, {{68, 1}, {70, 1}}};
      for (const auto& chord : chords) {
        Add(*voice, chord[0].first, chord[0].second, nvWhole, true);
        Add(*voice, chord[1].first, chord[1].second, nvWhole);
      }
      Add(*voice, 69, 0, nvHalf, true);
      Add(*voice, 71, 0, nvHalf);
      Add(*voice, 64, 0, nvQuarter, true);
      Add(*voice, 65, 0, nvQuarter);
      voice->EndUpdate();
      fScore.SheetParams().SetShortestNoteValue(nvQuarter);
      Render("seconds", 700, 200);
      for (int i = 0; i + 1 < voice->Count(); i += 2) {
        tNote* lower = voice->Items(i);
        tNote* upper = voice->Items(i + 1);
        SCOPED_TRACE(lower->Tone());
        const int head =
            int(std::nearbyint(fStaff.TTF()->GetNoteHeadWidth(lower->NoteValue(), tNoteHeadStyle::nsNormal, false)));
        EXPECT_NEAR(upper->XPos() - lower->XPos(), head, 1);
        // Each head's ink alone (the other one grayed, lighter than ink), one pixel row below its
        // centre (clear of a line through it).
        auto span = [&](tNote* aInk, tNote* aGrayed) {
          aGrayed->SetOption(tNoteOption::opGrayed, true);
          fStaff.SetCalcNeeded(cnAll);
          fStaff.PaintStaff(QRectF());
          const QImage image = RenderWholeScore(fStaff);
          aGrayed->SetOption(tNoteOption::opGrayed, false);
          return InkSpan(image, aInk->YPos() + 1, lower->NoteRect().Left - 2, upper->NoteRect().Right + 3);
        };
        const auto [l1, r1] = span(lower, upper);
        const auto [l2, r2] = span(upper, lower);
        ASSERT_GE(l1, 0);
        ASSERT_GE(l2, 0);
        EXPECT_GE(l2, r1 - 1) << "the heads overlap";
        EXPECT_LE(l2, r1 + 1 + 0.15 * L()) << "the heads stand apart";
        EXPECT_GT(r2, r1);
      }
    }
}

// A chord hangs on one stem, drawn once: from the head farthest from the stem's end to past the
// head nearest it, with the stem up at the right edge of the heads on its side (the lowest head
// among them, the displaced heads of seconds right of the stem), with it down at their left edge
// (the highest among them, the displaced heads left of it); a flag once, at the stem's end, and
// a beamed chord's stem reaching its beam. Classical and jazz, screen scale 1 and 2, on a single
// stave and on the lower stave of a grand staff (read from what the drawing recorded).
TEST_F(tStaffEngravingTest, AChordHangsOnOneStem)
{
  struct tChord
  {
    std::vector<int> Tones;       // lowest first
    std::vector<bool> Displaced;  // per tone: on the other side of the stem
  };
  struct tCase
  {
    const char* Name;
    tClefType Clef;
    bool GrandStaff;
    tNoteValue Value;
    bool Beamed;  // the chords beamed as a stored score beams them
    tStemDirectionSetting Stems;
    std::vector<tChord> Chords;
  };
  using enum tStemDirectionSetting;
  const std::vector<tCase> cases = {
      {"second up", tClefType::ctG, false, nvQuarter, false, sdAutoFromPitch, {{{60, 62}, {false, true}}}},
      {"second down", tClefType::ctG, false, nvHalf, false, sdAutoFromPitch, {{{74, 76}, {true, false}}}},
      {"cluster up", tClefType::ctG, false, nvQuarter, false, sdAutoFromPitch, {{{64, 65, 67}, {false, true, false}}}},
      {"cluster down", tClefType::ctG, false, nvHalf, false, sdAutoFromPitch, {{{72, 74, 76}, {false, true, false}}}},
      {"four up",
       tClefType::ctG,
       false,
       nvQuarter,
       false,
       sdAutoFromPitch,
       {{{60, 62, 64, 65}, {false, true, false, true}}}},
      {"four down",
       tClefType::ctG,
       false,
       nvQuarter,
       false,
       sdAutoFromPitch,
       {{{72, 74, 76, 77}, {true, false, true, false}}}},
      {"unison up", tClefType::ctG, false, nvQuarter, false, sdAutoFromPitch, {{{64, 64}, {false, true}}}},
      {"unison down", tClefType::ctG, false, nvQuarter, false, sdAutoFromPitch, {{{76, 76}, {false, true}}}},
      {"triad up", tClefType::ctG, false, nvHalf, false, sdAutoFromPitch, {{{60, 64, 67}, {false, false, false}}}},
      {"flags up",
       tClefType::ctG,
       false,
       nvEighth,
       false,
       sdAutoFromPitch,
       {{{62, 64}, {false, true}}, {{60, 64, 67}, {false, false, false}}}},
      {"flags down",
       tClefType::ctG,
       false,
       nv16th,
       false,
       sdAutoFromPitch,
       {{{72, 74, 76}, {false, true, false}}, {{76, 77}, {true, false}}}},
      {"beam up",
       tClefType::ctG,
       false,
       nvEighth,
       true,
       sdAlwaysUp,
       {{{60, 62}, {false, true}}, {{64, 67}, {false, false}}, {{65, 67, 69}, {false, true, false}}}},
      {"beam down",
       tClefType::ctG,
       false,
       nv16th,
       true,
       sdAlwaysDown,
       {{{72, 74}, {true, false}}, {{71, 74, 76}, {false, true, false}}}},
      {"grand staff cluster",
       tClefType::ctF,
       true,
       nvHalf,
       false,
       sdAutoFromPitch,
       {{{48, 50, 52}, {false, true, false}}, {{43, 45}, {false, true}}}},
  };
  for (double scale : {1.0, 2.0})
    for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
      for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " scale " << scale << " style " << Ord(style));
        SetScale(scale);
        tVoiceStaff* voice = NewVoice(tClefType::ctG, style);
        if (c.GrandStaff) {
          fScore.SheetParams().Staves().Clear();
          fScore.SheetParams().Staves().AddGrandStaff();
          voice->SetStaffDestStave(1);
        } else if (c.Clef != tClefType::ctG) {
          fScore.SheetParams().Staves().Clear();
          fScore.SheetParams().Staves().AddStave(c.Clef, tStaveGroupType::sgtNotGrouped);
        }
        voice->SetStemDirectionSetting(c.Stems);
        voice->SetAutoCalculateBeaming(false);
        std::vector<std::vector<tNote*>> chords;
        for (size_t k = 0; k < c.Chords.size(); ++k) {
          chords.emplace_back();
          const std::vector<int>& tones = c.Chords[k].Tones;
          for (size_t t = 0; t < tones.size(); ++t) {
            tNote* note = Add(*voice, tones[t], 0, c.Value, t + 1 < tones.size());
            if (c.Beamed) {
              note->SetBeamLeftCount(k == 0 ? 0 : (c.Value == nv16th ? 2 : 1));
              note->SetBeamRightCount(k + 1 == c.Chords.size() ? 0 : (c.Value == nv16th ? 2 : 1));
            }
            chords.back().push_back(note);
          }
        }
        voice->EndUpdate();
        fScore.SheetParams().SetShortestNoteValue(nv16th);
        Render(QByteArray("stems_" + QByteArray(c.Name).replace(' ', '_') + (style == tTTFStyle::ttJazz ? "_jazz" : ""))
                   .constData(),
               700, c.GrandStaff ? 300 : 200);
        const tPlacementLog log = fStaff.RecordPlacements();
        const double lh = log.LineHeight;
        ASSERT_GT(lh, 0);
        for (size_t k = 0; k < chords.size(); ++k) {
          SCOPED_TRACE(k);
          const std::vector<tNote*>& chord = chords[k];
          const bool up = chord.front()->StemDirection() == tStemDirection::sdUp;
          // The heads drawn for its tones, at their places.
          std::vector<QRectF> heads;
          for (const tNote* tone : chord)
            for (const tPlacedItem& item : log.Items)
              if (item.Kind == pkHead && std::abs(item.Box.center().x() - tone->XPos()) < 1.0 &&
                  std::abs(item.Box.center().y() - tone->YPos()) < 1.0)
                heads.push_back(item.Box);
          ASSERT_EQ(heads.size(), chord.size());
          QRectF span;
          for (const QRectF& head : heads)
            span |= head;
          // Its stems: what stands within the heads' width; its flags: what meets its stem.
          std::vector<QRectF> stems;
          for (const tPlacedItem& item : log.Items)
            if (item.Kind == pkStem && item.Box.right() > span.left() && item.Box.left() < span.right())
              stems.push_back(item.Box);
          ASSERT_EQ(stems.size(), 1u) << "one stem per chord";
          const QRectF& stem = stems.front();
          std::vector<QRectF> flags;
          for (const tPlacedItem& item : log.Items)
            if (item.Kind == pkFlag && BoxGap(item.Box, stem) < 1.0)
              flags.push_back(item.Box);
          const double x = stem.center().x();
          // From the farthest head to past the nearest by about the length of a stem.
          if (up) {
            EXPECT_GE(stem.bottom(), span.bottom() - 0.7 * lh) << "the stem reaches the lowest head";
            EXPECT_LE(stem.top(), span.top() + 0.5 * lh - 2.5 * lh) << "the stem ends past the highest head";
          } else {
            EXPECT_LE(stem.top(), span.top() + 0.7 * lh) << "the stem reaches the highest head";
            EXPECT_GE(stem.bottom(), span.bottom() - 0.5 * lh + 2.5 * lh) << "the stem ends past the lowest head";
          }
          // Each head on its side: the stem at the edge of the heads on the stem's side, the
          // displaced ones beyond it.
          for (size_t t = 0; t < chord.size(); ++t) {
            SCOPED_TRACE(chord[t]->Tone());
            const bool right = c.Chords[k].Displaced[t] == up;
            const double edge = right ? heads[t].left() : heads[t].right();
            EXPECT_NEAR(edge, x, 0.25 * lh) << (right ? "right of the stem" : "left of the stem");
          }
          if (c.Beamed) {
            EXPECT_TRUE(flags.empty());
            bool reaches = false;
            for (const tPlacedItem& item : log.Items)
              if (item.Kind == pkBeam && BoxGap(item.Box, stem) < 1.0)
                reaches = true;
            EXPECT_TRUE(reaches) << "the stem reaches the beam";
          } else if (c.Value == nvEighth || c.Value == nv16th) {
            ASSERT_EQ(flags.size(), 1u) << "one flag per chord";
            if (up)
              EXPECT_LT(flags.front().top(), stem.top() + 0.5 * lh) << "the flag at the stem's end";
            else
              EXPECT_GT(flags.front().bottom(), stem.bottom() - 0.5 * lh) << "the flag at the stem's end";
          } else
            EXPECT_TRUE(flags.empty());
        }
        EXPECT_TRUE(CheckStaffPlacements(log).empty());
      }
}

// Eighth chords beamed by the score itself (automatic beams): a chord alone in its beat hangs on
// one stem with one flag and no beam; two chords in one beat are joined by one beam from the
// first chord's stem to the second's, each chord on one stem with no flag.
TEST_F(tStaffEngravingTest, EighthChordsAreBeamedAsChords)
{
  struct tCase
  {
    const char* Name;
    std::vector<std::vector<int>> Chords;  // eighths, lowest tone first (one tone: a note); a quarter follows
    bool Beamed;
  };
  const std::vector<tCase> cases = {
      {"an eighth chord alone", {{64, 67}}, false},
      {"an eighth chord alone, stem down", {{77, 81}}, false},
      {"two eighth chords in a beat", {{60, 64}, {65, 69}}, true},
      {"two eighth chords in a beat, stems down", {{72, 76, 79}, {74, 77}}, true},
      {"a note and a chord in a beat", {{72}, {60, 64, 67}}, true},
  };
  for (double scale : {1.0, 2.0})
    for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
      for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " scale " << scale << " style " << Ord(style));
        SetScale(scale);
        tWarnCatcher warnings;
        tVoiceStaff* voice = NewVoice(tClefType::ctG, style);
        ASSERT_TRUE(voice->AutoCalculateBeaming());
        std::vector<std::vector<tNote*>> chords;
        for (const std::vector<int>& tones : c.Chords) {
          chords.emplace_back();
          for (size_t t = 0; t < tones.size(); ++t)
            chords.back().push_back(Add(*voice, tones[t], 0, nvEighth, t + 1 < tones.size()));
        }
        Add(*voice, 71, 0, nvQuarter);
        voice->EndUpdate();
        fScore.SheetParams().SetShortestNoteValue(nvEighth);
        Render(QByteArray("beamed_" + QByteArray(c.Name).replace(' ', '_').replace(',', "") +
                          (style == tTTFStyle::ttJazz ? "_jazz" : ""))
                   .constData());
        const tPlacementLog log = fStaff.RecordPlacements();
        const double lh = log.LineHeight;
        ASSERT_GT(lh, 0);
        auto all = [&](tPlacedKind aKind) {
          std::vector<QRectF> boxes;
          for (const tPlacedItem& item : log.Items)
            if (item.Kind == aKind)
              boxes.push_back(item.Box);
          return boxes;
        };
        const std::vector<QRectF> beams = all(pkBeam);
        const std::vector<QRectF> flags = all(pkFlag);
        // Each chord's one stem: what stands within its heads' width.
        std::vector<QRectF> stems;
        for (const std::vector<tNote*>& chord : chords) {
          QRectF span;
          for (const tNote* tone : chord)
            for (const tPlacedItem& item : log.Items)
              if (item.Kind == pkHead && std::abs(item.Box.center().x() - tone->XPos()) < 1.0 &&
                  std::abs(item.Box.center().y() - tone->YPos()) < 1.0)
                span |= item.Box;
          ASSERT_FALSE(span.isEmpty());
          std::vector<QRectF> own;
          for (const QRectF& stem : all(pkStem))
            if (stem.right() > span.left() && stem.left() < span.right())
              own.push_back(stem);
          ASSERT_EQ(own.size(), 1u) << "one stem per chord";
          EXPECT_GE(own.front().height(), 2.5 * lh) << "the stem reaches past the heads";
          stems.push_back(own.front());
        }
        if (c.Beamed) {
          EXPECT_TRUE(flags.empty()) << "beamed chords have no flags";
          EXPECT_EQ(beams.size(), 1u) << "one beam";
          for (const QRectF& beam : beams) {
            EXPECT_LE(beam.left(), stems.front().right()) << "the beam starts at the first stem";
            EXPECT_GE(beam.right(), stems.back().left()) << "the beam ends at the second stem";
            for (const QRectF& stem : stems)
              EXPECT_LT(BoxGap(beam, stem), 1.0) << "the stem reaches the beam";
          }
        } else {
          EXPECT_TRUE(beams.empty()) << "a chord alone has no beam";
          EXPECT_EQ(flags.size(), 1u) << "one flag";
          for (const QRectF& flag : flags)
            EXPECT_LT(BoxGap(flag, stems.front()), 1.0) << "the flag on the chord's stem";
        }
        EXPECT_TRUE(CheckStaffPlacements(log).empty());
        EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join(QStringLiteral("\n")).toStdString();
      }
}

// The renderer recording the texts it draws.
class tTextRecordingTruetype : public tClassicTruetype
{
public:
  tTextRecordingTruetype() : tClassicTruetype(QString()) {}
  QStringList Texts;

protected:
  void PaintText(const QString& aText, const QRectF& aBox) override
  {
    Texts << aText;
    tClassicTruetype::PaintText(aText, aBox);
  }
};

// The name shown under a dragged tone is the name as the user reads it, every letter and fixed-do
// syllable with every sign (a flat sign after "la", not "lab").
TEST_F(tStaffEngravingTest, ADraggedTonesNameCarriesItsSigns)
{
  for (const kvShownToneNames::tCase& c : kvShownToneNames::Cases()) {
    SCOPED_TRACE(c.Written.toStdString());
    gTonesNaming().SetCurrentToneNaming(c.Naming);
    tVoiceStaff* voice = NewVoice(tClefType::ctG);
    auto renderer = std::make_unique<tTextRecordingTruetype>();
    tTextRecordingTruetype* texts = renderer.get();
    fStaff.ReplaceTTF(std::move(renderer));
    tNote* note = Add(*voice, c.Tone, int8_t(c.Code), nvQuarter);
    note->SetAbsoluteAccidental(kvShownToneNames::Accidental(c));
    note->SetOption(tNoteOption::opDragNote, true);
    voice->EndUpdate();
    Render("dragged");
    EXPECT_TRUE(texts->Texts.contains(c.Shown)) << texts->Texts.join(u'|').toStdString();
    for (const QString& text : texts->Texts)
      EXPECT_FALSE(kvShownToneNames::HasWrittenSignAfterName(text)) << text.toStdString();
  }
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
}

// The accidentals of a chord's heads never touch: from the top, a sign that would touch one
// already set goes into a column further left; the first column ends 0.2 line heights before the
// chord's leftmost head (also when its head is the displaced one), or, where a sign meets the
// ledger line of C4, a pixel or more before the line's end.
TEST_F(tStaffEngravingTest, AccidentalsOfAChordStandInColumns)
{
  struct tChord
  {
    const char* Name;
    std::vector<std::pair<int, int8_t>> Tones;
  };
  const std::vector<tChord> chords = {
      {"Ab-Bb", {{68, 1}, {70, 1}}},
      {"C-Db", {{60, 0}, {61, 1}}},
      {"C#-D#-E", {{61, -1}, {63, -1}, {64, 0}}},
      {"F#-Bb-C#", {{66, -1}, {70, 1}, {73, -1}}},
      {"Eb-Gb-Bb-Db", {{63, 1}, {66, 1}, {70, 1}, {73, 1}}},
  };
  for (double scale : {1.0, 2.0})
    for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
      for (tNoteValue value : {nvWhole, nvQuarter}) {
        SetScale(scale);
        tVoiceStaff* voice = NewVoice(tClefType::ctG, style);
        for (const tChord& chord : chords)
          for (size_t k = 0; k < chord.Tones.size(); ++k)
            Add(*voice, chord.Tones[k].first, chord.Tones[k].second, value, k + 1 < chord.Tones.size());
        voice->EndUpdate();
        fScore.SheetParams().SetShortestNoteValue(value);
        Render("accidentals", 900, 200);
        const double lh = L();
        int index = 0;
        for (const tChord& chord : chords) {
          SCOPED_TRACE(testing::Message()
                       << chord.Name << " scale " << scale << " style " << Ord(style) << " value " << Ord(value));
          std::vector<const tNote*> notes;
          int left = std::numeric_limits<int>::max();
          for (size_t k = 0; k < chord.Tones.size(); ++k) {
            notes.push_back(voice->Items(index++));
            left = std::min(left, notes.back()->NoteRect().Left);
          }
          // Each sign's box where DrawFullNote puts it: its right edge AccidentalOffset + 0.2 line
          // heights before its head, its height from the font's outline box.
          std::vector<QRectF> signs;
          double topmostRight = 0;
          int topmostY = std::numeric_limits<int>::max();
          for (const tNote* note : notes) {
            const int code = const_cast<tNote*>(note)->DrawnAccidental().Code();
            if (code == 0)
              continue;
            const tSmuflGlyphMetrics box = MusicGlyphMetrics(style, tStaffTruetype::SelectAccidentalGlyph(code));
            ASSERT_TRUE(box.Valid);
            const double right = note->NoteRect().Left - (note->AccidentalOffset() + 0.2) * lh;
            signs.emplace_back(QPointF(right - (box.BoxNE.x() - box.BoxSW.x()) * lh, note->YPos() - box.BoxNE.y() * lh),
                               QPointF(right, note->YPos() - box.BoxSW.y() * lh));
            EXPECT_LE(right, left - 0.2 * lh + 0.01);
            if (note->YPos() < topmostY) {
              topmostY = note->YPos();
              topmostRight = right;
            }
          }
          ASSERT_FALSE(signs.empty());
          bool ledger = false;
          double ledgerLeft = left;
          for (const tNote* note : notes)
            if (note->Tone() <= 61) {
              ledger = true;
              ledgerLeft =
                  std::min(ledgerLeft, note->XPos() -
                                           fStaff.TTF()->GetNoteHeadWidth(value, tNoteHeadStyle::nsNormal, false) / 2 -
                                           fStaff.TTF()->LedgerLineExtension());
            }
          if (ledger)
            EXPECT_LE(topmostRight, ledgerLeft - 1);
          else
            EXPECT_NEAR(topmostRight, left - 0.2 * lh, 0.01);
          for (size_t a = 0; a < signs.size(); ++a)
            for (size_t b = a + 1; b < signs.size(); ++b)
              EXPECT_FALSE(signs[a].adjusted(-1, -1, 1, 1).intersects(signs[b])) << a << " and " << b << " touch";
        }
      }
}

// On the one-line percussion stave every bar line, the closing double bar too, reaches a space
// above and below the line (the stave itself is one line tall: they were a few pixels).
TEST_F(tStaffEngravingTest, PercussionBarLinesReachASpaceAboveAndBelowTheLine)
{
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    SetScale(scale);
    tVoiceStaff* voice = NewVoice(tClefType::ctPercussionLine);
    for (int i = 0; i < 8; ++i)
      kvScoreTest::Append(*voice, 60, nvQuarter)->SetPercussive(true);
    voice->EndUpdate();
    fScore.SheetParams().SetShortestNoteValue(nvQuarter);
    const QImage image = Render("percussion_bars", 900, 160);
    ASSERT_EQ(Sheet().Bars().Count(), 2);
    const int lh = L();
    for (int b = 0; b < 2; ++b) {
      SCOPED_TRACE(b);
      const int x = Sheet().Bars()[b].BarRect().Right;
      const tRect& stave = Sheet().Staves()[0]->RowRects[size_t(Sheet().Bars()[b].RowIndex)];
      const int line = stave.Top + stave.Height() / 2;
      // The darkest column at the bar's right edge: its ink from one space above to one below.
      int top = -1;
      int bottom = -1;
      for (int y = line - 2 * lh; y <= line + 2 * lh; ++y)
        if (IsInk(image.pixel(x, y)) || IsInk(image.pixel(x - 1, y))) {
          if (top < 0)
            top = y;
          bottom = y;
        }
      EXPECT_NEAR(top, line - lh, 2);
      EXPECT_NEAR(bottom, line + lh, 2);
    }
  }
}

// A ledger line reaches equally far past both sides of its head, by the music font's own
// extension: whole, half and black heads above and below the stave, in both styles, at screen
// scale 1 and 2. The head's box is the font's, centred on the note (the glyph tests check the
// ink); the line is measured in the pixel row through the head's centre.
TEST_F(tStaffEngravingTest, LedgerLinesStandCentredOnTheirHeads)
{
  for (double scale : {1.0, 2.0})
    for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " style " << Ord(style));
      SetScale(scale);
      tVoiceStaff* voice = NewVoice(tClefType::ctG, style);
      // C4 and A3 below the stave, A5 and C6 above: a ledger line runs through each head.
      for (tNoteValue value : {nvWhole, nvHalf, nvQuarter})
        for (int tone : {60, 57, 81, 84})
          Add(*voice, tone, 0, value);
      voice->EndUpdate();
      fScore.SheetParams().SetShortestNoteValue(nvQuarter);
      const QImage image = Render("ledger_lines", 1400, 260);
      const double lh = L();
      const double extension = MusicEngravingDefaults(style).LedgerLineExtension * lh;
      ASSERT_GT(extension, 0);
      for (const tNote* note : *voice) {
        SCOPED_TRACE(testing::Message() << "tone " << note->Tone() << " value " << Ord(note->NoteValue()));
        const double head = fStaff.TTF()->GetNoteHeadWidth(note->NoteValue(), tNoteHeadStyle::nsNormal, false);
        const int x = note->XPos();
        // The widest ink row at the head's centre is the line's.
        std::pair<int, int> line{-1, -1};
        for (int row = note->YPos() - 1; row <= note->YPos() + 1; ++row) {
          const auto span = InkSpan(image, row, x - int(3 * lh), x + int(3 * lh));
          if (span.second - span.first > line.second - line.first)
            line = span;
        }
        ASSERT_GE(line.first, 0);
        const double leftReach = x - head / 2 - line.first;
        const double rightReach = line.second + 1 - (x + head / 2);
        EXPECT_NEAR(leftReach, rightReach, 1.5) << "left " << leftReach << " right " << rightReach;
        EXPECT_NEAR(leftReach, extension, 1.5);
        EXPECT_NEAR(rightReach, extension, 1.5);
      }
    }
}

// At screen scale 2 a staff zoomed below 100 % (an empty grand staff made to fit) is drawn with
// stave and ledger lines as thick as those of a staff at 100 %.
TEST_F(tStaffEngravingTest, ThinLinesKeepTheirWidthAtScreenScaleTwo)
{
  SetScale(2);
  // The ink rows of the top stave line in the middle of the first bar, and of the ledger line of
  // a C4 a head's width and a half left of the note.
  auto widths = [&](double aZoom) {
    tVoiceStaff* voice = NewVoice(tClefType::ctG);
    Add(*voice, 60, 0, nvWhole);
    voice->EndUpdate();
    fScore.SheetParams().SetShortestNoteValue(nvQuarter);
    fMngr.SetVoiceList(&fScore);
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetZoom(aZoom);
    fStaff.SetBounds(0, 0, 700, 200);
    fStaff.SetCalcNeeded(cnAll);
    fStaff.PaintStaff(QRectF());
    const QImage image = RenderWholeScore(fStaff);
    const tNote* note = voice->Items(0);
    const tRect& row = Sheet().Staves()[0]->RowRects[0];
    auto rows = [&](int aX, int aFrom, int aTo) {
      int count = 0;
      for (int y = aFrom; y <= aTo; ++y)
        count += IsInk(image.pixel(aX, y)) ? 1 : 0;
      return count;
    };
    const int lh = L();
    const int ledgerX =
        note->XPos() - int(0.6 * fStaff.TTF()->GetNoteHeadWidth(nvWhole, tNoteHeadStyle::nsNormal, false));
    return std::pair<int, int>{rows((row.Left + note->NoteRect().Left) / 2, row.Top - lh / 2, row.Top + lh / 2),
                               rows(ledgerX, note->YPos() - lh / 2, note->YPos() + lh / 2)};
  };
  const auto reference = widths(100);
  ASSERT_GE(reference.first, 2);
  for (double zoom : {60.0, 80.0, 90.0}) {
    SCOPED_TRACE(zoom);
    EXPECT_EQ(widths(zoom), reference);
  }
}

// The first tone in brackets before the answer stands clear of the clef: white between the
// clef's ink and the opening bracket, the tone's sign clear of the clef and of the column of
// whole heads the tone stands in, white between the closing bracket and the time signature
// (with and without the key's tonic tones, flat, sharp and none, both styles, screen scale 1
// and 2).
TEST_F(tStaffEngravingTest, TheFirstToneInBracketsStandsClearOfTheClef)
{
  struct tCase
  {
    const char* Name;
    int Tone;
    int8_t Accidental;
    bool Tonic;
  };
  const tCase cases[] = {{"Eb4", 63, 1, false},
                         {"F#5", 78, -1, false},
                         {"C4", 60, 0, false},
                         {"Eb4 with tonic tones", 63, 1, true},
                         {"B4 with tonic tones", 71, 0, true}};
  for (double scale : {1.0, 2.0})
    for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz})
      for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " scale " << scale << " style " << Ord(style));
        SetScale(scale);
        tVoiceListEdit score(false);
        score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
        score.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
        score.SheetParams().SetOption(tSheetParamsOption::soShowTimeSignatures, true);
        score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
        score.SheetParams().SetShortestNoteValue(nvQuarter);
        tVoiceStaff* question = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 0);
        question->BeginUpdate();
        Add(*question, c.Tone, c.Accidental, nvQuarter);
        Add(*question, 67, 0, nvQuarter);
        question->EndUpdate();
        auto* answer = kvScoreTest::AddVoice<tVoiceEdit>(score, tVoiceRole::vrAnswer, 0);
        score.SetSelectedVoiceIndex(1);
        answer->SetFirstTone(score.Playtype(), question);
        answer->SetShowFirstTone(true);
        if (c.Tonic) {
          score.Key().SetTonicType(tTonicType::tncRootTones);
          score.Key().SetScaleRootMidiTone(60);
        }
        fStaff.SetTTFStyle(style);
        fMngr.SetVoiceList(&score);
        fStaff.SetInstrumentManager(&fMngr);
        fStaff.SetZoom(100);
        fStaff.SetBounds(0, 0, 600, 200);
        fStaff.SetCalcNeeded(cnAll);
        fStaff.PaintStaff(QRectF());
        const QImage image = RenderWholeScore(fStaff);
        if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS"))
          image.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/first_tone_%1_%2_x%3.png")
                                                                   .arg(QString::fromLatin1(c.Name))
                                                                   .arg(Ord(style))
                                                                   .arg(int(scale)));
        fStaff.SetInstrumentManager(nullptr);
        fMngr.SetVoiceList(nullptr);
        ASSERT_TRUE(score.SheetParams().GetOption(tSheetParamsOption::soIsShowingFirstTone));
        const double lh = L();
        const tSheetParams& sheet = score.SheetParams();
        const tStave& stave = *sheet.Staves()[0];
        const tRect bracket = stave.TonicTonesRect();  // one tone alone: no height
        ASSERT_GT(bracket.Right, bracket.Left);
        // The columns of the stave's band (a space above and below the brackets) that hold ink,
        // from the clef's left on: the clef's ink, white, then the opening bracket.
        const int top = std::min(stave.RowRects[0].Top, bracket.Top) - int(2 * lh);
        const int bottom = std::max(stave.RowRects[0].Bottom, bracket.Bottom) + int(2 * lh);
        auto columnInk = [&](int aX) {
          for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            if (IsInk(image.pixel(aX, y)) && !IsStaveLineRow(stave, y, lh))
              return true;
          return false;
        };
        const int clefRight = sheet.ClefLeft + fStaff.TTF()->ClefWidth(tClefType::ctG);
        int x = sheet.ClefLeft;
        while (x < clefRight + int(lh) && !(x >= clefRight - int(lh) && !columnInk(x)))
          ++x;  // the first white column after the clef's ink
        const int white = x;
        while (x < bracket.Right && !columnInk(x))
          ++x;
        EXPECT_GE(x - white, 0.5 * lh) << "the bracket at " << x << " follows the clef's ink ending at " << white;
        // White between the closing bracket and the time signature.
        x = sheet.TimeSignatureLeft + int(lh / 2);
        while (x > bracket.Left && columnInk(x))
          --x;
        const int signature = x;
        while (x > bracket.Left && !columnInk(x))
          --x;
        EXPECT_GE(signature - x, 0.3 * lh) << "the time signature at " << signature << " follows ink at " << x;
        // The sign ends before the head (its box from the font, where the renderer puts it).
        const tNote* tone = answer->FirstTone();
        const int code = const_cast<tNote*>(tone)->DrawnAccidental().Code();
        EXPECT_EQ(code, c.Accidental == 0 ? 0 : c.Accidental);
        if (code != 0) {
          // Before the tone's own head, in its column beside the tonic tones.
          const double head = fStaff.TTF()->GetNoteHeadWidth(tone->NoteValue(), tNoteHeadStyle::nsNormal, false);
          const double signRight = tone->NoteRect().Left - (tone->AccidentalOffset() + 0.2) * lh;
          EXPECT_GE(tone->XPos() - head / 2 - signRight, 0.1 * lh);
          const tSmuflGlyphMetrics box = MusicGlyphMetrics(style, tStaffTruetype::SelectAccidentalGlyph(code));
          ASSERT_TRUE(box.Valid);
          EXPECT_GT(signRight - (box.BoxNE.x() - box.BoxSW.x()) * lh, white + 0.5 * lh) << "the sign reaches the clef";
        }
      }
}

// Renders of every case for looking at (only with KV_SAVE_RENDERS set).
TEST_F(tStaffEngravingTest, RendersForLooking)
{
  if (!qEnvironmentVariableIsSet("KV_SAVE_RENDERS"))
    GTEST_SKIP() << "KV_SAVE_RENDERS not set";
  for (double scale : {1.0, 2.0}) {
    SetScale(scale);
    for (tTTFStyle style : {tTTFStyle::ttClassical, tTTFStyle::ttJazz}) {
      tVoiceStaff* voice = NewVoice(tClefType::ctG, style);
      Add(*voice, 60, 0, nvWhole, true);
      Add(*voice, 61, 1, nvWhole);
      Add(*voice, 68, 1, nvWhole, true);
      Add(*voice, 70, 1, nvWhole);
      Add(*voice, 72, 0, nvHalf, true);
      Add(*voice, 74, 0, nvHalf);
      Add(*voice, 61, -1, nvQuarter, true);
      Add(*voice, 63, -1, nvQuarter, true);
      Add(*voice, 64, 0, nvQuarter);
      Add(*voice, 66, -1, nvQuarter, true);
      Add(*voice, 70, 1, nvQuarter, true);
      Add(*voice, 73, -1, nvQuarter);
      voice->EndUpdate();
      fScore.SheetParams().SetShortestNoteValue(nvQuarter);
      Render(style == tTTFStyle::ttJazz ? "seconds_jazz" : "seconds_classical", 700, 200);
    }
    tVoiceStaff* rhythm = NewVoice(tClefType::ctPercussionLine);
    for (int i = 0; i < 8; ++i)
      kvScoreTest::Append(*rhythm, 60, i % 3 == 0 ? nvEighth : nvQuarter)->SetPercussive(true);
    rhythm->EndUpdate();
    fScore.SheetParams().SetShortestNoteValue(nvEighth);
    Render("percussion_line", 600, 160);
  }
}

}  // namespace
