// The main window over the real kernel and its screens: size rules, the layers (options slide-in,
// pop-up, drop-down, main slide-in), the toolbar, the lesson finish's moves, the menu's rules
// and commands, and the keyboard.

#include "app/kvHomeScreenTestEnv.h"

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uVMShortcutList.h"
#include "app/uScreenElements.h"
#include "controls/dmStyling.h"
#include "screens/setup/frPreferences.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "controls/uCtrlQuestionProgress.h"
#include "engine/uExcBaseStats.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uElidedText.h"
#include "foundation/uOSCommon_Forms.h"
#include "input/uVMNoteToolbar.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uVMMain.h"
#include "notation/uInstStaff.h"
#include "screens/results/frCloudLogin.h"
#include "screens/results/frResults.h"
#include "screens/results/frUsersResults.h"
#include "screens/results/uVMResults.h"
#include "screens/setup/frMicTuningWizard.h"
#include "support/kvAtDoubleScale.h"
#include "support/kvPaintedPixels.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvWarnCatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>

namespace {

using namespace kvHomeScreenTest;
using enum tWindowShowing;
using enum tExerciseID;

class tMainWindowTest : public tHomeScreenTest
{
protected:
  void SetUp() override
  {
    tHomeScreenTest::SetUp();
    // The window brings its own home screen model.
    fModel.reset();
    fSavedAssets = std::move(gAssetContainer);
    gAssetContainer = std::make_unique<tAssetContainer>();
    ASSERT_TRUE(gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + "/Resources.dat"));
    gVMResults = tVMResults::Create();
    SetScreenWorkAreaProvider([] { return QRect(0, 0, 1920, 1080); });
    tMainForm::fAnimationsOff = true;
    fForm = std::make_unique<tMainForm>();
    fForm->CreateScreens();
    fForm->ShowHome();
  }
  void TearDown() override
  {
    tMainForm::fFileDialog = nullptr;
    tMainForm::fAnimationsOff = false;
    fForm.reset();
    FreeLessonFinishFrame();
    tMicTuningFrame::FreeInstance();
    tResultsFrame::FreeInstance();
    tLoginFrame::FreeInstance();
    FreeInfoLayer();
    gVMResults.reset();
    SetScreenWorkAreaProvider(nullptr);
    gAssetContainer = std::move(fSavedAssets);
    tHomeScreenTest::TearDown();
  }
  tMainForm& Form() { return *fForm; }
  tExerciseContentsForm& Screen() { return *fForm->ExerciseScreen(); }
  QAction* Item(const char* aName) { return Form().MenuAction(QString::fromLatin1(aName)); }
  QMenu* MenuOf(const char* aName) { return Form().Menu(QString::fromLatin1(aName)); }
  int ExerciseBegins() const
  {
    int count = 0;
    for (const auto& event : fAnalytics.Events())
      count += event.State == tAppStateChanged::ascExerciseBegin;
    return count;
  }
  // The window shown; the exercise screen with a selected interval exercise.
  void ShowExercise(bool aActive = false)
  {
    Form().show();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    fKernel->SetMode(Ord(excIntvalId), false, aActive);
    Form().DoShowExerciseScreen(nullptr, tExerciseScreenState::essShow);
    ASSERT_EQ(Form().WindowShowingMain(), wsExercise);
  }
  // A key press delivered as Qt delivers it: to the focused widget, else the window.
  void Press(int aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier, quint32 aScanCode = 0)
  {
    QWidget* target = Form().focusWidget() ? Form().focusWidget() : &Form();
    QKeyEvent event(QEvent::KeyPress, aKey, aModifiers, aScanCode, 0, 0);
    QCoreApplication::sendEvent(target, &event);
  }

  std::unique_ptr<tAssetContainer> fSavedAssets;
  std::unique_ptr<tMainForm> fForm;
  tRecordingAnalytics fAnalytics;
  tRecordingLauncher fLauncher;
};

// ---- Size and layers ----

TEST_F(tMainWindowTest, TheFirstResizeEnforcesNothingEveryLaterOneTheMinimum)
{
  Form().show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Form().Layout_Client()->size(), QSize(tMainForm::cDesignWidth, tMainForm::cDesignHeight));
  Form().hide();
  tMainForm fresh;  // its first resize comes with show()
  fresh.show();
  QTest::qWait(30);
  EXPECT_EQ(fresh.width(), tMainForm::cDesignWidth);
  fresh.resize(fresh.width(), fresh.height() + 1);
  EXPECT_TRUE(QTest::qWaitFor([&fresh] { return fresh.width() == tMainForm::cMinWidth; }, 3000));
  EXPECT_GE(fresh.height(), tMainForm::cMinHeight);
}

TEST_F(tMainWindowTest, TheOptionsSlideInBelowTheToolbarAndClosedWithoutAnimationStillReportHidden)
{
  ShowExercise();
  tVMMain& navigation = *Form().VMMain();
  Form().ShowExerciseOptions(true, true);
  const QSize exercise = Form().Layout_ExerciseScreen()->size();
  EXPECT_EQ(Form().Rectangle_SlideIn()->geometry(), QRect(exercise.width() - 362, 42, 362, exercise.height() - 42));
  EXPECT_EQ(navigation.GetLayerWindow(3), wsExerciseOptions);
  // A resize keeps it at the right edge.
  Form().resize(Form().width() + 100, Form().height() + 50);
  QCoreApplication::processEvents();
  const QSize wider = Form().Layout_ExerciseScreen()->size();
  EXPECT_EQ(Form().Rectangle_SlideIn()->geometry(), QRect(wider.width() - 362, 42, 362, wider.height() - 42));
  // The drop-down closes it at once.
  Form().ShowDropDownView(true, false);
  EXPECT_FALSE(Form().ExerciseOptionsShown());
  EXPECT_TRUE(Form().Rectangle_SlideIn()->isHidden());
  EXPECT_EQ(navigation.GetLayerWindow(3), wsNone);
}

TEST_F(tMainWindowTest, ThePopUpTakesOneWizardAndHidingItHidesWhatItHeldAndCallsThePendingEvent)
{
  Form().show();
  int events = 0;
  Form().ShowWindowAction(nullptr, wsStudentResults, true, tWindowShowingAction::wsaEvent, [&](tSender) { ++events; });
  EXPECT_FALSE(Form().Rectangle_PopUp()->isHidden());
  EXPECT_EQ(Form().Rectangle_PopUp()->geometry(), Form().Layout_Client()->rect());
  EXPECT_EQ(events, 1);
  // A second wizard while the pop-up shows: nothing.
  Form().ShowMicTuningWizard(false, false, tMicWizardConfigMode::mcmConfiguration);
  EXPECT_EQ(tMicTuningFrame::Instance(), nullptr);
  auto* child = new QWidget(Form().Rectangle_PopUp());
  child->show();
  Form().ShowWindowAction(nullptr, wsStudentResults, false, tWindowShowingAction::wsaEvent, [&](tSender) { ++events; });
  EXPECT_TRUE(Form().Rectangle_PopUp()->isHidden());
  EXPECT_TRUE(child->isHidden());
  EXPECT_EQ(events, 2);
  // The teacher view hidden is the normal view shown.
  Form().ShowWindowAction(nullptr, wsTeacherView, false, tWindowShowingAction::wsaNone, nullptr);
  EXPECT_EQ(Form().VMMain()->GetLayerWindow(5), wsNormalView);
}

TEST_F(tMainWindowTest, PreferencesSlideInOverTheWindowAndTheirBackButtonReturnsToTheScreenBefore)
{
  Form().show();
  ASSERT_EQ(Form().WindowShowingMain(), wsHome);
  Form().ShowPreferences(true, 110);
  EXPECT_EQ(Form().WindowShowingMain(), wsPreferences);
  EXPECT_EQ(Form().Layout_SlideIn()->geometry(), Form().Layout_Client()->rect());
  tPreferencesFrame* preferences = tPreferencesFrame::Instance();
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(preferences->Rectangle_Main->parentWidget(), Form().Layout_SlideInContent());
  EXPECT_EQ(preferences->ShownPage(), 110);
  Form().SkinButton_SlideInHome()->OnClick();
  EXPECT_EQ(Form().WindowShowingMain(), wsHome);
  EXPECT_TRUE(Form().Layout_SlideIn()->isHidden());
}

TEST_F(tMainWindowTest, ResultsSlideInRunTheirFinishProcedureOnceAndGiveThePanelBackWhenClosed)
{
  Form().show();
  int finished = 0;
  Form().DoShowUserData(nullptr, nullptr, [&](tSender) { ++finished; });
  EXPECT_EQ(Form().WindowShowingMain(), wsResults);
  EXPECT_EQ(finished, 1);
  tResultsFrame* results = tResultsFrame::Instance();
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->Rectangle_Main->parentWidget(), Form().Layout_SlideInContent());
  EXPECT_EQ(Form().Label_SlideInTitle()->text(), results->Title());
  EXPECT_EQ(Form().SkinButton_SlideInHome()->Text(), gProgStr[5119]);
  Form().SkinButton_SlideInHome()->OnClick();
  EXPECT_EQ(Form().WindowShowingMain(), wsHome);
  EXPECT_EQ(results->Rectangle_Main->parentWidget(), results);
  // Opened again, the procedure of the first time does not run again.
  Form().ShowResults(true, nullptr);
  EXPECT_EQ(finished, 1);
}

TEST_F(tMainWindowTest, AfterAQuestionTheHomeButtonFitsItsTextAndTheProgressFollows)
{
  ShowExercise();
  Form().DoQuestionAndScoreChanged(nullptr);
  tCtrlSkinBtnIcon* home = Form().SkinButton_Home();
  const QFontMetricsF metrics(
      KitFont(GetDataModuleStyling().SkinBtnHost_Transparent.TextSettings()->FontSize(), false, nullptr));
  const int expected = int(std::lround(8 + 38 + 10 + metrics.horizontalAdvance(home->Text())));
  EXPECT_FALSE(home->Text().isEmpty());
  EXPECT_EQ(home->width(), expected);
  EXPECT_EQ(Form().Label_Progress()->x(), expected + 20);
  EXPECT_EQ(Form().Label_Progress()->text(), Form().VMMain()->GetQuestionResultShort());
}

// The progress text never overdraws the lesson caption, at any width from the smallest window up:
// the caption's pixels all lie right of the progress text (with a gap), and the caption is shown.
TEST_F(tMainWindowTest, TheProgressTextNeverOverdrawsTheLessonCaption)
{
  ShowExercise();
  Form().DoQuestionAndScoreChanged(nullptr);
  QLabel* progress = Form().Label_Progress();
  tCtrlSkinBtnIcon* caption = Form().SkinButton_LessonInfo();
  for (const int width : {tMainForm::cMinWidth, 1100, 1280, 1600}) {
    SCOPED_TRACE(width);
    Form().resize(width, Form().height());
    QCoreApplication::processEvents();
    // The longest progress text of a lesson, placed as the question handler places it.
    progress->setText(QStringLiteral("Question 12 of 15 - Score: 100%"));
    progress->setGeometry(progress->x(), progress->y(), progress->sizeHint().width(), progress->height());
    // The caption alone, as it paints itself (a grab would show the progress text behind it).
    auto paint = [caption] {
      QImage image(caption->size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      caption->Paint(painter);
      return image;
    };
    caption->SetText(QString());
    caption->SetVectorSymbolVisible(false);
    const QImage without = paint();
    caption->SetText(QStringLiteral("Lesson 1.2 - Interval Identification"));
    caption->SetVectorSymbolVisible(true);
    const QImage with = paint();
    ASSERT_EQ(with.size(), without.size());
    const int progressRight = progress->geometry().right() + 1 - caption->x();
    int drawn = 0;
    int under = 0;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixel(x, y) != without.pixel(x, y)) {
          ++drawn;
          under += x < progressRight + 4 ? 1 : 0;
        }
    EXPECT_GT(drawn, 100) << "the caption is shown";
    EXPECT_EQ(under, 0) << "the caption runs into the progress text";
  }
}

// The toolbar's help rings sit on what they explain, not on another control's words: the progress
// text's ring in the gap after its text (not on "of 15"), the lesson caption's on its chevron (not
// on the caption's words).
TEST_F(tMainWindowTest, TheToolbarsHelpRingsSitBesideTheProgressTextAndOnTheCaptionsChevron)
{
  ShowExercise();
  Form().DoQuestionAndScoreChanged(nullptr);
  Form().DoLessonChanged(nullptr, nullptr);
  QLabel* progress = Form().Label_Progress();
  tCtrlSkinBtnIcon* caption = Form().SkinButton_LessonInfo();
  QWidget* toolbar = Form().Rectangle_Toolbar();
  // What a control paints by itself, in the toolbar's coordinates.
  const auto ink = [toolbar](QWidget* aControl, const std::function<void(QPainter&)>& aPaint) {
    QImage image(aControl->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    aPaint(painter);
    painter.end();
    return std::make_pair(image, aControl->mapTo(toolbar, QPoint(0, 0)));
  };
  const auto bounds = [](const QImage& aImage, const std::function<bool(int, int)>& aInk) {
    QRect box;
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        if (aInk(x, y))
          box |= QRect(x, y, 1, 1);
    return box;
  };
  for (const QString& lesson : {QStringLiteral("Lesson 1.2 - Interval Identification"), QStringLiteral("Chords")})
    for (const int width : {tMainForm::cMinWidth, 1280}) {
      SCOPED_TRACE(width);
      Form().resize(width, Form().height());
      QCoreApplication::processEvents();
      progress->setText(QStringLiteral("Question 12 of 15 - Score: 100%"));
      progress->setGeometry(progress->x(), progress->y(), progress->sizeHint().width(), progress->height());
      caption->SetText(lesson);
      const auto painted = ink(progress, [progress](QPainter& aPainter) {
        progress->render(&aPainter, QPoint(), QRegion(), QWidget::DrawChildren);
      });
      const QImage& words = painted.first;
      const QRect progressText =
          bounds(words, [&](int x, int y) { return qAlpha(words.pixel(x, y)) > 0; }).translated(painted.second);
      // The chevron: what the caption paints with its symbol and not without.
      caption->SetVectorSymbolVisible(false);
      const auto bare = ink(caption, [caption](QPainter& aPainter) { caption->Paint(aPainter); });
      const QImage& without = bare.first;
      const QPoint captionAt = bare.second;
      caption->SetVectorSymbolVisible(true);
      const QImage with = ink(caption, [caption](QPainter& aPainter) { caption->Paint(aPainter); }).first;
      const QRect chevron =
          bounds(with, [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); }).translated(captionAt);
      const QRect captionText =
          bounds(without, [&](int x, int y) { return qAlpha(without.pixel(x, y)) > 0; }).translated(captionAt);
      ASSERT_FALSE(progressText.isEmpty());
      ASSERT_FALSE(chevron.isEmpty());
      ASSERT_FALSE(captionText.isEmpty());

      tShowHelpList rings;
      rings.AddTopics(toolbar, QPointF(0, 0));
      int found = 0;
      for (int i = 0; i < rings.Count(); ++i) {
        const tShowHelpData& ring = rings.Items(i);
        const QPointF centre = ring.CircleCenter;
        switch (ring.HelpTopicData.fProgStringID) {
          case 6672:
            ++found;
            // Right of the progress text, left of the caption's words, on the toolbar's row.
            EXPECT_GT(centre.x(), progressText.right() + 1);
            EXPECT_LT(centre.x(), captionText.left());
            EXPECT_NEAR(centre.y(), progressText.center().y(), progressText.height() / 2.0);
            break;
          case 6675:
          case 6677:
            ++found;
            EXPECT_TRUE(QRectF(chevron).adjusted(-2, -2, 2, 2).contains(centre))
                << centre.x() << "," << centre.y() << " chevron " << chevron.x() << "," << chevron.y() << " "
                << chevron.width() << "x" << chevron.height();
            EXPECT_FALSE(
                QRectF(captionText.left(), captionText.top(), chevron.left() - captionText.left(), captionText.height())
                    .contains(centre));
            break;
          default: break;
        }
      }
      EXPECT_EQ(found, 2);
    }
}

// The lesson caption uses the toolbar's room up to the help button, at every width, and never
// reaches under it.
TEST_F(tMainWindowTest, TheLessonCaptionReachesUpToTheHelpButton)
{
  ShowExercise();
  tCtrlSkinBtnIcon* caption = Form().SkinButton_LessonInfo();
  tCtrlSkinBtnIcon* help = Form().SkinButton_Help();
  for (const int width : {tMainForm::cMinWidth, 1100, 1600}) {
    SCOPED_TRACE(width);
    Form().resize(width, Form().height());
    QCoreApplication::processEvents();
    const int captionEnd = caption->geometry().right() + 1;
    EXPECT_LE(captionEnd, help->x());
    EXPECT_LE(help->x() - captionEnd, tMainForm::cToolbarGap);
  }
}

// The options hint's arrow ends on the toolbar's options button's icon, the ≡ as the button draws
// it (its tip, the arrow's highest ink, on the icon, covering little of it), and comes up the lane
// right of the staff's zoom buttons with a gap to every other control, to the window's right edge
// and to the question progress's cells; its text stands clear of them. The arrow ended 12 px right
// of and 11 px below the icon, and its head lay over the progress's last cell. At the first size
// and a larger one, at 100 % and (in a process of its own) at 200 %; when the hint goes, the cells
// run as far as they did before it showed.
TEST_F(tMainWindowTest, TheOptionsHintsArrowEndsOnTheOptionsButton)
{
  ShowExercise(true);
  Screen().UpdateWorkareaGUI();
  tExerciseContentsForm& screen = Screen();
  QWidget* window = &Form();
  const double ratio = window->devicePixelRatioF();
  // The pixels a control paints alone, at the screen's scale: their middles in the window's
  // coordinates, where aInk holds for the pixel (and the one painted in aOther, when given).
  using tInk = std::function<bool(QRgb, QRgb)>;
  const auto drawn = [ratio](QWidget* aControl, const std::function<void(QPainter&)>& aPaint) {
    QImage image((QSizeF(aControl->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    aPaint(painter);
    return image;
  };
  const auto inkOf = [window, ratio](QWidget* aControl, const QImage& aImage, const tInk& aInk,
                                     const QImage* aOther = nullptr) {
    std::vector<QPointF> points;
    const QPointF at = aControl->mapTo(window, QPoint(0, 0));
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        if (aInk(aImage.pixel(x, y), aOther ? aOther->pixel(x, y) : 0))
          points.push_back(at + QPointF(x + 0.5, y + 0.5) / ratio);
    return points;
  };
  const auto boxOf = [ratio](const std::vector<QPointF>& aPoints) {
    QRectF box;
    for (const QPointF& p : aPoints)
      box |= QRectF(p - QPointF(0.5, 0.5) / ratio, QSizeF(1, 1) / ratio);
    return box;
  };
  const auto plainlyApart = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
               std::abs(qAlpha(a) - qAlpha(b)) >
           96;
  };
  // The question progress's cells as it paints them: what differs from its ground (the colour at
  // its right end, beyond the last cell).
  tCtrlQuestionProgress* progress = screen.QuestionProgress;
  // A lesson's questions: a cell for each, up to the strip's right end.
  progress->SetFixedCount(12);
  progress->SetCurrentQuestion(0);
  const auto cells = [&] {
    const QImage strip = drawn(
        progress, [&](QPainter& aPainter) { progress->render(&aPainter, QPoint(), QRegion(), QWidget::DrawChildren); });
    const QRgb ground = strip.pixel(strip.width() - 1, strip.height() / 2);
    return inkOf(progress, strip, [&](QRgb aPixel, QRgb) { return plainlyApart(aPixel, ground); });
  };
  screen.Text_ExOptionsHere->setText(QStringLiteral("Change the exercise options here"));
  const auto rectIn = [window](QWidget* aWidget) {
    return QRect(aWidget->mapTo(window, QPoint(0, 0)), aWidget->size());
  };
  constexpr int cGap = 3;
  tCtrlSkinBtnIcon* options = Form().SkinButton_ExerciseOptions();
  for (const int width : {tMainForm::cDesignWidth, 1280}) {
    SCOPED_TRACE(width);
    if (width != Form().width())
      Form().resize(width, Form().height());
    QCoreApplication::processEvents();
    ASSERT_TRUE(progress->isVisible());
    const double cellsEndWithoutHint = boxOf(cells()).right();
    ASSERT_GT(cellsEndWithoutHint, progress->mapTo(window, QPoint(progress->width() / 2, 0)).x());
    screen.Layout_InstructionsHere->setVisible(true);
    screen.Layout_ExOptionsHere->setVisible(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen.Layout_ExOptionsHere->isVisible());
    // The arrow's ink as its label paints it.
    QLabel* arrow = screen.Image_ExOptionsHere;
    const std::vector<QPointF> ink = kvPaintedPixels::PaintedPixelCentres(arrow, window, 128);
    ASSERT_FALSE(ink.empty());
    // The icon: what the options button paints with its symbol and not without.
    options->SetVectorSymbolVisible(false);
    const QImage bare = drawn(options, [options](QPainter& aPainter) { options->Paint(aPainter); });
    options->SetVectorSymbolVisible(true);
    const QImage with = drawn(options, [options](QPainter& aPainter) { options->Paint(aPainter); });
    const std::vector<QPointF> icon = inkOf(options, with, plainlyApart, &bare);
    ASSERT_FALSE(icon.empty());
    const QRectF iconBox = boxOf(icon);

    // The tip, the highest ink, on the icon; the head hides no more of the icon than its end.
    const QPointF tip = *std::min_element(ink.begin(), ink.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    EXPECT_TRUE(iconBox.contains(tip)) << "tip " << tip.x() << "," << tip.y() << ", icon " << iconBox.x() << ","
                                       << iconBox.y() << " " << iconBox.width() << "x" << iconBox.height();
    const auto covered = std::count_if(icon.begin(), icon.end(), [&](const QPointF& p) {
      return std::any_of(ink.begin(), ink.end(), [&](const QPointF& q) {
        return std::abs(p.x() - q.x()) < 0.5 && std::abs(p.y() - q.y()) < 0.5;
      });
    });
    EXPECT_LE(covered, qsizetype(icon.size()) / 5) << "the head covers the icon";

    const double windowRight = window->width();
    for (const QPointF& p : ink)
      ASSERT_LE(p.x(), windowRight - cGap) << "the arrow runs against the window's right edge";
    // The question progress's cells keep the gap to the whole arrow, its head included.
    const std::vector<QPointF> drawnCells = cells();
    ASSERT_FALSE(drawnCells.empty());
    const QRectF arrowBox = boxOf(ink).adjusted(-cGap, -cGap, cGap, cGap);
    int nearCells = 0;
    for (const QPointF& c : drawnCells)
      if (arrowBox.contains(c))
        nearCells += std::any_of(ink.begin(), ink.end(), [&](const QPointF& p) {
          return std::abs(p.x() - c.x()) < cGap && std::abs(p.y() - c.y()) < cGap;
        });
    EXPECT_EQ(nearCells, 0) << "the arrow crosses the question progress's cells";
    // Every other control the window shows keeps a gap to the arrow and to the text.
    int controls = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisible() || w == options || w == progress || screen.Layout_ExOptionsHere->isAncestorOf(w) ||
          !(qobject_cast<QAbstractButton*>(w) || w->inherits("tCtrlBase")))
        continue;
      const QRect r = rectIn(w).adjusted(-cGap, -cGap, cGap, cGap);
      if (!r.intersects(rectIn(arrow)) && !r.intersects(rectIn(screen.Text_ExOptionsHere)))
        continue;
      ++controls;
      EXPECT_FALSE(r.intersects(rectIn(screen.Text_ExOptionsHere))) << w->metaObject()->className();
      EXPECT_TRUE(std::none_of(ink.begin(), ink.end(), [&](const QPointF& p) { return QRectF(r).contains(p); }))
          << "the arrow touches " << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    // The staff's zoom-in button stands under the options button, beside the arrow.
    EXPECT_GE(controls, 1);
    EXPECT_FALSE(rectIn(screen.Text_ExOptionsHere).intersects(rectIn(progress)));
    if (const QString folder = qEnvironmentVariable("KV_SAVE_RENDERS"); !folder.isEmpty())
      window->grab().save(QStringLiteral("%1/options-hint-%2@%3x.png").arg(folder).arg(width).arg(ratio));
    // Without the hint the cells run to where they ran before it showed.
    screen.Layout_InstructionsHere->hide();
    screen.Layout_ExOptionsHere->hide();
    QCoreApplication::processEvents();
    EXPECT_NEAR(boxOf(cells()).right(), cellsEndWithoutHint, 1 / ratio);
  }

  kvAtDoubleScale::ExpectPassesAtDoubleScale(
      ratio, QStringLiteral("tMainWindowTest.TheOptionsHintsArrowEndsOnTheOptionsButton"));
}

// At the window's first size, after a question, the lesson caption of each exercise kind's
// customized exercises uses the toolbar's room up to the help button: it is shortened only where
// its text and chevron would not fit before the help button's symbol, and its chevron stays clear
// of that symbol. (The chevron's room was counted on top of the text's own margin, the help
// button kept empty room beside its symbol, and then stood 44 px before the options button:
// captions were shortened with room to spare.) The progress text stands where the question
// handler puts it, after the Home button's text.
TEST_F(tMainWindowTest, TheLessonCaptionIsShortenedOnlyWhereTheToolbarHasNoRoomLeft)
{
  ShowExercise();
  ASSERT_EQ(Form().Layout_ExerciseScreen()->width(), tMainForm::cDesignWidth);
  Form().DoQuestionAndScoreChanged(nullptr);
  QLabel* progress = Form().Label_Progress();
  tCtrlSkinBtnIcon* caption = Form().SkinButton_LessonInfo();
  tCtrlSkinBtnIcon* help = Form().SkinButton_Help();
  std::vector<QString> shortened;
  SetElisionObserver([&shortened](const tElision& aElision) { shortened.push_back(aElision.FullText); });
  // What a button paints, in the toolbar's coordinates.
  const auto ink = [](tCtrlSkinBtnIcon* aButton) {
    QImage image(aButton->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    aButton->Paint(painter);
    painter.end();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0)
          box |= QRect(x, y, 1, 1);
    return box.translated(aButton->pos());
  };
  const QRect helpSymbol = ink(help);
  ASSERT_FALSE(helpSymbol.isEmpty());
  struct tCase
  {
    const char* Question;
    const char* Kind;
    bool Whole;  // the case the screen tour showed shortened
  };
  for (const tCase& c : {tCase{"Question 1 of 15 - Score: 100%", "Chord Identification", true},
                         tCase{"Question 2 of 15 - Score: 50%", "Chord Identification", true},
                         tCase{"Question 2 of 15 - Score: 50%", "Interval Comparison", true},
                         tCase{"Question 2 of 15 - Score: 50%", "Interval Identification", true},
                         tCase{"Question 2 of 15 - Score: 50%", "Scale Identification", true},
                         tCase{"Question 2 of 15 - Score: 50%", "Chord Progressions", true},
                         tCase{"Question 2 of 15 - Score: 50%", "Rhythmic Dictation", true},
                         tCase{"Question 1 of 15 - Score: 100%", "Interval Identification", true},
                         tCase{"Question 2 of 15 - Score: 0%", "Rhythm Error Detection", true},
                         tCase{"Question 12 of 15 - Score: 100%", "Rhythm Error Detection", false}}) {
    const QString text = QStringLiteral("Customized exercises - ") + QLatin1String(c.Kind);
    SCOPED_TRACE(QString(text + " / " + QLatin1String(c.Question)).toStdString());
    progress->setText(QLatin1String(c.Question));
    progress->setGeometry(progress->x(), progress->y(), progress->sizeHint().width(), progress->height());
    caption->SetText(text);
    shortened.clear();
    const QRect drawn = ink(caption);
    const int clearance = helpSymbol.left() - (drawn.right() + 1);
    EXPECT_GE(clearance, 6) << "the chevron runs up to the help button";
    if (c.Whole)
      EXPECT_TRUE(shortened.empty()) << "shortened";
    if (!shortened.empty())
      EXPECT_LE(clearance, 20) << "shortened with room left before the help button";
  }
  SetElisionObserver(nullptr);
}

// The screens inside the window show their scroll bars in the program's look: slim, without a
// light platform track (the screen shows through beside the handle).
TEST_F(tMainWindowTest, ScrollBarsOfTheScreensTakeTheProgramsLook)
{
  Form().show();
  auto* panel = new QWidget(Form().Layout_Client());
  panel->setGeometry(0, 0, 60, 300);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
  panel->setPalette(palette);
  auto* bar = new QScrollBar(Qt::Vertical, panel);
  bar->setRange(0, 300);
  bar->setPageStep(100);
  bar->setGeometry(40, 0, bar->sizeHint().width(), 300);
  panel->show();
  const QImage image = panel->grab().toImage();
  EXPECT_LE(bar->width(), 14);
  EXPECT_EQ(image.pixelColor(bar->x() + bar->width() / 2, 280), QColor(0x2a, 0x2a, 0x2a));
  delete panel;
}

// ---- Navigation ----

TEST_F(tMainWindowTest, ShowingTheExerciseScreenAgainKeepsTheDropDownsContent)
{
  Form().show();
  fKernel->SetMode(Ord(excIntvalId), false, false);
  Form().DoShowExerciseScreen(nullptr, tExerciseScreenState::essShowWLessonIntro);
  ASSERT_EQ(Form().WindowShowingMain(), wsLessonIntro);
  Form().DoShowExerciseScreen(nullptr, tExerciseScreenState::essShow);
  EXPECT_TRUE(Form().DropDownShown());
  EXPECT_EQ(Form().DropDownContent(), wsLessonIntro);
  EXPECT_EQ(Form().WindowShowingMain(), wsLessonIntro);
  ASSERT_NE(tLessonIntroFrame::Instance(), nullptr);
  EXPECT_EQ(tLessonIntroFrame::Instance()->Rectangle_Main->parentWidget(), Form().Layout_DropDown());
  EXPECT_FALSE(tLessonIntroFrame::Instance()->Rectangle_Main->isHidden());
}

TEST_F(tMainWindowTest, LeavingTheLessonFinishReportsAnExerciseBeginForTheThreeLessonMovesOnly)
{
  using enum tNavigationOptionID;
  struct tCase
  {
    tNavigationOptionID Choice;
    int Begins;
    tWindowShowing Main;
  };
  const tCase cases[] = {
      {noiPreviousLesson, 1, wsLessonIntro},
      {noiRepeat, 1, wsExercise},
      {noiNextLesson, 1, wsLessonIntro},
      {noiBackClicked, 0, wsHome},
  };
  for (const tCase& c : cases) {
    Form().ShowHome();
    ShowExercise();
    auto stats = std::make_unique<tExerciseStatistics>(excIntvalId, true);
    Form().DoShowLessonFinish(nullptr, stats.get());
    ASSERT_EQ(Form().WindowShowingMain(), wsLessonFinish);
    fAnalytics.Clear();
    Form().DoCloseLessonFinish(nullptr, c.Choice);
    EXPECT_EQ(ExerciseBegins(), c.Begins) << int(c.Choice);
    EXPECT_EQ(Form().WindowShowingMain(), c.Main) << int(c.Choice);
    if (c.Main == wsLessonIntro) {
      EXPECT_TRUE(tLessonFinishFrame::Instance()->Rectangle_Main->isHidden()) << int(c.Choice);
    }
  }
}

TEST_F(tMainWindowTest, TheNextLessonTakesTheMainSlotOnlyWhenTheLessonFinishHasSlidOut)
{
  ShowExercise();
  auto stats = std::make_unique<tExerciseStatistics>(excIntvalId, true);
  Form().DoShowLessonFinish(nullptr, stats.get());
  tMainForm::fAnimationsOff = false;
  Form().DoCloseLessonFinish(nullptr, tNavigationOptionID::noiNextLesson);
  EXPECT_EQ(Form().WindowShowingMain(), wsLessonFinish);
  QWidget* finish = tLessonFinishFrame::Instance()->Rectangle_Main;
  EXPECT_FALSE(finish->isHidden());
  EXPECT_TRUE(QTest::qWaitFor([this] { return Form().WindowShowingMain() == wsLessonIntro; }, 3000));
  EXPECT_TRUE(finish->isHidden());
}

// ---- Menu ----

TEST_F(tMainWindowTest, TheMainSlotShowsTheMenuItemsOfItsScreenAndTheSameValueChangesNothing)
{
  struct tCase
  {
    tWindowShowing Main;
    bool OpenCourse;
    bool ExerciseOptions;
    bool Help;
  };
  const tCase cases[] = {
      {wsExercise, false, true, true},  {wsLessonIntro, false, false, true}, {wsLessonFinish, false, false, false},
      {wsResults, false, false, false}, {wsHome, true, false, true},
  };
  for (const tCase& c : cases) {
    Form().SetWindowShowingMain(c.Main);
    EXPECT_EQ(Item("MenuItem_OpenCourse")->isVisible(), c.OpenCourse) << int(c.Main);
    EXPECT_EQ(Item("MenuItem_ExerciseOptions")->isVisible(), c.ExerciseOptions) << int(c.Main);
    EXPECT_EQ(Item("MenuItem_Help")->isEnabled(), c.Help) << int(c.Main);
  }
  Item("MenuItem_ExerciseOptions")->setVisible(true);
  Form().SetWindowShowingMain(wsHome);
  EXPECT_TRUE(Item("MenuItem_ExerciseOptions")->isVisible());
}

TEST_F(tMainWindowTest, TheAddIntervalSubmenuHolds17ItemsOnTheirDigitKeysAlsoAfterALanguageLoad)
{
  auto check = [this] {
    QMenu* sub = MenuOf("MenuItem_AddInterval");
    ASSERT_NE(sub, nullptr);
    const QList<QAction*> items = sub->actions();
    ASSERT_EQ(items.size(), 17);
    for (int i = 0; i < 17; ++i) {
      const int tag = i < 9 ? 8 - i : 8 - i;
      const QKeySequence key = i < 9 ? QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key(Qt::Key_9 - i))
                                     : QKeySequence(Qt::ALT | Qt::Key(Qt::Key_2 + i - 9));
      EXPECT_EQ(items[i]->data().toInt(), tag) << i;
      EXPECT_EQ(items[i]->shortcut(), key) << i;
      EXPECT_EQ(items[i]->text(), gProgStr.DeltaInterval(tag)) << i;
    }
  };
  check();
  Form().LoadLanguage(nullptr);
  check();
}

TEST_F(tMainWindowTest, WithEveryNoteToolHiddenTheNotesMenuIsDisabledAndShowsNoSeparator)
{
  ShowExercise();
  tVMNoteToolbar* notes = Screen().VMNoteToolbar();
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i)
    notes->GetNoteToolAction(EnumFromOrd<tNoteToolElement>(i))->setVisible(false);
  Form().DoNoteToolVisibleChanged(nullptr);
  QMenu* menu = MenuOf("Menu_Notes");
  Item("MenuItem_AddInterval_Action")->setVisible(false);
  Form().DoNoteToolVisibleChanged(nullptr);
  EXPECT_FALSE(menu->menuAction()->isEnabled());
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) {
      EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
    }
  }
  // One tool back: the menu is usable again.
  notes->GetNoteToolAction(tNoteToolElement::nteEraser)->setVisible(true);
  Form().DoNoteToolVisibleChanged(nullptr);
  EXPECT_TRUE(menu->menuAction()->isEnabled());
}

TEST_F(tMainWindowTest, TeacherCommandsOfANonTeacherOnlyWarn)
{
  ASSERT_FALSE(gLocalUsers->TeacherMode());
  tWarnCatcher warnings;
  Form().ShowUsersResultsOnClick(nullptr);
  Form().ShowAssignmentManagerOnClick(nullptr);
  Form().ShowCourseEditorOnClick(nullptr);
  Form().MenuItem_CloudFileManageClick(nullptr);
  EXPECT_EQ(warnings.Messages(), QStringList({"tMainForm.ShowUsersResultsOnClick: not a Cloud Teacher",
                                              "tMainForm.ShowAssignmentManagerOnClick: not a Cloud Teacher",
                                              "tMainForm.ShowCourseEditorOnClick: not a Cloud Teacher",
                                              "tMainForm.MenuItem_CloudFileManageClick: not a Cloud Teacher"}));
  EXPECT_TRUE(Form().Rectangle_PopUp()->isHidden());
  EXPECT_TRUE(MenuOf("Menu_File")->menuAction()->isVisible());
  EXPECT_TRUE(MenuOf("Menu_File")->menuAction()->isEnabled());
  EXPECT_EQ(tUsersResultsFrame::Instance(), nullptr);
}

TEST_F(tMainWindowTest, FileDialogsUseTheProgramsFiltersAndOpenCourseWaitsForTheHomeScreen)
{
  QStringList dialogs;
  tMainForm::fFileDialog = [&](bool aSave, QString& aFileName, const QString& aTitle, const QString& aFilter,
                               const QString&) {
    dialogs << QStringLiteral("%1|%2|%3|%4").arg(aSave).arg(aTitle, aFilter, aFileName);
    return false;
  };
  Form().MenuItem_OpenCourseClick(nullptr);
  Form().MenuItem_ExportUserClick(nullptr);
  Form().MenuItem_ImportUserClick(nullptr);
  const QString exportName = User().FirstLastName() + ".kvb";
  EXPECT_EQ(dialogs, QStringList({"0|" + Item("MenuItem_OpenCourse")->text() + "|Korvane 7/6|*.tut|",
                                  "1|" + gProgStr[4021] + "|Korvane|*.kvb|" + exportName, "0||Korvane|*.kvb|"}));
  // The backup dialogs are reported to the navigation model and closed again.
  EXPECT_EQ(Form().VMMain()->GetLayerWindow(2), wsNone);
  // With an exercise selected nothing opens; a course path given by a control must exist.
  dialogs.clear();
  fKernel->SetMode(Ord(excIntvalId), false, false);
  Form().MenuItem_OpenCourseClick(nullptr);
  EXPECT_TRUE(dialogs.isEmpty());
}

// ---- Keyboard ----

TEST_F(tMainWindowTest, OneKeyPressRunsItsCommandOnce)
{
  ShowExercise(true);
  int undo = 0;
  int tonic = 0;
  int newQuestion = 0;
  Screen().Action_Undo->setVisible(true);
  Screen().Action_Undo->setEnabled(true);
  Screen().Action_PlayTonic->setVisible(true);
  Screen().Action_PlayTonic->setEnabled(true);
  QObject::connect(Screen().Action_Undo, &QAction::triggered, [&] { ++undo; });
  QObject::connect(Screen().Action_PlayTonic, &QAction::triggered, [&] { ++tonic; });
  QAction* newQuestionAction = Screen().ControlButtons->GetButtonAction(0);
  newQuestionAction->setEnabled(true);
  QObject::connect(newQuestionAction, &QAction::triggered, [&] { ++newQuestion; });
  Form().SkinButton_Help()->setFocus();
  Press(Qt::Key_Z, Qt::ControlModifier);
  Press(Qt::Key_T, Qt::ControlModifier);
  Press(Qt::Key_F5);
  EXPECT_EQ(undo, 1);
  EXPECT_EQ(tonic, 1);
  EXPECT_EQ(newQuestion, 1);
  // F9 toggles the options once per press.
  Press(Qt::Key_F9);
  EXPECT_TRUE(Form().ExerciseOptionsShown());
  Press(Qt::Key_F9);
  EXPECT_FALSE(Form().ExerciseOptionsShown());
}

TEST_F(tMainWindowTest, AddIntervalKeysMatchTheDigitKeyOnAnyLayout)
{
  ShowExercise(true);
  QList<int> tags;
  for (QAction* item : MenuOf("MenuItem_AddInterval")->actions())
    QObject::connect(item, &QAction::triggered, [&tags, item] { tags << item->data().toInt(); });
  Item("MenuItem_AddInterval_Action")->setVisible(true);
  Item("MenuItem_AddInterval_Action")->setEnabled(true);
  Press(Qt::Key_1, Qt::ShiftModifier | Qt::AltModifier);
  // A US layout reports Shift+1 as "!"; another layout something else, with the key's position.
  Press(Qt::Key_Exclam, Qt::ShiftModifier | Qt::AltModifier);
  Press(Qt::Key_section, Qt::ShiftModifier | Qt::AltModifier, 18);  // the key of 9
  Press(Qt::Key_2, Qt::AltModifier);
  Press(Qt::Key_9, Qt::AltModifier);
  EXPECT_EQ(tags, QList<int>({0, 0, 8, -1, -8}));
}

TEST_F(tMainWindowTest, TabEntersTheExerciseScreenOnlyWithTheOptionsClosedAndArrowsStopAtTheEnds)
{
  ShowExercise(true);
  Form().SkinButton_Home()->setFocus();
  // Arrows along the toolbar, stopping at Home and at the options.
  Press(Qt::Key_Left);
  EXPECT_EQ(Form().focusWidget(), Form().SkinButton_Home());
  for (int i = 0; i < 5; ++i)
    Press(Qt::Key_Right);
  EXPECT_EQ(Form().focusWidget(), Form().SkinButton_ExerciseOptions());
  Press(Qt::Key_Left);
  EXPECT_EQ(Form().focusWidget(), Form().SkinButton_Help());
  // Tab from the toolbar enters the exercise screen's cycle (it asks for the screen's state).
  int cycles = 0;
  tScreenElements& elements = Screen().ScreenElements();
  auto state = elements.OnGetGuiState;
  elements.OnGetGuiState = [&cycles, state] {
    ++cycles;
    return state();
  };
  Press(Qt::Key_Tab);
  EXPECT_EQ(cycles, 1);
  // With the options open, Tab is Qt's focus chain: the button does not hand it to the screen.
  Form().ShowExerciseOptions(true, false);
  Form().SkinButton_Help()->setFocus();
  Press(Qt::Key_Tab);
  EXPECT_EQ(cycles, 1);
  EXPECT_NE(Form().focusWidget(), Form().SkinButton_Help());
  elements.OnGetGuiState = state;
}

}  // namespace

namespace {

// Pictures of the window for a person to look at (KV_TEST_OUTPUT_DIR): home with the menu bar,
// the exercise screen with its toolbar and the options slide-in, the open menus, and the
// shortcut page as a text browser draws it.
TEST_F(tMainWindowTest, RendersTheWindowItsMenusAndTheShortcutPageForALook)
{
  const QString dir = QStringLiteral(KV_TEST_OUTPUT_DIR);
  QDir().mkpath(dir);
  Form().show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form().grab().toImage().save(QDir(dir).filePath("MainWindow_Home.png")));
  ShowExercise(true);
  Form().DoQuestionAndScoreChanged(nullptr);
  Form().DoLessonChanged(nullptr, nullptr);
  Form().ShowExerciseOptions(true, false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form().grab().toImage().save(QDir(dir).filePath("MainWindow_ExerciseOptions.png")));
  for (const char* name : {"Menu_File", "Menu_Control", "Menu_Notes", "Menu_Help"}) {
    QMenu* menu = MenuOf(name);
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->grab().toImage().save(QDir(dir).filePath(QStringLiteral("MainWindow_%1.png").arg(name))));
    menu->hide();
  }
  QMenu* sub = MenuOf("MenuItem_AddInterval");
  sub->popup(QPoint(0, 0));
  QCoreApplication::processEvents();
  EXPECT_TRUE(sub->grab().toImage().save(QDir(dir).filePath("MainWindow_AddInterval.png")));
  sub->hide();
  const QString file = ShowShortcutsInBrowser(Form());
  QFile page(file);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  QTextBrowser browser;
  browser.resize(900, 1800);
  browser.setHtml(QString::fromUtf8(page.readAll()));
  EXPECT_TRUE(browser.grab().toImage().save(QDir(dir).filePath("ShortcutPage.png")));
}

}  // namespace
