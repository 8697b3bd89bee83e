// The exercise setup screen's frame: what creation sets, the three showings and the course-mode
// refusal, placement in the host, the presets panel left open, Begin and Back.

#include "screens/kvExSetupMainEnv.h"

#include "controls/uCtrlBtnPiano.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "screens/setup/frExSetupPresets.h"
#include "support/kvProgStrLines.h"
#include "screens/kvScreensRender.h"
#include "glyphs/uTruetype.h"
#include "theory/uKey.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using enum tExerciseID;
using enum tExSetupSettingID;
using enum tExSetupShowMode;
using kvScreensTest::tExSetupMainTest;

TEST_F(tExSetupMainTest, CreationSetsColumnsTagsChoicesAndToneNames)
{
  auto setup = tExSetupBase::CreateType(excChordId);
  tExSetupMainFrame& frame = ShowEditor(*setup);

  tListBoxColumns& columns = *frame.LibraryColumns();
  ASSERT_EQ(columns.Count(), 5);
  EXPECT_EQ(columns.GetColumnWidthArray(), (tArrayOfInt{6, 240, 70, 90, 90}));
  EXPECT_EQ(columns.RowHeight(), 36);
  EXPECT_EQ(columns.LeadingLockedColumnCount(), 1);
  EXPECT_EQ(columns.RowSeperatorColor(), 0xFFDDDDDDu);
  EXPECT_TRUE(columns.LastColumnFloats());

  EXPECT_EQ(frame.SkinButton_KeyChoiceCW->Tag(), 1);
  EXPECT_EQ(frame.SkinButton_KeyChoiceCCW->Tag(), 2);
  EXPECT_EQ(frame.SkinButton_KeyChoiceRandom->Tag(), 0);

  // The root-position choice offers the five options the stored records hold, ids 0 to 4.
  tCtrlComboBox& roots = *frame.ComboBox_KeyChordRootPos;
  ASSERT_EQ(roots.ItemCount(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(roots.GetItem(i).ID, i);

  // Piano names: a white key one name for both spellings; a black key the +1 name in the table
  // without sharps and the -1 name in the table with them, each shown with its sign.
  tCtrlBtnPiano& piano = *frame.CtrlBtnPiano;
  piano.SetScale(tScaleMode::roMajor);
  piano.SetRelativeTonenaming(false);
  piano.SetSharpsAndFlats(false);
  piano.UpdateButtonText();
  EXPECT_EQ(piano.Button(0)->Text(), gTonesNaming().GetAbsoluteToneName(0, 0));
  EXPECT_EQ(piano.Button(1)->Text(), AccidentalSignsForDisplay(gTonesNaming().GetAbsoluteToneName(1, 1)));
  piano.SetSharpsAndFlats(true);
  piano.UpdateButtonText();
  EXPECT_EQ(piano.Button(0)->Text(), gTonesNaming().GetAbsoluteToneName(0, 0));
  EXPECT_EQ(piano.Button(1)->Text(), AccidentalSignsForDisplay(gTonesNaming().GetAbsoluteToneName(1, -1)));
  ASSERT_NE(piano.LinkedButton(1), nullptr);
  EXPECT_EQ(piano.LinkedButton(1)->Text(), AccidentalSignsForDisplay(gTonesNaming().GetAbsoluteToneName(1, 1)));
}

TEST_F(tExSetupMainTest, AModeAndSetupThatDoNotMatchFail)
{
  auto setup = tExSetupBase::CreateType(excChordId);
  tCustomExSetupPresets presets;
  EXPECT_THROW(tExSetupMainFrame::CreateShow(fHost.get(), exmCustomNew, &presets, setup.get(), nullptr),
               eAssertionFailed);
  EXPECT_THROW(tExSetupMainFrame::CreateShow(fHost.get(), exmCourseEditor, nullptr, nullptr, nullptr),
               eAssertionFailed);
}

TEST_F(tExSetupMainTest, TheCourseEditorShowsNoBarsAndNoQuestionCount)
{
  auto setup = tExSetupBase::CreateType(excChordId);
  tExSetupMainFrame& frame = ShowEditor(*setup);
  EXPECT_TRUE(frame.Rectangle_Main->isVisible());
  EXPECT_EQ(frame.Rectangle_Main->parentWidget(), fHost.get());
  EXPECT_FALSE(frame.Rectangle_Topbar->isVisible());
  EXPECT_FALSE(frame.Rectangle_Bottombar->isVisible());
  const std::vector<int> tags = MasterTags();
  EXPECT_EQ(std::count(tags.begin(), tags.end(), Ord(ecsQuestionCount)), 0);
  EXPECT_NE(tags.back(), -1);
  // Placement in the editor: one unit from the top, five short of the host's height.
  EXPECT_EQ(frame.Rectangle_Main->y(), 1);
  EXPECT_EQ(frame.Rectangle_Main->height(), 1000 - 5);
  EXPECT_EQ(frame.Rectangle_Main->x(), (1000 - tExSetupMainFrame::cDesignWidth) / 2);
  // The master list sits between where the bars would be.
  EXPECT_EQ(frame.ListBox_MasterList->y(), 0);
  EXPECT_EQ(frame.ListBox_MasterList->width(), 409);
}

TEST_F(tExSetupMainTest, CustomShowingsSetTheBarsAsTheirModeAsks)
{
  tProgStrLines lines{{300, "Settings"}, {5256, "Begin"}};
  tExSetupMainFrame& frame = ShowCustom(excChordId, exmCustomNew);
  EXPECT_TRUE(frame.Rectangle_Topbar->isVisible());
  EXPECT_TRUE(frame.Rectangle_Bottombar->isVisible());
  EXPECT_TRUE(frame.SkinButton_Back->isVisible());
  EXPECT_EQ(frame.Label_LessonTitle->contentsMargins().left(), 0);
  EXPECT_EQ(frame.Label_LessonTitle->text(), gProgStr.ExerciseTitle(excChordId));
  EXPECT_TRUE(frame.Button_Begin->isVisible());
  EXPECT_EQ(frame.Button_Begin->text(), QStringLiteral("Begin"));
  EXPECT_EQ(frame.SkinButton_LessonInfo->Text(), QStringLiteral("Settings "));
  EXPECT_FALSE(frame.SkinButton_LessonInfo->VectorSymbolVisible());
  const std::vector<int> tags = MasterTags();
  EXPECT_EQ(tags.back(), Ord(ecsQuestionCount));
  EXPECT_EQ(Master().ListItems(0)->Height(), 66);

  ShowCustom(excChordId, exmCustomView);
  EXPECT_FALSE(frame.SkinButton_Back->isVisible());
  EXPECT_EQ(frame.Label_LessonTitle->contentsMargins().left(), 14);
  EXPECT_FALSE(frame.Button_Begin->isVisible());
  EXPECT_TRUE(frame.SkinButton_LessonInfo->isVisible());
}

// Over a running exercise the bottom button is the way back: the main window shows its caption
// with the chevron after it, which must stand clear of the caption's last letter.
TEST_F(tExSetupMainTest, TheBottomButtonsChevronStandsClearOfItsCaption)
{
  tProgStrLines lines{{300, "Exercise settings"}};
  tExSetupMainFrame& frame = ShowCustom(excChordId, exmCustomView);
  tCtrlSkinBtnIcon& button = *frame.SkinButton_LessonInfo;
  button.setEnabled(true);
  button.SetText(gProgStr[300]);
  const auto lit = [](QRgb aPixel) { return qGray(aPixel) > 140; };
  button.SetVectorSymbolVisible(false);
  const QImage caption = button.grab().toImage();
  button.SetVectorSymbolVisible(true);
  const QImage both = button.grab().toImage();
  ASSERT_EQ(caption.size(), both.size());
  int captionRight = -1;
  int symbolLeft = caption.width();
  for (int x = 0; x < caption.width(); ++x)
    for (int y = 0; y < caption.height(); ++y) {
      if (lit(caption.pixel(x, y)))
        captionRight = std::max(captionRight, x);
      if (lit(both.pixel(x, y)) && !lit(caption.pixel(x, y)))
        symbolLeft = std::min(symbolLeft, x);
    }
  ASSERT_GE(captionRight, 0);
  ASSERT_LT(symbolLeft, caption.width());
  EXPECT_GE(symbolLeft - captionRight - 1, 8 * caption.devicePixelRatio()) << captionRight << " " << symbolLeft;
}

// The customised-exercise icon stands left of the centred title, as high as its text, 8 apart,
// centred in the title's height; in both custom modes.
TEST_F(tExSetupMainTest, TheCourseIconStandsBesideTheTitle)
{
  // The program's pictures, with the customised-exercise icon.
  std::unique_ptr<tAssetContainer> savedAssets = std::move(gAssetContainer);
  gAssetContainer = std::make_unique<tAssetContainer>();
  QImage picture(64, 64, QImage::Format_ARGB32);
  picture.fill(QColor(0x2E, 0x9B, 0xD6));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  gAssetContainer->Add(std::make_unique<tAssetData>(QStringLiteral("AID_CourseHomeScreen_Customized"),
                                                    tAssetDataType::atPNG, tAssetFlagSet{tAssetFlag::afWin}, png));
  struct tRestore
  {
    std::unique_ptr<tAssetContainer>& Saved;
    ~tRestore() { gAssetContainer = std::move(Saved); }
  } restore{savedAssets};

  for (const tExSetupShowMode mode : {exmCustomNew, exmCustomView}) {
    SCOPED_TRACE(int(mode));
    tExSetupMainFrame& frame = ShowCustom(excIntvalId, mode);
    QLabel* icon = frame.fImageCourseIcon;
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisibleTo(frame.Rectangle_Topbar));
    EXPECT_FALSE(icon->pixmap().isNull());
    QImage expected;
    frame.VMExSetupMain().AssignCourseImageToBitmap(&expected);
    EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              expected.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(expected.pixelColor(0, 0), picture.pixelColor(0, 0));

    QLabel* title = frame.Label_LessonTitle;
    const QFontMetrics metrics(title->font());
    const int textX = title->x() + title->contentsMargins().left();
    EXPECT_EQ(icon->height(), metrics.height());
    EXPECT_EQ(icon->width(), icon->height());
    EXPECT_EQ(icon->x() + icon->width() + 8, textX);
    EXPECT_NEAR(icon->y() + icon->height() / 2.0, title->y() + title->height() / 2.0, 1.0);
    // The title's text stays centred in the bar, and nothing else covers the icon.
    EXPECT_NEAR(textX + metrics.horizontalAdvance(title->text()) / 2.0, frame.Rectangle_Topbar->width() / 2.0, 1.0);
    for (QWidget* other : {static_cast<QWidget*>(frame.SkinButton_Back), static_cast<QWidget*>(frame.SkinButton_Help),
                           static_cast<QWidget*>(frame.SkinButton_Presets)}) {
      if (other->isVisibleTo(frame.Rectangle_Topbar)) {
        EXPECT_FALSE(other->geometry().intersects(icon->geometry()));
      }
    }
  }
  kvScreensTest::SaveRenderScaled(Frame().Rectangle_Main, QStringLiteral("ExSetupMain_CourseIcon"));
}

TEST_F(tExSetupMainTest, PlacementInTheDropDownFollowsTheRows)
{
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  // A short group open, so that the master rows decide (a long one is below).
  Open(ecsPitchRange);
  const int rows = Master().Count();
  const double needed = rows * 66.0 + 52 + 52;
  struct tCase
  {
    double ParentHeight;
    double Expected;
  };
  // 1000 high: 990 available, more than 700, so (990 - 700) x 0.85 + 700 = 946.5.
  for (const tCase& c : {tCase{1000, std::min(needed, 946.5)}, tCase{400, std::min(needed, 390.0)},
                         tCase{2000, std::min(needed, (1990 - 700) * 0.85 + 700)}}) {
    frame.ParentPositionChanged(QRectF(0, 0, 1200, c.ParentHeight));
    EXPECT_EQ(frame.Rectangle_Main->y(), 0) << c.ParentHeight;
    EXPECT_EQ(frame.Rectangle_Main->height(), int(std::nearbyint(c.Expected))) << c.ParentHeight;
    EXPECT_EQ(frame.Rectangle_Main->x(), (1200 - tExSetupMainFrame::cDesignWidth) / 2);
  }
  // Ten rows and both bars need 764, which a 1000-high parent gives.
  while (Master().Count() > 10)
    delete Master().ListItems(Master().Count() - 1);
  frame.ParentPositionChanged(QRectF(0, 0, 1000, 1000));
  EXPECT_EQ(frame.Rectangle_Main->height(), 764);
}

// A group whose list needs more room than the master rows (the scales of scale identification, the
// intervals to sing) gets the room the window gives, as the setups with more groups do: its list
// does not scroll in a panel cut short.
TEST_F(tExSetupMainTest, ALongListGetsTheRoomTheWindowGives)
{
  for (tExerciseID kind : {excScaleId, excIntvalSing}) {
    SCOPED_TRACE(Ord(kind));
    tExSetupMainFrame& frame = ShowCustom(kind);
    // A window 700 high gives 690.
    ASSERT_LT(Master().Count() * 66 + 104, 690) << "the master rows alone need less than the window gives";
    frame.ParentPositionChanged(QRectF(0, 0, 1200, 700));
    EXPECT_EQ(frame.Rectangle_Main->height(), 690);
  }
}

// The kernel in course mode: the screen refuses, builds nothing and stays hidden, on a first
// showing (the kind's view model has no setup yet) and after an earlier one.
TEST_F(tExSetupMainTest, InCourseModeNothingIsShownAndNothingIsBuilt)
{
  tWarnCatcher warnings;
  fKernel->SetInCourseMode(true);
  auto setup = tExSetupBase::CreateType(excChordId);
  tExSetupMainFrame::CreateShow(fHost.get(), exmCourseEditor, nullptr, setup.get(), nullptr);
  tExSetupMainFrame& frame = Frame();
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tExSetupMainFrame.ShowIt: InCourseMode is set")));
  EXPECT_FALSE(frame.Rectangle_Main->isVisible());
  EXPECT_EQ(Master().Count(), 0);
  EXPECT_EQ(Detail().Count(), 0);
  EXPECT_EQ(frame.VMExSetupMain().VMExSetupChord().ExerciseSetup(), nullptr);

  // Shown once outside course mode, then refused: the earlier lists are not rebuilt on the new
  // setup, and the screen is hidden.
  fKernel->SetInCourseMode(false);
  ShowEditor(*setup);
  ASSERT_TRUE(frame.Rectangle_Main->isVisible());
  fKernel->SetInCourseMode(true);
  auto other = tExSetupBase::CreateType(excMelodyDict);
  EXPECT_FALSE(frame.ShowIt(fHost.get(), exmCourseEditor, other.get(), nullptr));
  EXPECT_FALSE(frame.Rectangle_Main->isVisible());
  EXPECT_EQ(frame.VMExSetupMain().VMExSetupMelody().ExerciseSetup(), nullptr);
  fKernel->SetInCourseMode(false);
}

TEST_F(tExSetupMainTest, APresetsPanelLeftOpenIsHiddenAtOnce)
{
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  frame.SkinButton_PresetsClick();
  QTest::qWait(tExSetupPresetsFrame::cSlideMs + 100);
  ASSERT_NE(frame.PresetsFrame(), nullptr);
  ASSERT_TRUE(frame.PresetsFrame()->IsVisible());
  ShowCustom(excChordId);
  EXPECT_FALSE(frame.PresetsFrame()->IsVisible());
}

TEST_F(tExSetupMainTest, BeginAndBack)
{
  tExSetupMainFrame& frame = ShowCustom(excChordId);

  // Back: the main window's home action.
  frame.Button_BackClick();
  EXPECT_TRUE(fMainWindow.Calls.contains(QStringLiteral("Home")));

  // exmCustomNew: the setup counts as changed (the exercise starts from the screen's copy).
  fMainWindow.Calls.clear();
  fAnalytics.Clear();
  frame.SetPresetsModified(true);
  frame.Button_BeginClick();
  EXPECT_EQ(fMainWindow.Calls, QStringList{QStringLiteral("ShowDropDownView:0,1")});
  const std::vector<tAppStateChanged> kinds = StateKinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), tAppStateChanged::ascExerciseBegin), 1);
  EXPECT_EQ(fSaves, 1);
  EXPECT_FALSE(frame.PresetsModified());

  // exmCustomView, unchanged: the layer closes; nothing is reported or saved.
  ShowCustom(excChordId, exmCustomView);
  fMainWindow.Calls.clear();
  fAnalytics.Clear();
  frame.SetPresetsModified(true);
  frame.Button_BeginClick();
  EXPECT_EQ(fMainWindow.Calls, QStringList{QStringLiteral("ShowDropDownView:0,1")});
  const std::vector<tAppStateChanged> viewKinds = StateKinds();
  EXPECT_EQ(std::count(viewKinds.begin(), viewKinds.end(), tAppStateChanged::ascExerciseBegin), 0);
  EXPECT_EQ(fSaves, 1);
  EXPECT_TRUE(frame.PresetsModified());
}

TEST_F(tExSetupMainTest, BeginWithoutScoresSelectsTheQuestionListAndStays)
{
  tProgStrLines lines{{1993, "Add a score first"}};
  tRecordingDialogs dialogs;
  tExSetupMainFrame& frame = ShowCustom(excMelodyDict);
  tScoreLibExSetup* setup = frame.VMExSetupMain().VMExSetupMelody().ExSetupScoreLib();
  ASSERT_NE(setup, nullptr);
  setup->SetMelodySource(tMelodySource::msScoreLibrary);
  setup->ScoreReferenceList().Clear();
  frame.ActiveFrameCtrl()->PrepareToShow(false);
  Open(ecsGRPMusicalMaterial);
  fMainWindow.Calls.clear();
  frame.Button_BeginClick();
  EXPECT_TRUE(fMainWindow.Calls.filter(QStringLiteral("ShowDropDownView")).isEmpty());
  EXPECT_EQ(Master().Tag(), Ord(ecsLibraryQuestionList));
  ASSERT_GE(dialogs.Count(), 1);
  EXPECT_TRUE(dialogs.Last().Text.contains(QStringLiteral("Add a score first")));
}

}  // namespace

namespace {

// Renders for looking at (build tree's test-output/screens), at 100 % and 200 %: the chord
// screen's definitions and transposition, rhythm's note values, the melody generator and a
// score question list, and their structure: master rows 66 high (blanks 20), the toolbar 66 high
// over the definition boxes.
TEST_F(tExSetupMainTest, RendersOfTheKinds)
{
  ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR)));
  std::unique_ptr<tStaffTruetype> savedGlyphs = std::move(StaffTruetype);
  StaffTruetype = CreateStaffTruetype(tTTFStyle::ttClassical);
  fHost->resize(914, 689);
  tExSetupMainFrame& frame = ShowCustom(excChordId);
  frame.ParentPositionChanged(QRectF(0, 0, 914, 2000));
  QCoreApplication::processEvents();
  for (int i = 0; i < Master().Count(); ++i)
    EXPECT_EQ(Master().ListItems(i)->Height(), Master().ListItems(i)->Tag() < 0 ? 20 : 66) << i;
  EXPECT_EQ(frame.Rectangle_DetailToolbar->height(), 66);
  EXPECT_EQ(frame.ListBox_DetailList->y(), 66 + 5);
  const QImage shot = frame.Rectangle_Main->grab().toImage();
  EXPECT_EQ(shot.width(), tExSetupMainFrame::cDesignWidth);
  kvScreensTest::SaveRenderScaled(frame.Rectangle_Main, QStringLiteral("ExSetupMain_Chord"));
  Open(ecsGRPTransposition);
  kvScreensTest::SaveRenderScaled(frame.Rectangle_Main, QStringLiteral("ExSetupMain_ChordTransposition"));

  ShowCustom(excRhythmDict);
  frame.ParentPositionChanged(QRectF(0, 0, 914, 2000));
  if (Master().Tag() != Ord(ecsNoteValues))
    frame.ActiveFrameCtrl()->SelectMasterItemByID(ecsNoteValues, false);
  QCoreApplication::processEvents();
  kvScreensTest::SaveRenderScaled(frame.Rectangle_Main, QStringLiteral("ExSetupMain_RhythmNoteValues"));

  auto melody = tExSetupBase::CreateType(excMelodyDict);
  melody->AsScoreLib()->SetMelodySource(tMelodySource::msGeneratedPitch);
  ShowEditor(*melody);
  Open(ecsGRPMelodyGenerator);
  kvScreensTest::SaveRenderScaled(frame.Rectangle_Main, QStringLiteral("ExSetupMain_MelodyGenerator"));
  StaffTruetype = std::move(savedGlyphs);
}

}  // namespace
