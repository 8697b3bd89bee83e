// The tone library's chord and progression editors: edit states and their controls, the arrow
// that points at missing input, inversions, the progression's rows and their encoding, and the
// whole path of a user who enters a chord on the staff.
#include "screens/kvScreensRender.h"
#include "screens/kvToneEditFixtures.h"

#include "controls/uCtrlSkinBtnIcon.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/uVoiceEditable.h"
#include "screens/editors/frToneLibChordProgEdit.h"
#include "screens/editors/frToneLibraryChordEdit.h"
#include "screens/kvPixelContrast.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kvToneEditTest::tToneEditTest;
using enum tToneEditState;

class tChordEditFrameTest : public tToneEditTest
{
protected:
  void SetUp() override
  {
    tToneEditTest::SetUp();
    fHost.resize(560, 500);
    fHost.setStyleSheet(QStringLiteral("background: #1B2230;"));
    fFrame = tToneLibChordEditFrame::CheckCreate();
    fFrame->fOnEditStateChanged = [this](QObject*, tToneEditState aState) { fStates.push_back(aState); };
  }
  void TearDown() override
  {
    tToneLibChordEditFrame::FreeInstance();
    tToneEditTest::TearDown();
  }
  // Shows the definition as the window does: then the state of its tab.
  void Show(tToneDefinitionList& aList, int aID, tToneEditState aState)
  {
    fFrame->ShowIt(&fHost, &aList, aID);
    fFrame->SetEditState(aState);
  }
  // A click on a tone of the edit voice's staff as the manager hears it from the staff.
  void EnterTone(int aTone)
  {
    tMngrUntimedChordEdit& mngr = *fFrame->VMToneLibraryEdit()->Manager();
    mngr.SetHoverTone(aTone);
    mngr.HoverTone()->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
    mngr.SetDragState(tDragState::dsHover);
    mngr.DoInstrumentMouseDown(fFrame->Staff, mngr.HoverTone(), false);
    mngr.DoInstrumentMouseUp(fFrame->Staff, mngr.HoverTone(), false);
  }
  // Edit pressed, then one click on the staff's treble stave aX right of the row's start for each
  // of aSteps (diatonic steps below F5), as the user clicks.
  void ClickStavesTones(int aX, const std::vector<int>& aSteps)
  {
    QTest::mouseClick(fFrame->Button_Edit, Qt::LeftButton);
    ASSERT_EQ(fFrame->EditState(), tesEditBegin);
    tInstStaff& staff = *fFrame->Staff;
    kvToneEditTest::Recalculate(staff);
    const tSheetParams& sheet = fFrame->VMToneLibraryEdit()->VoiceList()->SheetParams();
    const int x = sheet.Staves().Items(0)->RowRects[0].Left + aX;
    for (int steps : aSteps) {
      kvToneEditTest::ClickStaff(staff, x, kvToneEditTest::TrebleY(staff, sheet, steps));
      kvToneEditTest::Recalculate(staff);
    }
  }
  // The widgets' own visibility (the host is not shown).
  static bool Shown(const QWidget* aWidget) { return !aWidget->isHidden(); }

  QWidget fHost;
  tToneLibChordEditFrame* fFrame = nullptr;
  std::vector<tToneEditState> fStates;
};

TEST_F(tChordEditFrameTest, AFactoryChordCannotBeEdited)
{
  Show(fChords, 0, tesReadOnly);
  EXPECT_FALSE(Shown(fFrame->Button_Edit));
  EXPECT_FALSE(Shown(fFrame->Button_Save));
  EXPECT_FALSE(Shown(fFrame->Button_Cancel));
  EXPECT_TRUE(Shown(fFrame->Label_Name));
  EXPECT_EQ(fFrame->Label_Name->text(), fChords.GetDefinedByIDStatic(0).NamePlainText());
  EXPECT_TRUE(fFrame->VMToneLibraryEdit()->Manager()->IsReadOnly());
  EXPECT_EQ(fFrame->VMToneLibraryEdit()->EditVoice()->Count(), 3);
  EXPECT_EQ(fStates, (std::vector<tToneEditState>{tesReadOnly}));
  EXPECT_EQ(fFrame->Rectangle_Main->parentWidget(), &fHost);
}

// The arrow at missing input is drawn from the program's own vector symbol, never from a glyph
// the machine's fonts may lack: a solid arrow pointing left, then the question mark, in red.
TEST_F(tChordEditFrameTest, TheArrowIsDrawnFromTheProgramsSymbols)
{
  QLabel* label = fFrame->Label_RedArrow;
  EXPECT_EQ(label->text(), QStringLiteral("\U0001F844 ?"));
  EXPECT_EQ(label->pos(), QPoint(250, 28));
  const QImage image = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  auto red = [&](int aX, int aY) {
    const QRgb p = image.pixel(aX, aY);
    return qAlpha(p) > 128 && qRed(p) > 160 && qGreen(p) < 100 && qBlue(p) < 100;
  };
  // Red pixels per column; the arrow is the first run of columns holding red, the question mark
  // the next one.
  std::vector<int> counts(size_t(image.width()), 0);
  int top = image.height();
  int bottom = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (red(x, y))
        ++counts[size_t(x)];
  int first = 0;
  while (first < image.width() && counts[size_t(first)] == 0)
    ++first;
  int last = first;
  while (last + 1 < image.width() && counts[size_t(last + 1)] > 0)
    ++last;
  ASSERT_LT(first, image.width());
  int mark = last + 1;
  while (mark < image.width() && counts[size_t(mark)] == 0)
    ++mark;
  EXPECT_LT(mark, image.width()) << "no question mark after the arrow";
  int filled = 0;
  for (int x = first; x <= last; ++x)
    for (int y = 0; y < image.height(); ++y)
      if (red(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++filled;
      }
  const int width = last - first + 1;
  const int height = bottom - top + 1;
  const int head = int(std::max_element(counts.begin() + first, counts.begin() + last + 1) - counts.begin());
  // Longer than high, the head (its tallest column) in the left half, a shaft thinner than the
  // head, and solid.
  EXPECT_GT(width, height);
  EXPECT_GE(height, 20);
  EXPECT_LT(head - first, width / 2);
  EXPECT_LT(counts[size_t(last - 2)], counts[size_t(head)] / 2);
  EXPECT_GT(double(filled) / (width * height), 0.35) << filled << " of " << width << " x " << height;
}

// The arrow points at the name (48 - 20) or at the staff (96 + 50); typing or a note hides it.
TEST_F(tChordEditFrameTest, TheArrowPointsAtMissingInput)
{
  tChordDefinitionDynamic* chord = fChords.NewCustomItem();
  Show(fChords, chord->ChordID(), tesEditBegin);
  EXPECT_TRUE(Shown(fFrame->Edit_Name));
  EXPECT_TRUE(Shown(fFrame->Label_NameHeading));
  EXPECT_FALSE(Shown(fFrame->Label_Name));
  EnterTone(60);
  EnterTone(64);
  ASSERT_EQ(fFrame->VMToneLibraryEdit()->EditVoice()->Count(), 2);
  fFrame->Button_Save->click();
  EXPECT_EQ(fFrame->EditState(), tesEditBegin);
  EXPECT_TRUE(Shown(fFrame->Label_RedArrow));
  EXPECT_EQ(fFrame->Label_RedArrow->y(), 28);
  kvScreensTest::SaveRenderScaled(fFrame->Rectangle_Main, QStringLiteral("ToneLibChordEdit_ArrowAtTheName"));
  QTest::keyClick(fFrame->Edit_Name, Qt::Key_T);
  EXPECT_FALSE(Shown(fFrame->Label_RedArrow));

  tChordDefinitionDynamic* scale = fScales.NewCustomItem();
  Show(fScales, scale->ChordID(), tesEditBegin);
  fFrame->Edit_Name->setText(QStringLiteral("Mine"));
  fFrame->Button_Save->click();
  EXPECT_TRUE(Shown(fFrame->Label_RedArrow));
  EXPECT_EQ(fFrame->Label_RedArrow->y(), 146);
  EnterTone(62);
  EXPECT_FALSE(Shown(fFrame->Label_RedArrow));
  fFrame->Button_Save->click();
  EXPECT_EQ(fFrame->EditState(), tesEditSaved);
  EXPECT_EQ(scale->Name(), QStringLiteral("Mine"));
  EXPECT_EQ(scale->TonesCount(), 1);
}

TEST_F(tChordEditFrameTest, SavingCancellingAndClosing)
{
  tChordDefinitionDynamic* chord = AddCustom(fChords, {60, 64, 67}, QStringLiteral("Triad"));
  Show(fChords, chord->ChordID(), tesEditAllowed);
  EXPECT_TRUE(Shown(fFrame->Button_Edit));
  fFrame->Button_Edit->click();
  EXPECT_EQ(fFrame->EditState(), tesEditBegin);
  EXPECT_FALSE(Shown(fFrame->Button_Edit));
  EXPECT_TRUE(Shown(fFrame->Button_Save));
  EXPECT_FALSE(fFrame->VMToneLibraryEdit()->Manager()->IsReadOnly());
  // Unchanged: saved as cancelled.
  fFrame->Button_Save->click();
  EXPECT_EQ(fFrame->EditState(), tesEditCancelled);
  EXPECT_FALSE(fChords.IsChanged());
  // Cancel puts the stored notes back.
  fFrame->Button_Edit->click();
  EnterTone(72);
  ASSERT_EQ(fFrame->VMToneLibraryEdit()->EditVoice()->Count(), 4);
  fFrame->Button_Cancel->click();
  EXPECT_EQ(fFrame->EditState(), tesEditCancelled);
  EXPECT_EQ(fFrame->VMToneLibraryEdit()->EditVoice()->Count(), 3);
  EXPECT_EQ(chord->TonesCount(), 3);

  // Closing during the first edit of a new chord.
  struct tCase
  {
    std::vector<int> Tones;
    const char* Name;
    bool MayClose;
    tToneEditState State;
  };
  const tCase cases[] = {
      {{60, 63}, "", false, tesEditBegin},            // notes without a name: the arrow, stay
      {{60, 63}, "Minor third", true, tesEditSaved},  // notes and a name: saved
      {{}, "", true, tesEditCancelled},               // no notes: cancelled
  };
  for (const tCase& c : cases) {
    tChordDefinitionDynamic* added = fChords.NewCustomItem();
    Show(fChords, added->ChordID(), tesEditBegin);
    for (int tone : c.Tones)
      EnterTone(tone);
    fFrame->Edit_Name->setText(QString::fromUtf8(c.Name));
    EXPECT_EQ(fFrame->CloseRequest(), c.MayClose) << c.Name;
    EXPECT_EQ(fFrame->EditState(), c.State) << c.Name;
    EXPECT_EQ(Shown(fFrame->Label_RedArrow), !c.MayClose) << c.Name;
  }
}

TEST_F(tChordEditFrameTest, EditingAnInversion)
{
  tChordDefinitionDynamic* inversion = fInversions.NewCustomItem();
  Show(fInversions, inversion->ChordID(), tesEditAllowed);
  EXPECT_EQ(fFrame->ComboBox_BaseChord->count(), cPredefinedChordCount);
  EXPECT_EQ(fFrame->ComboBox_BaseChord->currentIndex(), 0);  // a new inversion: the first base chord
  EXPECT_FALSE(Shown(fFrame->ComboBox_BaseChord));
  EXPECT_FALSE(Shown(fFrame->ComboBox_Inversion));  // not while read-only

  fFrame->Button_Edit->click();
  EXPECT_TRUE(Shown(fFrame->ComboBox_BaseChord));
  EXPECT_FALSE(Shown(fFrame->Edit_Name));
  EXPECT_TRUE(Shown(fFrame->ComboBox_Inversion));
  EXPECT_EQ(fFrame->ComboBox_Inversion->count(), 3);
  EXPECT_TRUE(fFrame->VMToneLibraryEdit()->Manager()->IsReadOnly());  // built from lists only
  fFrame->ComboBox_Inversion->setCurrentIndex(1);
  EXPECT_EQ(fFrame->VMToneLibraryEdit()->EditVoice()->Items(0)->GetTone(), 64);
  // An augmented triad has no inversions to choose.
  fFrame->ComboBox_BaseChord->setCurrentIndex(4);
  EXPECT_FALSE(Shown(fFrame->ComboBox_Inversion));
  EXPECT_FALSE(Shown(fFrame->Label_InversionHeading));
  fFrame->ComboBox_BaseChord->setCurrentIndex(7);
  EXPECT_TRUE(Shown(fFrame->ComboBox_Inversion));
  EXPECT_EQ(fFrame->ComboBox_Inversion->count(), 4);
  fFrame->ComboBox_Inversion->setCurrentIndex(3);
  fFrame->Button_Save->click();
  EXPECT_EQ(fFrame->EditState(), tesEditSaved);
  EXPECT_EQ(inversion->BaseChordID(), 7);
  EXPECT_EQ(inversion->BaseChordInversion(), 3);

  // Shown again, the stored base chord and inversion are selected.
  Show(fInversions, inversion->ChordID(), tesEditBegin);
  EXPECT_EQ(fFrame->ComboBox_BaseChord->currentData().toInt(), 7);
  EXPECT_EQ(fFrame->ComboBox_Inversion->currentIndex(), 3);
  EXPECT_EQ(fFrame->VMToneLibraryEdit()->EditVoice()->Items(0)->GetTone(), 70);
}

// The user's path: Edit, C4, E4 and G4 clicked on the staff, a name typed, Save, Play.
TEST_F(tChordEditFrameTest, EndToEndAChordEnteredOnTheStaff)
{
  auto english = kvScreensTest::EnglishLines({12, 93, 310, 315, 320, 1502});
  AddCustom(fChords, {60, 62}, QStringLiteral("Second"));
  tChordDefinitionDynamic* chord = fChords.NewCustomItem();
  fChords.SetIsChanged(false);
  Show(fChords, chord->ChordID(), tesEditAllowed);
  fHost.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fHost));
  ClickStavesTones(260, {10, 8, 6});  // C4, E4, G4: 10, 8 and 6 diatonic steps below F5
  if (HasFatalFailure())
    return;
  tInstStaff& staff = *fFrame->Staff;
  const tVoiceEdit* voice = fFrame->VMToneLibraryEdit()->EditVoice();
  ASSERT_EQ(voice->Count(), 3);
  QTest::keyClicks(fFrame->Edit_Name, QStringLiteral("Triad"));
  QTest::mouseClick(fFrame->Button_Save, Qt::LeftButton);
  EXPECT_EQ(fStates.back(), tesEditSaved);
  EXPECT_TRUE(fChords.IsChanged());
  ASSERT_EQ(chord->TonesCount(), 3);
  EXPECT_EQ(chord->Tones[0].Tone, 60);
  EXPECT_EQ(chord->Tones[1].Tone, 64);
  EXPECT_EQ(chord->Tones[2].Tone, 67);
  EXPECT_EQ(chord->Name(), QStringLiteral("Triad"));
  EXPECT_EQ(fFrame->Label_Name->text(), QStringLiteral("Triad"));

  PlayedKeys();
  fFrame->SkinButton_Play->OnClick();
  std::vector<int> keys = PlayedKeys();
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{60, 64, 67}));

  // One block chord: the three heads stand one above the other.
  kvToneEditTest::Recalculate(staff);
  EXPECT_EQ(voice->Items(0)->XPos(), voice->Items(1)->XPos());
  EXPECT_EQ(voice->Items(0)->XPos(), voice->Items(2)->XPos());
  EXPECT_GT(voice->Items(0)->YPos(), voice->Items(2)->YPos());
  staff.SetCalcNeeded(tCalcNeeded::cnAll);  // painting lays out again and repaints
  kvScreensTest::SaveRenderScaled(fFrame->Rectangle_Main, QStringLiteral("ToneLibChordEdit_Triad"));

  // The scale view for a look.
  tChordDefinitionDynamic* scale = AddCustom(fScales, {60, 62, 64, 65, 67, 69, 71, 72}, QStringLiteral("Major"));
  Show(fScales, scale->ChordID(), tesEditBegin);
  staff.SetCalcNeeded(tCalcNeeded::cnAll);
  kvScreensTest::SaveRenderScaled(fFrame->Rectangle_Main, QStringLiteral("ToneLibChordEdit_ScaleEditing"));
  fHost.hide();
}

// A scale or a chord is a set of tones: clicked on the staff in any order, new or added to a
// stored one, it is saved, stored, shown again and played in pitch order.
TEST_F(tChordEditFrameTest, TonesClickedInAnyOrderAreSavedInPitchOrder)
{
  auto english = kvScreensTest::EnglishLines({12, 93, 310, 315, 320, 321, 1502});
  // Diatonic steps below F5 on the treble stave.
  constexpr int cB4 = 4, cG4 = 6, cE4 = 8, cD4 = 9, cC4 = 10;
  struct tCase
  {
    const char* What;
    bool Scale;
    std::vector<int> Stored;  // empty: a new definition
    std::vector<int> Clicks;
    std::vector<int> Saved;
  };
  const tCase cases[] = {
      {"new scale", true, {}, {cG4, cC4, cE4, cB4}, {60, 64, 67, 71}},
      {"stored scale, a tone added inside", true, {60, 64, 67}, {cD4}, {60, 62, 64, 67}},
      {"new chord", false, {}, {cG4, cC4, cE4}, {60, 64, 67}},
      {"stored chord, a tone added inside", false, {60, 64, 67}, {cD4}, {60, 62, 64, 67}},
  };
  fHost.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fHost));
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    tToneDefinitionList& list = c.Scale ? static_cast<tToneDefinitionList&>(fScales) : fChords;
    tChordDefinitionDynamic* item = nullptr;
    if (c.Stored.empty()) {
      item = list.NewCustomItem();
    } else {
      item = list.NewCustomItem();
      item->SetTonesCount(int(c.Stored.size()));
      for (size_t i = 0; i < c.Stored.size(); ++i)
        item->Tones[i].Tone = int8_t(c.Stored[i]);
      item->SetName(QStringLiteral("Stored"));
    }
    list.SetIsChanged(false);
    Show(list, item->ChordID(), tesEditAllowed);
    // Away from where the test before clicked last: a press there at once would be taken for
    // the second press of a double click.
    ClickStavesTones(200, c.Clicks);
    if (HasFatalFailure())
      return;
    tInstStaff& staff = *fFrame->Staff;
    const auto voiceTones = [&] {
      std::vector<int> tones;
      const tVoiceEdit* voice = fFrame->VMToneLibraryEdit()->EditVoice();
      for (int i = 0; i < voice->Count(); ++i)
        tones.push_back(voice->Items(i)->GetTone());
      return tones;
    };
    ASSERT_EQ(voiceTones().size(), c.Saved.size());
    EXPECT_EQ(voiceTones(), c.Saved);
    if (!c.Scale) {
      // One block chord: the heads stand one above the other.
      const tVoiceEdit* voice = fFrame->VMToneLibraryEdit()->EditVoice();
      for (int i = 1; i < voice->Count(); ++i)
        EXPECT_EQ(voice->Items(i)->XPos(), voice->Items(0)->XPos()) << voice->Items(i)->GetTone();
      if (!c.Stored.empty()) {
        staff.SetCalcNeeded(tCalcNeeded::cnAll);
        kvScreensTest::SaveRenderScaled(fFrame->Rectangle_Main, QStringLiteral("ToneLibChordEdit_ToneAddedToAChord"));
      }
    }
    fFrame->Edit_Name->clear();
    QTest::keyClicks(fFrame->Edit_Name, QStringLiteral("Mine"));
    QTest::mouseClick(fFrame->Button_Save, Qt::LeftButton);
    ASSERT_EQ(fStates.back(), tesEditSaved);

    std::vector<int> saved;
    for (const tBasicNote& tone : item->Tones)
      saved.push_back(tone.Tone);
    EXPECT_EQ(saved, c.Saved);

    // The list record as it goes into the library file. This item's record comes last: its
    // tones, four bytes each with the tone first, stand before its name (a u16 byte count and
    // the UTF-8 bytes of "Mine").
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    list.SaveToStream(buffer, tLessonVersion::lv71);
    const qsizetype tonesAt = bytes.size() - (2 + 4) - 4 * qsizetype(c.Saved.size());
    std::vector<int> written;
    for (size_t i = 0; i < c.Saved.size(); ++i)
      written.push_back(int(int8_t(bytes[tonesAt + 4 * qsizetype(i)])));
    EXPECT_EQ(written, c.Saved);

    // Shown again, the staff reads it back in that order.
    Show(list, item->ChordID(), tesEditAllowed);
    EXPECT_EQ(voiceTones(), c.Saved);

    // A scale sounds its tones one after the other, upwards.
    if (c.Scale) {
      PlayedKeys();
      fFrame->SkinButton_Play->OnClick();
      std::vector<int> keys = PlayedKeys();
      keys.resize(std::min(keys.size(), c.Saved.size()));
      EXPECT_EQ(keys, c.Saved);
    }
  }
  fHost.hide();
}

// ---------------------------------------------------------------------------------------------
// Progressions

class tChordProgEditFrameTest : public tToneEditTest
{
protected:
  void SetUp() override
  {
    tToneEditTest::SetUp();
    fFrame = tToneLibChordProgEditFrame::CheckCreate();
    fFrame->fOnEditStateChanged = [this](QObject*, tToneEditState aState) { fStates.push_back(aState); };
  }
  void TearDown() override
  {
    tToneLibChordProgEditFrame::FreeInstance();
    tToneEditTest::TearDown();
  }
  tChordDefinitionDynamic* AddProgression(std::initializer_list<std::pair<int, tChordQuality>> aChords)
  {
    tChordDefinitionDynamic* item = fProgressions.NewCustomItem();
    item->SetTonesCount(int(aChords.size()));
    int i = 0;
    for (const auto& [step, quality] : aChords)
      item->Tones[size_t(i++)] = tToneLibChordProgEditFrame::EncodeChord(step, Ord(quality) - 1);
    item->AutoCalcName();
    fProgressions.SetIsChanged(false);
    return item;
  }
  const tToneLibChordProgEditFrame::tStepEditRow& Row(int aNumber) const
  {
    return fFrame->StepEditComponentList()[size_t(aNumber - 1)];
  }

  QWidget fHost;
  tToneLibChordProgEditFrame* fFrame = nullptr;
  std::vector<tToneEditState> fStates;
};

TEST_F(tChordProgEditFrameTest, RowsListsAndEncoding)
{
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(Row(k).ChordNumber->text(), QString::number(k) + u':');
  EXPECT_EQ(Row(1).Step->count(), 12);
  EXPECT_EQ(Row(8).Step->itemText(8), QStringLiteral("\u266DVI"));
  EXPECT_EQ(Row(1).Quality->count(), 20);
  EXPECT_EQ(Row(5).Quality->count(), 20);
  EXPECT_EQ(Row(1).Quality->itemText(0), gPredefinedTones().Chords[0].NamePlainText());
  EXPECT_EQ(Row(1).Quality->itemText(1), gPredefinedTones().Chords[1].NamePlainText());

  struct tCase
  {
    int Step;
    int Quality;
    int Tone;
    int Accidental;
    tChordQuality Stored;
  };
  const tCase cases[] = {
      {8, 0, 68, 1, tChordQuality::cqMaj},  // bVI
      {0, 1, 60, 0, tChordQuality::cqMi},   // I
      {7, 6, 67, 0, tChordQuality::cq7},    // V7
      {10, 19, 70, 1, tChordQuality::cq9},  // bVII9
  };
  for (const tCase& c : cases) {
    const tBasicNote chord = tToneLibChordProgEditFrame::EncodeChord(c.Step, c.Quality);
    EXPECT_EQ(chord.Tone, c.Tone);
    EXPECT_EQ(chord.Accidental, c.Accidental);
    EXPECT_EQ(chord.Alteration, 0);
    EXPECT_EQ(chord.ChordQuality, c.Stored);
  }
}

// Read-only (not editing) the chord lists are disabled, and their chosen chords must still read
// on their faces: contrast at least 4.5 : 1 on the grabbed pixels.
TEST_F(tChordProgEditFrameTest, ReadOnlyListsStillRead)
{
  using enum tChordQuality;
  tChordDefinitionDynamic* progression = AddProgression({{7, cqMaj}, {0, cqMaj}});
  fFrame->ShowIt(&fHost, &fProgressions, progression->ChordID());
  fFrame->SetEditState(tesEditAllowed);
  fHost.resize(600, 500);
  fHost.show();
  for (QWidget* box : std::initializer_list<QWidget*>{Row(1).Step, Row(1).Quality, fFrame->SpinBox_ChordCount}) {
    ASSERT_FALSE(box->isEnabled());
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The text part: left of the drop-down arrow or the spin buttons.
    const QRect text(2, 2, box->width() - 24, box->height() - 4);
    const QColor face = kvScreensTest::DominantColor(image, text);
    EXPECT_GE(kvScreensTest::MaxContrast(image, text, face), 4.5) << box->objectName().toStdString();
  }
  fHost.hide();
}

TEST_F(tChordProgEditFrameTest, EditingAProgression)
{
  using enum tChordQuality;
  tChordDefinitionDynamic* progression = AddProgression({{0, cqMaj}, {5, cqMaj}, {7, cq7}, {0, cqMaj}});
  fFrame->ShowIt(&fHost, &fProgressions, progression->ChordID());
  fFrame->SetEditState(tesEditAllowed);
  EXPECT_EQ(fFrame->SpinBox_ChordCount->value(), 4);
  EXPECT_EQ(Row(3).Step->currentIndex(), 7);
  EXPECT_EQ(Row(3).Quality->currentIndex(), 6);
  EXPECT_FALSE(fFrame->SpinBox_ChordCount->isEnabled());
  EXPECT_FALSE(Row(2).Quality->isEnabled());
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(Row(k).Step->y(), 136 + 36 * (k - 1));
    EXPECT_EQ(!Row(k).Step->isHidden(), k <= 4) << k;
  }

  fFrame->Button_Edit->click();
  EXPECT_TRUE(fFrame->SpinBox_ChordCount->isEnabled());
  EXPECT_TRUE(Row(8).Step->isEnabled());
  EXPECT_TRUE(fFrame->Button_Edit->isHidden());
  Row(1).Step->setCurrentIndex(8);  // bVI major
  const tChordDefinitionDynamic* edited = fFrame->VMToneLibraryEdit()->EditedToneDefinition();
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->Tones[0].Tone, 68);
  EXPECT_EQ(edited->Tones[0].Accidental, 1);
  EXPECT_EQ(edited->Tones[0].Alteration, 0);
  EXPECT_EQ(edited->Tones[0].ChordQuality, cqMaj);
  fFrame->SpinBox_ChordCount->setValue(2);
  EXPECT_TRUE(Row(3).Step->isHidden());
  EXPECT_TRUE(Row(4).Quality->isHidden());
  EXPECT_EQ(edited->TonesCount(), 2);
  EXPECT_EQ(fFrame->Label_NameHeading->text(), FlatSignsForDisplay(edited->NamePlainText()));
  EXPECT_NE(fFrame->Label_NameHeading->text(), progression->NamePlainText());

  // Cancel restores steps, qualities and count.
  fFrame->Button_Cancel->click();
  EXPECT_EQ(fFrame->EditState(), tesEditCancelled);
  EXPECT_EQ(fFrame->SpinBox_ChordCount->value(), 4);
  EXPECT_EQ(Row(1).Step->currentIndex(), 0);
  EXPECT_FALSE(Row(4).Step->isHidden());
  EXPECT_EQ(progression->TonesCount(), 4);
  EXPECT_EQ(fFrame->Label_NameHeading->text(), progression->NamePlainText());

  // A change saved.
  fFrame->Button_Edit->click();
  Row(4).Quality->setCurrentIndex(1);
  fFrame->Button_Save->click();
  EXPECT_EQ(fFrame->EditState(), tesEditSaved);
  EXPECT_EQ(progression->Tones[3].ChordQuality, cqMi);
  EXPECT_TRUE(fProgressions.IsChanged());
  EXPECT_EQ(fStates,
            (std::vector<tToneEditState>{tesEditAllowed, tesEditBegin, tesEditCancelled, tesEditBegin, tesEditSaved}));
  // For a look, with the English texts of the quality lists.
  std::initializer_list<int> lines = {12,   93,   315,  396,  3600, 3602, 3604, 3606, 3607, 3608, 3610, 3612,
                                      3614, 3616, 3618, 3620, 3622, 3624, 3626, 3628, 3630, 3640, 3642, 3644};
  auto english = kvScreensTest::EnglishLines(lines);
  tPredefinedTones& predefined = gPredefinedTones();
  const QString major = predefined.Chords[0].Name;
  const QString minor = predefined.Chords[1].Name;
  predefined.Chords[0].Name = QStringLiteral("Major");
  predefined.Chords[1].Name = QStringLiteral("Minor");
  tToneLibChordProgEditFrame::FreeInstance();
  fFrame = tToneLibChordProgEditFrame::CheckCreate();
  predefined.Chords[0].Name = major;
  predefined.Chords[1].Name = minor;
  fFrame->ShowIt(&fHost, &fProgressions, progression->ChordID());
  fFrame->SetEditState(tesEditBegin);
  kvScreensTest::SaveRenderScaled(fFrame->Rectangle_Main, QStringLiteral("ToneLibChordProgEdit_Editing"));
}

// A new progression saved untouched ends cancelled (the window then removes it); one of more
// than eight chords shows eight and offers no Edit.
TEST_F(tChordProgEditFrameTest, NewAndOverlongProgressions)
{
  tChordDefinitionDynamic* added = fProgressions.NewCustomItem();
  fProgressions.SetIsChanged(false);
  fFrame->ShowIt(&fHost, &fProgressions, added->ChordID());
  fFrame->SetEditState(tesEditBegin);
  EXPECT_EQ(Row(1).Step->currentText(), QStringLiteral("I"));
  EXPECT_EQ(Row(1).Quality->currentIndex(), 0);
  fFrame->Button_Save->click();
  EXPECT_EQ(fFrame->EditState(), tesEditCancelled);
  EXPECT_FALSE(fProgressions.IsChanged());

  using enum tChordQuality;
  tChordDefinitionDynamic* longOne = AddProgression({{0, cqMaj},
                                                     {2, cqMi},
                                                     {4, cqMi},
                                                     {5, cqMaj},
                                                     {7, cq7},
                                                     {9, cqMi},
                                                     {11, cqMb5},
                                                     {0, cqMaj},
                                                     {7, cq7},
                                                     {0, cqMaj}});
  fFrame->ShowIt(&fHost, &fProgressions, longOne->ChordID());
  fFrame->SetEditState(tesEditAllowed);
  EXPECT_EQ(fFrame->SpinBox_ChordCount->value(), 8);
  EXPECT_FALSE(Row(8).Step->isHidden());
  EXPECT_EQ(Row(8).Step->currentIndex(), 0);
  EXPECT_TRUE(fFrame->Button_Edit->isHidden());
  EXPECT_EQ(longOne->TonesCount(), 10);
}

}  // namespace
