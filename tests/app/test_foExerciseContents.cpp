#include "app/foExerciseContents.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlQuestionProgress.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uProgStr.h"
#include "controls/uCtrlImitationBars.h"
#include "input/uInstExternal.h"
#include "input/uInstPiano.h"
#include "screens/kvPixelContrast.h"
#include "support/kvWarnCatcher.h"

#include <QAction>
#include "engine/uExcBaseGuiState.h"
#include "input/uInstButtons.h"
#include "notation/uInstStaff.h"

#include "controls/uCtrlMicrophone.h"
#include "controls/uHelpHints.h"
#include "exercises/uExcHooks.h"
#include "foundation/uFontNames.h"
#include "glyphs/uTruetype.h"
#include "input/uInstGuitar.h"
#include "input/uInstNoteNames.h"
#include "input/uInstSolfege.h"
#include "input/uMngr.h"
#include "input/uNoteToolbar.h"
#include "input/uVMNoteToolbar.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTransform>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using enum tVisibleElement;

TEST(tExerciseContentsForm, ElementsInTheScreensOrder)
{
  tExerciseContentsForm form;
  const tScreenElements& elements = form.ScreenElements();
  const tVisibleElement order[] = {ewStaff,   ewChordQuality,  ewGuitar,           ewPiano,          ewMultipleChoice,
                                   ewSolfege, ewInstToneNames, ewInstToneLadder,   ewControlButtons, ewBarLights,
                                   ewClap,    ewMicrophone,    ewQuestionProgress, ewQuestionMark};
  ASSERT_EQ(elements.Count(), int(std::size(order)));
  for (int i = 0; i < elements.Count(); ++i) {
    EXPECT_EQ(elements.Items(i)->ElementType(), order[i]) << i;
    EXPECT_EQ(elements.Items(i)->ScreenControl()->parentWidget(), form.Layout_Main) << i;
    // The first eight are instruments.
    EXPECT_EQ(dynamic_cast<tInstScreenElement*>(elements.Items(i)) != nullptr, i < 8) << i;
  }
  EXPECT_TRUE(elements.FindElement(ewPiano)->HorizCenter());
  EXPECT_TRUE(elements.FindElement(ewClap)->CanReduceFixedHeight());
  EXPECT_EQ(elements.FindElement(ewControlButtons)->ScreenControl(), form.ControlButtons);
}

TEST(tExerciseContentsForm, InstallsItselfAsTheKernelsScreenAndLeavesWithItsDestruction)
{
  ASSERT_EQ(ExerciseScreen(), nullptr);
  {
    tExerciseContentsForm form;
    EXPECT_EQ(ExerciseScreen(), &form);
    form.SetLayoutMainVisible(false);
    EXPECT_TRUE(form.Layout_Main->isHidden());
    form.SetActionUndoVisible(true, false);
    EXPECT_FALSE(form.Action_Undo->isEnabled());
  }
  EXPECT_EQ(ExerciseScreen(), nullptr);
}

namespace {

// The exercise's GUI state reports its changes to the form, as the exercise screen wires them.
void ConnectGuiState(tExGuiState& aState, tExerciseContentsForm& aForm)
{
  aState.SetOnPropertyChanged([&aForm](tExcGuiProperties* aSender, tExcGuiProperty aProperty) {
    aForm.DoExcGuiPropertyChanged(aSender, aProperty);
  });
}

}  // namespace

// Each property's value reaches its control; a missing sender warns and changes nothing.
TEST(tExerciseContentsForm, GuiPropertiesReachTheirControls)
{
  using enum tExcGuiProperty;
  tExerciseContentsForm form;
  tExGuiState state;
  ConnectGuiState(state, form);
  EXPECT_EQ(form.ControlButtons->ButtonSettings(), &state.CtrlBtnSettings());  // egpAssigned

  state.SetStringValue(egpInfoText, QStringLiteral("Which interval?"));
  EXPECT_EQ(form.ControlButtons->InfoText(), QStringLiteral("Which interval?"));
  state.SetStringValue(egpInfoTextSub, QStringLiteral("sub"));
  EXPECT_EQ(form.ControlButtons->InfoTextSub(), QStringLiteral("sub"));
  state.SetIntegerValue(egpStarRating, 4);
  EXPECT_EQ(form.ControlButtons->StarRating(), 4);
  state.SetIntegerValue(egpThumpsUpDown, -1);
  EXPECT_EQ(form.ControlButtons->ThumbsUpDown(), -1);
  state.SetBooleanValue(egpSilentModeSymbol, true);
  EXPECT_TRUE(form.ControlButtons->ShowSilentModeSymbol());
  state.SetBooleanValue(egpCanPlayTonic, false);
  EXPECT_FALSE(form.Action_PlayTonic->isEnabled());
  state.SetBooleanValue(egpCanPlayTonic, true);
  EXPECT_TRUE(form.Action_PlayTonic->isEnabled());
  state.SetBooleanValue(egpFlowControlVisible, false);
  EXPECT_TRUE(form.CtrlImitationBars->isHidden());
  state.SetBooleanValue(egpMidiInEnabled, false);
  EXPECT_FALSE(form.MidiInput->isEnabled());

  const QString infoBefore = form.ControlButtons->InfoText();
  tWarnCatcher warnings;
  form.DoExcGuiPropertyChanged(nullptr, egpInfoText);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("aSender not tExcGuiProperties")));
  EXPECT_EQ(form.ControlButtons->InfoText(), infoBefore);
}

// The evaluation shown (thumbs or stars) asks the staff to bring an answer staff set below the
// user's into view; the thumbs taken away at a new question do not.
TEST(tExerciseContentsForm, AnEvaluationBringsTheAnswerStaffIntoView)
{
  using enum tExcGuiProperty;
  tExerciseContentsForm form;
  tExGuiState state;
  ConnectGuiState(state, form);
  state.SetIntegerValue(egpThumpsUpDown, 0);
  EXPECT_FALSE(form.Staff->LowestStavesScrollPending());
  state.SetIntegerValue(egpThumpsUpDown, -1);
  EXPECT_TRUE(form.Staff->LowestStavesScrollPending());
  form.Staff->DoScrollLowestStavesIntoView();
  ASSERT_FALSE(form.Staff->LowestStavesScrollPending());
  state.SetIntegerValue(egpStarRating, 0);
  EXPECT_TRUE(form.Staff->LowestStavesScrollPending());
}

// A form made and freed leaves no listener behind: a later login or preferences change reaches
// nothing freed (the sanitizers would report it).
TEST(tExerciseContentsForm, FreedFormIsNotCalledByLaterNotifications)
{
  const int listeners = tGUINotify::Count();
  const int languageListeners = gProgStr.NotifyEventCount();
  for (int i = 0; i < 2; ++i) {
    tExerciseContentsForm form;
    EXPECT_EQ(tGUINotify::Count(), listeners + 1);
    tGUINotify::NotifyAll(tGUINotifyEventType::gnyPreferencesChanged);
  }
  EXPECT_EQ(tGUINotify::Count(), listeners);
  EXPECT_EQ(gProgStr.NotifyEventCount(), languageListeners);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyPreferencesChanged);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
}

// The interval-identification look: staff, multiple choice, control buttons and question progress
// at 1024 x 600. The elements are stacked in the state's order without overlap.
TEST(tExerciseContentsForm, StaffAndMultipleChoiceAreStackedAt1024x600)
{
  tExGuiState state;
  state.VisibleElementsRaw = {ewStaff, ewMultipleChoice, ewControlButtons, ewQuestionProgress};
  state.TopElements = {ewQuestionProgress};
  state.UpperElementOrder = {ewStaff, ewMultipleChoice};
  state.MiddleElements = {ewControlButtons};
  state.BottomElements.clear();

  tExerciseContentsForm form;
  form.SetGuiStateOverride(&state);
  form.Layout_Main->resize(1024, 600);
  form.ApplyVisibleInstruments(state);

  const std::vector<QWidget*> stack = {form.QuestionProgress, form.Staff, form.MultipleChoice, form.ControlButtons};
  int bottom = 0;
  for (QWidget* control : stack) {
    EXPECT_TRUE(control->isVisibleTo(form.Layout_Main));
    EXPECT_GE(control->y(), bottom) << control->metaObject()->className();
    EXPECT_GT(control->height(), 0) << control->metaObject()->className();
    bottom = control->y() + control->height();
  }
  EXPECT_LE(bottom, 600);
  EXPECT_FALSE(form.Piano->isVisibleTo(form.Layout_Main));
  EXPECT_FALSE(form.CtrlClap->isVisibleTo(form.Layout_Main));
  EXPECT_GE(form.Staff->height(), 310 - 1);

  // Looked at: the render in the test output folder.
  form.Layout_Main->setAttribute(Qt::WA_DontShowOnScreen);
  form.Layout_Main->show();
  const QImage image = form.Layout_Main->grab().toImage();
  EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(1024, 600));
  const QString outDir = QStringLiteral(KV_TEST_OUTPUT_DIR);
  QDir().mkpath(outDir);
  EXPECT_TRUE(image.save(QDir(outDir).filePath(QStringLiteral("exercise_screen_1024x600.png"))));
}

}  // namespace

namespace {

using enum tExcGuiProperty;

// Every value property of the table reaches its control: set on the exercise's properties, read
// back from the control.
TEST(tExerciseContentsForm, EveryValuePropertyReachesItsControl)
{
  tExerciseContentsForm form;
  tExGuiState state;
  ConnectGuiState(state, form);
  struct tIntCase
  {
    tExcGuiProperty Property;
    int Value;
    std::function<int()> Read;
  };
  const tIntCase ints[] = {
      {egpFlowBarHighlight, 3, [&] { return form.CtrlImitationBars->BarHighlight(); }},
      {egpFlowBarsTonality, 2, [&] { return form.CtrlImitationBars->BarsTonality(); }},
      {egpFlowBarsFirstTone, 3, [&] { return form.CtrlImitationBars->BarsFirstTone(); }},
      {egpFlowBarsCountInQuestion, 4, [&] { return form.CtrlImitationBars->BarsCountInQuestion(); }},
      {egpFlowBarsQuestion, 5, [&] { return form.CtrlImitationBars->BarsQuestion(); }},
      {egpFlowBarsCountInAnswer, 6, [&] { return form.CtrlImitationBars->BarsCountInAnswer(); }},
      {egpFlowBarsAnswer, 7, [&] { return form.CtrlImitationBars->BarsAnswer(); }},
      {egpFlowRepetitionSign, 2, [&] { return int(Ord(form.CtrlImitationBars->ShowQuestionRepetition())); }},
      {egpQuestionProgFixedQuestions, 10, [&] { return form.QuestionProgress->QuestionCount(); }},
      {egpQuestionProgSupplQuestions, 2, [&] { return form.QuestionProgress->CertainSupplementalQuestions(); }},
      {egpQuestionProgSelected, 3, [&] { return form.QuestionProgress->CurrentQuestion(); }},
      {egpStaffZoom, 80, [&] { return int(std::lround(form.Staff->GetZoom())); }},
  };
  for (const tIntCase& c : ints) {
    state.SetIntegerValue(c.Property, c.Value);
    EXPECT_EQ(c.Read(), c.Value) << ExcGuiPropertyName(c.Property).toStdString();
  }
  struct tBoolCase
  {
    tExcGuiProperty Property;
    std::function<bool()> Read;
  };
  const tBoolCase bools[] = {
      {egpFlowLargeIcons, [&] { return form.CtrlImitationBars->LargeIcons(); }},
      {egpFlowContinousSign, [&] { return form.CtrlImitationBars->ShowContinousSymbol(); }},
      {egpFlowBarIsTone, [&] { return form.CtrlImitationBars->BarIsTone(); }},
      {egpFlowControlVisible, [&] { return !form.CtrlImitationBars->isHidden(); }},
      {egpStaffShowClaps, [&] { return form.Staff->ShowClaps(); }},
      {egpStaffSelectedItemMode, [&] { return form.Staff->SelectedVoiceSelectedItemMode(); }},
      {egpStaffPlayCursorEnabled, [&] { return form.Staff->PlayCursorEnabled(); }},
      {egpShowPitchCurve,
       [&] {
         return form.Staff->ShowPitchCurve() && form.InstToneNames->ShowPitchCurve() &&
                form.InstToneLadder->ShowPitchCurve();
       }},
      {egpSolfegeReduceHeight, [&] { return form.SolfegeKeyboard->ReduceHeight(); }},
      {egpSilentModeSymbol, [&] { return form.ControlButtons->ShowSilentModeSymbol(); }},
      {egpMidiInEnabled, [&] { return form.MidiInput->isEnabled(); }},
      {egpCanPlayTonic, [&] { return form.Action_PlayTonic->isEnabled(); }},
      {egpInitialHintsVisible,
       [&] { return !form.Layout_InstructionsHere->isHidden() && !form.Layout_ExOptionsHere->isHidden(); }},
  };
  for (const tBoolCase& c : bools)
    for (bool value : {true, false, true}) {
      state.SetBooleanValue(c.Property, value);
      EXPECT_EQ(c.Read(), value) << ExcGuiPropertyName(c.Property).toStdString();
    }
  state.SetStringValue(egpFlowAnswerText, QStringLiteral("Sing"));
  EXPECT_EQ(form.CtrlImitationBars->StrAnswerText(), QStringLiteral("Sing"));
  state.SetStringValue(egpInfoTextSubTmp, QStringLiteral("tmp"));
  EXPECT_EQ(form.ControlButtons->InfoTextSubTmp(), QStringLiteral("tmp"));

  // A click on a hint hides both.
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  form.Layout_Main->setEnabled(true);
  QTest::mouseClick(form.Layout_InstructionsHere, Qt::LeftButton);
  EXPECT_TRUE(form.Layout_InstructionsHere->isHidden());
  EXPECT_TRUE(form.Layout_ExOptionsHere->isHidden());
}

// At creation: Layout_Main disabled, the hints hidden in the hint font, the help topics on their
// controls, the after-create step run last, and a note-tool help topic.
TEST(tExerciseContentsForm, CreationEndsWithTheAfterCreateStep)
{
  QStringList order;
  tExerciseContentsForm::fOnProjectFileAfterCreate = [&order] {
    order << (ExerciseScreen() ? QStringLiteral("screen installed") : QStringLiteral("no screen"));
  };
  {
    tExerciseContentsForm form;
    tExerciseContentsForm::fOnProjectFileAfterCreate = nullptr;
    EXPECT_EQ(order, QStringList{QStringLiteral("screen installed")});
    EXPECT_FALSE(form.Layout_Main->isEnabled());
    EXPECT_TRUE(form.Layout_InstructionsHere->isHidden());
    EXPECT_EQ(form.Text_InstructionsHere->font().family(), QString::fromLatin1(cFontHintText));
    EXPECT_TRUE(form.Text_InstructionsHere->font().bold());
    // The instructions' arrow: the program's picture (the options hint draws its own for the room
    // it runs through: TheOptionsHintsArrowEndsOnTheOptionsButton).
    const QImage arrow = form.Image_Arrow->pixmap().toImage();
    ASSERT_FALSE(arrow.isNull());
    const std::pair<QWidget*, int> topics[] = {{form.QuestionProgress, 6680},  {form.MultipleChoice, 6700},
                                               {form.CtrlImitationBars, 6702}, {form.ChordQuality, 6705},
                                               {form.CtrlClap, 6708},          {form.CtrlMicrophone, 6710}};
    for (const auto& [control, id] : topics) {
      tHelpTopicData topic;
      ASSERT_TRUE(topic.FromTagString(TagString(control))) << id;
      EXPECT_EQ(topic.fProgStringID, id);
    }
    tHelpTopicData topic;
    ASSERT_TRUE(topic.FromTagString(TagString(form.MultipleChoice)));
    EXPECT_EQ(topic.fPositionOffsetX, -40);
    ASSERT_TRUE(topic.FromTagString(TagString(form.QuestionProgress)));
    EXPECT_EQ(topic.fReferencePoint, tReferencePoint::rpsIsRelative);
    tCtrlSkinBtnNoteTool* eraser = form.NoteToolbar()->GetNoteToolButton(tNoteToolElement::nteEraser);
    ASSERT_NE(eraser, nullptr);
    ASSERT_TRUE(topic.FromTagString(TagString(eraser)));
    EXPECT_EQ(topic.fProgStringID, 6723);
    // The note toolbar's undo and the undo action reach the exercise list (none here: nothing).
    form.VMNoteToolbar()->Execute(tNoteToolElement::nteUndo);
    form.Action_Undo->trigger();
  }
}

// The first-use hints lie over whatever the exercise shows below them (in rhythm imitation the
// "Start here" text fell on a purple bar and its "Count-in" caption; staff lines ran across the
// options hint's letters): each hint text brings its own dark backdrop, opaque, on which its orange
// reads, so nothing below shows through between the letters.
TEST(tExerciseContentsForm, HintTextsReadOverWhateverLiesBelowThem)
{
  tExerciseContentsForm form;
  for (QLabel* label : {form.Text_InstructionsHere, form.Text_ExOptionsHere}) {
    label->setText(QStringLiteral("Start here"));
    // Sized as the screen sizes them: the instructions hint's layout around the text and its
    // arrow, the options hint by its placing.
    if (QLayout* layout = label->parentWidget()->layout()) {
      label->parentWidget()->adjustSize();
      layout->activate();
    } else {
      form.PlaceExOptionsHint();
    }
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Rendered without the window background: only what the label paints itself.
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Inside the rounded corners every pixel is covered.
    const QRect inner = image.rect().adjusted(8, 8, -8, -8);
    ASSERT_FALSE(inner.isEmpty());
    int seeThrough = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
      for (int x = inner.left(); x <= inner.right(); ++x)
        seeThrough += qAlpha(image.pixel(x, y)) < 255 ? 1 : 0;
    EXPECT_EQ(seeThrough, 0) << label->objectName().toStdString();
    const QColor backdrop = kvScreensTest::DominantColor(image, inner);
    EXPECT_GE(kvScreensTest::ContrastRatio(QColor(0xF5, 0x89, 0x34), backdrop), 4.5)
        << label->objectName().toStdString();
  }
}

// The user's settings reach the instruments: insert delays, one-note MIDI input, the staff's
// accidentals and spacing, the light fret board, the clap sound; the preferences' evaluate click
// and staff style.
TEST(tExerciseContentsForm, UserSettingsReachTheInstruments)
{
  tExerciseContentsForm form;
  tFileSettingsV6& settings = ExcLoginUser().Settings().D;
  const tFileSettingsV6 saved = settings;
  settings.Wave.AutoInsertDelay = 1234;
  settings.Midi.MidiInOneNote = false;
  settings.MouseControlsAccidentals = false;
  settings.StaffTimeNotationMode = tStaffTimeNotationMode::tnFixedSpace;
  settings.GuitarFretboard = tStringFretboard::sfLightWood;
  settings.UserClapInstr = tUserClapInstr::ciWave;
  form.UpdateFromSettings();
  EXPECT_EQ(form.AudioInput->InsertTime(), 1234);
  EXPECT_EQ(form.MidiInput->InsertTime(), 1234);
  EXPECT_FALSE(form.MidiInput->OneNoteInput());
  EXPECT_FALSE(form.Staff->MouseControlsAccidentals());
  EXPECT_EQ(form.Staff->TimeNotationMode(), tStaffTimeNotationMode::tnFixedSpace);
  EXPECT_EQ(form.Guitar->Frames(), form.GuitarImages2);
  EXPECT_EQ(form.MngrClap()->ClapSoundType(), tUserClapInstr::ciWave);
  settings.GuitarFretboard = tStringFretboard::sfDarkWood;
  form.UpdateFromSettings();
  EXPECT_EQ(form.Guitar->Frames(), form.GuitarImages);

  tUserPreferences& preferences = ExcLoginUser().Preferences();
  const bool evaluate = preferences.GetOption(tUserSettingBoolean::usbMultiChoiceEvaluate);
  const bool jazz = preferences.GetOption(tUserSettingBoolean::usbStaffJazzStyle);
  preferences.SetOption(tUserSettingBoolean::usbMultiChoiceEvaluate, false);
  preferences.SetOption(tUserSettingBoolean::usbStaffJazzStyle, true);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  const tInstEventSet secondary{tInstEvent::ieMultipleChoiceClickSecondary};
  EXPECT_EQ(form.MngrUntimedCursor()->MultipleChoiceEvaluateEvents_Stored(), secondary);
  EXPECT_EQ(form.MngrTimedChordProg()->MultipleChoiceEvaluateEvents(), secondary);
  EXPECT_EQ(form.Staff->TTFStyle(), tTTFStyle::ttJazz);
  preferences.SetOption(tUserSettingBoolean::usbMultiChoiceEvaluate, true);
  preferences.SetOption(tUserSettingBoolean::usbStaffJazzStyle, false);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyPreferencesChanged);
  EXPECT_EQ(form.MngrUntimedCursor()->MultipleChoiceEvaluateEvents(),
            tInstEventSet{tInstEvent::ieMultipleChoiceClickPrimary});
  EXPECT_EQ(form.Staff->TTFStyle(), tTTFStyle::ttClassical);

  preferences.SetOption(tUserSettingBoolean::usbMultiChoiceEvaluate, evaluate);
  preferences.SetOption(tUserSettingBoolean::usbStaffJazzStyle, jazz);
  settings = saved;
  SelectStaffTruetypeStyle(tTTFStyle::ttNone);
}

}  // namespace
