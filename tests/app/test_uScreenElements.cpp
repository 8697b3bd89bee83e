#include "app/uScreenElements.h"

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "foundation/uOSDialogs.h"
#include "input/uInstBase.h"
#include "support/kvWarnCatcher.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tVisibleElement;
using enum tScreenElementOption;
using enum tExcGuiProperty;

// An instrument with a fixed minimum height that records what it is asked for.
class tFakeInstrument : public tInstBase
{
public:
  tFakeInstrument(tInstrumentType aType, QWidget* aParent, double aMinimum)
      : tInstBase(aType, aParent), fMinimum(aMinimum)
  {}
  int GetLowestTone() const override { return 48; }
  int GetHighestTone() const override { return 84; }
  double GetMinimumHeight() const override { return fMinimum; }
  double GetPreferredHeight(double aRequestedHeight) const override
  {
    fRequested.push_back(aRequestedHeight);
    return tInstBase::GetPreferredHeight(aRequestedHeight);
  }
  double fMinimum;
  mutable std::vector<double> fRequested;
};

QWidget* FixedWidget(QWidget* aParent, int aHeight, bool aTabStop = false)
{
  auto* widget = new QWidget(aParent);
  widget->resize(100, aHeight);
  widget->setFocusPolicy(aTabStop ? Qt::StrongFocus : Qt::NoFocus);
  return widget;
}

// The screen's elements in the screen's list order, over plain widgets and fake instruments.
class tScreenElementsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fParent.resize(1024, 600);
    auto inst = [this](tVisibleElement aType, tInstrumentType aInst, double aMinimum, tScreenElementOptions aOptions) {
      auto* instrument = new tFakeInstrument(aInst, &fParent, aMinimum);
      fInst[size_t(aType)] = instrument;
      fElements.Add(std::make_unique<tInstScreenElement>(aType, instrument, aOptions));
    };
    const tScreenElementOptions space{seoAllowSpaceAbove, seoAllowSpaceBelow};
    const tScreenElementOptions autoSpace{seoAutoAdjustHeight, seoAllowSpaceAbove, seoAllowSpaceBelow};
    inst(ewStaff, tInstrumentType::instStaff, 120, autoSpace);
    inst(ewChordQuality, tInstrumentType::instChordQuality, 0, space);
    inst(ewGuitar, tInstrumentType::instGuitar, 60, autoSpace);
    inst(ewPiano, tInstrumentType::instPiano, 60, autoSpace + tScreenElementOptions{seoHorizCenter});
    inst(ewMultipleChoice, tInstrumentType::instMultipleChoice, 0, space);
    inst(ewSolfege, tInstrumentType::instSolfege, 0, space);
    inst(ewInstToneNames, tInstrumentType::instToneNames, 90, autoSpace);
    inst(ewInstToneLadder, tInstrumentType::instToneLadder, 80, autoSpace);
    for (tVisibleElement type : {ewChordQuality, ewMultipleChoice, ewSolfege})
      fInst[size_t(type)]->resize(100, 50);
    auto plain = [this](tVisibleElement aType, QWidget* aControl, tScreenElementOptions aOptions) {
      fElements.Add(std::make_unique<tScreenElement>(aType, aControl, aOptions));
    };
    plain(ewControlButtons, FixedWidget(&fParent, 60), {});
    plain(ewBarLights, FixedWidget(&fParent, 30), {seoAllowSpaceAbove});
    fClap = new tCtrlClap(&fParent);
    plain(ewClap, fClap, {seoCanReduceFixedHeight});
    plain(ewMicrophone, FixedWidget(&fParent, 40), {seoCanReduceFixedHeight});
    plain(ewQuestionProgress, FixedWidget(&fParent, 20), {seoAllowSpaceBelow});
    plain(ewQuestionMark, FixedWidget(&fParent, 50), space);
    fState.TopElements.clear();
    fState.MiddleElements.clear();
    fState.BottomElements.clear();
  }

  tFakeInstrument* Inst(tVisibleElement aType) { return fInst[size_t(aType)]; }
  QWidget* Control(tVisibleElement aType) { return fElements.FindElement(aType)->ScreenControl(); }
  // The state shows exactly aOrder from top to bottom (control buttons and progress always count
  // as visible; they are placed only where the order names them).
  void Show(const tVisibleElementList& aOrder)
  {
    fState.VisibleElementsRaw = {};
    for (tVisibleElement type : aOrder)
      fState.VisibleElementsRaw.Include(type);
    fState.UpperElementOrder = aOrder;
    fElements.UpdateVisible(fState.VisibleElements());
  }
  void Layout(double aHeight)
  {
    fElements.SetWorkArea(QRectF(0, 0, 1000, aHeight));
    fElements.UpdateAll(fState);
  }

  QWidget fParent;
  tScreenElements fElements;
  tExGuiState fState;
  tFakeInstrument* fInst[size_t(ewInfoText2) + 1] = {};
  tCtrlClap* fClap = nullptr;
};

TEST_F(tScreenElementsTest, DesiredNotationHeightFollowsLargeStaffAndScreenSize)
{
  Show({ewStaff});
  Layout(1000);
  EXPECT_EQ(fElements.DesiredStaffHeight(), 310);
  fElements.SetScreenSizeAdaption(tScreenSizeAdaption::ssaSmall);
  Layout(1000);
  EXPECT_EQ(fElements.DesiredStaffHeight(), 170);
  fState.LargeStaffRequested = true;
  Layout(1000);
  EXPECT_EQ(fElements.DesiredStaffHeight(), 420);
  // The size adaption reached the instruments.
  EXPECT_EQ(Inst(ewPiano)->ScreenSizeAdaption(), tScreenSizeAdaption::ssaSmall);
}

TEST_F(tScreenElementsTest, SpareHeightIsSpreadAsGapsOnlyAboveTwoPixels)
{
  // Multiple choice (50), control buttons (60), question progress (20): 130 fixed.
  Show({ewMultipleChoice, ewControlButtons, ewQuestionProgress});
  Layout(132);
  EXPECT_EQ(fElements.LastGap(), 0);
  EXPECT_EQ(Control(ewMultipleChoice)->y(), 0);
  Layout(132.5);
  // One gap above the multiple choice (nothing above it), one below the progress (the last).
  EXPECT_DOUBLE_EQ(fElements.LastGap(), 1.25);
  Layout(150);
  EXPECT_DOUBLE_EQ(fElements.LastGap(), 10);
  EXPECT_EQ(Control(ewMultipleChoice)->y(), 10);
  EXPECT_EQ(Control(ewControlButtons)->y(), 60);  // the buttons allow no gap above them
  EXPECT_EQ(Control(ewQuestionProgress)->y(), 120);
}

TEST_F(tScreenElementsTest, PianoAndGuitarShareTheAvailableHeight)
{
  Show({ewStaff, ewGuitar, ewPiano});
  Layout(1000);  // nothing fixed visible but the control buttons (60) and progress (20)
  const double available = 1000 - 80 - 310;
  ASSERT_EQ(Inst(ewPiano)->fRequested.size(), 1u);
  EXPECT_DOUBLE_EQ(Inst(ewPiano)->fRequested[0], available * 0.5);
  EXPECT_DOUBLE_EQ(Inst(ewGuitar)->fRequested[0], available * 0.5);

  Inst(ewPiano)->fRequested.clear();
  Show({ewStaff, ewPiano});
  Layout(900);
  ASSERT_EQ(Inst(ewPiano)->fRequested.size(), 1u);
  EXPECT_DOUBLE_EQ(Inst(ewPiano)->fRequested[0], 900 - 80 - 310);
  // The staff takes its desired height, the piano the rest: the stack fills the work area.
  EXPECT_EQ(Control(ewStaff)->height(), 310);
  EXPECT_EQ(Control(ewPiano)->height(), 510);
  EXPECT_EQ(fElements.LastGap(), 0);
}

TEST_F(tScreenElementsTest, StaffKeepsItsMinimumWhenTheWindowIsTooSmall)
{
  Show({ewStaff, ewPiano, ewControlButtons});
  Layout(200);
  EXPECT_EQ(Control(ewStaff)->height(), 120);
  EXPECT_EQ(Control(ewPiano)->height(), 60);
  EXPECT_EQ(fElements.LastGap(), 0);
  // Stacked without gaps, even though they overflow.
  EXPECT_EQ(Control(ewStaff)->y(), 0);
  EXPECT_EQ(Control(ewPiano)->y(), 120);
  EXPECT_EQ(Control(ewControlButtons)->y(), 180);
}

TEST_F(tScreenElementsTest, ClapPadGoesSmallOnlyWhileTheNotationDoesNotFit)
{
  // Pad 245, buttons 60, progress 20: the staff's 310 do not fit 400, its minimum of 120 does
  // beside the small pad.
  Show({ewStaff, ewClap});
  Layout(400);
  EXPECT_EQ(fClap->ScreenSizeAdaption(), tScreenSizeAdaption::ssaSmall);
  Layout(1000);
  EXPECT_EQ(fClap->ScreenSizeAdaption(), tScreenSizeAdaption::ssaNormal);
  // Without any notation area the pad stays normal while everything fits.
  Show({ewPiano, ewClap, ewControlButtons});
  Layout(400);
  EXPECT_EQ(fClap->ScreenSizeAdaption(), tScreenSizeAdaption::ssaNormal);
}

// Elements that would run below the work area's bottom make the clap pad small even without a
// notation area, and smaller still when the instruments' minimum heights need it; every element
// then lies inside the work area.
TEST_F(tScreenElementsTest, ClapPadShrinksUntilTheElementsFit)
{
  // Buttons 60, progress 20 and the pad: 245 normal, 132 small, 114 very small.
  Show({ewClap, ewControlButtons, ewQuestionProgress});
  Layout(250);
  EXPECT_EQ(fClap->ScreenSizeAdaption(), tScreenSizeAdaption::ssaSmall);
  EXPECT_EQ(Control(ewQuestionProgress)->geometry().bottom() + 1, 212);
  // With the staff at its minimum of 120 the small pad leaves 320 - 212 = 108: the pad goes very
  // small and the staff takes the 126 left.
  Show({ewStaff, ewClap, ewControlButtons, ewQuestionProgress});
  Layout(320);
  EXPECT_EQ(fClap->ScreenSizeAdaption(), tScreenSizeAdaption::ssaVerySmall);
  EXPECT_EQ(Control(ewStaff)->height(), 126);
  EXPECT_EQ(Control(ewQuestionProgress)->geometry().bottom() + 1, 320);
  // Room again: back to the pad's normal size.
  Layout(1000);
  EXPECT_EQ(fClap->ScreenSizeAdaption(), tScreenSizeAdaption::ssaNormal);
}

TEST_F(tScreenElementsTest, GuitarPaddingIsTakenFromTheAvailableHeight)
{
  Inst(ewGuitar)->SetMargins(QMarginsF(0, 5, 0, 7));
  Show({ewStaff, ewGuitar});
  Layout(700);
  EXPECT_DOUBLE_EQ(Inst(ewGuitar)->fRequested.back(), 700 - 80 - 310 - 12);
  EXPECT_EQ(Control(ewGuitar)->y(), 310 + 5);
}

TEST_F(tScreenElementsTest, CenteredControlsAreCenteredInTheWorkArea)
{
  auto* piano = Inst(ewPiano);
  Layout(500);
  EXPECT_EQ(piano->width(), 1000);
  EXPECT_EQ(piano->x(), 0);
  EXPECT_EQ(Control(ewStaff)->width(), 1000);
}

TEST_F(tScreenElementsTest, PlaceholderOfAnInvisibleGroupFillsBetweenProgressAndBarLights)
{
  Show({ewQuestionProgress, ewMicrophone, ewBarLights});
  fState.TempHiddenGroup = {ewMicrophone};
  fState.TempHiddenGroupPlaceholder = ewQuestionMark;
  fState.SetBooleanValue(egpTempGroupVisible, false);
  Layout(400);
  QWidget* progress = Control(ewQuestionProgress);
  QWidget* mark = Control(ewQuestionMark);
  EXPECT_EQ(mark->y(), progress->y() + progress->height());
  EXPECT_EQ(mark->y() + mark->height(), Control(ewBarLights)->y());

  // A visible member of the group: the placeholder takes its place.
  fState.SetBooleanValue(egpTempGroupVisible, true);
  Layout(401);
  EXPECT_EQ(mark->geometry(), QRect(mark->x(), Control(ewMicrophone)->y(), mark->width(), 40));
}

TEST_F(tScreenElementsTest, TabWrapsAroundTheFocusableElements)
{
  // Control buttons, a microphone meter hidden for now (a tab stop, but skipped) and the clap pad.
  QWidget window;
  auto* toolbar = new QWidget(&window);
  toolbar->setFocusPolicy(Qt::StrongFocus);
  auto* host = new tCtrlBtnHost(&window);
  host->setFocusPolicy(Qt::StrongFocus);
  auto* clap = new tCtrlClap(&window);
  clap->setFocusPolicy(Qt::StrongFocus);
  clap->SetDisableFocusEffect(true);
  QWidget* mic = FixedWidget(&window, 40, true);
  tScreenElements elements;
  elements.Add(std::make_unique<tScreenElement>(ewControlButtons, host, tScreenElementOptions{}));
  elements.Add(std::make_unique<tScreenElement>(ewMicrophone, mic, tScreenElementOptions{}));
  elements.Add(std::make_unique<tScreenElement>(ewClap, clap, tScreenElementOptions{}));
  window.show();

  tExGuiState state;
  state.TopElements = {ewControlButtons, ewMicrophone, ewClap};
  state.MiddleElements.clear();
  state.BottomElements.clear();
  state.VisibleElementsRaw = {ewControlButtons, ewMicrophone, ewClap};
  state.TempHiddenGroup = {ewMicrophone};
  state.SetCtrlBtnEnabled(0, true);
  elements.OnGetGuiState = [&state] { return &state; };
  elements.SetWorkArea(QRectF(0, 0, 800, 400));
  elements.UpdateAll(state);
  ASSERT_EQ(elements.VisibleOrder().size(), 3u);

  enum tReached { rButtons, rClap, rNothing };
  struct tCase
  {
    tVisibleElement From;
    bool Forward;
    tReached Expected;
  };
  const tCase cases[] = {
      {ewClap, true, rButtons},          // last -> first, the hidden meter skipped
      {ewControlButtons, false, rClap},  // first -> last
      {ewControlButtons, true, rClap},   // next, skipping the meter
      {ewNone, true, rButtons},          // from the toolbar forward: the first
      {ewNone, false, rClap},            // and backward: the last
  };
  for (const tCase& c : cases) {
    toolbar->setFocus();
    state.CtrlBtnSettings().FocusedButtonIndex = -1;
    elements.DoMainTabAction(c.From, c.Forward, -1);
    const tReached reached = window.focusWidget() == clap                      ? rClap
                             : state.CtrlBtnSettings().FocusedButtonIndex == 0 ? rButtons
                                                                               : rNothing;
    EXPECT_EQ(reached, c.Expected) << int(c.From) << " forward " << c.Forward;
  }
  EXPECT_FALSE(clap->DisableFocusEffect());

  // The bar takes no focus itself; its enabled buttons make it a tab stop.
  host->setFocusPolicy(Qt::NoFocus);
  toolbar->setFocus();
  state.CtrlBtnSettings().FocusedButtonIndex = -1;
  elements.DoMainTabAction(ewClap, true, -1);
  EXPECT_EQ(state.CtrlBtnSettings().FocusedButtonIndex, 0);

  // One focusable element (no button enabled): Tab leaves the focus where it is.
  for (int i = 0; i < 4; ++i)
    host->Button(i)->setEnabled(false);
  state.CtrlBtnSettings().FocusedButtonIndex = -1;
  clap->setFocus();
  elements.DoMainTabAction(ewClap, true, -1);
  EXPECT_EQ(window.focusWidget(), clap);
  EXPECT_EQ(state.CtrlBtnSettings().FocusedButtonIndex, -1);
}

TEST_F(tScreenElementsTest, TabRemembersTheIndexInsideTheElementLeft)
{
  fElements.OnGetGuiState = [this] { return &fState; };
  Show({ewMultipleChoice, ewSolfege});
  Layout(500);
  fElements.DoMainTabAction(ewMultipleChoice, true, 3);
  fElements.DoMainTabAction(ewSolfege, true, 2);
  fElements.DoMainTabAction(ewControlButtons, true, 1);
  EXPECT_EQ(fState.MultipleChoiceBtnIndex, 3);
  EXPECT_EQ(fState.SolfegeBtnIndex, 2);
  EXPECT_EQ(fState.CtrlBtnSettings().FocusedButtonIndex, 1);
  // Without a selected exercise nothing happens.
  fElements.OnGetGuiState = [] { return nullptr; };
  fElements.DoMainTabAction(ewMultipleChoice, true, 0);
  EXPECT_EQ(fState.MultipleChoiceBtnIndex, 3);
}

TEST_F(tScreenElementsTest, MissingPlaceholderIsReportedAndNothingIsPlaced)
{
  tScreenElements empty;
  tWarnCatcher warnings;
  fState.TempHiddenGroupPlaceholder = ewQuestionMark;
  empty.SetWorkArea(QRectF(0, 0, 100, 100));
  empty.UpdateAll(fState);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Placeholder not found in list of screen elements")));
}

}  // namespace
