/*
 * Tests the tile collection control. The fixture shows it at 799 × 1000 with 34 px section
 * headers, 250 × 122 tiles and a black background, and records each OnItemSelected call as a
 * (section, item) pair. AddSection fills a section with titled tiles. After UpdateControls the
 * tests read back the tile layout, the scroll bar, selection clamping and its highlight, the
 * difference between a click and a drag, and which double-click callback a section uses.
 */
#include "controls/uCtrlCollection.h"
#include "kvControlsTest.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class tCollectionTest : public tScaledTest
{
protected:
  tCollectionTest()
  {
    fCollection.show();
    fCollection.resize(799, 1000);
    tCtrlCollectionOptions& options = fCollection.Options();
    options.SectionHeaderHeight = 34;
    options.ItemWidth = 250;
    options.ItemHeight = 122;
    options.BackgroundColor = 0xFF000000;
    fCollection.OnItemSelected = [this](int aSection, int aItem) { fSelected.emplace_back(aSection, aItem); };
  }
  tCtrlCollectionSection* AddSection(int aTiles)
  {
    tCtrlCollectionSection* section = fCollection.AddSection();
    for (int i = 0; i < aTiles; ++i)
      section->AddItem()->ActivityTitle = QStringLiteral("Tile %1").arg(i);
    return section;
  }
  tCtrlCollection fCollection;
  std::vector<std::pair<int, int>> fSelected;
};

}  // namespace

TEST_F(tCollectionTest, TilesFlowIntoColumns)
{
  tCtrlCollectionSection* first = AddSection(7);
  tCtrlCollectionSection* second = AddSection(1);
  fCollection.UpdateControls();
  EXPECT_FALSE(fCollection.ScrollBarShown());
  // The first tile sits 7 px below the header. Columns step by 269 px and rows by 129 (122 + 7),
  // giving three columns at 799 px.
  EXPECT_EQ(first->Items(0)->geometry(), QRect(10, 34 + 7, 250, 122));
  EXPECT_EQ(first->Items(1)->x(), 279);
  EXPECT_EQ(first->Items(2)->x(), 548);
  EXPECT_EQ(first->Items(3)->geometry().topLeft(), QPoint(10, 34 + 7 + 129));
  // The second section starts below the first's header, 7, three rows of 129 and 7.
  EXPECT_EQ(second->Header()->y(), 34 + 7 + 3 * 129 + 7);
  // The minimum item width for three columns grows by one when the control gains one pixel of
  // width.
  EXPECT_EQ(fCollection.GetMinItemWidth(3), 252) << "799 wide";
  fCollection.resize(800, 1000);
  EXPECT_EQ(fCollection.GetMinItemWidth(3), 253);

  // Content higher than the control: the scroll bar shows and the layout narrows.
  fCollection.resize(799, 300);
  EXPECT_TRUE(fCollection.ScrollBarShown());
  // Layout width 799 - 20 - 1: 788 div 260 = 3 columns, spare 788 div 3 - 250 = 12, margin 1 + 6.
  EXPECT_EQ(first->Items(1)->x(), 7 + 262);

  // Narrower than one tile: still one column.
  fCollection.resize(100, 3000);
  // At 100 px, narrower than one tile, tile 1 wraps to the next row, one row step (129) below tile
  // 0.
  EXPECT_EQ(first->Items(1)->y() - first->Items(0)->y(), 129);
}

TEST_F(tCollectionTest, SelectionIsClampedAndShown)
{
  AddSection(3);
  AddSection(4);
  fCollection.UpdateControls();
  // Out-of-range indices are clamped to the last section (1) and its last item (3).
  fCollection.SelectItem(5, 9);
  EXPECT_EQ(std::make_pair(fCollection.SelectedSection(), fCollection.SelectedItem()), std::make_pair(1, 3));
  EXPECT_TRUE(fCollection.Sections(1)->Items(3)->IsSelected());
  fCollection.SelectItem(0, 1);
  EXPECT_FALSE(fCollection.Sections(1)->Items(3)->IsSelected());
  // Item -1 clears the selection, and the section reads back as -1.
  fCollection.SelectItem(0, -1);
  EXPECT_EQ(fCollection.SelectedSection(), -1);

  fCollection.SelectItem(0, 0);
  const QImage grabbed = fCollection.grab().toImage();
  const QPoint inside = fCollection.Sections(0)->Items(0)->geometry().topLeft() + QPoint(3, 3);
  const QPoint outside = fCollection.Sections(0)->Items(1)->geometry().topLeft() + QPoint(3, 3);
  // 0x3CFFFFFF over the black background.
  EXPECT_EQ(grabbed.pixelColor(inside).rgb(), QColor(0x3C, 0x3C, 0x3C).rgb());
  EXPECT_EQ(grabbed.pixelColor(outside).rgb(), QColor(0, 0, 0).rgb());
}

TEST_F(tCollectionTest, ClicksSelectUnlessTheyEndADrag)
{
  // Nine tiles in 200 px overflow, so the scroll bar is shown and the content can be dragged.
  AddSection(9);
  fCollection.resize(799, 200);
  fCollection.UpdateControls();
  ASSERT_TRUE(fCollection.ScrollBarShown());
  tCtrlCollectionItem* tile = fCollection.Sections(0)->Items(4);
  MouseDown(tile, {20, 20});
  MouseUp(tile, {20, 20});
  EXPECT_EQ(fSelected, (std::vector<std::pair<int, int>>{{0, 4}}));

  fCollection.ScrollBar()->setValue(100);
  tCtrlCollectionItem* other = fCollection.Sections(0)->Items(5);
  // The press at y 60 and the first move to y 40 only start the drag; scrolling counts from that
  // move, so only the 20 px from 40 to 20 scroll the content.
  MouseDown(other, {20, 60});
  MouseMove(other, {20, 40}, Qt::LeftButton);
  MouseMove(other, {20, 20}, Qt::LeftButton);
  // Counted from the first move: 20 px up scrolls 20 down.
  EXPECT_EQ(fCollection.ScrollBar()->value(), 120);
  EXPECT_TRUE(fCollection.IsDragging());
  MouseUp(other, {20, 20});
  // The release that ends a drag selects nothing.
  EXPECT_EQ(fSelected.size(), 1u);
  MouseMove(other, {20, 20});
  // The next move without a held button ends the drag state.
  EXPECT_FALSE(fCollection.IsDragging());
}

TEST_F(tCollectionTest, DoubleClickGoesToTheCallbackHeldWhenTheSectionWasAdded)
{
  std::vector<int> first, later;
  fCollection.OnItemDblClick = [&](int, int aItem) { first.push_back(aItem); };
  AddSection(2);
  // Replacing the callback after AddSection does not reach the section already added; it keeps the
  // callback held at the time it was added.
  fCollection.OnItemDblClick = [&](int, int aItem) { later.push_back(aItem); };
  fCollection.UpdateControls();
  SendMouse(fCollection.Sections(0)->Items(1), QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_TRUE(later.empty());
}
