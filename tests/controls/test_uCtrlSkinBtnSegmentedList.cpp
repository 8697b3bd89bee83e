/*
 * Tests a segmented button list. The buttons share the control's width and take left, middle or
 * right group corners from their place. Clicks and SetItemIndex keep at most one button checked.
 * The fixture builds a shown three-button list of 100 by 30 and counts OnChanged calls, checking
 * that each comes from the list itself. Click presses and releases a button at (5, 5), and Checked
 * reads every button's state in order.
 */
#include "controls/uCtrlSkinBtnSegmentedList.h"
#include "kvControlsTest.h"

#include <gtest/gtest.h>

namespace {

class tSegmentedTest : public tScaledTest
{
protected:
  tSegmentedTest() : fList(nullptr, 3)
  {
    fList.show();
    fList.resize(100, 30);
    fList.OnChanged = [this](tSender aSender) {
      EXPECT_EQ(aSender, &fList);
      ++fChanges;
    };
  }
  void Click(int aIndex)
  {
    MouseDown(fList.GetButton(aIndex), {5, 5});
    MouseUp(fList.GetButton(aIndex), {5, 5});
  }
  std::vector<bool> Checked() const
  {
    std::vector<bool> checked;
    for (int i = 0; i < fList.ButtonCount(); ++i)
      checked.push_back(fList.GetButton(i)->Checked());
    return checked;
  }
  tCtrlSkinBtnSegmentedList fList;
  int fChanges = 0;
};

}  // namespace

TEST_F(tSegmentedTest, ButtonsShareTheWidthAndTheGroupCorners)
{
  // 100 split three ways gives 33 per button at x 0, 33 and 66, so the last pixel column, 99,
  // falls outside every expected button rectangle.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(fList.GetButton(i)->geometry(), QRect(33 * i, 0, 33, 30)) << i;
  EXPECT_EQ(fList.GetButton(0)->ButtonPosInGroup(), tButtonPosInGroup::pigLeft);
  EXPECT_EQ(fList.GetButton(1)->ButtonPosInGroup(), tButtonPosInGroup::pigMiddleHoriz);
  EXPECT_EQ(fList.GetButton(2)->ButtonPosInGroup(), tButtonPosInGroup::pigRight);
  fList.SetButtonCount(2);
  EXPECT_EQ(fList.GetButton(0)->ButtonPosInGroup(), tButtonPosInGroup::pigLeft);
  EXPECT_EQ(fList.GetButton(1)->ButtonPosInGroup(), tButtonPosInGroup::pigRight);
  EXPECT_EQ(fList.GetButton(1)->geometry(), QRect(50, 0, 50, 30));
  tCtrlSkinBtnSegmentedList single(nullptr, 1);
  EXPECT_EQ(single.GetButton(0)->ButtonPosInGroup(), tButtonPosInGroup::pigAlone);
}

TEST_F(tSegmentedTest, ClicksAndIndexesCheckOneButton)
{
  Click(1);
  EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(fChanges, 1);
  Click(1);
  EXPECT_EQ(fChanges, 1);
  // An index past the end leaves the selection at 1 with no change event, while -7 clears it to -1
  // and counts as a change.
  fList.SetItemIndex(5);
  EXPECT_EQ(fList.ItemIndex(), 1);
  fList.SetItemIndex(-7);
  EXPECT_EQ(fList.ItemIndex(), -1);
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(fChanges, 2);
  fList.SetItemIndex(-7);
  EXPECT_EQ(fChanges, 2);

  fList.SetItemIndex(2);
  fList.SetButtonCount(2);
  EXPECT_EQ(fList.ItemIndex(), -1) << "shrinking below the index";
  // There are four changes in all: the earlier two, selecting index 2, and the index falling to -1
  // when the list shrinks to two buttons.
  EXPECT_EQ(fChanges, 4);
  fList.setEnabled(false);
  EXPECT_FALSE(fList.GetButton(0)->isEnabled());
}
