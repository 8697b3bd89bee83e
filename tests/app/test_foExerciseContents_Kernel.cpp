// The exercise screen with the kernel behind it: the manager each exercise wants, the visible
// elements from the permissions, the clap sound's latency rule, the microphone wizard, the artwork
// from the program's assets, and one interval question answered by a click.

#include "kernel/kvKernelTestEnv.h"

#include "app/foExerciseContents.h"
#include "app/uExerciseScreenArtwork.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlImitationBars.h"
#include "controls/uCtrlMicrophone.h"
#include "controls/uCtrlQuestionProgress.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcChords.h"
#include "foundation/uAssetContainer.h"
#include "glyphs/uTruetype.h"
#include "foundation/uOSCommon_Text.h"
#include "input/uInstButtons.h"
#include "input/uInstExternal.h"
#include "input/uInstGuitar.h"
#include "input/uInstNoteNames.h"
#include "input/uInstPiano.h"
#include "input/uInstSolfege.h"
#include "input/uMngr.h"
#include "input/uVMNoteToolbar.h"
#include "notation/uInstStaff.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "support/kvAtDoubleScale.h"
#include "support/kvOwnCourse.h"
#include "support/kvPaintedPixels.h"
#include "kernel/uWordsShown.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "users/uUserPreferences.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <optional>
#include <set>

namespace {

using namespace kvKernelTest;
using enum tExerciseID;
using enum tVisibleElement;
using enum tControlledSetting;
using kvPaintedPixels::PaintedPixelCentres;

class tExerciseScreenKernelTest : public tKernelTest
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    tKernelTest::SetUp();
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    // The login user's settings and preferences reach the exercises and the screen.
    fKernel->LoadUserSettings();
    fForm = std::make_unique<tExerciseContentsForm>();
  }
  void TearDown() override
  {
    fForm.reset();
    gAssetContainer.reset();
    // The screen chose the notation font after the login.
    SelectStaffTruetypeStyle(tTTFStyle::ttNone);
    tKernelTest::TearDown();
  }
  // The program's assets from the bundle beside the test, and a screen made with them.
  void RecreateWithAssets()
  {
    fForm.reset();
    gAssetContainer = std::make_unique<tAssetContainer>();
    QString report;
    ASSERT_TRUE(gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources.dat"),
                                              tAssetFlag::afGeneric, report))
        << report.toStdString();
    fForm = std::make_unique<tExerciseContentsForm>();
  }
  void Select(tExerciseID aKind, bool aActivate)
  {
    fKernel->SetMode(Ord(aKind), false, aActivate);
    ASSERT_EQ(Exercises().SelectedIndex(), Ord(aKind));
  }
  void Check(tControlledSetting aSetting, bool aValue)
  {
    Exercises().Selected()->ControlSettings().SetTempChecked(aSetting, aValue ? tTriStateBoolean::tsbTrue
                                                                              : tTriStateBoolean::tsbFalse);
  }
  tExGuiState& State() const { return Exercises().Selected()->GUIState(); }
  // Exercise kind aKind selected and active in a course of one lesson of it, on the screen.
  void RunKindInOwnCourse(int aKind)
  {
    const kvOwnCourse::tBegun begun = kvOwnCourse::BeginInOwnCourse(
        *fKernel, Mode(), EnumFromOrd<tExerciseID>(aKind), fRoot->FilePath(QStringLiteral("kind%1.tut").arg(aKind)));
    ASSERT_EQ(begun, kvOwnCourse::tBegun::Begun) << kvOwnCourse::BegunText(begun);
    fForm->UpdateWorkareaGUI();
  }

  std::unique_ptr<tExerciseContentsForm> fForm;
};

// The face of a control button as it paints it (its solid pixels), in aOwner's coordinates.
QRectF FaceOf(QWidget* aButton, QWidget* aOwner)
{
  const double ratio = aButton->devicePixelRatioF();
  QRectF face;
  for (const QPointF& p : PaintedPixelCentres(aButton, aOwner, 128))
    face |= QRectF(p - QPointF(0.5, 0.5) / ratio, QSizeF(1, 1) / ratio);
  return face;
}

// The "Start here" arrow ends at a control button: its tip (the lowest of its solid ink) over the
// button's face, stopping a small gap short of it (it ran 9 px into New question, onto its "?").
constexpr double cMostGapAboveFace = 6;
testing::AssertionResult EndsAtButton(const std::vector<QPointF>& aArrowInk, QWidget* aButton, QWidget* aOwner)
{
  if (aArrowInk.empty())
    return testing::AssertionFailure() << "no arrow";
  const QPointF tip =
      *std::max_element(aArrowInk.begin(), aArrowInk.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
  const QRectF face = FaceOf(aButton, aOwner);
  if (face.isEmpty())
    return testing::AssertionFailure() << "the button paints nothing";
  const bool over = tip.x() > face.left() && tip.x() < face.right();
  const double above = face.top() - tip.y();
  if (over && above > 0 && above <= cMostGapAboveFace)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "tip " << tip.x() << "," << tip.y() << ", face " << face.x() << "," << face.y()
                                     << " " << face.width() << "x" << face.height();
}

// Every manager id connects its own manager to the instruments and the exercise; the multiple
// choice only for multiple-choice exercises; a chord progression also the chord-quality buttons,
// with the solfege keys' help; an exercise without a voice to edit gets no note tools.
TEST_F(tExerciseScreenKernelTest, EachExerciseGetsTheManagerItWants)
{
  tExerciseContentsForm& form = *fForm;
  std::set<tManagerID> seen;
  for (int i = 0; i < Exercises().Count(); ++i) {
    tExcBase* exercise = Exercises().GetItem(EnumFromOrd<tExerciseID>(i));
    if (!exercise || exercise->WantedManager() == tManagerID::mIdNotSet)
      continue;
    SCOPED_TRACE(i);
    form.VMNoteToolbar()->GetNoteToolAction(tNoteToolElement::nteQuarter)->setVisible(true);
    form.MultipleChoice->SetInstrumentManager(nullptr);
    form.ChordQuality->SetInstrumentManager(nullptr);
    form.SetActiveManager(exercise);

    tMngrBase* wanted = form.ManagerOfId(Ord(exercise->WantedManager()));
    ASSERT_NE(wanted, nullptr);
    seen.insert(exercise->WantedManager());
    EXPECT_EQ(exercise->InstrumentManager(), wanted);
    for (tInstBase* inst :
         std::initializer_list<tInstBase*>{form.Staff, form.AudioInput, form.MidiInput, form.Piano, form.Guitar,
                                           form.SolfegeKeyboard, form.InstToneNames, form.InstToneLadder})
      EXPECT_EQ(inst->InstrumentManager(), wanted) << inst->metaObject()->className();
    const bool multipleChoice = exercise->GetExerciseProperty(tExerciseProperty::epMultipleChoiceExercise);
    EXPECT_EQ(form.MultipleChoice->InstrumentManager(), multipleChoice ? wanted : nullptr);
    const bool chordProg = exercise->WantedManager() == tManagerID::mIdChordProg;
    EXPECT_EQ(form.ChordQuality->InstrumentManager(), chordProg ? wanted : nullptr);
    tHelpTopicData topic;
    EXPECT_EQ(topic.FromTagString(TagString(form.SolfegeKeyboard)) && topic.fProgStringID == 6704, chordProg)
        << TagString(form.SolfegeKeyboard).toStdString();
    if (dynamic_cast<tMngrEditVoice*>(wanted)) {
      EXPECT_EQ(static_cast<tMngrEditVoice*>(wanted)->VMNoteToolbar(), form.VMNoteToolbar());
    } else {
      for (int t = 0; t < EnumCount<tNoteToolElement>(); ++t)
        EXPECT_FALSE(form.VMNoteToolbar()->GetNoteToolAction(EnumFromOrd<tNoteToolElement>(t))->isVisible()) << t;
    }
  }
  EXPECT_EQ(seen.size(), 7u);

  // An exercise without a wanted manager is reported and connected to none.
  tWarnCatcher warnings;
  form.SetActiveManager(nullptr);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("aSenderExercise not tExcBase")));
}

// The chord-quality buttons show only for a chord progression answered on guitar, piano or
// solfege keys; the other elements follow their permissions, upper and lower instrument included.
TEST_F(tExerciseScreenKernelTest, VisibleElementsFollowThePermissions)
{
  struct tCase
  {
    tExerciseID Kind;
    std::vector<tControlledSetting> Checked;
    bool ChordQuality;
  };
  const tCase cases[] = {
      {excChordProg, {lsMultipleChoice}, false}, {excChordProg, {lsPiano}, true},
      {excChordProg, {lsGuitar}, true},          {excChordProg, {lsSolfege}, true},
      {excIntvalId, {lsPiano, lsGuitar}, false},
  };
  const tControlledSetting answers[] = {lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsStaff};
  fKernel->SetMode(0, true, true);
  for (const tCase& c : cases) {
    SCOPED_TRACE(Ord(c.Kind));
    Select(c.Kind, false);
    for (tControlledSetting setting : answers)
      Check(setting, std::find(c.Checked.begin(), c.Checked.end(), setting) != c.Checked.end());
    fForm->UpdateWorkareaGUI();
    EXPECT_EQ(State().VisibleElementsRaw.Contains(ewChordQuality), c.ChordQuality);
    EXPECT_EQ(State().VisibleElementsRaw.Contains(ewPiano),
              std::find(c.Checked.begin(), c.Checked.end(), lsPiano) != c.Checked.end());
    EXPECT_EQ(State().VisibleElementsRaw.Contains(ewMultipleChoice),
              std::find(c.Checked.begin(), c.Checked.end(), lsMultipleChoice) != c.Checked.end());
    EXPECT_FALSE(State().VisibleElementsRaw.Contains(ewStaff));
    EXPECT_EQ(fForm->ChordQuality->isHidden(), !c.ChordQuality);
  }
  // Upper and lower instrument: one element each, none for ewNone.
  tExControlSettings& settings = Exercises().Selected()->ControlSettings();
  settings.SetUpperInstrument(ewPiano);
  settings.SetLowerInstrument(ewNone);
  fForm->UpdateWorkareaGUI();
  EXPECT_EQ(State().UpperElementOrder, tVisibleElementList{ewPiano});
  EXPECT_TRUE(State().LowerElementOrder.empty());
}

// The clap pad is silent with a latency compensation above 50 ms; at 50 ms it follows the user's
// preference. Its own switch changes the preference.
TEST_F(tExerciseScreenKernelTest, ClapSoundFollowsThePreferenceUpTo50Milliseconds)
{
  tUserPreferences& preferences = User().Preferences();
  struct tCase
  {
    int Latency;
    bool Preference;
    bool Audible;
  };
  for (const tCase& c : {tCase{51, true, false}, tCase{50, true, true}, tCase{50, false, false}, tCase{0, true, true},
                         tCase{200, false, false}}) {
    fKernel->SetLatencyCompensate(c.Latency);
    ASSERT_EQ(fKernel->GetLatencyCompensate(), c.Latency);
    preferences.SetOption(tUserSettingBoolean::usbCtrlClapIsAudible, c.Preference);
    fForm->UpdateClapIsAudible();
    EXPECT_EQ(fForm->CtrlClap->ClapIsAudible(), c.Audible) << c.Latency << " " << c.Preference;
  }
  fForm->CtrlClap->SetClapIsAudible(true);
  EXPECT_TRUE(preferences.GetOption(tUserSettingBoolean::usbCtrlClapIsAudible));
  EXPECT_TRUE(fForm->MngrClap()->ClapIsAudible());
  fForm->CtrlClap->SetClapIsAudible(false);
  EXPECT_FALSE(preferences.GetOption(tUserSettingBoolean::usbCtrlClapIsAudible));
  EXPECT_FALSE(fForm->MngrClap()->ClapIsAudible());
}

// Switching the microphone on for an active exercise whose wizard has not succeeded shows the
// wizard and leaves recording and MIDI input alone; after success, recording and MIDI follow.
TEST_F(tExerciseScreenKernelTest, MicrophoneBeforeItsWizardShowsTheWizardOnly)
{
  int wizards = 0;
  fKernel->fOnShowMicWizard = [&](tSender, bool, bool, tMicWizardConfigMode) { ++wizards; };
  fKernel->SetMode(0, true, true);
  Select(excIntvalSing, true);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  ASSERT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedActive);
  fForm->SetMidiInputEnabled(false);
  Check(lsMidiIn, true);
  Check(lsWave, true);
  fForm->UpdateWorkareaGUI();
  EXPECT_EQ(wizards, 1);
  EXPECT_FALSE(gAudioInput->IsRecording());
  EXPECT_FALSE(fForm->MidiInputEnabled());

  fKernel->SetMicWizShownWithSuccessPitch(true);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  fForm->UpdateWorkareaGUI();
  EXPECT_EQ(wizards, 1);
  EXPECT_TRUE(gAudioInput->IsRecording());
  EXPECT_TRUE(fForm->MidiInputEnabled());
  EXPECT_TRUE(State().VisibleElementsRaw.Contains(ewMicrophone));
}

// The wiring of creation: tab handling, clap pad and clap manager, the microphone's level and
// recording permission, the profiles; the freed screen leaves no hook behind.
TEST_F(tExerciseScreenKernelTest, WiringIsInstalledAtCreationAndRemovedWithTheScreen)
{
  tExerciseContentsForm& form = *fForm;
  EXPECT_TRUE(bool(form.ControlButtons->OnTabAction()));
  EXPECT_TRUE(bool(form.CtrlClap->OnTabAction()));
  EXPECT_TRUE(bool(form.SolfegeKeyboard->OnTabAction));
  EXPECT_TRUE(bool(form.ChordQuality->OnTabAction));
  EXPECT_TRUE(bool(form.MultipleChoice->OnTabAction));
  EXPECT_TRUE(bool(form.Staff->OnFitFloatingBar));
  EXPECT_TRUE(bool(Exercises().ExSharedRes()->OnAssignManager));
  EXPECT_TRUE(bool(Exercises().OnExcGuiPropertyChanged()));
  ASSERT_TRUE(bool(gAudioInput->fOnPeakMeter1));
  EXPECT_TRUE(bool(OnAudioRecordingEnabled));

  // The clap manager's report moves the pad; the pad's own clap reaches the manager.
  form.MngrClap()->OnClapReceived()(true);
  EXPECT_TRUE(form.CtrlClap->ClapIsDown());
  form.MngrClap()->OnClapReceived()(false);
  EXPECT_FALSE(form.CtrlClap->ClapIsDown());
  // A sung tone lights the microphone.
  form.MngrPitch()->OnPitchSounding()(nullptr, true);
  EXPECT_TRUE(form.CtrlMicrophone->SoundIsOn());
  form.AudioInput->OnPitchSounding(nullptr, false);
  EXPECT_FALSE(form.CtrlMicrophone->SoundIsOn());

  if (gProfiles) {
    form.UpdateGUIfromProfiles();
    EXPECT_EQ(form.Piano->Profile(), gProfiles->Piano());
  }

  fForm.reset();
  EXPECT_FALSE(bool(Exercises().ExSharedRes()->OnAssignManager));
  EXPECT_FALSE(bool(Exercises().OnExcGuiPropertyChanged()));
  EXPECT_FALSE(bool(gAudioInput->fOnPeakMeter1));
  EXPECT_FALSE(bool(OnAudioRecordingEnabled));
  EXPECT_EQ(ExerciseScreen(), nullptr);
  // An exercise prepared now finds no screen to call.
  fKernel->SetMode(0, true, true);
  Select(excIntvalId, true);
}

// A click on the background claps in a clapping exercise while the clap pad shows; not in an
// exercise without clap input.
TEST_F(tExerciseScreenKernelTest, BackgroundClicksClapOnlyWhereClapsAreAnswers)
{
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  form.Layout_Main->setEnabled(true);
  form.Layout_Main->resize(1024, 600);
  fKernel->SetMode(0, true, true);
  Select(excRhythmImit, true);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  ASSERT_EQ(Exercises().Selected()->InstrumentManager(), form.MngrClap());
  QWidget* newQuestion = form.ControlButtons->Button(0);
  QTest::mouseClick(newQuestion, Qt::LeftButton, {}, newQuestion->rect().center());
  fPlayer->RunAll();
  int claps = 0;
  form.MngrClap()->SetOnClapReceived([&claps](bool aDown) { claps += aDown ? 1 : 0; });
  auto click = [&form] {
    QTest::mousePress(form.CtrlBackground, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(form.CtrlBackground, Qt::LeftButton, {}, QPoint(5, 5));
  };
  // The pad hidden: no clap.
  Check(lsClap, false);
  form.UpdateWorkareaGUI();
  ASSERT_FALSE(form.CtrlClap->isVisible());
  click();
  EXPECT_EQ(claps, 0);
  Check(lsClap, true);
  form.UpdateWorkareaGUI();
  click();
  EXPECT_EQ(claps, 1);
}

// Every picture of the screen comes from the program's assets, none is the placeholder.
TEST_F(tExerciseScreenKernelTest, ArtworkIsReadFromTheAssetsAtCreation)
{
  RecreateWithAssets();
  for (const char* id : cExerciseScreenAssetIds)
    EXPECT_NE(gAssetContainer->GetAsset(QLatin1String(id)), nullptr) << id;
  const QImage placeholder = gAssetContainer->GetBitmap(QStringLiteral("AID_NoSuchPicture"));
  auto expect = [&](const QImage& aImage, const char* aId) {
    EXPECT_FALSE(aImage.isNull()) << aId;
    EXPECT_NE(aImage, placeholder) << aId;
    EXPECT_EQ(aImage, gAssetContainer->GetBitmap(QLatin1String(aId))) << aId;
  };
  tExerciseContentsForm& form = *fForm;
  for (int kind = 0; kind < EnumCount<tCtrlBtnImageKind>(); ++kind)
    expect(form.ControlButtons->Image(EnumFromOrd<tCtrlBtnImageKind>(kind)), cCtrlBtnImageIds[size_t(kind)]);
  expect(form.CtrlClap->ImageClapDown(), cCtrlClapDownId);
  expect(form.CtrlClap->ImageClapUp(), cCtrlClapUpId);
  expect(form.CtrlImitationBars->ImageIconTonality(), cImitBarsIconTonalityId);
  expect(form.CtrlMicrophone->ImageActive(), cMicActiveId);
  expect(form.CtrlMicrophone->ImagePassiveSmall(), cMicPassiveSmallId);
  expect(form.CtrlMicrophone->ImageBackground(), cMicBackgroundId);
  expect(form.QuestionMark->Image(), cQuestionMarkId);
  expect(form.StaffImages->StaffBackground(), "AID_Staff_Background");
  expect(form.PianoImages->WhiteKey(), "AID_Piano_WhiteKey");
  EXPECT_EQ(form.Staff->Frames(), form.StaffImages);
  EXPECT_EQ(form.Piano->Frames(), form.PianoImages);
  EXPECT_EQ(form.Guitar->Frames(), form.GuitarImages);
}

// Every exercise kind, in a lesson as a course makes it, lays out every element it shows inside
// the screen, stacked without overlap: at the exercise area of the smallest window (1024 x 600,
// less the menu bar and the toolbar), of the default window (972 x 643) and of a larger one.
TEST_F(tExerciseScreenKernelTest, EveryKindFitsItsElementsFromTheSmallestWindowUp)
{
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  form.Layout_Main->setEnabled(true);
  fKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings*) { fForm->UpdateWorkareaGUI(); };
  for (int kind = 1; kind <= 14; ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_NO_FATAL_FAILURE(RunKindInOwnCourse(kind));
    for (const QSize size : {QSize(1024, 536), QSize(972, 579), QSize(1280, 736)}) {
      SCOPED_TRACE(size.height());
      form.resize(size);
      form.Layout_Main->resize(size);
      int bottom = 0;
      int stacked = 0;
      for (tVisibleElement element : form.ScreenElements().VisibleOrder()) {
        const QWidget* control = form.ScreenElements().FindElement(element)->ScreenControl();
        SCOPED_TRACE(Ord(element));
        EXPECT_GT(control->height(), 0);
        EXPECT_GE(control->y(), bottom) << "overlaps the element above";
        bottom = control->y() + control->height();
        ++stacked;
      }
      EXPECT_GE(stacked, 3);
      EXPECT_LE(bottom, size.height()) << "an element is cut by the screen's bottom";
    }
  }
}

// The interval exercise's Tab cycle: from the answer buttons to the control buttons and back, by
// the keyboard, both ways.
TEST_F(tExerciseScreenKernelTest, TabCyclesBetweenTheControlButtonsAndTheAnswerButtons)
{
  WriteIntervalCourse("lesson.tut", 1);
  fKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings*) { fForm->UpdateWorkareaGUI(); };
  fKernel->AfterLogin();
  fKernel->SetMode(Ord(excIntvalId), true, true);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.resize(1024, 536);
  form.show();
  QApplication::setActiveWindow(&form);
  form.Layout_Main->setEnabled(true);
  form.UpdateWorkareaGUI();
  QWidget* newQuestion = form.ControlButtons->Button(0);
  QTest::mouseClick(newQuestion, Qt::LeftButton, {}, newQuestion->rect().center());
  fPlayer->RunAll();

  auto inBar = [&form] { return form.focusWidget() && form.focusWidget()->parentWidget() == form.ControlButtons; };
  auto inAnswers = [&form] { return form.focusWidget() && form.MultipleChoice->isAncestorOf(form.focusWidget()); };
  // From the toolbar into the screen: the first tab stop in screen order.
  form.ScreenElements().DoMainTabAction(ewNone, true, -1);
  ASSERT_TRUE(inBar() || inAnswers());
  for (const bool forward : {true, false})
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const bool wasInBar = inBar();
      QTest::keyClick(form.focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
      EXPECT_EQ(inAnswers(), wasInBar) << "Tab moves between the two groups";
      EXPECT_EQ(inBar(), !wasInBar);
    }
}

// End to end: the kernel's interval identification, selected and active, at 1024 x 600; a click
// on the right answer is evaluated and the progress strip shows it.
TEST_F(tExerciseScreenKernelTest, AnIntervalQuestionAnsweredByAClick)
{
  RecreateWithAssets();
  WriteIntervalCourse("lesson.tut", 1);
  fKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings*) { fForm->UpdateWorkareaGUI(); };
  fKernel->AfterLogin();
  fKernel->SetMode(Ord(excIntvalId), true, true);
  auto* exercise = dynamic_cast<tExcIntervalId*>(Exercises().Selected());
  ASSERT_NE(exercise, nullptr);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  ASSERT_EQ(exercise->InstrumentManager(), fForm->MngrUntimedCursor());
  ASSERT_EQ(fForm->MultipleChoice->InstrumentManager(), fForm->MngrUntimedCursor());

  // The main window's part: the layout enabled and shown at 1024 x 600.
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.resize(1024, 600);
  form.show();
  form.Layout_Main->setEnabled(true);
  EXPECT_EQ(form.Layout_Main->geometry(), QRect(0, 0, 1024, 600));
  form.UpdateWorkareaGUI();

  // Stacked in the state's order, without overlap.
  const tVisibleElementList order = State().GetVisibleOrder(true);
  std::vector<QWidget*> stack;
  for (tVisibleElement element : order)
    if (tScreenElement* item = form.ScreenElements().FindElement(element))
      stack.push_back(item->ScreenControl());
  ASSERT_GE(stack.size(), 4u);
  EXPECT_NE(std::find(stack.begin(), stack.end(), form.Staff), stack.end());
  EXPECT_NE(std::find(stack.begin(), stack.end(), form.MultipleChoice), stack.end());
  int bottom = 0;
  for (QWidget* control : stack) {
    SCOPED_TRACE(control->metaObject()->className());
    EXPECT_TRUE(control->isVisible());
    EXPECT_GE(control->y(), bottom);
    EXPECT_GT(control->height(), 0);
    bottom = control->y() + control->height();
  }
  EXPECT_LE(bottom, 600);

  // A question: the first control button, then the player runs to the end.
  QWidget* newQuestion = form.ControlButtons->Button(0);
  ASSERT_TRUE(newQuestion->isVisible());
  QTest::mouseClick(newQuestion, Qt::LeftButton, {}, newQuestion->rect().center());
  ASSERT_EQ(exercise->Stats().QuestionsAsked, 1);
  fPlayer->RunAll();

  // The right answer's button.
  tCtrlSkinBtnMultipleChoice* right = nullptr;
  for (tCtrlSkinBtnFramed* button : form.MultipleChoice->ButtonList())
    if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
        choice && choice->MultipleChoiceOption() && choice->isVisible() &&
        choice->GetChoiceID() == exercise->VGQuestionList()->QuestionChordID())
      right = choice;
  ASSERT_NE(right, nullptr);
  QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(right->width() / 2, right->height() / 2));
  EXPECT_TRUE(exercise->Answered());
  EXPECT_TRUE(exercise->CorrectAnswer());
  EXPECT_EQ(form.QuestionProgress->QuestionState(0), tQuestionProgressState::qpsCorrect);

  // Looked at: the screen after the answer, with the first-use hints.
  tProgStrLines texts{{5100, "Start here"}, {5101, "Change the exercise options here"}, {3782, "Intervals"}};
  form.LoadLanguage(nullptr);
  State().SetBooleanValue(tExcGuiProperty::egpInitialHintsVisible, true);
  form.UpdateLayout();
  form.Layout_Main->resize(1023, 600);
  form.Layout_Main->resize(1024, 600);
  EXPECT_EQ(form.Text_ExOptionsHere->text(), QStringLiteral("Change the exercise options here"));
  const QImage image = form.Layout_Main->grab().toImage();
  const QString outDir = QStringLiteral(KV_TEST_OUTPUT_DIR);
  QDir().mkpath(outDir);
  image.save(QDir(outDir).filePath(QStringLiteral("exercise_screen_interval_answered.png")));

  // The picture by structure: the progress strip's one cell is green (a right answer), the staff
  // is light paper, and the control-button bar is dark.
  const QImage shot = image.convertToFormat(QImage::Format_RGB32).scaled(1024, 600);
  const QColor cell = shot.pixelColor(form.QuestionProgress->geometry().center());
  EXPECT_GT(cell.green(), cell.red() + 40) << cell.name().toStdString();
  EXPECT_GT(cell.green(), cell.blue() + 40) << cell.name().toStdString();
  const QColor paper = shot.pixelColor(form.Staff->geometry().bottomLeft() + QPoint(40, -20));
  EXPECT_GT(paper.lightness(), 200) << paper.name().toStdString();
  const QColor bar = shot.pixelColor(form.ControlButtons->geometry().topLeft() + QPoint(5, 5));
  EXPECT_LT(bar.lightness(), 80) << bar.name().toStdString();

  // The exercise asks the staff to fit twelve bars in a row: the zoom goes down from 100, and the
  // exercise keeps the staff's new zoom.
  State().SetIntegerValue(tExcGuiProperty::egpStaffAutoZoomBars, 12);
  EXPECT_LT(form.Staff->GetZoom(), 100.0);
  form.StaffZoomChanged(form.Staff, 73.6);
  EXPECT_EQ(exercise->StaffZoom(), 74);
}

// Above the answer buttons the multiple choice paints nothing but its ground: no caption of its own
// (a tiny "Multiple choice" stood there alone, saying nothing the buttons and the question do not).
TEST_F(tExerciseScreenKernelTest, NothingButTheGroundStandsAboveTheAnswerButtons)
{
  RecreateWithAssets();
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.resize(1024, 600);
  form.show();
  form.Layout_Main->setEnabled(true);
  tProgStrLines texts{{3782, "Multiple choice"}};
  form.LoadLanguage(nullptr);
  RunKindInOwnCourse(Ord(excChordId));
  QCoreApplication::processEvents();
  tInstMultipleChoice* choice = form.MultipleChoice;
  ASSERT_TRUE(choice->isVisible());
  int top = choice->height();
  for (int i = 0; i < choice->ButtonCount(); ++i)
    if (choice->Button(i)->isVisible())
      top = std::min(top, choice->Button(i)->y());
  ASSERT_GT(top, 8);
  ASSERT_LT(top, choice->height());
  // The band above the buttons, as the instrument paints it.
  const QImage image = choice->grab(QRect(0, 0, choice->width(), top)).toImage().convertToFormat(QImage::Format_RGB32);
  const QColor ground = image.pixelColor(image.width() - 1, 0);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      ink +=
          std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) >
                  24
              ? 1
              : 0;
    }
  EXPECT_EQ(ink, 0) << "something is painted above the answer buttons";
}

// The "Start here" hint's arrow ends at the first control button (New question): its tip a small
// gap above the button's face, its head on none of the face (it ran 9 px into the button and
// touched its "?"), at the smallest window and a large one, at 100 % and (in a process of its own)
// at 200 %.
TEST_F(tExerciseScreenKernelTest, TheStartHereArrowEndsOnTheFirstControlButton)
{
  RecreateWithAssets();
  WriteIntervalCourse("lesson.tut", 1);
  fKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings*) { fForm->UpdateWorkareaGUI(); };
  fKernel->AfterLogin();
  fKernel->SetMode(Ord(excIntvalId), true, true);
  ASSERT_NE(Exercises().Selected(), nullptr);
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  form.Layout_Main->setEnabled(true);
  tProgStrLines texts{{5100, "Start here"}, {5101, "Change the exercise options here"}};
  form.LoadLanguage(nullptr);
  State().SetBooleanValue(tExcGuiProperty::egpInitialHintsVisible, true);
  for (const QSize size : {QSize(972, 579), QSize(1280, 736)}) {
    SCOPED_TRACE(size.width());
    form.resize(size);
    form.Layout_Main->resize(size);
    form.UpdateWorkareaGUI();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.Layout_InstructionsHere->isVisible());
    ASSERT_TRUE(form.Layout_ExOptionsHere->isVisible());

    QWidget* first = form.ControlButtons->Button(0);
    EXPECT_TRUE(EndsAtButton(PaintedPixelCentres(form.Image_Arrow, form.Layout_Main, 128), first, form.Layout_Main));
    // Not even the smoothing of the head's edge lies on the face.
    const QRectF face = FaceOf(first, form.Layout_Main);
    const std::vector<QPointF> faint = PaintedPixelCentres(form.Image_Arrow, form.Layout_Main, 24);
    EXPECT_TRUE(std::none_of(faint.begin(), faint.end(), [&](const QPointF& p) { return face.contains(p); }));
  }

  kvAtDoubleScale::ExpectPassesAtDoubleScale(
      form.devicePixelRatioF(), QStringLiteral("tExerciseScreenKernelTest.TheStartHereArrowEndsOnTheFirstControlButton"));
}

// The "Start here" arrow ends on the control the exercise asks for first: where the information
// line names a control button ("Press Start when you are ready": the reading kinds load their first
// question when shown), on that button; where it names none, on New question.
TEST_F(tExerciseScreenKernelTest, TheStartHereArrowEndsOnTheButtonTheInformationNames)
{
  RecreateWithAssets();
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  form.Layout_Main->setEnabled(true);
  form.resize(972, 579);
  form.Layout_Main->resize(972, 579);
  tProgStrLines texts{{5100, "Start here"}, {1012, "Start"}, {1014, "Press %s when you are ready"}};
  fKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings*) { fForm->UpdateWorkareaGUI(); };
  struct tCase
  {
    tExerciseID Kind;
    int Button;  // the button the information names (its caption in the line), 0 for none
  };
  for (const tCase& c : {tCase{excIntvalId, 0}, tCase{excRhythmRead, 1}, tCase{excMelodyRead, 1}}) {
    SCOPED_TRACE(Ord(c.Kind));
    ASSERT_NO_FATAL_FAILURE(RunKindInOwnCourse(Ord(c.Kind)));
    form.LoadLanguage(nullptr);
    State().SetBooleanValue(tExcGuiProperty::egpInitialHintsVisible, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.Layout_InstructionsHere->isVisible());
    const QString line = State().GetStringValue(tExcGuiProperty::egpInfoTextSub);
    const QString caption = State().CtrlBtnSettings().ButtonSettings[size_t(c.Button)].Caption;
    if (c.Button > 0)
      ASSERT_TRUE(line.contains(caption)) << line.toStdString();
    // The arrow as its label paints it ends at that button.
    EXPECT_TRUE(EndsAtButton(PaintedPixelCentres(form.Image_Arrow, form.Layout_Main, 128),
                             form.ControlButtons->Button(c.Button), form.Layout_Main))
        << "button " << c.Button;
    State().SetBooleanValue(tExcGuiProperty::egpInitialHintsVisible, false);
  }
}

// The "Start here" arrow comes down over the bar lights' boxes above the control buttons: it runs
// through none of their words or icons (it ran through "Count-in" and "Key"), keeping 3 pixels off
// them, and its tip still ends on its button.
TEST_F(tExerciseScreenKernelTest, TheStartHereArrowRunsThroughNoWordOrIconOfTheBarLights)
{
  RecreateWithAssets();
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  form.Layout_Main->setEnabled(true);
  tProgStrLines texts{{5100, "Start here"}, {821, "Count-in"}, {819, "Key"}, {762, "First tone"}};
  fKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings*) { fForm->UpdateWorkareaGUI(); };
  for (const tExerciseID kind : {excRhythmImit, excMelodyRead, excMelodyImit}) {
    SCOPED_TRACE(Ord(kind));
    ASSERT_NO_FATAL_FAILURE(RunKindInOwnCourse(Ord(kind)));
    for (const QSize size : {QSize(972, 579), QSize(1280, 736)}) {
      SCOPED_TRACE(size.width());
      form.resize(size);
      form.Layout_Main->resize(size);
      form.LoadLanguage(nullptr);
      State().SetBooleanValue(tExcGuiProperty::egpInitialHintsVisible, true);
      form.UpdateWorkareaGUI();
      QCoreApplication::processEvents();
      ASSERT_TRUE(form.Layout_InstructionsHere->isVisible());
      ASSERT_TRUE(form.CtrlImitationBars->isVisible());
      // The arrow's ink as its label paints it, in Layout_Main's coordinates.
      QImage image(form.Image_Arrow->size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      form.Image_Arrow->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      const QPoint at = form.Image_Arrow->mapTo(form.Layout_Main, QPoint(0, 0));
      std::vector<QPointF> ink;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qAlpha(image.pixel(x, y)) > 128)
            ink.push_back(QPointF(at) + QPointF(x + 0.5, y + 0.5));
      ASSERT_FALSE(ink.empty());
      // What the bar lights show: their words and icons.
      QWidget* bars = form.CtrlImitationBars;
      std::vector<QRectF> shown;
      for (const tWordShown& word : WordsShown(bars, QPointF(bars->pos())))
        shown.push_back(word.Box);
      for (const tPictureShown& picture : PicturesShown(bars, QPointF(bars->pos())))
        if (picture.Ink.width() < bars->width() / 2.0)
          shown.push_back(picture.Ink);
      ASSERT_FALSE(shown.empty());
      int touching = 0;
      for (const QRectF& box : shown)
        for (const QPointF& p : ink)
          touching += box.adjusted(-3, -3, 3, 3).contains(p) ? 1 : 0;
      EXPECT_EQ(touching, 0);
      // The tip ends at a control button.
      const std::vector<QPointF> solid = PaintedPixelCentres(form.Image_Arrow, form.Layout_Main, 128);
      bool atButton = false;
      for (int i = 0; i < 4; ++i)
        if (QWidget* button = form.ControlButtons->Button(i); button && button->isVisible())
          atButton = atButton || EndsAtButton(solid, button, form.Layout_Main);
      EXPECT_TRUE(atButton);
      State().SetBooleanValue(tExcGuiProperty::egpInitialHintsVisible, false);
    }
  }
}

// The help overlay's rings, in every exercise kind and at two window sizes: each ring's centre lies
// on a visible control that carries its topic, on one of its buttons where it has buttons (never on
// the gap between two), and the progress ring on a cell of the strip.
TEST_F(tExerciseScreenKernelTest, EveryHelpRingSitsOnTheControlItExplains)
{
  tExerciseContentsForm& form = *fForm;
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  form.Layout_Main->setEnabled(true);
  fKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings*) { fForm->UpdateWorkareaGUI(); };
  auto carries = [](QWidget* aControl, int32_t aId) {
    for (const tHelpTopicData& topic : tHelpTopics::GetControlTopics(aControl))
      if (topic.fProgStringID == aId)
        return true;
    return false;
  };
  auto isButton = [](const QWidget* aWidget) { return dynamic_cast<const tCtrlSkinBtnBase*>(aWidget) != nullptr; };
  constexpr int32_t cSilentModeTopic = 6694;
  constexpr int32_t cCtrlBtnBarTopic = 6690;
  // The piano places its own rings (octave and instrument displays) from what it last drew: not
  // this screen's placing.
  const std::set<int32_t> placedByThePiano = {6712, 6714};
  for (int kind = 1; kind <= 14; ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_NO_FATAL_FAILURE(RunKindInOwnCourse(kind));
    for (const QSize size : {QSize(972, 579), QSize(1280, 736)}) {
      SCOPED_TRACE(size.width());
      form.resize(size);
      form.Layout_Main->resize(size);
      QCoreApplication::processEvents();
      // Drawn once, as the screen is before anyone asks for help.
      (void)form.Layout_Main->grab();
      tShowHelpList rings;
      rings.AddTopics(form.Layout_Main, QPointF(0, 0));
      std::string ids;
      for (int i = 0; i < rings.Count(); ++i)
        ids += std::to_string(rings.Items(i).HelpTopicData.fProgStringID) + " ";
      EXPECT_GE(rings.Count(), 1) << ids;
      // The control bar explains itself in every kind.
      bool barRing = false;
      for (int i = 0; i < rings.Count(); ++i)
        barRing = barRing || rings.Items(i).HelpTopicData.fProgStringID == cCtrlBtnBarTopic;
      EXPECT_TRUE(barRing) << ids;
      for (int i = 0; i < rings.Count(); ++i) {
        const tShowHelpData& ring = rings.Items(i);
        const int32_t id = ring.HelpTopicData.fProgStringID;
        SCOPED_TRACE(id);
        if (placedByThePiano.contains(id))
          continue;
        const QPointF center = ring.CircleCenter - QPointF(form.Layout_Main->pos());
        if (!QRectF(form.Layout_Main->rect()).contains(center)) {
          ADD_FAILURE() << "the ring at " << center.x() << "," << center.y() << " lies outside the screen";
          continue;
        }
        QWidget* hit = form.Layout_Main->childAt(center.toPoint());
        QWidget* owner = hit;
        while (owner && owner != form.Layout_Main && !carries(owner, id))
          owner = owner->parentWidget();
        if (!hit || !owner || owner == form.Layout_Main) {
          ADD_FAILURE() << "the ring at " << center.x() << "," << center.y() << " lies on "
                        << (hit ? hit->metaObject()->className() : "nothing");
          continue;
        }
        EXPECT_TRUE(owner->isVisibleTo(form.Layout_Main));
        // The answer buttons and the control buttons: rings on a button (the bar's silent-mode
        // ring marks the symbol it paints itself).
        const bool ofButtons = (owner == form.MultipleChoice || owner == form.ChordQuality ||
                                owner == form.SolfegeKeyboard || owner == form.ControlButtons) &&
                               id != cSilentModeTopic;
        const auto children = owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool hasButtons = std::any_of(children.begin(), children.end(), [&](QWidget* aChild) {
          return isButton(aChild) && aChild->isVisibleTo(owner);
        });
        if (ofButtons && hasButtons) {
          QWidget* part = hit;
          while (part && part->parentWidget() != owner)
            part = part->parentWidget();
          EXPECT_TRUE(part && isButton(part)) << owner->metaObject()->className() << ": the ring lies between buttons";
        }
        if (owner == form.QuestionProgress) {
          const QPointF local = owner->mapFrom(form.Layout_Main, center.toPoint());
          bool onCell = false;
          for (int cell = 0; cell < form.QuestionProgress->TotalQuestionCount(); ++cell) {
            const QRectF r = form.QuestionProgress->CellRect(cell);
            const double s = form.QuestionProgress->TargetScale();
            onCell = onCell || QRectF(r.topLeft() / s, r.size() / s).contains(local);
          }
          EXPECT_TRUE(onCell) << "the progress ring lies beside the cells";
        }
      }
    }
  }
}

}  // namespace
