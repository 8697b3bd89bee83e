#pragma once
// Shared pieces of the tone-library editors' tests: the MIDI player on fake ports with a helper
// that runs it and gives the keys it sent, the editors' texts, the tone library's lists, and
// clicks on a staff at the height of a tone.

#include "engine/kvEnginePlayer.h"
#include "glyphs/uTruetype.h"
#include "library/uScoreLibrary.h"
#include "score/uVoiceEditable.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "support/kvProgStrLines.h"
#include "theory/uToneLibrary.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kvToneEditTest {

class tToneEditTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR)); }
  void SetUp() override
  {
    SetScreenScale(1.0);
    fPlayer = std::make_unique<tEnginePlayer>();
    // The note toolbar's buttons draw with the program's shared glyph renderer.
    fSavedGlyphs = std::move(StaffTruetype);
    StaffTruetype = CreateStaffTruetype(tTTFStyle::ttClassical);
  }
  void TearDown() override
  {
    fPlayer.reset();
    StaffTruetype = std::move(fSavedGlyphs);
  }

  // Runs the player's timer on the fake clock; the keys of every note-on, in order.
  std::vector<int> PlayedKeys()
  {
    std::vector<int> keys;
    size_t seen = 0;
    uint32_t due = 0;
    tTimerThread& timer = fPlayer->Player->BufferPlayer()->TimerThread();
    auto collect = [&] {
      const auto words = fPlayer->System.SentTo("Synth");
      for (; seen < words.size(); ++seen) {
        const uint32_t word = words[seen];
        if ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) > 0)
          keys.push_back(int((word >> 8) & 0x7F));
      }
    };
    for (int guard = 0; guard < 10000 && timer.PeekNext(due); ++guard) {
      if (TickDiff(due, fPlayer->Clock.TickCount()) > 0)
        fPlayer->Clock.Set(due);
      timer.RunNext();
      collect();
      QCoreApplication::processEvents();
    }
    collect();
    fPlayer->System.ClearSent();
    return keys;
  }

  // A custom definition of the list with these tones (60-based) and name.
  static tChordDefinitionDynamic* AddCustom(tToneDefinitionList& aList, std::initializer_list<int> aTones,
                                            const QString& aName)
  {
    tChordDefinitionDynamic* item = aList.NewCustomItem();
    item->SetTonesCount(int(aTones.size()));
    int i = 0;
    for (int tone : aTones) {
      tBasicNote note;
      note.Tone = int8_t(tone);
      item->Tones[size_t(i++)] = note;
    }
    item->SetName(aName);
    aList.SetIsChanged(false);
    return item;
  }

  std::unique_ptr<tEnginePlayer> fPlayer;
  std::unique_ptr<tStaffTruetype> fSavedGlyphs;
  tProgStrLines fLines{{1, ":"},
                       {12, "Save"},
                       {93, "Cancel"},
                       {310, "Name"},
                       {315, "Edit"},
                       {320, "Tones of the chord"},
                       {321, "Tones of the scale"},
                       {396, "Number of chords"},
                       {1502, "Inversion"},
                       {1510, "Root position"},
                       {1511, "1st inversion"},
                       {1512, "2nd inversion"},
                       {1513, "3rd inversion"},
                       {1514, "4th inversion"},
                       {1515, "5th inversion"}};
  tChordDefinitionList fChords;
  tChordInvDefinitionList fInversions{&fChords};
  tScalesDefinitionList fScales;
  tChordProgDefinitionList fProgressions{false};
};

// One voice of a test score: its own stave with that clef; only rests when aRests.
struct tVoiceLayout
{
  tClefType Clef = tClefType::ctG;
  bool Rests = false;
};

// A library score of 4/4 bars, one voice per entry, notes of aValue (bar n of voice v: tone
// 60 + n + 2 v, a few steps in each bar).
inline std::unique_ptr<tLibScore> MakeScore(int aBars, const std::vector<tVoiceLayout>& aVoices,
                                            tNoteValue aValue = tNoteValue::nvQuarter,
                                            tTimeSignatureIndex aTimeSignature = tTimeSignatureIndex::ts4_4)
{
  tVoiceListEdit edit(false);
  edit.TimeSignature().SetIndex(aTimeSignature);
  const int perBar = aValue == tNoteValue::nvEighth ? 8 : aValue == tNoteValue::nv16th ? 16 : 4;
  for (size_t v = 0; v < aVoices.size(); ++v) {
    edit.SheetParams().Staves().AddStave(aVoices[v].Clef, tStaveGroupType::sgtNotGrouped);
    auto* voice = new tVoiceStaff(true, tVoiceRole::vrNone, QStringLiteral("Voice %1").arg(v + 1));
    edit.Add(voice);
    voice->SetStaffDestStave(int(v));
    voice->SetVisible(true);
    for (int n = 0; n < aBars * perBar; ++n) {
      const int tone = aVoices[v].Clef == tClefType::ctF ? 48 + (n / perBar) % 8 : 60 + (n / perBar) % 8 + 2 * int(v);
      auto* note = new tNote(tone, 0, -1, tNoteEvaluation::neNotEvaluated);
      note->SetRhythmProperties(aValue, tNoteType::ntNormal, aVoices[v].Rests);
      voice->AddMonophonicNote(note);
    }
  }
  auto score = tLibScore::CreateForCreator(QStringLiteral("me"));
  score->AssignVoiceList(&edit);
  score->SetTitle(QStringLiteral("Test piece"));
  score->SetCategory(QStringLiteral("Studies"));
  score->SetComposer(QStringLiteral("-"));
  return score;
}

// Lays the staff out as painting would.
inline void Recalculate(tInstStaff& aStaff)
{
  aStaff.SetCalcNeeded(tCalcNeeded::cnAll);
  aStaff.DoRecalculateStep();
  aStaff.DoRecalculateStep();
}

// The control point of a bitmap point of the staff.
inline QPoint ToControl(const tInstStaff& aStaff, double aX, double aY)
{
  const double scale = ScreenMetrics.ScreenScale;
  return QPointF((aX - aStaff.ViewportLeft()) / scale + aStaff.FrameRects().frClient.Left,
                 (aY - aStaff.ViewportTop()) / scale + aStaff.FrameRects().frClient.Top)
      .toPoint();
}

// The bitmap height of a natural tone on the treble stave (F5 is the top line).
inline int TrebleY(const tInstStaff& aStaff, const tSheetParams& aSheet, int aDiatonicStepsBelowF5)
{
  const int top = aSheet.Staves().Items(0)->RowRects[0].Top;
  return top + aDiatonicStepsBelowF5 * aStaff.LineHeight() / 2;
}

// A left click on the staff at bitmap point (aX, aY), as the user makes it.
inline void ClickStaff(tInstStaff& aStaff, int aX, int aY)
{
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&aStaff, &enter);
  const QPoint at = ToControl(aStaff, aX, aY);
  QTest::mouseMove(&aStaff, at);
  QTest::mousePress(&aStaff, Qt::LeftButton, {}, at);
  QTest::mouseRelease(&aStaff, Qt::LeftButton, {}, at);
}

}  // namespace kvToneEditTest
