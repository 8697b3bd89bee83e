// The home screen frame: creation, texts, notifications, showing, live information, the hint,
// branding, the teacher view, and its teardown.
#include "app/kvHomeFrameTestEnv.h"
#include "support/kvPaintedPixels.h"

#include "app/foMain.h"
#include "controls/uHelpHints.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "online/uCheckForInfo.h"
#include "online/uCloudSync.h"

#include <QFile>
#include <QImage>
#include <QPropertyAnimation>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kvHomeScreenTest;

namespace {

class tHomeFrameBasicsTest : public tHomeFrameTest
{
protected:
  void TearDown() override
  {
    gLiveInfo.Init();
    tHomeFrameTest::TearDown();
  }
  void WriteLiveInfoCache(const QString& aLine)
  {
    const QByteArray text = "\xEF\xBB\xBF" + QByteArray::number(TodayDayNumber()) + ";\r\n" + aLine.toUtf8() + "\r\n";
    QFile file(gPath.LiveInfoFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  void WriteBranding(const QImage& aPicture) { ASSERT_TRUE(aPicture.save(gPath.BrandingFile(), "PNG")); }
  void WriteBrandingBytes(const QByteArray& aBytes)
  {
    QFile file(gPath.BrandingFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
  }
  static int HelpStringID(QWidget* aControl)
  {
    const tHelpTopicDataArray topics = tHelpTopics::GetControlTopics(aControl);
    return topics.empty() ? -1 : topics.front().fProgStringID;
  }
};

// ---- Creation ------------------------------------------------------------------------------

TEST_F(tHomeFrameBasicsTest, CreationTextsPicturesAndHelpTopics)
{
  CreateFrame(false);
  tHomeScreenFrame& f = Frame();
  // Captions without "&", the other texts as the language has them.
  EXPECT_EQ(f.Label_Results->text(), gProgStr.RemoveAmp(gProgStr[46]));
  EXPECT_FALSE(f.Label_Results->text().contains('&'));
  EXPECT_EQ(f.Label_Help->text(), gProgStr[80]);
  EXPECT_EQ(f.Label_Settings->text(), "Settings");
  EXPECT_EQ(f.Label_TrainingModeConfig->text(), gProgStr[4771]);
  EXPECT_EQ(f.SkinButton_TeacherView->Text(), gProgStr[5290]);
  EXPECT_EQ(f.SkinButton_MusicLibrary->Text(), gProgStr[72]);
  EXPECT_EQ(f.Label_AnyQuestions->text(), gProgStr[5102]);
  // Tile pictures, the first three lifted by 20.
  const std::array<tCtrlSkinBtn*, 4> tiles{f.SkinButton_UsersResults, f.SkinButton_Assignments,
                                           f.SkinButton_CourseEditor, f.SkinButton_MusicLibrary};
  for (size_t i = 0; i < tiles.size(); ++i) {
    ASSERT_NE(tiles[i]->IconImage(), nullptr) << i;
    EXPECT_FALSE(tiles[i]->IconImage()->isNull()) << i;
    EXPECT_EQ(tiles[i]->IconImageOffset(), i < 3 ? QPointF(0, -20) : QPointF(0, 0)) << i;
  }
  EXPECT_EQ(*tiles[0]->IconImage(), gAssetContainer->GetBitmap("AID_StudentResults"));
  ASSERT_NE(f.Image_Settings->pixmap().toImage(), QImage());
  EXPECT_EQ(f.Image_Settings->pixmap().toImage().size(), gAssetContainer->GetBitmap("AID_Settings").size());
  // The help topics.
  struct tTopic
  {
    QWidget* Control;
    int StringID;
  };
  for (const tTopic& t : {tTopic{f.Button_Results, 6602},
                          {f.Button_Settings, 6604},
                          {f.Button_CloudLogin, 6608},
                          {f.TreeView_Lesson, 6622},
                          {f.Button_Lesson, 6622},
                          {f.Collection_Activity, 6624},
                          {f.Button_Activity, 6624},
                          {f.Button_Begin, 6629},
                          {f.Button_CourseDescription, 6630},
                          {f.Button_TrainingModeConfig, 6631},
                          {f.Image_BackgroundTxt, 6610}})
    EXPECT_EQ(HelpStringID(t.Control), t.StringID) << t.StringID;
  // The logo's ring sits on its mark, the circle at the left end of the word mark, as high as the
  // picture (not on the word).
  const tHelpTopicData logo = tHelpTopics::GetControlTopics(f.Image_BackgroundTxt).front();
  const QRectF logoBounds(f.Image_BackgroundTxt->geometry());
  const QPointF ring = tHelpTopics::CircleCenter(logo, logoBounds, QPointF(0, 0));
  EXPECT_TRUE(QRectF(logoBounds.topLeft(), QSizeF(logoBounds.height(), logoBounds.height())).contains(ring))
      << ring.x() << "," << ring.y();
  // Hidden at first: live information, hint, teacher view, pop-ups, captions.
  EXPECT_TRUE(f.Rectangle_LiveInfo->isHidden());
  EXPECT_TRUE(f.Layout_AnyQuestions->isHidden());
  EXPECT_TRUE(f.Layout_TeacherView->isHidden());
  EXPECT_TRUE(f.SkinButton_TeacherView->isHidden());
  EXPECT_TRUE(f.Rectangle_CloudPopup->isHidden());
  EXPECT_TRUE(f.CalloutRectangle_CourseDescription->isHidden());
  EXPECT_TRUE(f.Label_Settings->isHidden());
  // The symbol in its half-transparent colour; the standard logo; the training-mode page.
  EXPECT_EQ(f.Label_AlphaBetaSymbol->text(), QString::fromUtf8("β"));
  EXPECT_TRUE(f.Label_AlphaBetaSymbol->styleSheet().contains("#7f706959"))
      << f.Label_AlphaBetaSymbol->styleSheet().toStdString();
  EXPECT_EQ(f.Image_BackgroundTxt->pixmap().size(), QSize(472, 72));
  EXPECT_FALSE(f.Layout_TrainingMode->isHidden());
  EXPECT_TRUE(f.Layout_LessonChoice->isHidden());
  EXPECT_EQ(f.LessonSelectionStep(), tLessonSelectionStep::lsTrainingMode);
  // The model is the kernel's.
  EXPECT_EQ(fKernel->VMHomeScreen(), &f.VMHomeScreen());
}

// What a label paints (its words or its picture), in the host's coordinates.
QRect InkIn(QWidget* aLabel, QWidget* aHost)
{
  QImage image(aLabel->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  aLabel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0)
        ink |= QRect(x, y, 1, 1);
  return ink.translated(aLabel->mapTo(aHost, QPoint(0, 0)));
}

// The faint "β" beside the logo never meets the logo's word, at any window size: a clear gap of
// a few pixels between what the two paint, the whole symbol inside the page.
TEST_F(tHomeFrameBasicsTest, TheBetaSymbolStandsClearOfTheLogo)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  for (const QSize size : {QSize(972, 628), QSize(1024, 750), QSize(1200, 791)}) {
    fHost.resize(size);
    QCoreApplication::processEvents();
    const QRect beta = InkIn(f.Label_AlphaBetaSymbol, &fHost);
    const QRect logo = InkIn(f.Image_BackgroundTxt, &fHost);
    ASSERT_FALSE(beta.isEmpty()) << size.width();
    ASSERT_FALSE(logo.isEmpty()) << size.width();
    EXPECT_FALSE(beta.adjusted(-4, -4, 4, 4).intersects(logo))
        << size.width() << ": β " << beta.x() << "," << beta.y() << " " << beta.width() << "x" << beta.height()
        << ", logo " << logo.x() << "," << logo.y() << " " << logo.width() << "x" << logo.height();
    EXPECT_TRUE(fHost.rect().contains(beta)) << size.width();
  }
}

// Every picture of the screen is made at twice (or more) the size it is drawn at, so it stays
// sharp at a screen scale of 2: the round buttons' symbols and the online-login cloud in each of
// its states.
TEST_F(tHomeFrameBasicsTest, PicturesAreMadeForAScreenScaleOfTwo)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  auto sharp = [](QLabel* aLabel, const char* aWhat) {
    SCOPED_TRACE(aWhat);
    const QSize picture = aLabel->pixmap().size();
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_GE(picture.width(), 2 * aLabel->width());
    EXPECT_GE(picture.height(), 2 * aLabel->height());
  };
  sharp(f.Image_Settings, "settings");
  sharp(f.Image_Results, "results");
  sharp(f.Image_Help, "help");
  sharp(f.Image_TrainingModeConfig, "more");
  User().SetCloudAccountname("school");
  User().SetCloudUsername("kim");
  for (const tUserAuthentication auth :
       {tUserAuthentication::uaLocal, tUserAuthentication::uaCloudOffline, tUserAuthentication::uaCloudOnline}) {
    gCloudSync->UpdateOnlineStatus(auth);
    sharp(f.Image_CloudLogin, "cloud");
  }
}

TEST_F(tHomeFrameBasicsTest, ShowingMovesTheLayoutIntoTheWindowAndHidingStopsTheHint)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  EXPECT_EQ(f.Layout_Main->parentWidget(), &fHost);
  EXPECT_EQ(f.Layout_Main->geometry(), QRect(0, 0, 1024, 750));
  EXPECT_TRUE(f.Layout_Main->isVisible());
  EXPECT_TRUE(fMain.Calls.contains("Background:1"));
  EXPECT_TRUE(fMain.Calls.contains("ExerciseScreenToFront"));
  EXPECT_TRUE(f.Timer_AnyQuestions->isActive());
  // A larger window: the layout follows, anchored parts keep their distance to their edge.
  fHost.resize(1200, 800);
  EXPECT_EQ(f.Layout_Main->size(), QSize(1200, 800));
  EXPECT_EQ(f.Button_Results->pos(), QPoint(120, 719));
  EXPECT_EQ(f.Rectangle_LiveInfo->x(), 944);
  // Each round button's caption keeps clear of the button (its hover ring fills the button) and
  // shows whole in the page, at the design's size and in a larger window.
  for (const QSize size : {QSize(1200, 800), QSize(1024, 750)}) {
    fHost.resize(size);
    for (const auto& [button, caption] :
         {std::pair{f.Button_Settings, f.Label_Settings}, std::pair{f.Button_Results, f.Label_Results},
          std::pair{f.Button_Help, f.Label_Help}}) {
      SCOPED_TRACE(caption->text().toStdString());
      ASSERT_FALSE(caption->text().isEmpty());
      const QFontMetrics metrics = caption->fontMetrics();
      const QRect ink = metrics.tightBoundingRect(caption->text()).translated(0, caption->y() + metrics.ascent());
      EXPECT_GE(ink.top() - (button->y() + button->height()), 5);
      EXPECT_LE(ink.bottom(), size.height() - 1);
    }
  }
  fHost.resize(1024, 750);
  VM().SetVisible(false);
  EXPECT_FALSE(f.Timer_AnyQuestions->isActive());
  EXPECT_TRUE(f.Layout_Main->isHidden());
  EXPECT_EQ(fMain.Calls.last(), "Background:0");
}

// ---- Notifications -------------------------------------------------------------------------

TEST_F(tHomeFrameBasicsTest, LoginShowsTheTeacherViewToTeachersOnly)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  // A student (a local user): no switch, the list.
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  EXPECT_TRUE(f.SkinButton_TeacherView->isHidden());
  EXPECT_TRUE(f.SkinButton_StudentView->isHidden());
  EXPECT_TRUE(f.Layout_TeacherView->isHidden());
  EXPECT_FALSE(f.ListBox_TrainingMode->isHidden());
  EXPECT_TRUE(WindowReports().contains(Report(tWindowShowing::wsTeacherView, false)));
  EXPECT_FALSE(WindowReports().contains(Report(tWindowShowing::wsTeacherView, true)));
  // A teacher: the switch, the tiles, the list hidden.
  User().SetUserAuthentication(tUserAuthentication::uaCloudOffline);
  User().SetCloudAccess(tUserAccess::xsTeacher);
  fMain.Windows.clear();
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  EXPECT_FALSE(f.SkinButton_TeacherView->isHidden());
  EXPECT_FALSE(f.SkinButton_StudentView->isHidden());
  EXPECT_TRUE(f.SkinButton_TeacherView->Checked());
  EXPECT_FALSE(f.Layout_TeacherView->isHidden());
  EXPECT_TRUE(f.ListBox_TrainingMode->isHidden());
  EXPECT_TRUE(f.Button_TrainingModeConfig->isHidden());
  EXPECT_EQ(WindowReports(), QStringList{Report(tWindowShowing::wsTeacherView, true)});
  // The two halves meet in the middle, overlapping by 3, at the distance from the bottom they had.
  EXPECT_EQ(f.SkinButton_StudentView->pos(), QPoint(512, 660));
  EXPECT_EQ(f.SkinButton_TeacherView->pos(), QPoint(512 - 160 + 3, 660));
  // The student half: the list again.
  QTest::mouseClick(f.SkinButton_StudentView, Qt::LeftButton, {}, QPoint(80, 18));
  EXPECT_TRUE(f.SkinButton_StudentView->Checked());
  EXPECT_TRUE(f.Layout_TeacherView->isHidden());
  EXPECT_FALSE(f.ListBox_TrainingMode->isHidden());
  EXPECT_EQ(WindowReports().last(), Report(tWindowShowing::wsTeacherView, false));
}

TEST_F(tHomeFrameBasicsTest, NotificationsRefreshTheListAndButtonsReachTheWindow)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  const int before = EntryCount();
  ASSERT_GT(before, 0);
  // A new own course appears after a preferences change (full refresh) and after assignments.
  WriteMixedOwnCourse();
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyPreferencesChanged);
  EXPECT_EQ(EntryCount(), before + 1);
  EXPECT_GE(EntryIndexOf(tCourseType::ctUserAssigned), 0);
  Mode().DeleteCourseMode(tCourseType::ctUserAssigned);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAssignmentsUpdated);
  EXPECT_EQ(EntryCount(), before);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyUpdateOrganizedResults);
  EXPECT_EQ(EntryCount(), before);
  // Results and the options button.
  QTest::mouseClick(f.Button_Results, Qt::LeftButton);
  EXPECT_EQ(fMain.Calls.last(), "ShowResults:1,0");
  QTest::mouseClick(f.Button_TrainingModeConfig, Qt::LeftButton);
  EXPECT_EQ(fMain.Calls.last(), "ShowPreferences:1,110");
  // Help: the overlay over the layout, reported through the frame.
  f.Button_HelpClick();
  ASSERT_NE(tInfoLayerFrame::Instance(), nullptr);
  EXPECT_TRUE(tInfoLayerFrame::Instance()->IsVisible());
  EXPECT_TRUE(WindowReports().contains(Report(tWindowShowing::wsHelpOverlay, true)));
}

TEST_F(tHomeFrameBasicsTest, HoverCaptionsAndTheOnlineLogin)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  QEvent enter(QEvent::Enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(f.Button_Settings, &enter);
  EXPECT_FALSE(f.Label_Settings->isHidden());
  QCoreApplication::sendEvent(f.Button_Settings, &leave);
  EXPECT_TRUE(f.Label_Settings->isHidden());
  // The login button's caption only while no user name is shown.
  f.Label_CloudLoginHover->setProperty("Tag", 1);
  QCoreApplication::sendEvent(f.Button_CloudLogin, &enter);
  EXPECT_TRUE(f.Label_CloudLoginHover->isHidden());
  f.Label_CloudLoginHover->setProperty("Tag", 0);
  QCoreApplication::sendEvent(f.Button_CloudLogin, &enter);
  EXPECT_FALSE(f.Label_CloudLoginHover->isHidden());
  // The status follows the model.
  f.UpdateCloudLoginStatus();
  EXPECT_EQ(f.Label_CloudLogin->text(), VM().GetCloudLoginStatus());
  EXPECT_EQ(f.Label_CloudLoginHover->property("Tag").toInt(), VM().GetCloudLoginStatus().isEmpty() ? 0 : 1);
  // The login panel in its callout; the hint's timer stops; a click beside it closes it.
  QTest::mouseClick(f.Button_CloudLogin, Qt::LeftButton);
  EXPECT_FALSE(f.Timer_AnyQuestions->isActive());
  ASSERT_NE(tLoginFrame::Instance(), nullptr);
  EXPECT_TRUE(f.CalloutRectangle_CloudLogin->isAncestorOf(tLoginFrame::Instance()->Layout_Login));
  EXPECT_FALSE(f.Rectangle_CloudPopup->isHidden());
  EXPECT_EQ(f.Rectangle_CloudPopup->geometry(), f.Layout_TrainingMode->rect());
  QTest::mouseClick(f.Rectangle_CloudPopup, Qt::LeftButton, {}, QPoint(800, 600));
  EXPECT_TRUE(f.Rectangle_CloudPopup->isHidden());
  EXPECT_EQ(WindowReports().last(), Report(tWindowShowing::wsCloudLogin, false));
}

using kvPaintedPixels::Bounds;
using kvPaintedPixels::PaintedPixels;

// The least distance between two sets of pixels, counted along x or y (whichever is larger),
// looked for up to aLimit.
int Distance(const std::vector<QPoint>& aOne, const std::vector<QPoint>& aOther, int aLimit)
{
  if (aOne.empty())
    return aLimit;
  const QRect area = Bounds(aOne).adjusted(-aLimit, -aLimit, aLimit, aLimit);
  std::vector<char> marked(size_t(area.width()) * size_t(area.height()), 0);
  const auto at = [&](QPoint aPixel) {
    return size_t(aPixel.y() - area.top()) * size_t(area.width()) + size_t(aPixel.x() - area.left());
  };
  for (const QPoint& p : aOne)
    marked[at(p)] = 1;
  int least = aLimit;
  for (const QPoint& q : aOther)
    for (int dy = 1 - least; dy < least; ++dy)
      for (int dx = 1 - least; dx < least; ++dx)
        if (const QPoint p = q + QPoint(dx, dy); area.contains(p) && marked[at(p)])
          least = std::min(least, std::max(std::abs(dx), std::abs(dy)));
  return least;
}

// The online login's panel beside the training-mode list at the narrowest pages the window has:
// its painted edge keeps a clear gap to the course pictures and to the "…" button below the list,
// and its point stays under the cloud it opens from.
TEST_F(tHomeFrameBasicsTest, TheOnlineLoginKeepsClearOfTheCoursePictures)
{
  // Two parts that do not belong together keep at least this much empty between them.
  constexpr int cClearGap = 6;
  SetPersonalCourse(WriteByExerciseCourse("p.tut", "Intervals and chords"));
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  ASSERT_GT(EntryCount(), 0);
  for (const QSize page :
       {QSize(tMainForm::cDesignWidth, tMainForm::cDesignHeight), QSize(tMainForm::cMinWidth, tMainForm::cMinHeight)}) {
    SCOPED_TRACE(page.width());
    fHost.resize(page);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.Layout_TrainingMode->width(), page.width());
    // The pictures: what the host shows with them and not without them.
    const QImage with = fHost.grab().toImage();
    std::vector<QImage> pictures;
    for (int i = 0; i < EntryCount(); ++i) {
      ASSERT_FALSE(Entry(i)->Bitmap.isNull()) << i;
      pictures.push_back(std::exchange(Entry(i)->Bitmap, QImage()));
    }
    const QImage without = fHost.grab().toImage();
    for (int i = 0; i < EntryCount(); ++i)
      Entry(i)->Bitmap = pictures[size_t(i)];
    ASSERT_EQ(with.size(), without.size());
    std::vector<QPoint> pictured;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixel(x, y) != without.pixel(x, y))
          pictured.push_back(QPoint(x, y) / with.devicePixelRatio());
    ASSERT_FALSE(pictured.empty());

    QTest::mouseClick(f.Button_CloudLogin, Qt::LeftButton);
    ASSERT_FALSE(f.Rectangle_CloudPopup->isHidden());
    const std::vector<QPoint> panel = PaintedPixels(f.CalloutRectangle_CloudLogin, &fHost);
    const QRect panelBounds = Bounds(panel);
    // The case: pictures beside the panel, at its right.
    const QRect picturesBounds = Bounds(pictured);
    ASSERT_TRUE(picturesBounds.top() < panelBounds.bottom() && picturesBounds.bottom() > panelBounds.top());
    ASSERT_GT(picturesBounds.left(), panelBounds.center().x());
    EXPECT_GE(Distance(panel, pictured, cClearGap), cClearGap)
        << "panel ends at x " << panelBounds.right() << ", pictures begin at x " << picturesBounds.left();
    EXPECT_GE(Distance(panel, PaintedPixels(f.Button_TrainingModeConfig, &fHost), cClearGap), cClearGap)
        << "the more button at x " << f.Button_TrainingModeConfig->x();
    // The point: the panel's painted rows above its body, within the cloud's width, below its middle.
    std::vector<QPoint> point;
    const int body = f.CalloutRectangle_CloudLogin->mapTo(&fHost, QPoint(0, 0)).y() +
                     int(f.CalloutRectangle_CloudLogin->CalloutLength());
    for (const QPoint& p : panel)
      if (p.y() < body)
        point.push_back(p);
    ASSERT_FALSE(point.empty());
    const QRect pointBounds = Bounds(point);
    const QRect cloud = Bounds(PaintedPixels(f.Image_CloudLogin, &fHost));
    EXPECT_GE(pointBounds.left(), cloud.left());
    EXPECT_LE(pointBounds.right(), cloud.right());
    EXPECT_GT(pointBounds.top(), cloud.center().y());
    QTest::mouseClick(f.Rectangle_CloudPopup, Qt::LeftButton, {}, QPoint(page.width() - 40, page.height() - 40));
    ASSERT_TRUE(f.Rectangle_CloudPopup->isHidden());
  }
}

TEST_F(tHomeFrameBasicsTest, OnlineStatusFollowsTheSynchroniser)
{
  ASSERT_NE(gCloudSync, nullptr);
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  ASSERT_TRUE(bool(gCloudSync->OnOnlineStatusChanged()));
  User().SetCloudAccountname("school");
  User().SetCloudUsername("kim");
  const QImage before = f.Image_CloudLogin->pixmap().toImage();
  gCloudSync->UpdateOnlineStatus(tUserAuthentication::uaCloudOffline);
  EXPECT_EQ(f.Label_CloudLogin->text(), VM().GetCloudLoginStatus());
  EXPECT_FALSE(f.Label_CloudLogin->text().isEmpty());
  const QImage shown = f.Image_CloudLogin->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shown, VM().GetCloudLoginBitmap().convertToFormat(QImage::Format_ARGB32));
  EXPECT_NE(shown, before.convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(f.Label_CloudLoginHover->property("Tag").toInt(), 1);
  // A freed frame leaves the synchroniser's event empty.
  fFrame.reset();
  EXPECT_FALSE(bool(gCloudSync->OnOnlineStatusChanged()));
  gCloudSync->UpdateOnlineStatus(tUserAuthentication::uaLocal);
}

// ---- Live information ----------------------------------------------------------------------

TEST_F(tHomeFrameBasicsTest, LiveInformationPanel)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  // No text: the long notice.
  f.DoLiveInfoReceived(QString());
  EXPECT_FALSE(f.Rectangle_LiveInfo->isHidden());
  EXPECT_TRUE(f.HtPanel_LiveInfo->toPlainText().contains("include a screen dump"));
  EXPECT_FALSE(f.HtPanel_LiveInfo->toHtml().contains("<hr"));
  // A text: the text, a rule, the short notice; the panel as high as its text + 4, the
  // rectangle 10 below it.
  f.DoLiveInfoReceived("<p>New lessons for chords</p>");
  const QString plain = f.HtPanel_LiveInfo->toPlainText();
  EXPECT_TRUE(plain.startsWith("New lessons for chords")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("Please report unexpected behavior."));
  EXPECT_FALSE(plain.contains("include a screen dump"));
  EXPECT_EQ(f.HtPanel_LiveInfo->height(), int(std::lround(tHtml::GetRenderTextHeight(*f.HtPanel_LiveInfo))) + 4);
  EXPECT_EQ(f.Rectangle_LiveInfo->height(), f.HtPanel_LiveInfo->y() + f.HtPanel_LiveInfo->height() + 10);
  // After a login the day's cached text arrives.
  WriteLiveInfoCache(QStringLiteral("TWD;;;;;;;#<p>From the cache</p>"));
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  EXPECT_TRUE(f.HtPanel_LiveInfo->toPlainText().startsWith("From the cache"))
      << f.HtPanel_LiveInfo->toPlainText().toStdString();
}

TEST_F(tHomeFrameBasicsTest, LinksOfTheLiveInformation)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  f.HtPanel_CourseDescriptionUrlClick(QUrl("EmailFeedback"));
  ASSERT_EQ(fLauncher.fUrls.size(), 1);
  EXPECT_TRUE(fLauncher.fUrls[0].startsWith("mailto:")) << fLauncher.fUrls[0].toStdString();
  f.HtPanel_CourseDescriptionUrlClick(QUrl("https://korvane.example/news"));
  ASSERT_EQ(fLauncher.fUrls.size(), 2);
  EXPECT_EQ(fLauncher.fUrls[1], "https://korvane.example/news");
  // Nothing local or relative opens.
  for (const char* href : {"file:///etc/passwd", "notes.html", "javascript:alert(1)"})
    f.HtPanel_CourseDescriptionUrlClick(QUrl(href));
  EXPECT_EQ(fLauncher.fUrls.size(), 2);
  EXPECT_TRUE(MessagesContain("link not opened file:///etc/passwd"));
}

// ---- Branding ------------------------------------------------------------------------------

TEST_F(tHomeFrameBasicsTest, BrandingPictureReplacesLogoAndLiveInformation)
{
  QImage picture(400, 216, QImage::Format_ARGB32);
  picture.fill(QColor(30, 120, 200));
  WriteBranding(picture);
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  EXPECT_TRUE(f.HasCustomBranding());
  // 216 is above 140 - 32 = 108: 400 / 216 x 108 = 200, one wider.
  EXPECT_EQ(f.Image_BackgroundTxt->geometry(), QRect(807, 16, 201, 108));
  EXPECT_EQ(tHomeScreenFrame::BrandingRect(QSize(400, 216), 140, 1024, 16), QRectF(807, 16, 201, 108));
  EXPECT_EQ(tHomeScreenFrame::BrandingRect(QSize(100, 50), 140, 1024, 16), QRectF(908, 16, 100, 50));
  EXPECT_TRUE(f.Label_AlphaBetaSymbol->isHidden());
  f.DoLiveInfoReceived("<p>ignored</p>");
  EXPECT_TRUE(f.Rectangle_LiveInfo->isHidden());
  EXPECT_TRUE(f.HtPanel_LiveInfo->toPlainText().isEmpty());
}

TEST_F(tHomeFrameBasicsTest, BrandingFileThatIsNoPictureIsReportedAndCreationGoesOn)
{
  WriteBrandingBytes("this is not a picture");
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  EXPECT_TRUE(MessagesContain("tHomeScreenFrame.Create"));
  EXPECT_FALSE(f.HasCustomBranding());
  // The standard logo and the later steps are there.
  EXPECT_EQ(f.Image_BackgroundTxt->pixmap().size(), QSize(472, 72));
  EXPECT_EQ(HelpStringID(f.Button_Results), 6602);
  EXPECT_FALSE(f.Label_AlphaBetaSymbol->isHidden());
  // The login reaches the frame (its listener was registered).
  WriteLiveInfoCache(QStringLiteral("TWD;;;;;;;#<p>Still informed</p>"));
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  EXPECT_FALSE(f.Rectangle_LiveInfo->isHidden());
  EXPECT_TRUE(f.HtPanel_LiveInfo->toPlainText().startsWith("Still informed"));
}

TEST_F(tHomeFrameBasicsTest, OversizedBrandingPictureIsRefused)
{
  QImage picture(5000, 8, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  WriteBranding(picture);
  CreateFrame();
  EXPECT_TRUE(MessagesContain("tHomeScreenFrame.Create"));
  EXPECT_FALSE(Frame().HasCustomBranding());
  EXPECT_EQ(Frame().Image_BackgroundTxt->pixmap().size(), QSize(472, 72));
}

// ---- The hint ------------------------------------------------------------------------------

TEST_F(tHomeFrameBasicsTest, HintSlidesInOnceAndGoes)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  EXPECT_EQ(f.Timer_AnyQuestions->interval(), 6000);
  // First tick: from the right edge to its place in 0.6 s.
  f.Timer_AnyQuestionsTimer();
  EXPECT_FALSE(f.Layout_AnyQuestions->isHidden());
  QPropertyAnimation* slide = f.HintAnimation();
  EXPECT_EQ(slide->startValue().toPoint(), QPoint(1024, 681));
  EXPECT_EQ(slide->endValue().toPoint(), QPoint(286, 681));
  EXPECT_EQ(slide->duration(), 600);
  slide->setCurrentTime(600);
  EXPECT_EQ(f.Layout_AnyQuestions->pos(), QPoint(286, 681));
  // Second tick: gone, the timer stopped.
  f.Timer_AnyQuestionsTimer();
  EXPECT_TRUE(f.Layout_AnyQuestions->isHidden());
  EXPECT_FALSE(f.Timer_AnyQuestions->isActive());
  // Back home later: the timer runs again, but the hint never returns.
  VM().SetVisible(false);
  VM().SetVisible(true);
  EXPECT_TRUE(f.Timer_AnyQuestions->isActive());
  f.Timer_AnyQuestionsTimer();
  EXPECT_TRUE(f.Layout_AnyQuestions->isHidden());
  EXPECT_FALSE(f.Timer_AnyQuestions->isActive());
  EXPECT_EQ(f.HintTicks(), 3);
}

// The hint's text is drawn whole, inside the window and inside its own label, at the default
// window size, the design size and a wider one: never cut at an edge.
TEST_F(tHomeFrameBasicsTest, HintIsNeverCutAtAnEdge)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  f.Timer_AnyQuestionsTimer();
  f.HintAnimation()->setCurrentTime(600);
  const auto isHintOrange = [](QRgb aPixel) {
    return qRed(aPixel) > 180 && qGreen(aPixel) > 90 && qGreen(aPixel) < 170 && qBlue(aPixel) < 100;
  };
  for (const QSize size : {QSize(972, 643), QSize(1024, 600), QSize(1024, 750), QSize(1200, 810)}) {
    fHost.resize(size);
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.Layout_AnyQuestions->isHidden());
    const QRect label(f.Label_AnyQuestions->mapTo(&fHost, QPoint(0, 0)), f.Label_AnyQuestions->size());
    const QImage image = fHost.grab().toImage();
    int rightmost = -1;
    for (int y = std::max(0, label.top()); y <= std::min(image.height() - 1, label.bottom()); ++y)
      for (int x = label.left(); x < image.width(); ++x)
        if (isHintOrange(image.pixel(x, y)))
          rightmost = std::max(rightmost, x);
    ASSERT_GT(rightmost, label.left()) << size.width();
    // A text cut by the label or the window ends on that edge; a whole one ends before it.
    EXPECT_LT(rightmost, std::min(label.left() + label.width(), size.width()) - 3)
        << size.width() << "x" << size.height();
  }
}

// On a teacher's home the hint shares the bottom of the page with the teacher/student switch: its
// words stand clear below the switch (not touching it), and inside the window, at the design size,
// the window's first size and a larger one.
TEST_F(tHomeFrameBasicsTest, TheHintStandsClearOfTheTeacherSwitch)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  User().SetUserAuthentication(tUserAuthentication::uaCloudOffline);
  User().SetCloudAccess(tUserAccess::xsTeacher);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  ASSERT_FALSE(f.SkinButton_TeacherView->isHidden());
  f.Timer_AnyQuestionsTimer();
  f.HintAnimation()->setCurrentTime(600);
  const auto isHintOrange = [](QRgb aPixel) {
    return qRed(aPixel) > 180 && qGreen(aPixel) > 90 && qGreen(aPixel) < 170 && qBlue(aPixel) < 100;
  };
  for (const QSize size : {QSize(1024, 750), QSize(972, 643), QSize(1200, 810)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    fHost.resize(size);
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.Layout_AnyQuestions->isHidden());
    const QRect label(f.Label_AnyQuestions->mapTo(&fHost, QPoint(0, 0)), f.Label_AnyQuestions->size());
    QRect buttons = QRect(f.SkinButton_TeacherView->mapTo(&fHost, QPoint(0, 0)), f.SkinButton_TeacherView->size());
    buttons |= QRect(f.SkinButton_StudentView->mapTo(&fHost, QPoint(0, 0)), f.SkinButton_StudentView->size());
    const QImage image = fHost.grab().toImage();
    // The hint's words: its orange outside the switch (whose teacher half is orange too).
    int top = image.height();
    int bottom = -1;
    for (int y = std::max(0, label.top()); y <= std::min(image.height() - 1, label.bottom()); ++y)
      for (int x = std::max(0, label.left()); x <= std::min(image.width() - 1, label.right()); ++x)
        if (!buttons.contains(x, y) && isHintOrange(image.pixel(x, y))) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, 0) << "no hint painted";
    EXPECT_GE(top - (buttons.bottom() + 1), 6) << "the hint's words stand " << top - buttons.bottom() - 1
                                               << " px under the switch";
    EXPECT_LT(bottom, size.height() - 3) << "the hint is cut at the window's bottom";
  }
}

// The hint is shown once: leaving the home screen, or opening the online login, while it shows
// ends it; it does not come back on the next visit.
TEST_F(tHomeFrameBasicsTest, TheHintEndsWhenTheScreenIsLeftOrTheLoginOpensWhileItShows)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  VM().SetVisible(true);
  f.Timer_AnyQuestionsTimer();
  f.HintAnimation()->setCurrentTime(600);
  ASSERT_FALSE(f.Layout_AnyQuestions->isHidden());
  VM().SetVisible(false);
  VM().SetVisible(true);
  EXPECT_TRUE(f.Layout_AnyQuestions->isHidden()) << "the hint came back with the screen";
  f.Timer_AnyQuestionsTimer();
  EXPECT_TRUE(f.Layout_AnyQuestions->isHidden());
  EXPECT_FALSE(f.Timer_AnyQuestions->isActive());

  // The login opened while the hint shows.
  fFrame.reset();
  CreateFrame();
  tHomeScreenFrame& g = Frame();
  VM().SetVisible(true);
  g.Timer_AnyQuestionsTimer();
  g.HintAnimation()->setCurrentTime(600);
  ASSERT_FALSE(g.Layout_AnyQuestions->isHidden());
  g.Button_CloudLoginClick();
  EXPECT_TRUE(g.Layout_AnyQuestions->isHidden()) << "the hint stays beside the login";
  EXPECT_FALSE(g.Timer_AnyQuestions->isActive());
}

TEST_F(tHomeFrameBasicsTest, ClickHidesTheHintAtOnce)
{
  CreateFrame();
  tHomeScreenFrame& f = Frame();
  f.Timer_AnyQuestionsTimer();
  f.HintAnimation()->setCurrentTime(600);
  QTest::mouseClick(f.Layout_AnyQuestions, Qt::LeftButton, {}, QPoint(200, 25));
  EXPECT_TRUE(f.Layout_AnyQuestions->isHidden());
}

// ---- Teardown ------------------------------------------------------------------------------

TEST_F(tHomeFrameBasicsTest, DestroyedFrameHearsNoMoreNotifications)
{
  const int listeners = tGUINotify::Count();
  const int languageListeners = gProgStr.NotifyEventCount();
  CreateFrame();
  EXPECT_EQ(tGUINotify::Count(), listeners + 1);
  EXPECT_EQ(gProgStr.NotifyEventCount(), languageListeners + 1);
  fFrame.reset();
  EXPECT_EQ(tGUINotify::Count(), listeners);
  EXPECT_EQ(gProgStr.NotifyEventCount(), languageListeners);
  EXPECT_EQ(fKernel->VMHomeScreen(), nullptr);
  // Nothing reaches the freed frame (the sanitizer build would report a use after free).
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyPreferencesChanged);
  ASSERT_TRUE(gProgStr.LoadLanguage(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language/"),
                                    QStringLiteral("English_US"), false));
}

}  // namespace
