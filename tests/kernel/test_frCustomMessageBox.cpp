// The in-window message box: button widths, its height, the main menu while it shows, the click
// and the two-step close, links, and other numbers of titles.
#include "kernel/frCustomMessageBox.h"

#include "controls/uCtrlSkinBtn.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSDialogs.h"
#include "kernel/frProgress.h"
#include "kernel/iMainWindowServices.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvWarnCatcher.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class tCustomMessageBoxTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fForm = std::make_unique<QMainWindow>();
    fForm->resize(1024, 750);
    for (const char* title : {"File", "Lessons", "Help"})
      fForm->menuBar()->addAction(QString::fromLatin1(title));
    fForm->menuBar()->actions()[1]->setVisible(false);
    fForm->show();
    SetMainForm(fForm.get());
    InstallCustomMessageBox();
  }
  void TearDown() override
  {
    UnInstallCustomMessageBox();
    SetMainForm(nullptr);
    fForm.reset();
  }
  tCustomMessageBoxFrame* Box() const { return fForm->findChild<tCustomMessageBoxFrame*>(); }
  std::vector<bool> MenuVisible() const
  {
    std::vector<bool> visible;
    for (QAction* action : fForm->menuBar()->actions())
      visible.push_back(action->isVisible());
    return visible;
  }
  std::vector<tCtrlSkinBtn*> VisibleButtons() const
  {
    std::vector<tCtrlSkinBtn*> buttons;
    for (tCtrlSkinBtn* button : Box()->fButtons)
      if (!button->isHidden())
        buttons.push_back(button);
    return buttons;
  }

  std::unique_ptr<QMainWindow> fForm;
  tWarnCatcher fWarnings;
};

TEST_F(tCustomMessageBoxTest, ButtonWidthsShareTheRowEquallyAndByLength)
{
  // 60 % of the room equally, 40 % by the titles' lengths; two 2-pixel gaps.
  const auto widths = tCustomMessageBoxFrame::CalcButtonWidths({"Never", "Later", "Update now"}, 0.6, 378);
  EXPECT_EQ(widths, (std::vector<int>{112, 112, 150}));
  // One title fills the row; empty titles share it equally.
  EXPECT_EQ(tCustomMessageBoxFrame::CalcButtonWidths({"OK"}, 0.6, 378), (std::vector<int>{378}));
  EXPECT_EQ(tCustomMessageBoxFrame::CalcButtonWidths({"", "", ""}, 0.6, 378), (std::vector<int>{125, 125, 125}));
  EXPECT_TRUE(tCustomMessageBoxFrame::CalcButtonWidths({}, 0.6, 378).empty());

  OSCustomMessageBoxHtml(QStringLiteral("<p>A new version is ready.</p>"), {"Never", "Later", "Update now"},
                         [](int) {});
  tCustomMessageBoxFrame* box = Box();
  ASSERT_NE(box, nullptr);
  const auto buttons = VisibleButtons();
  ASSERT_EQ(buttons.size(), 3u);
  // The row between the side margins, shared as above (the box is as wide as its text or its
  // buttons need, at most the design's 426).
  EXPECT_LE(box->width(), 426);
  const auto shared = tCustomMessageBoxFrame::CalcButtonWidths({"Never", "Later", "Update now"}, 0.6,
                                                               box->width() - 2 * tCustomMessageBoxFrame::cMarginSide);
  int x = tCustomMessageBoxFrame::cMarginSide;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons[i]->x(), x) << i;
    EXPECT_EQ(buttons[i]->width(), shared[i]) << i;
    EXPECT_EQ(buttons[i]->height(), 30);
    EXPECT_EQ(buttons[i]->Tag(), int(i));
    x += shared[i] + 2;
  }
  EXPECT_NEAR(x - 2, box->width() - tCustomMessageBoxFrame::cMarginSide, 1);  // each width rounded
  // A short message: the panel at least 100 high, so the box is 100 + 68 (the panel's margins of
  // 48 and the 20 more the box grows by).
  EXPECT_EQ(box->height(), 168);
  // Centred over the form on the dark layer.
  ASSERT_TRUE(box->fRectangle_PopUp);
  EXPECT_EQ(box->parentWidget(), box->fRectangle_PopUp.data());
  EXPECT_EQ(box->fRectangle_PopUp->geometry(), fForm->rect());
  EXPECT_EQ(box->geometry().center().x(), fForm->rect().center().x());
  EXPECT_NEAR(box->geometry().center().y(), fForm->rect().center().y(), 1);
  QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
  fForm->grab().save(QStringLiteral(KV_TEST_OUTPUT_DIR "/message_box.png"));
}

// The text keeps clear of the box's top edge, with a title as with a plain line: its first line
// starts at least half the side margin below the edge, and the last stays above the buttons. The
// buttons stand as far above the bottom edge as the text stands below the top one.
TEST_F(tCustomMessageBoxTest, TheTextKeepsAMarginBelowTheTopEdge)
{
  const QString messages[] = {QStringLiteral("<h2>Good news!</h2><p>A new version is ready.</p>"),
                              QStringLiteral("<p>Korvane Studio</p>")};
  for (const QString& message : messages) {
    SCOPED_TRACE(message.toStdString());
    OSCustomMessageBoxHtml(message, {"OK"}, [](int) {});
    tCustomMessageBoxFrame* box = Box();
    ASSERT_NE(box, nullptr);
    QCoreApplication::processEvents();
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(2, 2);
    const int textBottomLimit = box->fButtons[0]->y();
    int first = -1;
    int last = -1;
    for (int y = 0; y < textBottomLimit; ++y)
      for (int x = tCustomMessageBoxFrame::cMarginSide; x < image.width() - tCustomMessageBoxFrame::cMarginSide; ++x)
        if (image.pixel(x, y) != ground) {
          first = first < 0 ? y : first;
          last = y;
          break;
        }
    ASSERT_GE(first, 0) << "the text is shown";
    EXPECT_GE(first, tCustomMessageBoxFrame::cMarginSide / 2);
    EXPECT_LT(last, textBottomLimit - 4);
    int buttonsBottom = -1;
    for (int y = textBottomLimit; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != ground) {
          buttonsBottom = y;
          break;
        }
    ASSERT_GE(buttonsBottom, 0) << "the buttons are shown";
    const int below = image.height() - 1 - buttonsBottom;
    EXPECT_LE(std::abs(first - below), 2) << first << " px above the text, " << below << " px below the buttons";
    const QPointer<tCustomMessageBoxFrame> closing(box);
    box->Button_Click(box->fButtons[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
  }
}

// The text keeps the same margin on its right as on its left: the box is as wide as the text's
// longest line (wrapped in the design's width), or as its buttons need.
TEST_F(tCustomMessageBoxTest, TheTextKeepsTheSideMarginOnBothSides)
{
  const QString messages[] = {
      tHtml::FormatMessage(QStringLiteral("No microphone was found."),
                           QStringLiteral("Connect a microphone (or a headset with a microphone) and try again."),
                           QString()),
      tHtml::FormatMessage(QStringLiteral("Korvane"),
                           QStringLiteral("This workbook was made with a newer version of Korvane and cannot be "
                                          "opened. Please update the program."),
                           QString()),
      QStringLiteral("<p>Saved.</p>")};
  for (const QString& message : messages) {
    SCOPED_TRACE(message.toStdString());
    OSCustomMessageBoxHtml(message, {"OK"}, [](int) {});
    tCustomMessageBoxFrame* box = Box();
    ASSERT_NE(box, nullptr);
    QCoreApplication::processEvents();
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(2, 2);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < box->fButtons[0]->y(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != ground) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "the text is shown";
    const int side = tCustomMessageBoxFrame::cMarginSide;
    const int rightMargin = image.width() - 1 - right;
    // The text's widest line, or the button row when the text is short, reaches the right margin.
    const int buttonRight = image.width() - (box->fButtons[0]->x() + box->fButtons[0]->width());
    EXPECT_EQ(buttonRight, side);
    EXPECT_GE(rightMargin, side - 2);
    if (box->width() > tCustomMessageBoxFrame::cDesignWidth / 2 + 2 * side)
      EXPECT_LE(rightMargin, side + 3) << left << " px on the left";
    const QPointer<tCustomMessageBoxFrame> closing(box);
    box->Button_Click(box->fButtons[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
  }
}

TEST_F(tCustomMessageBoxTest, AClickAnswersRestoresTheMenuAndClosesInTwoSteps)
{
  const std::vector<bool> before = MenuVisible();
  std::vector<int> answers;
  gShowCustomMessageBox(QStringLiteral("Update"), QStringLiteral("Version 3 is ready"), {"Never", "Later", "Now"},
                        [&](int aIndex) { answers.push_back(aIndex); });
  tCustomMessageBoxFrame* box = Box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->HtPanel_Message->toHtml().contains(QStringLiteral("Version 3 is ready")));
  EXPECT_EQ(MenuVisible(), (std::vector<bool>{false, false, false}));

  QPointer<tCustomMessageBoxFrame> alive(box);
  QPointer<tFillLayer> layer(box->fRectangle_PopUp);
  QTest::mouseClick(box->fButtons[2], Qt::LeftButton);
  EXPECT_EQ(answers, std::vector<int>{2});
  EXPECT_TRUE(layer && layer->isHidden());  // the layer goes at once
  EXPECT_EQ(MenuVisible(), before);
  EXPECT_TRUE(alive);  // the box stays 100 ms
  // A second click before it is gone answers nothing.
  QTest::mouseClick(box->fButtons[0], Qt::LeftButton);
  EXPECT_EQ(answers, std::vector<int>{2});
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  EXPECT_TRUE(layer.isNull());
  EXPECT_EQ(MenuVisible(), before);
}

TEST_F(tCustomMessageBoxTest, OnlyWebAndMailLinksOpenAndTheBoxStays)
{
  tRecordingLauncher launcher;
  int clicks = 0;
  ShowCustomMessageBoxHtml(QStringLiteral("<a href=\"https://example.org/news\">news</a>"), {"A", "B", "C"},
                           [&](int) { ++clicks; });
  tCustomMessageBoxFrame* box = Box();
  ASSERT_NE(box, nullptr);
  emit box->HtPanel_Message->anchorClicked(QUrl(QStringLiteral("https://example.org/news")));
  emit box->HtPanel_Message->anchorClicked(QUrl(QStringLiteral("mailto:help@example.org")));
  EXPECT_EQ(launcher.fUrls, (QStringList{"https://example.org/news", "mailto:help@example.org"}));
  EXPECT_EQ(fWarnings.Count(), 0);
  for (const char* refused : {"file:///usr/bin/xterm", "/usr/bin/xterm", "javascript:alert(1)", "news.html", "https://",
                              "smb://host/share"}) {
    SCOPED_TRACE(refused);
    fWarnings.Clear();
    emit box->HtPanel_Message->anchorClicked(QUrl(QString::fromLatin1(refused)));
    EXPECT_TRUE(fWarnings.Contains(QStringLiteral("link not opened")));
  }
  EXPECT_EQ(launcher.fUrls.size(), 2);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->fRectangle_PopUp->isHidden());
}

TEST_F(tCustomMessageBoxTest, OtherNumbersOfTitlesStillGiveClosingButtons)
{
  tProgStrLines lines{{90, "OK"}};
  struct tCase
  {
    QStringList Titles;
    QStringList Shown;
    bool Warns;
  };
  const std::vector<tCase> cases{
      {{"Yes", "No"}, {"Yes", "No"}, false},
      {{"Close"}, {"Close"}, false},
      {{}, {"OK"}, true},
      {{"1", "2", "3", "4"}, {"1", "2", "3"}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Titles.join(QLatin1Char(',')).toStdString());
    fWarnings.Clear();
    int answer = -1;
    ShowCustomMessageBoxHtml(QStringLiteral("Text"), c.Titles, [&](int aIndex) { answer = aIndex; });
    tCustomMessageBoxFrame* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(fWarnings.Count() > 0, c.Warns);
    const auto buttons = VisibleButtons();
    ASSERT_EQ(int(buttons.size()), int(c.Shown.size()));
    int right = 24;
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->Text(), c.Shown[int(i)]);
      EXPECT_EQ(buttons[i]->x(), right);
      right = buttons[i]->x() + buttons[i]->width() + 2;
    }
    EXPECT_NEAR(right - 2, box->width() - 24, 1);  // the row is filled to the right margin
    QPointer<tCustomMessageBoxFrame> alive(box);
    QTest::mouseClick(buttons.back(), Qt::LeftButton);
    EXPECT_EQ(answer, int(buttons.size()) - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  }
}

TEST_F(tCustomMessageBoxTest, WithoutAMainFormNothingShowsAndItIsReported)
{
  SetMainForm(nullptr);
  bool answered = false;
  OSCustomMessageBoxHtml(QStringLiteral("Text"), {"A", "B", "C"}, [&](int) { answered = true; });
  EXPECT_EQ(Box(), nullptr);
  EXPECT_TRUE(fWarnings.Contains(QStringLiteral("no main form")));
  EXPECT_FALSE(answered);
}

}  // namespace
