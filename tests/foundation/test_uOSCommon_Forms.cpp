/*
 * Tests the form helpers: packing key codes and shift flags into shortcut values and turning those
 * into key sequences, and giving actions main and secondary shortcuts and matching key presses
 * against them. It also covers tidying menu separators, growing a form to a minimum size after a
 * delay, and font and screen queries. Warnings are collected by a tReports recorder, so each one
 * shows up as an entry taken from it. A deferred resize runs only when RunDelayedCalls is called.
 */
#include "foundation/uOSCommon_Forms.h"

#include "foundation/uOSDialogs.h"
#include "support/kvDelayedCalls.h"
#include "support/kvReports.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using enum tShiftFlag;

TEST(tShortcutTest, ValuesAndKeySequences)
{
  // 300 is no key code, so the result is 0. Ctrl with Shift adds 0x6000 to the key code, Alt adds
  // 0x8000, and vkF1 + 4 is code 0x74.
  EXPECT_EQ(OSMakeShortCut(300, {ssCtrl}), 0);
  EXPECT_EQ(OSMakeShortCut(65, {ssCtrl, ssShift}), 65 + 0x6000);
  EXPECT_EQ(OSMakeShortCut(vkF1 + 4, {ssAlt}), 0x74 + 0x8000);

  struct tCase
  {
    tShortcut fValue;
    QKeySequence fSequence;
  };
  // kShortcutCommand maps to the Meta modifier, and a numpad code maps to the keypad modifier with
  // the digit key. A zero value gives an empty sequence.
  const tCase cases[] = {
      {OSMakeShortCut('S', {ssCtrl, ssShift}), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {OSMakeShortCut(vkInsert, {ssCtrl}), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
      {OSMakeShortCut('7', {}), QKeySequence(Qt::Key_7)},
      {OSMakeShortCut(vkNumpad0 + 3, {}), QKeySequence(Qt::KeypadModifier | Qt::Key_3)},
      {OSMakeShortCut(vkF1 + 11, {ssAlt}), QKeySequence(Qt::ALT | Qt::Key_F12)},
      {static_cast<tShortcut>('Q' | kShortcutCommand), QKeySequence(Qt::META | Qt::Key_Q)},
      {0, QKeySequence()},
      {0xFF, QKeySequence()},  // a code without a key
  };
  for (const tCase& c : cases)
    EXPECT_EQ(ShortCutToKeySequence(c.fValue), c.fSequence) << c.fValue;
}

TEST(tShortcutTest, ActionsMatchTheirMainAndSecondaryShortcuts)
{
  tReports recorder;
  QAction action;
  // The first shortcut becomes the main one, and both are kept in the action's list.
  AddShortCuts(&action, {OSMakeShortCut(vkDelete, {ssCtrl}), OSMakeShortCut(vkBack, {ssCtrl})});
  EXPECT_EQ(action.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  EXPECT_EQ(action.shortcuts().size(), 2);

  // Matching needs the exact modifiers: an extra Shift or a missing Ctrl fails, and a disabled
  // action never matches.
  EXPECT_TRUE(OSShortCutMatches(&action, Qt::Key_Delete, Qt::ControlModifier));
  EXPECT_TRUE(OSShortCutMatches(&action, Qt::Key_Backspace, Qt::ControlModifier));
  EXPECT_FALSE(OSShortCutMatches(&action, Qt::Key_Delete, Qt::NoModifier));
  EXPECT_FALSE(OSShortCutMatches(&action, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_FALSE(OSShortCutMatches(&action, Qt::Key_Insert, Qt::ControlModifier));
  action.setEnabled(false);
  EXPECT_FALSE(OSShortCutMatches(&action, Qt::Key_Delete, Qt::ControlModifier));
  action.setEnabled(true);

  // An empty list leaves the shortcuts unchanged and writes one report instead.
  AddShortCuts(&action, {});
  EXPECT_EQ(action.shortcuts().size(), 2);
  const QStringList reports = recorder.Take();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("AddShortCuts: list is empty"));

  ClearShortCuts(&action);
  EXPECT_TRUE(action.shortcuts().isEmpty());
  EXPECT_FALSE(OSShortCutMatches(&action, Qt::Key_Delete, Qt::ControlModifier));
}

// The visible entries of a menu: "-" for a separator, else the text.
QString Shown(QMenu& aMenu)
{
  QString shown;
  for (QAction* action : aMenu.actions())
    if (action->isVisible())
      shown += action->isSeparator() ? QString("-") : action->text();
  return shown;
}

TEST(tMenuTest, SeparatorsStandOnlyBetweenVisibleItems)
{
  struct tCase
  {
    const char* fItems;  // "-" separator, a letter an item, a lower-case letter a hidden item
    const char* fShown;
  };
  // Leading and trailing separators are hidden. Of several separators with no visible item between
  // them, only one stays.
  const tCase cases[] = {
      {"-A--B-", "A-B"}, {"A-b-C", "A-C"}, {"A-b", "A"}, {"--", ""}, {"A-B", "A-B"},
  };
  for (const tCase& c : cases) {
    QMenu menu;
    for (const char* p = c.fItems; *p; ++p) {
      if (*p == '-') {
        menu.addSeparator();
        continue;
      }
      QAction* action = menu.addAction(QString(QChar(*p)));
      action->setVisible(QChar(*p).isUpper());
    }
    OSTidyMenuSeparators(&menu);
    EXPECT_EQ(Shown(menu), c.fShown) << c.fItems;
  }
}

TEST(tFormTest, AFormIsGrownToItsMinimumCutToTheWorkArea)
{
  // Fixes the work area at 800 by 600, so the clipped size is known.
  SetScreenWorkAreaProvider([] { return QRect(0, 0, 800, 600); });
  QWidget form;
  form.resize(300, 200);
  // The resize is deferred: width 1000 is cut to the work area's 800, and height 200 grows to 400.
  OSSetFormMinSize(&form, 1000, 400);
  EXPECT_EQ(form.size(), QSize(300, 200));  // 10 ms later
  ASSERT_TRUE(RunDelayedCalls(10));
  EXPECT_EQ(form.size(), QSize(800, 400));

  // Large enough: nothing changes.
  OSSetFormMinSize(&form, 500, 300);
  ASSERT_TRUE(RunDelayedCalls(10));
  EXPECT_EQ(form.size(), QSize(800, 400));

  // A form freed before the delay has passed is left alone (the sanitizer sees any use of it).
  auto* gone = new QWidget;
  OSSetFormMinSize(gone, 700, 500);
  delete gone;
  EXPECT_TRUE(RunDelayedCalls(10));
  // Resets the work-area provider set at the start of the test.
  SetScreenWorkAreaProvider(nullptr);
}

TEST(tFormTest, FontsAndScreenAdaption)
{
  QFont font("Liberation Sans", 12);
  font.setItalic(true);
  OSFontSetThin(font);
  // OSFontSetThin changes only the weight; the italic flag set before stays.
  EXPECT_EQ(font.weight(), QFont::Thin);
  EXPECT_TRUE(font.italic());
  EXPECT_EQ(OSGetScreenSizeAdaption(), tScreenSizeAdaption::ssaNormal);
  EXPECT_FALSE(OSIsSmallScreen());
  EXPECT_FALSE(OSIsTouchPlatform());
  QImage image;
  EXPECT_FALSE(OSLoadBitmapFromResource(image, "NoSuchImage"));
}

}  // namespace
