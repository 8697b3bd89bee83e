// The tone-library window: visibility reports of the music library, the Factory and Custom
// tabs with adding, cancelling and deleting a definition, the two steps of a score choice and
// the reference editor's Cancel. Actions are queued before the window's modal loop starts.
#include "screens/kvScreensRender.h"
#include "screens/kvScoreLibraryFixture.h"

#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCustomListBoxItems.h"
#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Database.h"
#include "screens/editors/foToneLibrary.h"

#include "screens/kvPixelContrast.h"
#include "screens/editors/frToneLibChordProgEdit.h"
#include "screens/editors/frToneLibScoreEdit.h"
#include "screens/editors/frToneLibScoreRefEdit.h"
#include "screens/editors/frToneLibraryChordEdit.h"
#include "screens/editors/frToneLibraryScores.h"
#include "support/kvRecordingDialogs.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"
#include "users/uUserSettings.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using kvToneEditTest::MakeScore;

class tToneLibraryFormTest : public kvToneEditTest::tScoreLibraryTest
{
protected:
  void SetUp() override
  {
    tScoreLibraryTest::SetUp();
    if (HasFatalFailure())
      return;
    for (const char* title : {"Alpha", "Beta"}) {
      auto score = MakeScore(2, {{}});
      score->SetTitle(QString::fromUtf8(title));
      EXPECT_TRUE(fLib.WriteScore(score.release(), true));
    }
    fAction = [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent) {
      fShown.push_back({aWindow, aShow});
    };
  }
  void TearDown() override
  {
    tToneLibraryForm::FreeInstance();
    tToneLibraryScoresFrame::FreeInstance();
    tToneLibScoreRefEditFrame::FreeInstance();
    tToneLibScoreEditFrame::FreeInstance();
    tToneLibChordEditFrame::FreeInstance();
    tToneLibChordProgEditFrame::FreeInstance();
    tScoreLibraryTest::TearDown();
  }
  // Runs aStep once the modal loop runs.
  static void Later(std::function<void()> aStep) { QTimer::singleShot(0, std::move(aStep)); }

  std::unique_ptr<tProgStrLines> fEnglish =
      kvScreensTest::EnglishLines({1,    72,   90,   93,   95,   316,  506,  508,  516,  517,  518,  540,  541,
                                   911,  1750, 1959, 1965, 1966, 1967, 1968, 1969, 1970, 1971, 1975, 1976, 1978,
                                   1979, 1980, 1981, 1983, 1991, 2217, 2310, 2312, 5090, 5112, 5313, 5602});
  tShowWindowAction fAction;
  std::vector<std::pair<tWindowShowing, bool>> fShown;
  tRecordingDialogs fDialogs;
};

TEST_F(tToneLibraryFormTest, MusicLibraryReportsItsTabs)
{
  Later([this] {
    tToneLibraryForm* form = tToneLibraryForm::Instance();
    EXPECT_EQ(form->size(), QSize(828, 611));
    EXPECT_EQ(form->TabControl_DefType->currentIndex(), 4);
    EXPECT_TRUE(tToneLibraryScoresFrame::Instance()->isVisible());
    form->TabControl_DefType->setCurrentIndex(3);
    EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsMusicLibScale, true));
    EXPECT_EQ(form->CurrentToneDefinitionList(), gToneLibrary->GetToneDefinitionList(tToneDefinitionType::tdtScale));
    form->TabControl_DefType->setCurrentIndex(4);
    EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsMusicLibrary, true));
    form->Button_Close->click();
  });
  tToneLibraryForm::CreateShowMusicLibrary(&fLib, gToneLibrary.get(), fAction);
  ASSERT_FALSE(fShown.empty());
  EXPECT_EQ(fShown.front(), std::make_pair(tWindowShowing::wsMusicLibrary, true));
  EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsMusicLibrary, false));
}

// A window made fresh opens on the Scores tab, so its first visibility report is the music
// library's own and not the chords tab's.
TEST_F(tToneLibraryFormTest, CreationSelectsTheScoresTab)
{
  tToneLibraryForm* form = tToneLibraryForm::CheckCreate(fAction);
  EXPECT_EQ(form->TabControl_DefType->currentIndex(), 4);
  ASSERT_EQ(fShown.size(), 1u);
  EXPECT_EQ(fShown.front(), std::make_pair(tWindowShowing::wsMusicLibrary, true));
}

// The logged-in user's placement of this window (entry 5 of the user settings): stored before a
// log-out, applied after a login, and applied at once to a window made after the login.
// The music library is a white window: the handle of its scroll bars reads on their track (a part
// a user must see: 3 : 1 or more).
TEST_F(tToneLibraryFormTest, ScrollBarHandlesReadOnTheirTrack)
{
  tToneLibraryForm* form = tToneLibraryForm::CheckCreate(fAction);
  form->show();
  EXPECT_GE(kvScreensTest::ScrollBarHandleContrast(form), 3.0);
}

TEST_F(tToneLibraryFormTest, PlacementSurvivesLogoutAndLogin)
{
  std::unique_ptr<tUserSettings> saved = std::move(gUserSettings);
  gUserSettings = std::make_unique<tUserSettings>();
  const tWindowPosition courseEditor = gUserSettings->D.WindowPositions[4];
  tToneLibraryForm* form = tToneLibraryForm::CheckCreate(fAction);
  form->setGeometry(120, 90, 900, 650);
  const QRect placed = form->geometry();
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyBeforeLogOut);
  const tWindowPosition& stored = gUserSettings->D.WindowPositions[5];
  EXPECT_EQ(QRect(QPoint(stored.Left, stored.Top), QPoint(stored.Right - 1, stored.Bottom - 1)), placed);
  EXPECT_EQ(gUserSettings->D.WindowPositions[4].Right, courseEditor.Right);

  form->setGeometry(10, 10, 828, 611);
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  EXPECT_EQ(form->geometry(), placed);

  tToneLibraryForm::FreeInstance();
  form = tToneLibraryForm::CheckCreate(fAction);
  EXPECT_EQ(form->geometry(), placed);
  tToneLibraryForm::FreeInstance();
  gUserSettings = std::move(saved);
}

// A new progression is stored as the progression editor stores steps (tone 60 plus the step),
// so that it sounds in the octave of middle C before it was edited; saved untouched it is still
// dropped.
TEST_F(tToneLibraryFormTest, ANewProgressionStandsOnMiddleC)
{
  Later([&] {
    tToneLibraryForm::Instance()->Button_AddItem->click();
    ASSERT_EQ(fProgressions.CustomCount(), 1);
    const tChordDefinitionDynamic* added = fProgressions.GetCustomByIndexDynamic(0);
    ASSERT_EQ(added->TonesCount(), 2);
    for (const tBasicNote& step : added->Tones) {
      EXPECT_EQ(step.Tone, 60);
      EXPECT_EQ(step.Accidental, 0);
      EXPECT_EQ(step.ChordQuality, tChordQuality::cqMaj);
    }
    tToneLibChordProgEditFrame* editor = tToneLibChordProgEditFrame::Instance();
    PlayedKeys();
    editor->SkinButton_Play->OnClick();
    const std::vector<int> keys = PlayedKeys();
    ASSERT_FALSE(keys.empty());
    for (int key : keys)
      EXPECT_TRUE(key >= 36 && key <= 84) << key;
    editor->Button_Save->click();
    EXPECT_EQ(fProgressions.CustomCount(), 0);
    tToneLibraryForm::Instance()->close();
  });
  tToneLibraryForm::CreateShow(&fProgressions, fAction);
}

// At the window's 828 x 611 the five type tabs at font size 17 stand whole inside the window,
// and the selected one (Scores, where the music library opens) reads as selected: light, where
// the others are dark.
TEST_F(tToneLibraryFormTest, AllFiveTypeTabsFitAndTheSelectedOneShows)
{
  Later([] {
    tToneLibraryForm* form = tToneLibraryForm::Instance();
    QTabBar* tabs = form->TabControl_DefType;
    EXPECT_EQ(form->size(), QSize(828, 611));
    QFont tabFont = tabs->font();
    tabFont.setPixelSize(17);
    const QFontMetrics tabMetrics(tabFont);
    const QImage image = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    auto lightShare = [&](const QRect& aRect) {
      int light = 0;
      for (int y = aRect.top() + 3; y <= aRect.bottom() - 3; ++y)
        for (int x = aRect.left() + 3; x <= aRect.right() - 3; ++x)
          light += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
      return double(light) / ((aRect.width() - 6) * (aRect.height() - 6));
    };
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->currentIndex(), 4);
    for (int i = 0; i < 5; ++i) {
      const QRect rect = tabs->tabRect(i).translated(tabs->mapTo(form, QPoint(0, 0)));
      EXPECT_GE(rect.left(), 0) << i;
      EXPECT_LE(rect.right(), tabs->mapTo(form, QPoint(tabs->width() - 1, 0)).x()) << i;
      EXPECT_LE(rect.right(), form->width() - 15) << i;
      EXPECT_GE(rect.bottom(), 0) << i;
      // Whole: the text fits without eliding.
      EXPECT_GT(rect.width(), tabMetrics.horizontalAdvance(tabs->tabText(i))) << i;
      if (i == 4)
        EXPECT_GT(lightShare(rect), 0.6);
      else
        EXPECT_LT(lightShare(rect), 0.3) << i;
    }
    kvScreensTest::SaveRenderScaled(form, QStringLiteral("ToneLibraryForm_Tabs"));
    form->Button_Close->click();
  });
  tToneLibraryForm::CreateShowMusicLibrary(&fLib, gToneLibrary.get(), fAction);
}

TEST_F(tToneLibraryFormTest, FactoryCustomAddCancelSaveDelete)
{
  tChordDefinitionList& chords = fChords;
  ASSERT_EQ(chords.CustomCount(), 0);
  Later([&] {
    tToneLibraryForm* form = tToneLibraryForm::Instance();
    // No custom definitions: the Factory tab, delete disabled, the editor read-only.
    EXPECT_EQ(form->TabControl_ChordList->currentIndex(), 0);
    EXPECT_FALSE(form->Button_DeleteItem->isEnabled());
    EXPECT_EQ(tToneLibChordEditFrame::Instance()->EditState(), tToneEditState::tesReadOnly);
    // Add switches to Custom with the new item in its first edit; the left side waits.
    form->Button_AddItem->click();
    EXPECT_EQ(form->TabControl_ChordList->currentIndex(), 1);
    EXPECT_EQ(tToneLibChordEditFrame::Instance()->EditState(), tToneEditState::tesEditBegin);
    EXPECT_FALSE(form->Rectangle_LeftList->isEnabled());
    EXPECT_EQ(chords.CustomCount(), 1);
    // Cancel removes it.
    tToneLibChordEditFrame::Instance()->SetEditState(tToneEditState::tesEditCancelled);
    EXPECT_EQ(chords.CustomCount(), 0);
    EXPECT_TRUE(form->Rectangle_LeftList->isEnabled());
    // Saved, it stays and the list is changed.
    form->Button_AddItem->click();
    chords.GetCustomByIndexDynamic(0)->SetName(QStringLiteral("Mine"));
    tToneLibChordEditFrame::Instance()->SetEditState(tToneEditState::tesEditSaved);
    EXPECT_EQ(chords.CustomCount(), 1);
    EXPECT_TRUE(chords.IsChanged());
    EXPECT_EQ(form->NewIDBeginEdited(), -1);
    // Delete asks, then marks it temporary.
    fDialogs.AddModalResult(mrOk);
    form->Button_DeleteItemClick();
    ASSERT_GE(fDialogs.Count(), 1);
    const QString text = fDialogs.Last().Text;
    EXPECT_TRUE(text.startsWith(gProgStr[316] + " (Mine)...")) << text.toStdString();
    EXPECT_TRUE(text.contains(gProgStr[5313] + "\n\n" + gProgStr[5090]));
    EXPECT_TRUE(chords.GetCustomByIndexDynamic(0)->IsTemporary());
    EXPECT_EQ(form->ListBox_ItemList->Count(), 0);
    form->close();
  });
  tToneLibraryForm::CreateShow(&chords, fAction);
  EXPECT_EQ(tToneLibraryForm::Instance()->CurrentToneDefinitionList(), nullptr);
}

TEST_F(tToneLibraryFormTest, ClosingInAFirstEdit)
{
  // A progression in its first edit is always discarded.
  Later([&] {
    tToneLibraryForm::Instance()->Button_AddItem->click();
    EXPECT_EQ(fProgressions.CustomCount(), 1);
    tToneLibraryForm::Instance()->close();
  });
  tToneLibraryForm::CreateShow(&fProgressions, fAction);
  EXPECT_EQ(fProgressions.CustomCount(), 0);
}

TEST_F(tToneLibraryFormTest, ScoreChoiceInTwoStepsAndCancel)
{
  const tScoreRefConfigSet config{tScoreRefConfig::tsrcAccompanying};
  tToneLibraryForm* form = tToneLibraryForm::CheckCreate(fAction);
  form->PrepareToShowScoreLibrary(&fLib, config);
  EXPECT_EQ(form->windowTitle(), gProgStr[72] + " - " + gProgStr[518]);
  EXPECT_EQ(form->Label_Title->text(), "Step 1 of 2: " + gProgStr[2310]);
  EXPECT_FALSE(form->Button_Next->isEnabled());
  Later([&] {
    tToneLibraryScoresFrame* panel = tToneLibraryScoresFrame::Instance();
    QTest::keyClicks(panel->Edit_FilterTitle, "bet");
    EXPECT_TRUE(form->Button_Next->isEnabled());
    form->Button_Next->click();
    EXPECT_EQ(form->Label_Title->text(), "Step 2 of 2: " + gProgStr[2312]);
    EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsScoreEditor, true));
    ASSERT_NE(form->NewScoreRef(), nullptr);
    EXPECT_TRUE(form->Button_Ok->isVisible());
    form->Button_Ok->click();
  });
  std::unique_ptr<tLessonScoreReference> reference = form->ShowScoreLibrary();
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->GetScore()->Title(), "Beta");

  // Cancel in step 2 returns nothing.
  form->PrepareToShowScoreLibrary(&fLib, config);
  Later([&] {
    form->Button_Next->click();
    form->Button_Cancel->click();
  });
  EXPECT_EQ(form->ShowScoreLibrary(), nullptr);

  // The reference editor's Cancel leaves the reference as it was.
  const QString before = reference->PositionStartEndStr();
  Later([&] { form->Button_Cancel->click(); });
  EXPECT_FALSE(form->ShowScoreRefEdit(
      reference.get(), tScoreRefConfigSet{tScoreRefConfig::tsrcAccompanying, tScoreRefConfig::tsrcEditExisting}, 90));
  EXPECT_EQ(reference->PositionStartEndStr(), before);
  EXPECT_EQ(reference->GetScore()->Title(), "Beta");
}

// Where the window has room, the item lists of the definition tabs show every name whole (two
// progressions cut to the same text could not be told apart), and the detail editor keeps the
// room it needs; at the window's first size the list is never narrower than its least width.
TEST_F(tToneLibraryFormTest, NamesShowWholeWhereTheWindowHasRoom)
{
  {
    // Every line of the shipped English texts, for the definitions' real names.
    const auto english = tProgStrLines::English();
    gPredefinedTones().UpdateLanguageText();
    gToneLibrary = std::make_unique<tToneLibrary>();
    Later([] {
      tToneLibraryForm* form = tToneLibraryForm::Instance();
      const int firstWidth = form->Rectangle_LeftList->width();
      form->resize(1280, 760);
      TListBox* list = form->ListBox_ItemList;
      int names = 0;
      for (int tab = 0; tab < 4; ++tab) {
        form->TabControl_DefType->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QFontMetricsF metrics(KitFont(18, false, list->viewport()));
        // A row writes its text between 15 px and 6 px from its edges.
        const double room = list->viewport()->width() - 21;
        for (int i = 0; i < list->Count(); ++i) {
          ++names;
          EXPECT_LE(metrics.horizontalAdvance(list->ListItems(i)->Text()), room)
              << tab << ": " << list->ListItems(i)->Text().toStdString();
        }
        EXPECT_GE(form->Layout_Detail->width(), 491 + 16) << tab;
        EXPECT_LE(form->Rectangle_LeftList->geometry().right(), form->Layout_Detail->x()) << tab;
      }
      EXPECT_GT(names, 40);
      form->resize(828, 611);
      QCoreApplication::processEvents();
      EXPECT_GE(form->Rectangle_LeftList->width(), firstWidth);
      EXPECT_GE(form->Layout_Detail->width(), 491 + 16);
      form->TabControl_DefType->setCurrentIndex(4);
      form->Button_Close->click();
    });
    tToneLibraryForm::CreateShowMusicLibrary(&fLib, gToneLibrary.get(), fAction);
  }
  gPredefinedTones().UpdateLanguageText();
}

TEST_F(tToneLibraryFormTest, Render)
{
  Later([] {
    tToneLibraryForm* form = tToneLibraryForm::Instance();
    kvScreensTest::SaveRenderScaled(form, QStringLiteral("ToneLibraryForm_Scores"));
    const char* const names[4] = {"Chords", "ChordInversions", "ChordProgressions", "Scales"};
    for (int tab = 0; tab < 4; ++tab) {
      form->TabControl_DefType->setCurrentIndex(tab);
      kvScreensTest::SaveRenderScaled(form, QStringLiteral("ToneLibraryForm_") + QLatin1String(names[tab]));
    }
    form->TabControl_DefType->setCurrentIndex(4);
    form->Button_Close->click();
  });
  tToneLibraryForm::CreateShowMusicLibrary(&fLib, gToneLibrary.get(), fAction);
}

}  // namespace
