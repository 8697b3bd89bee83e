/*
 * Tests for the combo box control, run through a fixture that sizes it 120 by 20, counts its
 * change events and feeds it items and key presses. The cases cover selection by index and by ID,
 * and when each of these fires an event. They also cover keyboard selection while the list is
 * closed, opening, sizing and picking from the popup, the chevron's colour with focus and theme,
 * and the mark on the selected row. Pixel checks paint the control, or grab the list's viewport,
 * offscreen.
 */
#include "controls/uCtrlComboBox.h"
#include "foundation/uOSDialogs.h"
#include "kvControlsTest.h"

#include <QFrame>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class tComboTest : public tScaledTest
{
protected:
  tComboTest()
  {
    fBox.resize(120, 20);
    // Every change event must come from the box itself; fChanges is the running count that the
    // tests compare against.
    fBox.OnChanged = [this](tSender aSender) {
      EXPECT_EQ(aSender, &fBox);
      ++fChanges;
    };
  }
  // Item i gets the text "Item i" and the ID 100 + i, so after Fill(6) the IDs run 100 to 105 and
  // ID 103 is index 3.
  void Fill(int aCount)
  {
    for (int i = 0; i < aCount; ++i)
      fBox.AddItem(QStringLiteral("Item %1").arg(i), 100 + i);
  }
  // Only a press is sent, straight to the box and synchronously, so no focus or event loop is
  // needed for the box to handle it.
  void Key(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier)
  {
    QKeyEvent press(QEvent::KeyPress, aKey, aModifiers);
    QApplication::sendEvent(&fBox, &press);
  }
  tCtrlComboBox fBox;
  int fChanges = 0;
};

}  // namespace

TEST_F(tComboTest, ItemsSelectionAndEvents)
{
  EXPECT_TRUE(fBox.ShownText().isEmpty());
  EXPECT_EQ(fBox.GetSelectedID(), -1);
  Fill(6);
  EXPECT_EQ(fBox.Capacity(), 10);
  EXPECT_EQ(fBox.ItemIndex(), -1);
  EXPECT_TRUE(fBox.ShownText().isEmpty());
  EXPECT_EQ(fChanges, 0);

  // 7 is none of the IDs 100 to 105, so nothing is selected.
  EXPECT_FALSE(fBox.SelectItemByID(7));
  EXPECT_EQ(fBox.ItemIndex(), -1);
  EXPECT_TRUE(fBox.SelectItemByID(103));
  EXPECT_EQ(fBox.ShownText(), QStringLiteral("Item 3"));
  EXPECT_EQ(fBox.GetSelectedID(), 103);
  // Selecting by ID fires no change event.
  EXPECT_EQ(fChanges, 0);
  EXPECT_TRUE(fBox.AllowFireOnChanged());
  // A caller that switched events off keeps them off.
  fBox.SetAllowFireOnChanged(false);
  fBox.SelectItemByID(101);
  EXPECT_FALSE(fBox.AllowFireOnChanged());
  fBox.SetAllowFireOnChanged(true);

  // Each call fires, the second too, though the index is unchanged.
  fBox.SetItemIndex(1);
  fBox.SetItemIndex(1);
  EXPECT_EQ(fChanges, 2) << "fires also when unchanged";
  // Index 1 is selected, yet the shown text keeps the old item text after the rename.
  fBox.SetItemText(1, QStringLiteral("Renamed"));
  EXPECT_EQ(fBox.ShownText(), QStringLiteral("Item 1"));
  // An index past the items is ignored here, while reading or selecting index 6, or selecting -2,
  // throws.
  fBox.SetItemText(9, QStringLiteral("ignored"));
  EXPECT_THROW(fBox.GetItem(6), eAssertionFailed);
  EXPECT_THROW(fBox.SetItemIndex(6), eAssertionFailed);
  EXPECT_THROW(fBox.SetItemIndex(-2), eAssertionFailed);
  // Clear fires one more event and, by these numbers, lowers the capacity from 10 to 5.
  fBox.Clear();
  EXPECT_EQ(fChanges, 3);
  EXPECT_EQ(fBox.Capacity(), 5);
  EXPECT_EQ(fBox.ItemCount(), 0);
}

TEST_F(tComboTest, KeysWhileClosedSelectAndFire)
{
  Fill(3);
  Key(Qt::Key_End);
  EXPECT_EQ(fBox.ItemIndex(), 2);
  Key(Qt::Key_Down);
  EXPECT_EQ(fBox.ItemIndex(), 2);
  EXPECT_EQ(fChanges, 2) << "Down on the last item keeps it and fires";
  // Up goes to 1 and the first Left to 0; six keys in all leave the count at 5.
  Key(Qt::Key_Up);
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_EQ(fBox.ItemIndex(), 0);
  Key(Qt::Key_Escape);
  EXPECT_EQ(fChanges, 5);

  tCtrlComboBox empty;
  // This key goes to the fixture's box; only the End sent to the empty box is checked.
  Key(Qt::Key_Home);
  QKeyEvent home(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(&empty, &home);
  EXPECT_EQ(empty.ItemIndex(), -1) << "no items: nothing to select";
}

TEST_F(tComboTest, PopupOpensClosesAndPicks)
{
  fBox.show();
  fBox.DropDown();
  EXPECT_FALSE(fBox.DroppedDown()) << "no items";

  Fill(30);
  // 30 rows 20 pixels high would need 600 pixels, so the popup is held to the 500-pixel screen
  // height.
  SetScreenMetricsForTest(1, QSizeF(1000, 500));
  fBox.DropDown();
  ASSERT_TRUE(fBox.DroppedDown());
  EXPECT_EQ(fBox.Popup()->height(), 500);
  fBox.DropDown();
  EXPECT_FALSE(fBox.DroppedDown());

  // Opened by a click, which leaves the control unpressed.
  MouseDown(&fBox, {10, 10});
  ASSERT_TRUE(fBox.DroppedDown());
  EXPECT_EQ(fBox.CurrentState(), tSkinState::bsNormal);
  QWidget* viewport = fBox.ListBox()->viewport();
  // A drag inside the list leaves it open; a click picks.
  SendMouse(viewport, QEvent::MouseButtonPress, {30, 45}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, {30, 55}, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(fBox.DroppedDown());
  EXPECT_EQ(fBox.ItemIndex(), -1);
  SendMouse(viewport, QEvent::MouseButtonPress, {30, 45}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, {32, 48}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(fBox.DroppedDown());
  EXPECT_EQ(fBox.ItemIndex(), 2);

  // Keys move the highlight while open; Enter takes it and closes.
  fChanges = 0;
  Key(Qt::Key_F4);
  ASSERT_TRUE(fBox.DroppedDown());
  // While open, Down moves only the list's current row; ItemIndex follows on Return.
  Key(Qt::Key_Down);
  EXPECT_EQ(fBox.ListBox()->currentRow(), 3);
  EXPECT_EQ(fBox.ItemIndex(), 2);
  Key(Qt::Key_Return);
  EXPECT_FALSE(fBox.DroppedDown());
  EXPECT_EQ(fBox.ItemIndex(), 3);
  Key(Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(fBox.DroppedDown());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(fBox.DroppedDown());
}

TEST_F(tComboTest, ChevronShowsTheFocus)
{
  fBox.show();
  QApplication::setActiveWindow(&fBox);
  fBox.clearFocus();
  // The chevron's right line passes through (116, 9) on a 120 x 20 box.
  auto chevron = [&] { return QColor::fromRgba(Pixel(PaintToImage(fBox), 114, 11)); };
  // Within 2 per channel: the line's edge pixels are antialiased.
  auto near = [](QColor a, uint32_t b) {
    const QColor c = QColor::fromRgba(b);
    return std::abs(a.red() - c.red()) <= 2 && std::abs(a.green() - c.green()) <= 2 &&
           std::abs(a.blue() - c.blue()) <= 2;
  };
  // Unfocused, focused and dark unfocused each expect a different colour.
  EXPECT_TRUE(near(chevron(), 0xFFDCDCDC));
  fBox.setFocus();
  ASSERT_TRUE(fBox.hasFocus());
  EXPECT_TRUE(near(chevron(), 0xFFFFA500));
  fBox.SetStyleIsDark(true);
  fBox.clearFocus();
  EXPECT_TRUE(near(chevron(), 0xFF696969));
}

TEST_F(tComboTest, SelectedItemIsMarkedInTheList)
{
  fBox.show();
  Fill(3);
  fBox.SetItemIndex(1);
  fBox.DropDown();
  ASSERT_TRUE(fBox.DroppedDown());
  const QImage list = fBox.ListBox()->viewport()->grab().toImage();
  // White pixels in the mark column only on the selected row (rows are 20 high).
  auto marked = [&](int aRow) {
    // Row r spans y 20r to 20r + 19; the scan stays 2 pixels inside it and covers x 2 to 21.
    for (int y = aRow * 20 + 2; y < aRow * 20 + 18; ++y)
      for (int x = 2; x < 22; ++x)
        if (list.pixelColor(x, y).lightness() > 128)
          return true;
    return false;
  };
  EXPECT_FALSE(marked(0));
  EXPECT_TRUE(marked(1));
  EXPECT_FALSE(marked(2));
  EXPECT_GE(fBox.Popup()->width(), 20);
  // Three rows of 20 pixels.
  EXPECT_EQ(fBox.Popup()->height(), 60);
}
