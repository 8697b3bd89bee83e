#include "app/foExerciseContents.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlQuestionProgress.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uProgStr.h"
#include "controls/uCtrlImitationBars.h"
#include "input/uInstExternal.h"
#include "input/uInstPiano.h"
#include "support/kvWarnCatcher.h"

#include <QAction>
#include "engine/uExcBaseGuiState.h"
#include "input/uInstButtons.h"
#include "notation/uInstStaff.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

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

// Each property's value reaches its control; a missing sender warns and changes nothing.
TEST(tExerciseContentsForm, GuiPropertiesReachTheirControls)
{
  using enum tExcGuiProperty;
  tExerciseContentsForm form;
  tExGuiState state;
  state.SetOnPropertyChanged([&form](tExcGuiProperties* aSender, tExcGuiProperty aProperty) {
    form.DoExcGuiPropertyChanged(aSender, aProperty);
  });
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
