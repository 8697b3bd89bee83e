// The score-library panel over a real score database in a private folder: columns, sorting,
// filtering and the count line, selection in browse and pick mode, editing in the score viewer,
// deleting, MusicXML import (valid, partly accepted, rejected, archived, several files) and the
// exchange of score-database files.
#include "library/kvMusicXmlFixture.h"
#include "screens/kvScreensRender.h"
#include "screens/kvScoreLibraryFixture.h"

#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uBaseUtils_Widgets.h"
#include "foundation/uElidedText.h"
#include "foundation/uProgStr.h"
#include "library/uScoreLibrary.h"
#include "library/uScoreLibrary_Database.h"
#include "screens/editors/frToneLibScoreEdit.h"
#include "screens/editors/frToneLibraryScores.h"

#include "foundation/uElidedText.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvWarnCatcher.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace kvMusicXmlTest;
using kvToneEditTest::MakeScore;

class tScoreLibraryPanelTest : public kvToneEditTest::tScoreLibraryTest
{
protected:
  void SetUp() override
  {
    tScoreLibraryTest::SetUp();
    if (HasFatalFailure())
      return;
    AddScore("banana split", "Jazz", "Ann Smith");
    AddScore("Apple Pie", "Folk", "Bob Jones");
    AddScore("cherry", "Jazz", "Carla Annson");
    fHost.resize(900, 700);
    fPanel = tToneLibraryScoresFrame::CheckCreate(
        &fLib, [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent) {
          fShown.push_back({aWindow, aShow});
        });
    fPanel->setParent(&fHost);
    fPanel->setGeometry(0, 0, 775, 560);
  }
  void TearDown() override
  {
    tToneLibraryScoresFrame::FreeInstance();
    tToneLibScoreEditFrame::FreeInstance();
    tScoreLibraryTest::TearDown();
  }

  tLibScore* AddScore(const char* aTitle, const char* aCategory, const char* aComposer, int aBars = 2)
  {
    auto score = MakeScore(aBars, {{}});
    score->SetTitle(QString::fromUtf8(aTitle));
    score->SetCategory(QString::fromUtf8(aCategory));
    score->SetComposer(QString::fromUtf8(aComposer));
    tLibScore* raw = score.release();
    EXPECT_TRUE(fLib.WriteScore(raw, true));
    return raw;
  }

  void Show(QWidget* aNextButton = nullptr)
  {
    fPanel->PrepareToShow(
        [this](QWidget* aFrame, bool aShow) {
          if (aShow) {
            aFrame->setParent(&fHost);
            aFrame->setGeometry(0, 0, 900, 700);
            aFrame->show();
          } else {
            aFrame->hide();
          }
        },
        aNextButton);
    fPanel->show();
  }

  QStringList Titles() const
  {
    QStringList titles;
    for (int i = 0; i < fPanel->RowCount(); ++i)
      titles << fPanel->Row(i)->ScoreItem()->Title();
    return titles;
  }
  QStringList Selected() const
  {
    QStringList titles;
    for (int i = 0; i < fPanel->SelectedScores().Count(); ++i)
      titles << fPanel->SelectedScores()[i]->Title();
    return titles;
  }
  void Type(QLineEdit* aEdit, const QString& aText)
  {
    aEdit->setFocus();
    aEdit->selectAll();
    QTest::keyClicks(aEdit, aText);
    if (aText.isEmpty())
      QTest::keyClick(aEdit, Qt::Key_Backspace);
  }
  void Click(tListBoxItemScoreLibItem* aRow, Qt::KeyboardModifiers aModifiers = Qt::NoModifier)
  {
    // A row with its play button has a widget over its cell; a plain row is the list's to hand on.
    if (QWidget* widget = aRow->Widget())
      QTest::mouseClick(widget, Qt::LeftButton, aModifiers, QPoint(40, 10));
    else
      QTest::mouseClick(aRow->ListBox()->viewport(), Qt::LeftButton, aModifiers,
                        aRow->geometry().topLeft() + QPoint(40, 10));
  }
  tProcButton* OkButton() const
  {
    // The OK beside the open viewer's Cancel: the panel of a viewer closed before may still wait
    // for its deferred deletion.
    tProcButton* cancel = fPanel->ScoreEditCancelButton();
    if (cancel == nullptr || cancel->parentWidget() == nullptr)
      return nullptr;
    for (tProcButton* button : cancel->parentWidget()->findChildren<tProcButton*>())
      if (button->text() == gProgStr[90])
        return button;
    return nullptr;
  }
  void CloseViewer(bool aOk)
  {
    ASSERT_NE(fPanel->ScoreEditCancelButton(), nullptr);
    if (aOk) {
      tProcButton* ok = OkButton();
      ASSERT_NE(ok, nullptr);
      ok->click();
    } else {
      fPanel->ScoreEditCancelButton()->click();
    }
    // The viewer closes and the library stores from the event loop: wait for it by condition, a
    // loaded machine delays the queued steps.
    EXPECT_TRUE(QTest::qWaitFor([this] { return fPanel->ScoreEditCancelButton() == nullptr; }, 5000));
    QTest::qWait(20);
  }
  // The messages shown, in order.
  QStringList Messages() const
  {
    QStringList texts;
    for (const auto& call : fDialogs.Calls())
      if (call.Kind != tRecordingDialogs::tCallKind::ckFileDialog)
        texts << call.Text;
    return texts;
  }
  int FileDialogs() const
  {
    int n = 0;
    for (const auto& call : fDialogs.Calls())
      n += call.Kind == tRecordingDialogs::tCallKind::ckFileDialog ? 1 : 0;
    return n;
  }
  QString WriteXml(const QString& aName, const QByteArray& aBytes)
  {
    const QString path = fDir.filePath(aName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aBytes);
    return path;
  }
  QString ValidXml(const QString& aName, const QString& aTitle)
  {
    return WriteXml(aName, OnePart(Measure(1, Attr(1) + N("C", 4, 4, "whole")),
                                   QStringLiteral("<work><work-title>%1</work-title></work>").arg(aTitle)));
  }
  QString PartlyXml(const QString& aName)
  {
    const QString twoVoices = Measure(1, Attr(1) + N("C", 4, 4, "whole") + "<backup><duration>4</duration></backup>" +
                                             N("E", 4, 4, "whole")) +
                              Measure(2, Attr(-1, 3, 4) + N("D", 4, 3, "half", "<dot/>"));
    return WriteXml(aName, OnePart(twoVoices));
  }
  QString InvalidXml(const QString& aName) { return WriteXml(aName, "<score-partwise><part"); }

  tProgStrLines fPanelLines{{1, ":"},
                            {90, "OK"},
                            {93, "Cancel"},
                            {1959, "Title"},
                            {1970, "%d scores in the library"},
                            {1971, "%d scores found"},
                            {1983, "(All)"},
                            {1987, "Delete this score?"},
                            {1989, "Scores added:"},
                            {1990, "Import failed."},
                            {1992, "%d scores exported."},
                            {1993, "Nothing selected."},
                            {1995, "Export failed."},
                            {1996, "Score database"},
                            {1998, "Not imported:"},
                            {1999, "Import result:"},
                            {2217, "Import MusicXML"},
                            {4351, "File name"},
                            {5118, "More"},
                            {7064, "%s was imported with reservations."}};
  QWidget fHost;
  tToneLibraryScoresFrame* fPanel = nullptr;
  std::vector<std::pair<tWindowShowing, bool>> fShown;
  tRecordingDialogs fDialogs;
};

// ---------------------------------------------------------------------------------------------
// List and filter

TEST_F(tScoreLibraryPanelTest, ColumnsSortingFilterAndCount)
{
  Show();
  const tArrayOfInt widths = fPanel->LibraryColumns()->GetColumnWidthArray();
  // The first layout's widths, widened only where a title needs more room.
  const tArrayOfInt first{6, 300, 120, 200, 90, 90, 90, 90};
  ASSERT_EQ(widths.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_GE(widths[i], first[i]) << i;
  // Sorted by title without regard to case.
  EXPECT_EQ(Titles(), (QStringList{"Apple Pie", "banana split", "cherry"}));
  EXPECT_EQ(fPanel->Label_ScoreCount->text(), "3 scores in the library");
  EXPECT_TRUE(fPanel->Button_ClearFilter->isHidden());
  EXPECT_EQ(fPanel->Header()->height(), 20);
  EXPECT_EQ(fPanel->Row(0)->height(), 36);

  // A lower-case fragment matches a title anywhere...
  Type(fPanel->Edit_FilterTitle, "an");
  EXPECT_EQ(Titles(), (QStringList{"banana split"}));
  EXPECT_EQ(fPanel->Label_ScoreCount->text(), "1 scores found");
  // ...and one match is selected at once.
  EXPECT_EQ(Selected(), (QStringList{"banana split"}));
  EXPECT_FALSE(fPanel->Button_ClearFilter->isHidden());
  Type(fPanel->Edit_FilterTitle, "");
  // The composer too, in any case.
  Type(fPanel->Edit_FilterComposer, "ann");
  EXPECT_EQ(Titles(), (QStringList{"banana split", "cherry"}));
  EXPECT_TRUE(Selected().isEmpty());
  Type(fPanel->Edit_FilterComposer, "");

  // The category exactly; the all-categories entry shows every score but keeps Clear visible,
  // and the count reads the total when nothing is filtered out.
  fPanel->ComboBox_FilterCategory->setCurrentText("Jazz");
  EXPECT_EQ(Titles(), (QStringList{"banana split", "cherry"}));
  fPanel->ComboBox_FilterCategory->setCurrentIndex(0);
  EXPECT_EQ(Titles().count(), 3);
  EXPECT_FALSE(fPanel->Button_ClearFilter->isHidden());
  EXPECT_EQ(fPanel->Label_ScoreCount->text(), "3 scores in the library");
  fPanel->Button_ClearFilterClick();
  EXPECT_TRUE(fPanel->Button_ClearFilter->isHidden());
  EXPECT_TRUE(fPanel->Edit_FilterTitle->text().isEmpty());
}

// With the shipped English titles every column of the list is wide enough for its whole title
// ("Time signature" was cut while the last column had room to spare).
TEST_F(tScoreLibraryPanelTest, EveryColumnShowsItsWholeTitle)
{
  // The panel takes its titles when it is made: made again under the English titles.
  const auto english = kvScreensTest::EnglishLines({1959, 1966, 1967, 1750, 911, 1978, 1968});
  tToneLibraryScoresFrame::FreeInstance();
  fPanel = tToneLibraryScoresFrame::CheckCreate(
      &fLib, [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {});
  fPanel->setParent(&fHost);
  fPanel->setGeometry(0, 0, 775, 560);
  Show();
  tColumnHeaderListBoxItem* header = fPanel->Header();
  ASSERT_NE(header, nullptr);
  const QFontMetricsF metrics(KitFont(12, false, fPanel));
  int titles = 0;
  for (const tItemTextField& field : header->fTextFields) {
    if (field.Text.isEmpty())
      continue;
    ++titles;
    const QRectF room = header->Columns()->GetColumnRectWithMargins(field.Column, field.ColumnSpan, field.Margins);
    EXPECT_GE(room.width(), metrics.horizontalAdvance(field.Text)) << field.Text.toStdString();
  }
  EXPECT_EQ(titles, 7);
}

// A composer's name longer than its column shows whole where the panel leaves room beside the
// columns, and is shortened only where it does not; the panel keeps within its width.
TEST_F(tScoreLibraryPanelTest, LongTextsTakeTheRoomThePanelLeaves)
{
  const QString composer = QStringLiteral("Wolfgang Amadeus Mozart");
  AddScore("Eine kleine Nachtmusik (opening)", "Classical", composer.toUtf8().constData());
  Show();
  fHost.resize(1200, 700);
  fHost.show();
  for (const int width : {775, 1160}) {
    SCOPED_TRACE(width);
    fPanel->setGeometry(0, 0, width, 560);
    QCoreApplication::processEvents();
    QStringList elided;
    SetElisionObserver([&elided](const tElision& aElision) { elided << aElision.FullText; });
    fPanel->ListBox_ScoreList->viewport()->grab();
    SetElisionObserver({});
    if (width > 1000) {
      EXPECT_EQ(elided, QStringList());
      // The columns stay within the list: no sideways scrolling.
      EXPECT_LE(fPanel->Header()->Columns()->GetMaximumWidth(0), fPanel->ListBox_ScoreList->viewport()->width());
    } else {
      EXPECT_EQ(elided, QStringList({composer}));
    }
  }
}

// Listed and sized while hidden (as its window lays it out before showing it), the panel gives the
// long texts their room once it shows.
TEST_F(tScoreLibraryPanelTest, LongTextsTakeTheRoomAlsoWhenSizedBeforeShowing)
{
  const QString composer = QStringLiteral("Wolfgang Amadeus Mozart");
  AddScore("Eine kleine Nachtmusik (opening)", "Classical", composer.toUtf8().constData());
  fHost.resize(1200, 700);
  fPanel->PrepareToShow([](QWidget* aFrame, bool aShow) { aFrame->setVisible(aShow); }, nullptr);
  fPanel->setGeometry(0, 0, 1160, 560);
  fPanel->show();
  fHost.show();
  QCoreApplication::processEvents();
  ASSERT_GT(fPanel->ListBox_ScoreList->viewport()->width(), 1000);
  QStringList elided;
  SetElisionObserver([&elided](const tElision& aElision) { elided << aElision.FullText; });
  fPanel->ListBox_ScoreList->viewport()->grab();
  SetElisionObserver({});
  EXPECT_EQ(elided, QStringList());
}

// The rows are listed once per showing; a keystroke shows and hides them (none is made or freed),
// and the count line reads the rows shown.
TEST_F(tScoreLibraryPanelTest, KeystrokesFilterTheRowsListedOnce)
{
  fHost.show();
  Show();
  ASSERT_EQ(fPanel->RowCount(), 3);
  std::vector<QPointer<tListBoxItemScoreLibItem>> rows;
  for (int i = 0; i < 3; ++i)
    rows.emplace_back(fPanel->Row(i));
  tLibScore* cherry = rows[2]->ScoreItem();
  // Which of the rows listed at first are shown, laid out as the user sees them.
  auto shown = [&] {
    QCoreApplication::processEvents();
    std::vector<bool> visible;
    for (const auto& row : rows) {
      EXPECT_FALSE(row.isNull());
      visible.push_back(!row.isNull() && row->IsInView());
    }
    return visible;
  };

  Type(fPanel->Edit_FilterTitle, "a");
  EXPECT_EQ(Titles(), (QStringList{"Apple Pie", "banana split"}));
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(fPanel->Label_ScoreCount->text(), "2 scores found");
  EXPECT_EQ(fPanel->RowOfScore(cherry), nullptr);
  EXPECT_EQ(fPanel->ModelRowCount(), 3);
  // The second row shown stands right under the first.
  EXPECT_EQ(rows[1]->geometry().y(), rows[0]->geometry().y() + rows[0]->height());

  QTest::keyClick(fPanel->Edit_FilterTitle, Qt::Key_N);
  EXPECT_EQ(Titles(), (QStringList{"banana split"}));
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Selected(), (QStringList{"banana split"}));
  EXPECT_EQ(fPanel->Label_ScoreCount->text(), "1 scores found");

  QTest::keyClick(fPanel->Edit_FilterTitle, Qt::Key_Backspace);
  QTest::keyClick(fPanel->Edit_FilterTitle, Qt::Key_Backspace);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(fPanel->Row(2), rows[2].data());
  EXPECT_EQ(fPanel->RowOfScore(cherry), rows[2].data());
  EXPECT_TRUE(Selected().isEmpty());
  EXPECT_EQ(fPanel->Label_ScoreCount->text(), "3 scores in the library");

  // The category and the composer filter the same rows; Clear shows them all again.
  fPanel->ComboBox_FilterCategory->setCurrentText("Jazz");
  Type(fPanel->Edit_FilterComposer, "smith");
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  fPanel->Button_ClearFilterClick();
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(fPanel->ModelRowCount(), 3);
}

// The import button's text has no leading blanks (only the clear button has them); its plus
// stands left of the text, clear of it. Every tool button's symbol lies inside its button.
TEST_F(tScoreLibraryPanelTest, ToolButtonSymbolsStandInsideAndApartFromTheText)
{
  Show();
  EXPECT_EQ(fPanel->Button_ImportXML->Text(), gProgStr[2217]);
  EXPECT_EQ(fPanel->Button_ClearFilter->Text(), "    " + gProgStr[1969]);

  auto grab = [](tCtrlSkinBtnIcon* aButton) {
    return aButton->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  };
  // The pixels where two grabs differ.
  auto changed = [](const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y))
          box |= QRect(x, y, 1, 1);
    return box;
  };
  auto symbolBox = [&](tCtrlSkinBtnIcon* aButton) {
    const QImage with = grab(aButton);
    aButton->SetVectorSymbolVisible(false);
    const QImage without = grab(aButton);
    aButton->SetVectorSymbolVisible(true);
    return changed(with, without);
  };

  for (tCtrlSkinBtnIcon* button :
       {fPanel->Button_ClearFilter, fPanel->Button_ImportXML, fPanel->Button_ScoreEdit, fPanel->Button_ScoreDelete,
        fPanel->Button_SelectAll, fPanel->Button_UnselectAll, fPanel->Button_ImportDB, fPanel->ButtonExportDB}) {
    const QRect symbol = symbolBox(button);
    ASSERT_FALSE(symbol.isEmpty()) << Ord(button->VectorSymbolID());
    // Not cut by the button's edges: a pixel of the button's own face stays on each side.
    EXPECT_TRUE(button->rect().adjusted(1, 1, -1, -1).contains(symbol))
        << Ord(button->VectorSymbolID()) << ": " << symbol.x() << "," << symbol.y() << " " << symbol.width() << "x"
        << symbol.height() << " in " << button->width() << "x" << button->height();
  }

  tCtrlSkinBtnIcon* import = fPanel->Button_ImportXML;
  const QRect symbol = symbolBox(import);
  import->SetVectorSymbolVisible(false);
  const QImage textOnly = grab(import);
  import->SetText(QString());
  const QImage blank = grab(import);
  import->SetText(gProgStr[2217]);
  import->SetVectorSymbolVisible(true);
  const QRect text = changed(textOnly, blank);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_LT(symbol.right() + 2, text.left())
      << "symbol " << symbol.left() << ".." << symbol.right() << ", text " << text.left() << ".." << text.right();
}

TEST_F(tScoreLibraryPanelTest, PickModeEnablesNextForOneMatch)
{
  QWidget next;
  Show(&next);
  EXPECT_FALSE(next.isEnabled());
  EXPECT_TRUE(fPanel->Button_SelectAll->isHidden());
  EXPECT_TRUE(fPanel->ButtonExportDB->isHidden());
  Type(fPanel->Edit_FilterTitle, "cher");
  EXPECT_TRUE(next.isEnabled());
  // Ctrl+click on the selected score deselects it; pick mode never holds two.
  Click(fPanel->Row(0), Qt::ControlModifier);
  EXPECT_TRUE(Selected().isEmpty());
  EXPECT_FALSE(next.isEnabled());
  Type(fPanel->Edit_FilterTitle, "");
  Click(fPanel->Row(0));
  Click(fPanel->Row(1), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (QStringList{"banana split"}));
  // Select-all belongs to browse mode.
  EXPECT_THROW(fPanel->Button_SelectAllClick(), eAssertionFailed);
}

TEST_F(tScoreLibraryPanelTest, SelectionInBrowseMode)
{
  Show();
  Click(fPanel->Row(0));
  EXPECT_EQ(Selected(), (QStringList{"Apple Pie"}));
  EXPECT_TRUE(fPanel->Button_ScoreEdit->isEnabled());
  Click(fPanel->Row(2), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (QStringList{"Apple Pie", "cherry"}));
  EXPECT_FALSE(fPanel->Button_ScoreEdit->isEnabled());
  EXPECT_FALSE(fPanel->Button_ScoreDelete->isEnabled());
  EXPECT_TRUE(fPanel->Row(2)->IsMarked());
  Click(fPanel->Row(0), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (QStringList{"cherry"}));
  EXPECT_FALSE(fPanel->Row(0)->IsMarked());
  Click(fPanel->Row(1));
  EXPECT_EQ(Selected(), (QStringList{"banana split"}));
  fPanel->Button_SelectAllClick();
  EXPECT_EQ(Selected().count(), 3);
  fPanel->Button_UnselectAllClick();
  EXPECT_TRUE(Selected().isEmpty());
  EXPECT_FALSE(fPanel->Row(1)->IsMarked());
}

// ---------------------------------------------------------------------------------------------
// Editing, deleting, playing

TEST_F(tScoreLibraryPanelTest, EditWritesOnlyAChange)
{
  Show();
  Click(fPanel->Row(2));
  tLibScore* score = fPanel->Row(2)->ScoreItem();
  // Stored a day before the test clock's now.
  score->SetTimeStamp(score->TimeStamp() - 1);
  const int64_t id = score->UniqueId();
  fPanel->Button_ScoreEditClick();
  EXPECT_TRUE(QTest::qWaitFor([this] { return fPanel->ScoreEditCancelButton() != nullptr; }, 5000));
  ASSERT_NE(fPanel->ScoreEditCancelButton(), nullptr);
  EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsScoreViewer, true));
  CloseViewer(true);
  EXPECT_EQ(score->UniqueId(), id);  // OK unchanged writes nothing
  EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsMusicLibrary, true));
  EXPECT_EQ(fPanel->ScoreEditCancelButton(), nullptr);

  fPanel->Button_ScoreEditClick();
  EXPECT_TRUE(QTest::qWaitFor([this] { return fPanel->ScoreEditCancelButton() != nullptr; }, 5000));
  tToneLibScoreEditFrame::Instance()->Edit_Title->setText("Aardvark");
  CloseViewer(true);
  EXPECT_EQ(score->Title(), "Aardvark");
  EXPECT_NE(score->UniqueId(), id);
  EXPECT_EQ(Titles().first(), "Aardvark");
  EXPECT_EQ(Selected(), (QStringList{"Aardvark"}));
  // Written to the file.
  const int64_t newId = score->UniqueId();
  fPanel->PrepareToShow({}, nullptr);
  fLib.Close(false);
  ASSERT_TRUE(fLib.Open(false));
  EXPECT_NE(fLib.GetScoreByUniqueID(newId, false), nullptr);
}

TEST_F(tScoreLibraryPanelTest, DeleteAsksAndRemovesFromTheFile)
{
  Show();
  Click(fPanel->Row(1));
  fDialogs.AddModalResult(mrNo);
  fPanel->Button_ScoreDeleteClick();
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.contains("Delete this score?"));
  EXPECT_TRUE(fDialogs.Last().Text.contains("\"banana split\""));
  EXPECT_EQ(Titles().count(), 3);
  EXPECT_EQ(Selected(), (QStringList{"banana split"}));

  fDialogs.AddModalResult(mrYes);
  fPanel->Button_ScoreDeleteClick();
  EXPECT_EQ(Titles(), (QStringList{"Apple Pie", "cherry"}));
  EXPECT_TRUE(Selected().isEmpty());
  fLib.Close(false);
  ASSERT_TRUE(fLib.Open(false));
  EXPECT_EQ(fLib.TotalCount(), 2);
}

TEST_F(tScoreLibraryPanelTest, ASecondPlayReplacesTheFirst)
{
  Show();
  auto play = [&](int aRow) {
    tListBoxItemScoreLibItem* row = fPanel->Row(aRow);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 10), row->mapToGlobal(QPointF(40, 10)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    fPanel->ListBox_ScoreList->OnMouseMove(row, Qt::NoModifier, 40, row->geometry().y() + 10);
    row->PlayButtonClick();
  };
  play(0);
  ASSERT_TRUE(gMidiPlayer->IsPlaying());
  EXPECT_EQ(fPanel->Row(0)->PlayButtonState(), tPlayButtonState::pbsStopSquare);
  play(1);
  EXPECT_EQ(fPanel->Row(1)->PlayButtonState(), tPlayButtonState::pbsStopSquare);
  EXPECT_NE(fPanel->Row(0)->PlayButtonState(), tPlayButtonState::pbsStopSquare);
  fPanel->FinishedShow();
  EXPECT_FALSE(gMidiPlayer->IsPlaying());
  EXPECT_TRUE(fPanel->isHidden());
}

// ---------------------------------------------------------------------------------------------
// MusicXML import

TEST_F(tScoreLibraryPanelTest, ImportCancelledChangesNothing)
{
  Show();
  Click(fPanel->Row(0));
  fDialogs.AddFiles({});
  fPanel->Button_ImportXMLClick();
  EXPECT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().File.Title, "Import MusicXML");
  EXPECT_EQ(Titles().count(), 3);
  EXPECT_EQ(Selected(), (QStringList{"Apple Pie"}));
  EXPECT_EQ(fShown.back(), std::make_pair(tWindowShowing::wsMusicLibrary, true));
}

TEST_F(tScoreLibraryPanelTest, SingleImportPreviewsAndOkStoresTheUntouchedScore)
{
  Show();
  // A filter category goes to the imported score.
  fPanel->ComboBox_FilterCategory->setCurrentText("Folk");
  fDialogs.AddFiles({ValidXml("tune.xml", "Morning Song")});
  fPanel->Button_ImportXMLClick();
  EXPECT_TRUE(Messages().isEmpty());
  ASSERT_NE(fPanel->ScoreEditCancelButton(), nullptr);
  EXPECT_EQ(tToneLibScoreEditFrame::Instance()->Edit_Title->text(), "Morning Song");
  EXPECT_EQ(fLib.TotalCount(), 3);
  // The import's composer and category are filled in; OK unchanged still stores it.
  tToneLibScoreEditFrame::Instance()->Edit_Composer->setText("Someone");
  CloseViewer(true);
  EXPECT_EQ(fLib.TotalCount(), 4);
  EXPECT_EQ(Selected(), (QStringList{"Morning Song"}));
  EXPECT_EQ(fPanel->SelectedScores()[0]->Category(), "Folk");

  // Cancel frees a fresh import.
  fDialogs.AddFiles({ValidXml("other.xml", "Evening Song")});
  fPanel->Button_ImportXMLClick();
  CloseViewer(false);
  EXPECT_EQ(fLib.TotalCount(), 4);
  EXPECT_EQ(fPanel->ImportedScore(), nullptr);
}

TEST_F(tScoreLibraryPanelTest, SingleImportReports)
{
  Show();
  // Partly accepted: the note first, then the viewer.
  fDialogs.AddFiles({PartlyXml("two.xml")});
  fPanel->Button_ImportXMLClick();
  ASSERT_EQ(Messages().count(), 1);
  EXPECT_TRUE(
      Messages()[0].contains("two.xml was imported with reservations.\r\n\r\nImport result: Imported partially\r\n"))
      << Messages()[0].toStdString();
  EXPECT_TRUE(Messages()[0].contains(tToneLibraryScoresFrame::MusicXMLHelpAddress()));
  EXPECT_NE(fPanel->ScoreEditCancelButton(), nullptr);
  CloseViewer(false);

  // Rejected: only the rejected entry, the name without its folder.
  fDialogs.Clear();
  fDialogs.AddFiles({InvalidXml("broken.xml")});
  fPanel->Button_ImportXMLClick();
  ASSERT_EQ(Messages().count(), 1);
  EXPECT_TRUE(Messages()[0].contains("File name: broken.xml\r\nImport result: Invalid MusicXML\r\n"))
      << Messages()[0].toStdString();
  EXPECT_FALSE(Messages()[0].contains(fDir.path()));
  EXPECT_EQ(fPanel->ScoreEditCancelButton(), nullptr);
  EXPECT_EQ(fLib.TotalCount(), 3);

  // An archive imports like a plain file.
  fDialogs.Clear();
  const QByteArray score =
      OnePart(Measure(1, Attr(1) + N("C", 4, 4, "whole")), "<work><work-title>Zipped</work-title></work>");
  ASSERT_TRUE(
      WriteZip(fDir.filePath("z.mxl"), {{"META-INF/container.xml", Container("score.xml")}, {"score.xml", score}}));
  fDialogs.AddFiles({fDir.filePath("z.mxl")});
  fPanel->Button_ImportXMLClick();
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(tToneLibScoreEditFrame::Instance()->Edit_Title->text(), "Zipped");
  CloseViewer(true);
  EXPECT_EQ(fLib.TotalCount(), 4);
}

TEST_F(tScoreLibraryPanelTest, SeveralFilesReportAtMostFiveAndWriteTheAccepted)
{
  Show();
  struct tCase
  {
    int Rejected;
    bool Dots;
  };
  for (const tCase& c : {tCase{7, true}, tCase{5, false}}) {
    SCOPED_TRACE(c.Rejected);
    fDialogs.Clear();
    QStringList files;
    for (int i = 0; i < c.Rejected; ++i)
      files << InvalidXml(QStringLiteral("bad%1.xml").arg(i));
    fDialogs.AddFiles(files);
    fPanel->Button_ImportXMLClick();
    ASSERT_EQ(Messages().count(), 1);
    const QString text = Messages()[0];
    EXPECT_TRUE(text.contains("bad4.xml: "));
    EXPECT_FALSE(text.contains("bad5.xml"));
    EXPECT_EQ(text.contains("\r\n\r\n..."), c.Dots);
  }
  // The category filter's all-categories entry gives no category; a rejected last file still
  // leaves the written scores in the list.
  fPanel->ComboBox_FilterCategory->setCurrentIndex(0);
  fDialogs.Clear();
  fDialogs.AddFiles({ValidXml("a.xml", "Alpha"), PartlyXml("b.xml"), InvalidXml("c.xml")});
  fPanel->Button_ImportXMLClick();
  ASSERT_EQ(Messages().count(), 2);
  EXPECT_TRUE(Messages()[0].contains("c.xml: Import result: Invalid MusicXML"));
  EXPECT_TRUE(Messages()[1].contains("* b.xmlImport result: Imported partially"));
  EXPECT_FALSE(Messages()[1].contains("c.xml"));
  EXPECT_EQ(fLib.TotalCount(), 5);
  EXPECT_TRUE(Titles().contains("Alpha"));
  for (int i = 0; i < fPanel->RowCount(); ++i) {
    if (fPanel->Row(i)->ScoreItem()->Title() == "Alpha") {
      EXPECT_EQ(fPanel->Row(i)->ScoreItem()->Category(), "-");  // the database's empty field
    }
  }
  // All successful: no message; the last score is selected.
  fDialogs.Clear();
  fDialogs.AddFiles({ValidXml("d.xml", "Delta"), ValidXml("e.xml", "Echo")});
  fPanel->Button_ImportXMLClick();
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(Selected(), (QStringList{"Echo"}));
}

// ---------------------------------------------------------------------------------------------
// Score databases

TEST_F(tScoreLibraryPanelTest, ExportAndImportDatabases)
{
  Show();
  fPanel->ExportDatabaseClicked();
  EXPECT_EQ(Messages(), (QStringList{"Nothing selected."}));
  EXPECT_EQ(FileDialogs(), 0);

  Click(fPanel->Row(0));
  Click(fPanel->Row(1), Qt::ControlModifier);
  const QString exported = fDir.filePath("two.db");
  fDialogs.Clear();
  fDialogs.AddFiles({exported});
  fPanel->ExportDatabaseClicked();
  EXPECT_TRUE(fDialogs.Last().Text.contains("2 scores exported.")) << fDialogs.Last().Text.toStdString();
  EXPECT_TRUE(QFile::exists(exported));

  // Into another library.
  QTemporaryDir otherDir;
  tSQLiteScoreLib other;
  other.SetPath(otherDir.filePath("other.db"));
  ASSERT_TRUE(other.Open(false));
  tToneLibraryScoresFrame::CheckCreate(&other,
                                       [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {});
  Show();
  EXPECT_EQ(fPanel->RowCount(), 0);
  fDialogs.Clear();
  fDialogs.AddFiles({exported});
  fPanel->Button_ImportDBClick();
  EXPECT_EQ(Messages(), (QStringList{"Scores added: 2"}));
  EXPECT_EQ(Titles(), (QStringList{"Apple Pie", "banana split"}));
  fDialogs.Clear();
  fDialogs.AddFiles({exported});
  fPanel->Button_ImportDBClick();
  EXPECT_EQ(Messages(), (QStringList{"Scores added: 0"}));
  EXPECT_EQ(fPanel->RowCount(), 2);

  // A missing file: the exception, then the failure.
  fDialogs.Clear();
  fDialogs.AddFiles({otherDir.filePath("absent.db")});
  tWarnCatcher warnings;
  fPanel->Button_ImportDBClick();
  const QStringList messages = Messages();
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_EQ(messages.last(), "Import failed.");
  tToneLibraryScoresFrame::CheckCreate(&fLib, [](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent) {});
  fPanel->PrepareToShow({}, nullptr);
  other.Close(false);
}

// ---------------------------------------------------------------------------------------------
// Renders

TEST_F(tScoreLibraryPanelTest, Render)
{
  const auto english = kvScreensTest::EnglishLines(
      {1750, 1959, 1965, 1966, 1967, 1968, 1969, 1970, 1971, 1975, 1976, 1978, 1979, 1980, 1981, 1991, 2217, 911});
  fPanel->LanguageChanged(nullptr);
  Show();
  Click(fPanel->Row(1));
  fHost.show();
  const QString path = kvScreensTest::SaveRenderScaled(fPanel, QStringLiteral("ScoreLibraryPanel"));
  EXPECT_FALSE(QImage(path).isNull());
}

}  // namespace
