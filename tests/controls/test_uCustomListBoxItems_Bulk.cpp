// The list box's clearing, range removal and bulk insertion: every row freed in one step, the
// inherited clear() as safe as Clear(), and listing and clearing growing linearly with the rows.
#include "controls/uCustomListBoxItems.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// aCount rows tagged aFirstTag, aFirstTag + 1, ..., appended inside one update.
std::vector<QPointer<TListBoxItem>> AddRows(TListBox& aBox, int aCount, int aFirstTag = 0)
{
  std::vector<QPointer<TListBoxItem>> rows;
  aBox.BeginUpdate();
  for (int i = 0; i < aCount; ++i) {
    auto* row = new TListBoxItem(&aBox);
    row->SetTag(aFirstTag + i);
    row->SetHeight(20);
    rows.emplace_back(row);
  }
  aBox.EndUpdate();
  return rows;
}

std::vector<int> Tags(const TListBox& aBox)
{
  std::vector<int> tags;
  for (int i = 0; i < aBox.Count(); ++i) {
    TListBoxItem* row = aBox.ListItems(i);
    EXPECT_NE(row, nullptr) << i;
    if (row == nullptr)
      continue;
    EXPECT_EQ(row->Index(), i);
    EXPECT_EQ(row->ListBox(), &aBox);
    tags.push_back(row->Tag());
  }
  return tags;
}

int Alive(const std::vector<QPointer<TListBoxItem>>& aRows)
{
  return int(std::count_if(aRows.begin(), aRows.end(), [](const QPointer<TListBoxItem>& p) { return !p.isNull(); }));
}

}  // namespace

// A Qt-habit clear() through the list widget frees the rows as Clear() does, so that the list
// can be filled again and destroyed.
TEST(tListBoxBulkTest, InheritedClearFreesTheRows)
{
  auto box = std::make_unique<TListBox>();
  box->resize(300, 200);
  box->show();
  auto rows = AddRows(*box, 5);
  box->SetItemIndex(2);
  static_cast<QListWidget&>(*box).clear();
  EXPECT_EQ(box->Count(), 0);
  EXPECT_EQ(Alive(rows), 0);
  EXPECT_EQ(box->Selected(), nullptr);

  // Filled again, then one row deleted on its own, then the list destroyed with its rows.
  rows = AddRows(*box, 3, 10);
  delete rows[1].data();
  EXPECT_EQ(Tags(*box), (std::vector<int>{10, 12}));
  box.reset();
  EXPECT_EQ(Alive(rows), 0);
}

TEST(tListBoxBulkTest, RangeRemovalAndBulkInsertion)
{
  TListBox box;
  box.resize(300, 200);
  box.show();
  auto rows = AddRows(box, 10);
  int changes = 0;
  box.OnChange = [&](tSender) { ++changes; };

  box.RemoveItems(3, 4);
  EXPECT_EQ(Tags(box), (std::vector<int>{0, 1, 2, 7, 8, 9}));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(rows[size_t(i)].isNull(), i >= 3 && i < 7) << i;

  // Clamped to the list: from 4 on, only two rows are there.
  box.RemoveItems(4, 100);
  EXPECT_EQ(Tags(box), (std::vector<int>{0, 1, 2, 7}));
  box.RemoveItems(-5, 0);
  box.RemoveItems(10, 3);
  EXPECT_EQ(box.Count(), 4);

  std::vector<TListBoxItem*> added;
  for (int tag : {20, 21, 22}) {
    added.push_back(new TListBoxItem());
    added.back()->SetTag(tag);
    added.back()->SetHeight(30);
  }
  box.InsertItems(1, added);
  EXPECT_EQ(Tags(box), (std::vector<int>{0, 20, 21, 22, 1, 2, 7}));
  box.InsertItems(99, {new TListBoxItem()});
  EXPECT_EQ(box.ListItems(box.Count() - 1)->Index(), 7);

  // The rows are laid out after the update: one under the other, at their heights.
  QCoreApplication::processEvents();
  EXPECT_EQ(box.ListItems(1)->height(), 30);
  EXPECT_EQ(box.ListItems(2)->geometry().y(), box.ListItems(1)->geometry().y() + 30);

  // A selected row that stays keeps the selection; the bulk steps raise no change events.
  box.SetItemIndex(4);
  changes = 0;
  box.RemoveItems(0, 2);
  EXPECT_EQ(box.Selected(), rows[1].data());
  EXPECT_EQ(changes, 0);
}

// Listing rows into a list on screen and clearing it costs the same per row at 5000 and at 20000
// rows: four times the rows take well under the square's sixteen times the time.
TEST(tListBoxBulkTest, ListingAndClearingRunInLinearTime)
{
  TListBox box;
  box.resize(400, 300);
  box.show();
  auto timed = [&box](int aCount) {
    qint64 best = -1;
    for (int run = 0; run < 2; ++run) {
      QElapsedTimer timer;
      timer.start();
      AddRows(box, aCount);
      box.Clear();
      const qint64 elapsed = timer.nsecsElapsed();
      best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    return double(best);
  };
  const double small = timed(5000);
  const double large = timed(20000);
  EXPECT_LT(large / small, 8.0) << "5000 rows: " << small / 1e6 << " ms, 20000 rows: " << large / 1e6 << " ms";
}

// The list knows which rows are in view, each over its cell; scrolling and the keyboard bring rows
// into view and take others out; every row, in view or not, keeps the cells' width; plain rows make
// no widget and are painted by the list; a click on a row selects it.
TEST(tListBoxBulkTest, OnlyTheRowsInViewAreShown)
{
  TListBox box;
  box.resize(300, 200);
  box.show();
  auto rows = AddRows(box, 1000);
  QCoreApplication::processEvents();
  const int page = (box.viewport()->height() + 19) / 20;
  auto shown = [&] {
    QCoreApplication::processEvents();
    std::vector<int> tags;
    for (const auto& row : rows)
      if (row->IsInView()) {
        tags.push_back(row->Tag());
        EXPECT_EQ(row->geometry(), box.visualItemRect(row->Item())) << row->Tag();
      }
    return tags;
  };
  auto range = [](int aFirst, int aCount) {
    std::vector<int> tags;
    for (int i = 0; i < aCount; ++i)
      tags.push_back(aFirst + i);
    return tags;
  };
  auto widths = [&] {
    return std::all_of(rows.begin(), rows.end(),
                       [&](const QPointer<TListBoxItem>& aRow) { return aRow->width() == box.viewport()->width(); });
  };
  EXPECT_EQ(shown(), range(0, page));
  EXPECT_TRUE(widths());
  EXPECT_EQ(box.RowsInView().size(), size_t(page));
  EXPECT_EQ(box.ItemOfCell(box.item(500)), rows[500].data());
  EXPECT_EQ(box.itemWidget(box.item(500)), nullptr) << "a plain row has no widget";
  EXPECT_TRUE(box.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
  EXPECT_EQ(box.ItemByPoint(QPointF(10, 25)), rows[1].data());

  box.scrollToItem(box.item(500), QAbstractItemView::PositionAtTop);
  EXPECT_EQ(shown(), range(500, page));
  EXPECT_EQ(rows[500]->geometry().y(), 0);
  // Each row in view paints its text inside its own band of the viewport.
  for (const auto& row : rows) {
    row->SetText(QStringLiteral("Row %1").arg(row->Tag()));
    row->SetFontColor(0xFF000000);
  }
  const QImage image = box.viewport()->grab().toImage();
  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS"))
    image.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/listbox_scrolled.png"));
  const double dpr = image.devicePixelRatio();
  for (TListBoxItem* row : box.RowsInView()) {
    const QRect band = row->geometry().intersected(box.viewport()->rect());
    bool inked = false;
    for (int y = int(band.top() * dpr); y < int((band.bottom() + 1) * dpr) && !inked; ++y)
      for (int x = 0; x < int(80 * dpr) && !inked; ++x)
        inked = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(inked) << "row " << row->Tag();
  }
  box.verticalScrollBar()->setValue(box.verticalScrollBar()->value() + 10);
  EXPECT_EQ(shown(), range(500, (box.viewport()->height() + 10 + 19) / 20)) << "half a row scrolled";

  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, rows[502]->geometry().topLeft() + QPoint(5, 5));
  EXPECT_EQ(box.ItemIndex(), 502);
  EXPECT_EQ(box.Selected(), rows[502].data());

  box.setFocus();
  QTest::keyClick(&box, Qt::Key_End);
  EXPECT_EQ(box.ItemIndex(), 999);
  EXPECT_EQ(shown(), range(1000 - page, page));

  box.resize(420, 200);
  QCoreApplication::processEvents();
  EXPECT_TRUE(widths());
}
