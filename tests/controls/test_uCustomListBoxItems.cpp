/*
 * Tests the column model and custom rows of a list box. The column model covers edges, widths,
 * visibility, a floating last column and sort toggling. The cells are percentage bars, vector
 * symbols and text fields. Play rows share a play and stop button protocol, and a header row draws
 * titles, resizes columns by dragging edges and sorts by clicking titles. Rows are painted alone
 * into images, or grabbed from the shown box, and checked pixel by pixel. Static helpers on the
 * play-row and header types walk the items of a TListBox, so the fixtures add rows to one box and
 * lay it out before testing.
 */
#include "controls/uCustomListBoxItems.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSDialogs.h"
#include "kvControlsTest.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvWarnCatcher.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Columns (100, 50, 80): right edges 100, 150, 230.
std::unique_ptr<tListBoxColumns> ThreeColumns(int aLocked = 0, bool aClickable = true)
{
  // The arguments are the widths, a row height of 20, the number of locked leading columns and
  // whether titles can be clicked.
  return std::make_unique<tListBoxColumns>(std::vector<int>{100, 50, 80}, 20, aLocked, aClickable);
}

std::vector<int> Edges(const tListBoxColumns& aColumns)
{
  std::vector<int> edges;
  for (int i = 0; i < aColumns.Count(); ++i)
    edges.push_back(aColumns.GetItem(i).RightEdge);
  return edges;
}

// A row painted alone on a known background.
QImage PaintRow(TListBoxItem& aRow, int aWidth, int aHeight, QColor aBackground = Qt::transparent)
{
  aRow.resize(aWidth, aHeight);
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(aBackground);
  QPainter painter(&image);
  aRow.Paint(painter);
  return image;
}

void Layout(TListBox& aBox)
{
  aBox.show();
  aBox.doItemsLayout();
  QCoreApplication::processEvents();
}

// Colours within a few steps per channel (premultiplied storage rounds translucent colours).
bool Near(uint32_t aActual, uint32_t aExpected, int aTolerance = 6)
{
  // Compares all four 8-bit channels, alpha included, so 0x1A1E90FF passes against 0x181E90FF with
  // the default tolerance of 6.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((aActual >> shift) & 0xFF) - int((aExpected >> shift) & 0xFF)) > aTolerance)
      return false;
  return true;
}

// The first x of a row of pixels from aFromX on whose colour differs from the background.
int FirstInk(const QImage& aImage, int aY, int aFromX, int aToX, uint32_t aBackground)
{
  // Looks 6 rows above and below aY in each column, so strokes away from the centre line are still
  // found; returns -1 when nothing differs.
  for (int x = aFromX; x < aToX; ++x)
    for (int y = aY - 6; y <= aY + 6; ++y)
      if (Pixel(aImage, x, y) != aBackground)
        return x;
  return -1;
}

// The first x from aFromX with a white pixel (text; the bars' grey is darker) near row aY.
int FirstWhite(const QImage& aImage, int aY, int aFromX, int aToX)
{
  for (int x = aFromX; x < aToX; ++x)
    for (int y = aY - 6; y <= aY + 6; ++y) {
      const QRgb p = aImage.pixel(x, y);
      if (qRed(p) > 0xE8 && qGreen(p) > 0xE8 && qBlue(p) > 0xE8)
        return x;
    }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Columns

TEST(tListBoxColumnsTest, EdgesFollowWidthsAndVisibility)
{
  // With one locked column, the edges are running sums of the widths: 100, 100 + 50 and 150 + 80.
  auto columns = ThreeColumns(1);
  EXPECT_EQ(Edges(*columns), (std::vector<int>{100, 150, 230}));
  EXPECT_EQ(columns->GetMaximumWidth(0), 230);
  columns->SetColumnVisible(1, false);
  EXPECT_EQ(Edges(*columns), (std::vector<int>{100, 150, 180})) << "a hidden column keeps its edge";
  // With column 1 hidden, column 2's edge is at 180: x 181 counts as on that edge and 183 does
  // not, just as x 148 below counts for edge 150 and 140 does not.
  EXPECT_EQ(columns->GetColumnEdgeAtX(181), 2);
  EXPECT_EQ(columns->GetColumnEdgeAtX(183), -1);
  EXPECT_EQ(columns->GetColumnEdgeAtX(100), -1) << "the locked column";
  columns->SetColumnVisible(1, true);
  EXPECT_EQ(columns->GetColumnEdgeAtX(148), 1);
  EXPECT_EQ(columns->GetColumnEdgeAtX(140), -1);

  int column = -7;
  // Column 1 spans 100..150, so x 120 is clickable in it; past the last edge the call returns
  // false and sets the output to -1.
  EXPECT_TRUE(columns->GetClickableColumnAtX(120, column));
  EXPECT_EQ(column, 1);
  EXPECT_FALSE(columns->GetClickableColumnAtX(300, column));
  EXPECT_EQ(column, -1);
}

TEST(tListBoxColumnsTest, WidthsAndFloatingLastColumn)
{
  auto columns = ThreeColumns();
  int changes = 0;
  columns->SetOnColumnWidthChanged([&](tSender) { ++changes; });
  // Widths of zero or below are ignored and raise no change event.
  columns->SetColumnWidth(1, 0);
  columns->SetColumnWidth(1, -5);
  EXPECT_EQ(Edges(*columns), (std::vector<int>{100, 150, 230}));
  EXPECT_EQ(changes, 0);
  columns->SetColumnWidth(1, 72);
  // Widening column 1 to 72 shifts every later edge by 22.
  EXPECT_EQ(Edges(*columns), (std::vector<int>{100, 172, 252}));
  EXPECT_EQ(changes, 1);
  // A shorter array sets only the leading widths, and a 0 entry keeps the old width, so {90, 0}
  // gives 90, 72, 80.
  columns->SetColumnWidthArray({90, 0});
  EXPECT_EQ(columns->GetColumnWidthArray(), (tArrayOfInt{90, 72, 80}));
  EXPECT_EQ(changes, 2);

  columns->SetColumnWidthArray({100, 50, 80});
  columns->SetLastColumnFloats(true);
  columns->SetListBoxWidth(400);
  // With a 400-wide box the floating last column stretches from its left edge at 150 to 400. The
  // second argument acts as a column count, so column 1 spanning two columns ends at 400 too.
  EXPECT_EQ(columns->GetColumnRect(2, 1), QRectF(150, 0, 250, 20));
  EXPECT_EQ(columns->GetColumnRect(1, 2).right(), 400);
  EXPECT_EQ(columns->GetColumnRect(0, 1), QRectF(0, 0, 100, 20)) << "only the last column floats";
  // Negative right and bottom margins pull the edges in, and the left gains 6 beyond its margin:
  // left 0 + 2 + 6 = 8, top 3, right 100 - 4 = 96, bottom 20 - 5 = 15.
  EXPECT_EQ(columns->GetColumnRectWithMargins(0, 1, QMarginsF(2, 3, -4, -5)), QRectF(QPointF(8, 3), QPointF(96, 15)));
}

TEST(tListBoxColumnsTest, SortingToggles)
{
  auto columns = ThreeColumns();
  columns->GetItem(2).AllowClick = false;
  std::vector<int> clicked;
  columns->SetOnColumnClicked([&](tSender, int32_t aColumn) { clicked.push_back(aColumn); });
  std::vector<bool> reversed;
  for (int i = 0; i < 3; ++i) {
    // Picking the same sorting column again reverses the order, so three picks in a row give
    // false, true, false.
    columns->SetSortingColumnID(1);
    reversed.push_back(columns->SortingReversed());
  }
  EXPECT_EQ(reversed, (std::vector<bool>{false, true, false}));
  columns->SetSortingColumnID(1);
  // A fourth pick reverses column 1 again, but moving to column 0 starts it unreversed.
  columns->SetSortingColumnID(0);
  EXPECT_FALSE(columns->SortingReversed());
  columns->SetSortingColumnID(2);
  EXPECT_EQ(columns->SortingColumnID(), 0) << "not clickable";
  // Every pick of a clickable column reports a click, repeats included; the refused column 2
  // reports none.
  EXPECT_EQ(clicked, (std::vector<int>{1, 1, 1, 1, 0}));
}

TEST(tListBoxColumnsTest, DetailColumnsRepeatTheLastColumn)
{
  // Detail columns repeat the last width as a template: column 3 and each column after it are 60
  // wide, so column 5 starts at 240 + 2 * 60 = 360.
  tListBoxDetailColumns columns({100, 80, 60, 60}, 20, 0, false);
  ASSERT_EQ(Edges(columns), (std::vector<int>{100, 180, 240, 300}));
  EXPECT_EQ(columns.GetColumnRect(5, 1), QRectF(360, 0, 60, 20));
  EXPECT_EQ(columns.GetColumnRect(3, 1), QRectF(240, 0, 60, 20));
  EXPECT_EQ(columns.GetMaximumWidth(3), 240 + 180) << "the edge of column 2 and three template widths";
  EXPECT_TRUE(columns.GetColumnVisible(9));
  // Edges of the repeated columns at 360 and 420 map back to template column 3; x 330 is far from
  // any edge.
  EXPECT_EQ(columns.GetColumnEdgeAtX(358), 3) << "a detail edge resizes the template";
  EXPECT_EQ(columns.GetColumnEdgeAtX(421), 3);
  EXPECT_EQ(columns.GetColumnEdgeAtX(330), -1);
  // Hiding the template hides the repeated columns as well and drops them from the maximum width.
  columns.SetColumnVisible(3, false);
  EXPECT_FALSE(columns.GetColumnVisible(7));
  EXPECT_EQ(columns.GetMaximumWidth(3), 240);
  EXPECT_EQ(columns.GetColumnEdgeAtX(360), -1);
}

TEST(tListBoxColumnsTest, ColumnIdsOutsideTheSetRaise)
{
  // Each call with a column id outside 0..2, or with a span running past the last column, must
  // throw eAssertionFailed, and the message must start with the method's qualified name.
  tRecordingDialogs dialogs;
  auto columns = ThreeColumns();
  const std::vector<std::pair<std::function<void()>, QString>> cases = {
      {[&] { columns->GetColumnRect(2, 2); }, "tListBoxColumns.GetColumnRect"},
      {[&] { columns->GetColumnRect(-1, 1); }, "tListBoxColumns.GetColumnRect"},
      {[&] { columns->GetColumnTitle(3); }, "tListBoxColumns.GetColumnTitle"},
      {[&] { columns->SetColumnTitle(3, "x"); }, "tListBoxColumns.SetColumnTitle"},
      {[&] { columns->GetColumnVisible(3); }, "tListBoxColumns.GetColumnVisible"},
      {[&] { columns->SetColumnVisible(-1, true); }, "tListBoxColumns.SetColumnVisible"},
      {[&] { columns->SetColumnWidth(3, 10); }, "tListBoxColumns.SetColumnWidth"},
      {[&] { columns->SetSortingColumnID(3); }, "tListBoxColumns.SetSortingColumnID"},
      {[&] { columns->GetItem(3); }, "tListBoxColumns.GetItem"},
  };
  for (const auto& [call, text] : cases) {
    try {
      call();
      ADD_FAILURE() << text.toStdString() << " did not raise";
    } catch (const eAssertionFailed& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(text)) << e.what();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Cells and rows

TEST(tItemProcentBarTest, ColourFollowsTheValue)
{
  // The value falls into bands: below 50, 50 to 69, 70 to 89, 90 to 99, and exactly 100. Each band
  // has its own colour, and -1 and 101 take the lowest band's colour.
  const std::vector<std::pair<int, tAlphaColor>> cases = {
      {-1, 0xFFFF0000}, {49, 0xFFFF0000}, {50, 0xFFFFA500}, {69, 0xFFFFA500},  {70, 0xFF8EC400},
      {89, 0xFF8EC400}, {90, 0xFF32BD20}, {99, 0xFF32BD20}, {100, 0xFF00FF00}, {101, 0xFFFF0000}};
  for (const auto& [value, color] : cases) {
    tItemProcentBar bar;
    bar.Init(0, value, 0, {});
    EXPECT_EQ(bar.FrontColor, color) << value;
  }
  tItemProcentBar fixed;
  // A nonzero colour given to Init fixes the bar's colour whatever the value.
  fixed.Init(0, 10, 0xFF123456, {});
  fixed.SetValue(100);
  EXPECT_EQ(fixed.FrontColor, 0xFF123456u);
}

TEST(tItemProcentBarTest, BackgroundAndFrontParts)
{
  auto draw = [](int aValue) {
    tItemProcentBar bar;
    // The top margin of 2 and bottom margin of -2 inset the bar vertically within the 20-high
    // cell.
    bar.Init(0, aValue, 0, QMarginsF(0, 2, 0, -2));
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    bar.Draw(painter, QRectF(0, 0, 100, 20));
    return image;
  };
  QImage image = draw(0);
  // At 0 only the background track is drawn, with rounded ends.
  EXPECT_EQ(Pixel(image, 50, 10), 0xFFD9D9D9u);
  EXPECT_EQ(Pixel(image, 2, 10), 0xFFD9D9D9u);
  EXPECT_NE(Pixel(image, 0, 2), 0xFFD9D9D9u) << "rounded corner";
  EXPECT_EQ(Pixel(image, 50, 1), 0u) << "top margin";
  image = draw(100);
  EXPECT_EQ(Pixel(image, 50, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(image, 98, 10), 0xFF00FF00u);
  EXPECT_NE(Pixel(image, 0, 2), 0xFF00FF00u) << "rounded left";
  EXPECT_NE(Pixel(image, 99, 17), 0xFF00FF00u) << "rounded right";
  // At 69 the front part covers about 69 % of the width and has a square inner end, with the track
  // showing beyond it.
  image = draw(69);
  EXPECT_EQ(Pixel(image, 30, 10), 0xFFFFA500u);
  EXPECT_EQ(Pixel(image, 80, 10), 0xFFD9D9D9u);
  EXPECT_EQ(Pixel(image, 68, 2), 0xFFFFA500u) << "square inner corner";
  image = draw(70);
  EXPECT_EQ(Pixel(image, 30, 10), 0xFF8EC400u);
  // A negative value draws nothing, not even the track.
  image = draw(-5);
  EXPECT_EQ(Pixel(image, 50, 10), 0u);
}

TEST(tItemVectorSymbolTest, SymbolPointFollowsAlignment)
{
  const QRectF cell(100, 0, 50, 20);
  const std::vector<std::pair<Qt::Alignment, QPointF>> cases = {{Qt::AlignCenter, {125, 10}},
                                                                {Qt::AlignTop, {125, 0}},
                                                                {Qt::AlignBottom, {125, 20}},
                                                                {Qt::AlignLeft, {100, 10}},
                                                                {Qt::AlignRight, {150, 10}}};
  for (const auto& [align, point] : cases) {
    tItemVectorSymbol symbol;
    symbol.Init(1, tVectorSymbolID::vsCorrect, 1, align, QPointF(1, -2));
    // The alignment picks the cell's centre or the middle of one of its edges, and the offset
    // given to Init is added afterwards.
    EXPECT_EQ(symbol.GetSymbolPoint(cell), point + QPointF(1, -2)) << int(align);
  }
}

TEST(tCustomListBoxItemTest, MarkedSelectedAndExpandLooks)
{
  auto columns = ThreeColumns();
  TListBox box;
  box.resize(300, 200);
  auto* row = new tCustomExpandListBoxItem(&box, columns.get());
  tItemTextField field;
  field.Init(1, 14, 0xFF00FFFF, tTextAlign::taLeading, {}, QStringLiteral("WWWW"));
  row->fTextFields.push_back(field);
  Layout(box);

  QImage image = PaintRow(*row, 300, 20);
  EXPECT_EQ(Pixel(image, 200, 19), 0xFF333333u) << "separator";
  const int x = FirstInk(image, 10, 100, 150, 0);
  ASSERT_GE(x, 106);
  EXPECT_LE(x, 110) << "text starts 6 right of its column";

  // A marked row gets a solid bar 6 pixels wide at its left and a faint translucent wash over the
  // rest of the row.
  row->SetIsMarked(true);
  image = PaintRow(*row, 300, 20);
  EXPECT_EQ(Pixel(image, 3, 10), 0xFF1E90FFu);
  EXPECT_TRUE(Near(Pixel(image, 50, 10), 0x181E90FF)) << std::hex << Pixel(image, 50, 10);
  EXPECT_TRUE(Near(Pixel(image, 6, 10), 0x181E90FF)) << "the bar is 6 px wide";
  row->SetIsMarked(false);

  row->SetIsSelected(true);
  ASSERT_TRUE(row->IsSelected());
  image = PaintRow(*row, 300, 20);
  bool orange = false;
  for (int xx = 100; xx < 150 && !orange; ++xx)
    for (int y = 0; y < 20 && !orange; ++y)
      orange = Pixel(image, xx, y) == 0xFFFFA500u;
  EXPECT_TRUE(orange) << "the first text of a selected row";

  // Collapsed: pointing right around (92, 10); expanded: pointing down.
  row->SetIsExpanded(false);
  image = PaintRow(*row, 300, 20);
  EXPECT_EQ(Pixel(image, 90, 10), 0xFFC0C0C0u);
  EXPECT_EQ(Pixel(image, 90, 7), 0xFFC0C0C0u);
  EXPECT_EQ(Pixel(image, 90, 13), 0xFFC0C0C0u);
  EXPECT_EQ(Pixel(image, 86, 10), 0u);
  EXPECT_EQ(Pixel(image, 93, 5), 0u);
  row->SetIsExpanded(true);
  image = PaintRow(*row, 300, 20);
  EXPECT_EQ(Pixel(image, 92, 9), 0xFFC0C0C0u);
  EXPECT_EQ(Pixel(image, 89, 8), 0xFFC0C0C0u);
  EXPECT_EQ(Pixel(image, 95, 8), 0xFFC0C0C0u);
  EXPECT_EQ(Pixel(image, 92, 14), 0u);
  EXPECT_EQ(Pixel(image, 97, 12), 0u);
}

TEST(tCustomListBoxItemTest, SubControlMovesSelectTheirRow)
{
  tRecordingDialogs dialogs;
  auto columns = ThreeColumns();
  TListBox box;
  box.resize(300, 200);
  auto* first = new tCustomListBoxItem(&box, columns.get());
  auto* second = new tCustomListBoxItem(&box, columns.get());
  // The label sits on the second row's widget and is attached to it, so its mouse moves reach that
  // row.
  auto* label = new QLabel(second->EnsureWidget());
  second->AttachSubControl(label);
  Layout(box);
  first->SetIsSelected(true);
  // Hovering over an attached sub-control selects its row and deselects the row that was selected
  // before.
  MouseMove(label, {2, 2});
  EXPECT_TRUE(second->IsSelected());
  EXPECT_FALSE(first->IsSelected());

  // A control that does not carry its row: the assertion is raised and reported, not thrown.
  auto* stray = new QLabel(first->EnsureWidget());
  // Installing the filter directly, instead of through AttachSubControl, makes the first row see
  // moves from a label that is not linked to any row.
  stray->installEventFilter(first);
  stray->setMouseTracking(true);
  const int before = dialogs.Count();
  MouseMove(stray, {2, 2});
  EXPECT_GT(dialogs.Count(), before);
  EXPECT_TRUE(dialogs.Calls().back().Text.contains("tCustomListBoxItemSubCtrl.SubComponentMouseMove"));
  // The failed move leaves the selection where it was.
  EXPECT_TRUE(second->IsSelected());
}

// ---------------------------------------------------------------------------------------------
// Play rows

namespace {

class tPlayRowsTest : public tScaledTest
{
protected:
  // Builds a header at index 0 followed by three play rows, all in one box with shared columns,
  // and lays the box out so each row has its geometry.
  tPlayRowsTest() : fColumns(ThreeColumns())
  {
    fBox.resize(300, 200);
    fHeader = new tColumnHeaderListBoxItem(&fBox, fColumns.get(), {}, 0);
    for (int i = 0; i < 3; ++i)
      fRows.push_back(new tCustomPlayListBoxItem(&fBox, fColumns.get()));
    Layout(fBox);
  }
  std::vector<tPlayButtonState> States() const
  {
    std::vector<tPlayButtonState> states;
    for (auto* row : fRows)
      states.push_back(row->PlayButtonState());
    return states;
  }
  std::unique_ptr<tListBoxColumns> fColumns;
  TListBox fBox;
  tColumnHeaderListBoxItem* fHeader;
  std::vector<tCustomPlayListBoxItem*> fRows;
};

}  // namespace

TEST_F(tPlayRowsTest, ChangeShowsTheTriangleOnTheSelectedRowOnly)
{
  using enum tPlayButtonState;
  fRows[0]->SetPlayButtonState(pbsPlayTriangle);
  fRows[2]->SetPlayButtonState(pbsStopSquare);
  fRows[1]->SetIsSelected(true);
  tCustomPlayListBoxItem* hover = nullptr;
  // With no hover row, the triangle on an unselected row is hidden, the selected row shows the
  // triangle, and a stop square stays in place.
  tCustomPlayListBoxItem::ListBoxChange(&fBox, hover);
  EXPECT_EQ(States(), (std::vector<tPlayButtonState>{pbsHidden, pbsPlayTriangle, pbsStopSquare}));
  fRows[0]->SetPlayButtonState(pbsPlayTriangle);
  hover = fRows[0];
  // Passing row 0 as the hover row keeps it from being hidden, even though row 1 is still
  // selected.
  tCustomPlayListBoxItem::ListBoxChange(&fBox, hover);
  EXPECT_EQ(fRows[0]->PlayButtonState(), pbsPlayTriangle) << "the hover row keeps it";

  ASSERT_NE(fRows[1]->PlayButton(), nullptr);
  EXPECT_EQ(fRows[1]->PlayButton()->VectorSymbolID(), tVectorSymbolID::vsPlayTriangle);
  EXPECT_EQ(fRows[2]->PlayButton()->VectorSymbolID(), tVectorSymbolID::vsStopSquare);
  EXPECT_TRUE(fRows[1]->PlayButton()->isVisibleTo(fRows[1]->Widget()));
  // The play button sits 30 from the row's right end and 1 down, sized 20 by 18.
  EXPECT_EQ(fRows[1]->PlayButton()->geometry(), QRect(fRows[1]->width() - 30, 1, 20, 18));
  EXPECT_FALSE(fRows[0]->PlayButton()->isVisibleTo(fRows[0]->Widget()) && fRows[0]->PlayButtonState() == pbsHidden);
}

TEST_F(tPlayRowsTest, ChangeAndStopNeverTouchTheHeaderButCheckEveryOtherRow)
{
  tRecordingDialogs dialogs;
  tCustomPlayListBoxItem* hover = nullptr;
  tCustomPlayListBoxItem::ListBoxChange(&fBox, hover);  // the header at 0 is no play row: no failure
  tCustomPlayListBoxItem::PlayingStop(&fBox, nullptr);
  // Adding a plain custom row, which is not a play row, makes PlayingStop fail its type check on
  // that row.
  new tCustomListBoxItem(&fBox, fColumns.get());
  EXPECT_THROW(tCustomPlayListBoxItem::PlayingStop(&fBox, nullptr), eAssertionFailed);
  try {
    tCustomPlayListBoxItem::PlayingStop(&fBox, nullptr);
  } catch (const eAssertionFailed& e) {
    EXPECT_TRUE(
        QString::fromUtf8(e.what()).startsWith("tCustomPlayListBoxItem.PlayingStop: lItem not tCustomPlayListBoxItem"));
  }
}

TEST_F(tPlayRowsTest, PlayClickAndPlayingStop)
{
  using enum tPlayButtonState;
  std::vector<QString> calls;
  fRows[1]->OnPlayClick = [&](tSender aSender) {
    EXPECT_EQ(aSender, fRows[1]);
    calls.push_back(QStringLiteral("play:%1").arg(Ord(fRows[1]->PlayButtonState())));
  };
  fRows[1]->OnStopClick = [&](tSender) {
    calls.push_back(QStringLiteral("stop:%1").arg(Ord(fRows[1]->PlayButtonState())));
  };
  fRows[1]->SetPlayButtonState(pbsPlayTriangle);
  tCtrlSkinBtnBase* button = fRows[1]->PlayButton();
  // The first click turns the triangle into a stop square, and the second turns it back.
  MouseDown(button, {5, 5});
  MouseUp(button, {5, 5});
  EXPECT_EQ(fRows[1]->PlayButtonState(), pbsStopSquare);
  MouseDown(button, {5, 5});
  MouseUp(button, {5, 5});
  EXPECT_EQ(fRows[1]->PlayButtonState(), pbsPlayTriangle);
  EXPECT_EQ(calls, (std::vector<QString>{"play:1", "stop:1"})) << "play before the state, stop after it";

  fRows[2]->OnPlayClick = nullptr;
  fRows[2]->SetPlayButtonState(pbsPlayTriangle);
  fRows[2]->PlayButtonClick();
  EXPECT_EQ(fRows[2]->PlayButtonState(), pbsPlayTriangle) << "no callback, no change";

  fRows[0]->SetPlayButtonState(pbsStopSquare);
  fRows[1]->SetPlayButtonState(pbsStopSquare);
  fRows[2]->SetPlayButtonState(pbsStopSquare);
  // Stopping with row 1 as the reference leaves its button as a play triangle and hides the
  // buttons of the other rows.
  tCustomPlayListBoxItem::PlayingStop(&fBox, fRows[1]);
  EXPECT_EQ(States(), (std::vector<tPlayButtonState>{pbsHidden, pbsPlayTriangle, pbsHidden}));
}

TEST_F(tPlayRowsTest, MouseMoveSelectsTheSelectableRowUnderThePointer)
{
  // Collects the warnings, so the case of a sender that is not a list box can be checked at the
  // end.
  tWarnCatcher warnings;
  tCustomPlayListBoxItem* hover = nullptr;
  const QPointF overRow2 = QRectF(fRows[1]->geometry()).center();
  // Moving over row 1's centre selects it and writes it back as the hover row.
  tCustomPlayListBoxItem::ListBoxMouseMove(&fBox, overRow2.x(), overRow2.y(), hover);
  EXPECT_TRUE(fRows[1]->IsSelected());
  EXPECT_EQ(hover, fRows[1]);

  fHeader->SetSelectable(false);
  const QPointF overHeader = QRectF(fHeader->geometry()).center();
  tCustomPlayListBoxItem::ListBoxMouseMove(&fBox, overHeader.x(), overHeader.y(), hover);
  EXPECT_EQ(fBox.Selected(), nullptr) << "a row that cannot be selected deselects";
  EXPECT_EQ(hover, nullptr);

  fRows[2]->SetIsSelected(true);
  tCustomPlayListBoxItem::ListBoxMouseMove(&fBox, 10, 190, hover);
  EXPECT_TRUE(fRows[2]->IsSelected()) << "no row there: the selection stays";

  // Once dragging is allowed, a mouse move no longer changes the selection.
  fBox.SetAllowDrag(true);
  tCustomPlayListBoxItem::ListBoxMouseMove(&fBox, overRow2.x(), overRow2.y(), hover);
  EXPECT_TRUE(fRows[2]->IsSelected());

  QWidget other;
  // A sender that is not a TListBox is reported as a warning, not as an assertion.
  tCustomPlayListBoxItem::ListBoxMouseMove(&other, 1, 1, hover);
  EXPECT_TRUE(warnings.Contains("tCustomPlayListBoxItem.ListBoxMouseMove: aSender not TListbox"));
}

// ---------------------------------------------------------------------------------------------
// Header

namespace {

class tHeaderTest : public tScaledTest
{
protected:
  // There is one locked column, with titles A, B and C. The header's last constructor argument, 4,
  // shows up below as a bottom margin of 4 on the title fields and a header height of 24.
  tHeaderTest() : fColumns(ThreeColumns(1))
  {
    fBox.resize(500, 200);
    for (int i = 0; i < 3; ++i)
      fColumns->SetColumnTitle(i, QString(QChar('A' + i)));
    fHeader = new tColumnHeaderListBoxItem(&fBox, fColumns.get(), {}, 4);
    Layout(fBox);
  }
  void Click(double aX)
  {
    MouseDown(fHeader->Widget(), {aX, 10});
    MouseUp(fHeader->Widget(), {aX, 10});
  }
  // The sort arrow drawn near the right end of a column: "\u25BC" when its ink is wider at the
  // top, "\u25B2" when wider at the bottom, empty when there is none.
  QString Arrow(int aColumn)
  {
    // Paints the header and counts, for each pixel row, the pixels with red above 0xA0 in the 13
    // columns ending 3 before the column's right edge. The widths of the first and last inked rows
    // decide the direction.
    const QImage image = PaintRow(*fHeader, 500, 24);
    const QRectF r = fColumns->GetColumnRect(aColumn, 1);
    const int from = int(r.right()) - 16;
    const int to = int(r.right()) - 3;
    std::vector<int> widths(24, 0);
    for (int y = 0; y < 24; ++y)
      for (int x = from; x < to; ++x)
        if (qRed(image.pixel(x, y)) > 0xA0)
          ++widths[size_t(y)];
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < 24; ++y)
      if (widths[size_t(y)] > 0) {
        if (top < 0)
          top = y;
        bottom = y;
      }
    if (top < 0)
      return {};
    return widths[size_t(top)] > widths[size_t(bottom)] ? QStringLiteral("\u25BC") : QStringLiteral("\u25B2");
  }
  std::unique_ptr<tListBoxColumns> fColumns;
  TListBox fBox;
  tColumnHeaderListBoxItem* fHeader;
};

}  // namespace

TEST_F(tHeaderTest, BuildsTitlesAndSizes)
{
  EXPECT_EQ(fHeader->Height(), 24);
  // The maximum width is the last edge, 230.
  EXPECT_EQ(fHeader->MaximumWidth(), 230);
  ASSERT_EQ(fHeader->fTextFields.size(), 3u);
  EXPECT_EQ(fHeader->fTextFields[2].Text, "C");
  EXPECT_EQ(fHeader->fTextFields[2].Margins, QMarginsF(0, 0, 0, 4));
  const QImage image = PaintRow(*fHeader, 500, 24);
  // Only column 1 gets a divider at its right edge; the locked column and the last column get
  // none.
  EXPECT_EQ(Pixel(image, 300, 5), 0xFF484848u);
  EXPECT_EQ(Pixel(image, 149, 5), 0xFF333333u) << "divider of column 1";
  EXPECT_EQ(Pixel(image, 229, 5), 0xFF484848u) << "no divider after the last column";
  EXPECT_EQ(Pixel(image, 99, 5), 0xFF484848u) << "no divider after the locked column";
}

TEST_F(tHeaderTest, CursorFollowsEdgesAndTitles)
{
  // x 148 is within reach of the edge at 150, which gives a resize cursor. At x 98 the locked edge
  // at 100 does not count, so the title's pointing hand shows. x 300 lies past every column.
  MouseMove(fHeader->Widget(), {148, 10});
  EXPECT_EQ(fBox.CursorShape(), Qt::SizeHorCursor);
  MouseMove(fHeader->Widget(), {98, 10});
  EXPECT_EQ(fBox.CursorShape(), Qt::PointingHandCursor);
  MouseMove(fHeader->Widget(), {300, 10});
  EXPECT_EQ(fBox.CursorShape(), Qt::ArrowCursor);
}

TEST_F(tHeaderTest, DraggingAnEdgeResizesWithoutSorting)
{
  int clicks = 0;
  fColumns->SetOnColumnClicked([&](tSender, int32_t) { ++clicks; });
  // Pressing near edge 150 starts dragging column 1, and moving 22 to the right makes it 50 + 22 =
  // 72 wide and the header 252.
  MouseDown(fHeader->Widget(), {148, 10});
  EXPECT_EQ(fHeader->DragColumn(), 1);
  MouseMove(fHeader->Widget(), {170, 10}, Qt::LeftButton);
  EXPECT_EQ(fColumns->GetItem(1).Width, 72);
  EXPECT_EQ(fHeader->MaximumWidth(), 252);
  MouseMove(fHeader->Widget(), {10, 10}, Qt::LeftButton);
  EXPECT_EQ(fColumns->GetItem(1).Width, 72) << "the last positive width stays";
  MouseMove(fHeader->Widget(), {170, 10}, Qt::LeftButton);
  MouseUp(fHeader->Widget(), {170, 10});
  // Releasing after a drag ends it and is not taken as a title click, so nothing is sorted.
  EXPECT_EQ(fHeader->DragColumn(), -1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(fColumns->SortingColumnID(), -1);
}

TEST_F(tHeaderTest, TitleClicksSortAndShowTheArrow)
{
  std::vector<int> clicked;
  fColumns->SetOnColumnClicked([&](tSender, int32_t aColumn) { clicked.push_back(aColumn); });
  EXPECT_EQ(Arrow(1), QString());
  // x 120 lies in column 1. The first click sorts it with a down arrow and the second reverses it.
  // Then column 2 takes over and column 1's arrow goes away.
  Click(120);
  EXPECT_EQ(Arrow(1), "\u25BC");
  Click(120);
  EXPECT_EQ(Arrow(1), "\u25B2");
  Click(200);
  EXPECT_EQ(Arrow(2), "\u25BC");
  EXPECT_EQ(Arrow(1), QString());
  Click(300);  // beyond the columns
  EXPECT_EQ(clicked, (std::vector<int>{1, 1, 2}));
}

TEST_F(tHeaderTest, DetailTitlesAndListBoxWidth)
{
  tListBoxDetailColumns details({100, 80, 60, 60}, 20, 0, false);
  TListBox box;
  box.resize(500, 200);
  // Three detail titles give three repeated template columns, 240 + 3 * 60 wide, and six title
  // fields; the details start at field 3, and field 5 is on column 5.
  auto* header = new tColumnHeaderListBoxItem(&box, &details, {"maj", "min", "dim"}, 0);
  EXPECT_EQ(header->MaximumWidth(), 240 + 3 * 60);
  ASSERT_EQ(header->fTextFields.size(), 6u);
  EXPECT_EQ(header->fTextFields[3].Text, "maj");
  EXPECT_EQ(header->fTextFields[5].Column, 5);
  // Two details shrink the header to 240 + 2 * 60 and five fields.
  header->SetDetailItems({"a", "b"});
  EXPECT_EQ(header->MaximumWidth(), 240 + 2 * 60);
  ASSERT_EQ(header->fTextFields.size(), 5u);
  EXPECT_EQ(header->fTextFields[4].Text, "b");
  // Without details the template column shows its own title again, as after Create.
  details.SetColumnTitle(3, QStringLiteral("All"));
  header->SetDetailItems({});
  EXPECT_EQ(header->MaximumWidth(), 240);
  ASSERT_EQ(header->fTextFields.size(), 4u);
  EXPECT_EQ(header->fTextFields[3].Text, "All");
  EXPECT_EQ(header->fTextFields[3].Column, 3);
  header->SetDetailItems({"a", "b"});

  tListBoxColumns wide({300, 400}, 20, 0, false);
  // With no column sets passed, the expected Tag of 360 equals the header's width with its two
  // details, 240 + 2 * 60. It fits the 500-wide box, so ItemWidth stays 0.
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(&box, {});
  EXPECT_EQ(box.Tag(), 360);
  EXPECT_EQ(box.ItemWidth(), 0);
  tListBoxColumns narrow({420}, 20, 0, false);
  // A single 420-wide column fits in 500 as well, so the Tag rises to 420 and ItemWidth stays 0.
  // Both the given column set and the header's detail columns take the box width of 500.
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(&box, {&narrow});
  EXPECT_EQ(box.Tag(), 420);
  EXPECT_EQ(box.ItemWidth(), 0);
  EXPECT_EQ(narrow.ListBoxWidth(), 500);
  EXPECT_EQ(details.ListBoxWidth(), 500);
  // 300 + 400 = 700 is wider than the box, so rows get a fixed width of 700 and the box scrolls
  // sideways.
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(&box, {&wide});
  EXPECT_EQ(box.Tag(), 700);
  EXPECT_EQ(box.ItemWidth(), 700);
  Layout(box);
  EXPECT_EQ(header->width(), 700) << "rows as wide as the columns";
  EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);
  // Back under the box width, the rows follow the viewport again.
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(&box, {&narrow});
  Layout(box);
  EXPECT_EQ(header->width(), box.viewport()->width()) << "rows as wide as the box";
}

TEST_F(tHeaderTest, ColumnsWidenedToTheirTitlesShowThemWhole)
{
  // Titles far wider than their columns; the locked first column is left as it is.
  const QStringList titles = {QStringLiteral("Expand"), QStringLiteral("Average answer duration"),
                              QStringLiteral("Course or lesson collection")};
  for (int i = 0; i < 3; ++i)
    fColumns->SetColumnTitle(i, titles[i]);
  // The header is built after the titles change, so its fields hold the long titles.
  auto* header = new tColumnHeaderListBoxItem(&fBox, fColumns.get(), {}, 4);
  const auto elided = [header] {
    QStringList shortened;
    // The observer collects the full text of every string shortened while the 1000-wide header
    // paints.
    SetElisionObserver([&shortened](const tElision& aElision) { shortened << aElision.FullText; });
    PaintRow(*header, 1000, 24);
    SetElisionObserver({});
    return shortened;
  };
  ASSERT_EQ(elided(), QStringList({titles[1], titles[2]})) << "the fixture shows the fault";
  // Widening columns 1 and 2 to their titles, measured in fBox, removes every elision, while
  // locked column 0 keeps its 100.
  tColumnHeaderListBoxItem::WidenColumnsToTitles(*fColumns, 1, 2, &fBox);
  EXPECT_EQ(elided(), QStringList());
  EXPECT_EQ(fColumns->GetItem(0).Width, 100);
  // A column wide enough already keeps its width.
  const int wide = fColumns->GetItem(2).Width + 50;
  fColumns->SetColumnWidth(2, wide);
  tColumnHeaderListBoxItem::WidenColumnsToTitles(*fColumns, 1, 2, &fBox);
  EXPECT_EQ(fColumns->GetItem(2).Width, wide);
}

TEST_F(tHeaderTest, HelpTopicsAndOrphanHeader)
{
  fColumns->GetItem(1).HelpTopicStrID = 812;
  fColumns->GetItem(2).HelpTopicStrID = 0;
  // Column 2's id of 0 gives no topic, which leaves one topic, for column 1, placed at 128, 10
  // from the top left.
  const tHelpTopicDataArray topics = fHeader->GetHelpTopics();
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0].fProgStringID, 812);
  EXPECT_EQ(topics[0].fPositionOffsetX, 128);
  EXPECT_EQ(topics[0].fPositionOffsetY, 10);
  EXPECT_EQ(topics[0].fReferencePoint, tReferencePoint::rpsTopLeft);

  tWarnCatcher warnings;
  QWidget parent;
  // A header whose parent is a plain QWidget cannot resize: the edge drag logs a warning and
  // column 1 stays 50 wide.
  tColumnHeaderListBoxItem orphan(&parent, fColumns.get(), {}, 0);
  MouseDown(orphan.Widget(), {148, 10});
  MouseMove(orphan.Widget(), {170, 10}, Qt::LeftButton);
  EXPECT_TRUE(warnings.Contains("tColumnHeaderListBoxItem.MouseMove: Owner not TListBox"));
  EXPECT_EQ(fColumns->GetItem(1).Width, 50);
}

// ---------------------------------------------------------------------------------------------
// End to end: a list box with a header and three rows

TEST_F(tHeaderTest, DraggingTheHeaderMovesEveryRowsText)
{
  // Each of the three rows has a name in column 0, "WW" in column 2 and a percentage bar of 40, 70
  // or 100 in column 1, all on black.
  std::vector<tCustomListBoxItem*> rows;
  for (int i = 0; i < 3; ++i) {
    auto* row = new tCustomListBoxItem(&fBox, fColumns.get());
    tItemTextField name;
    name.Init(0, 12, 0xFFFFFFFF, tTextAlign::taLeading, {}, QStringLiteral("Row %1").arg(i));
    tItemTextField score;
    score.Init(2, 12, 0xFFFFFFFF, tTextAlign::taLeading, {}, QStringLiteral("WW"));
    row->fTextFields = {name, score};
    tItemProcentBar bar;
    bar.Init(1, 40 + 30 * i, 0, QMarginsF(4, 5, -4, -5));
    row->fProcentBars.push_back(bar);
    row->fBackgroundColor = 0xFF000000;
    rows.push_back(row);
  }
  int clicks = 0;
  fColumns->SetOnColumnClicked([&](tSender, int32_t) { ++clicks; });
  Layout(fBox);
  // The width update comes after the first layout and needs a second layout before the viewport is
  // grabbed.
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(&fBox, {});
  Layout(fBox);

  // For each row, finds the first white pixel on its centre line between 150 and 300 from the
  // row's left, which is where column 2's text begins, as an offset from that left.
  auto textStarts = [&] {
    const QImage image = fBox.viewport()->grab().toImage();
    std::vector<int> starts;
    for (auto* row : rows) {
      const QRect g = row->geometry();
      starts.push_back(FirstWhite(image, g.center().y(), g.left() + 150, g.left() + 300) - g.left());
    }
    return starts;
  };
  const std::vector<int> before = textStarts();
  ASSERT_GT(before[0], 150);
  // All three rows start their text at the same x.
  EXPECT_EQ(before, std::vector<int>(3, before[0]));

  const QImage headerBefore = fBox.viewport()->grab().toImage();
  EXPECT_EQ(Pixel(headerBefore, 149, 5), 0xFF333333u);

  MouseMove(fHeader->Widget(), {148, 10});
  EXPECT_EQ(fBox.CursorShape(), Qt::SizeHorCursor);
  MouseDown(fHeader->Widget(), {148, 10});
  MouseMove(fHeader->Widget(), {170, 10}, Qt::LeftButton);
  MouseUp(fHeader->Widget(), {170, 10});
  QCoreApplication::processEvents();
  const std::vector<int> after = textStarts();
  // Widening column 1 by 22 through the header drag shifts column 2's text by the same 22 in each
  // row.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(after[i], before[i] + 22) << i;
  const QImage headerAfter = fBox.viewport()->grab().toImage();
  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS"))
    headerAfter.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/listrows_after_drag.png"));
  EXPECT_EQ(Pixel(headerAfter, 171, 5), 0xFF333333u) << "the divider moved with the edge";
  EXPECT_EQ(Pixel(headerAfter, 149, 5), 0xFF484848u);
  EXPECT_EQ(clicks, 0);

  // After the drag, a plain click on column 1's title counts as exactly one column click and draws
  // the arrow near the column's new right edge at 172.
  Click(120);
  EXPECT_EQ(clicks, 1);
  const QImage sorted = fBox.viewport()->grab().toImage();
  bool arrow = false;
  for (int x = 150; x < 168 && !arrow; ++x)
    for (int y = 0; y < 24 && !arrow; ++y)
      arrow = Pixel(sorted, x, y) == 0xFFEEEEEEu;
  EXPECT_TRUE(arrow) << "the sort arrow at the right of column 1";
  EXPECT_EQ(Arrow(1), "\u25BC");
}
