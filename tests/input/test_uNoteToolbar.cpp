// The note toolbar's buttons on a parent widget with the real view model and the program's look:
// the row's button widths, gaps, margins and group corners; the fit check; where a floating bar
// goes; the glyph colours; the action link, focus and help hints; and the combined note/rest row
// that a 700-pixel parent gets after a major update.

#include "controls/dmStyling.h"
#include "controls/uHelpHints.h"
#include "glyphs/uTruetype.h"
#include "input/uNoteToolbar.h"
#include "input/uVMNoteToolbar.h"
#include "support/kvReports.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using enum tNoteToolElement;
using enum tNoteValue;
using enum tNoteType;
using enum tButtonPosInGroup;

void SaveRender(const QImage& aImage, const char* aName)
{
  const QByteArray folder = qgetenv("KV_SAVE_RENDERS");
  if (!folder.isEmpty())
    aImage.save(QString::fromLocal8Bit(folder) + "/" + aName);
}

int CountColor(const QImage& aImage, tAlphaColor aColor)
{
  int count = 0;
  const QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += image.pixel(x, y) == aColor ? 1 : 0;
  return count;
}

class tNoteToolbarButtonsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    ScreenMetrics.ScreenScale = 1;
    ScreenMetrics.InvScreenScale = 1;
    fSavedGlyphs = std::move(StaffTruetype);
    StaffTruetype = CreateStaffTruetype(tTTFStyle::ttClassical);
    fParent.setStyleSheet(QStringLiteral("background: #20242a"));
    fParent.setAutoFillBackground(true);
    fParent.resize(1000, 300);
    fParent.show();
    fToolbar = std::make_unique<tNoteToolbar>(&fParent,
                                              &GetDataModuleStyling().SkinBtnHost_ExerciseContents_NoteToolbar, &fBar);
  }
  void TearDown() override
  {
    fToolbar.reset();
    StaffTruetype = std::move(fSavedGlyphs);
  }

  // Exactly these tools visible (outside the view model's rules).
  void ShowOnly(const std::vector<tNoteToolElement>& aTools)
  {
    fBar.BeginUpdate(false);
    fBar.HideAllNotetools(true);
    for (tNoteToolElement tool : aTools)
      fBar.GetNoteToolAction(tool)->setVisible(true);
    fBar.EndUpdate(false);
  }
  void Configure(tNoteValueSet aValues)
  {
    fBar.BeginUpdate(true);
    fBar.HideAllNotetools(true);
    fBar.AllowAdvancedNoteTypes = true;
    fBar.SetAllowEraser(true);
    fBar.SetAllowPlayCursor(true);
    fBar.SetAllowedNoteTypes({ntDotted, ntTriplet});
    fBar.SetAllowedNoteValues(aValues);
    fBar.SetAllowUndo(true);
    fBar.SetAccidentalsAllowed(true);
    fBar.EndUpdate(true);
  }
  tCtrlSkinBtnNoteTool* Button(tNoteToolElement aTool) const { return fToolbar->GetNoteToolButton(aTool); }
  std::vector<tCtrlSkinBtnNoteTool*> Shown() const
  {
    std::vector<tCtrlSkinBtnNoteTool*> shown;
    for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i)
      if (Button(EnumFromOrd<tNoteToolElement>(i))->isVisible())
        shown.push_back(Button(EnumFromOrd<tNoteToolElement>(i)));
    return shown;
  }
  // Visible tools, as the view model counts them.
  int VisibleTools() const
  {
    int count = 0;
    for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i)
      count += fBar.GetNoteToolAction(EnumFromOrd<tNoteToolElement>(i))->isVisible() ? 1 : 0;
    return count;
  }

  std::unique_ptr<tStaffTruetype> fSavedGlyphs;
  QWidget fParent;
  tVMNoteToolbar fBar;
  std::unique_ptr<tNoteToolbar> fToolbar;
};

TEST_F(tNoteToolbarButtonsTest, ButtonsAreBoundToTheirTools)
{
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i) {
    const auto tool = EnumFromOrd<tNoteToolElement>(i);
    tCtrlSkinBtnNoteTool* button = Button(tool);
    ASSERT_NE(button, nullptr) << i;
    EXPECT_EQ(button->NoteToolElement(), tool);
    EXPECT_EQ(button->Action(), fBar.GetNoteToolAction(tool));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->parentWidget(), &fParent);
    EXPECT_EQ(button->SkinBtnHost(), &GetDataModuleStyling().SkinBtnHost_ExerciseContents_NoteToolbar);
    EXPECT_EQ(button->height(), 60);
  }
  EXPECT_TRUE(fToolbar->Floating());
  Configure({nvEighth, nvQuarter, nvHalf});
  // Visible, checked, enabled and the hint follow the action; a click runs the tool.
  EXPECT_EQ(Button(nteQuarter)->isVisible(), fBar.GetNoteToolAction(nteQuarter)->isVisible());
  EXPECT_FALSE(Button(nte32nd)->isVisible());
  EXPECT_EQ(Button(nteQuarter)->toolTip(), fBar.GetNoteToolAction(nteQuarter)->toolTip());
  QTest::mouseClick(Button(nteHalf), Qt::LeftButton);
  EXPECT_EQ(fBar.SelectedNoteValue(), nvHalf);
  EXPECT_TRUE(Button(nteHalf)->Checked());
  EXPECT_FALSE(Button(nteQuarter)->Checked());
  // Help topics the view model asks for land on the tool's button.
  EXPECT_FALSE(tHelpTopics::HasHelpTopic(Button(nteEraser)));
  fBar.SetHelpHint(nteEraser, 6723);
  EXPECT_TRUE(tHelpTopics::HasHelpTopic(Button(nteEraser)));
  // one topic: string 6723 (0x1A43), no offset, centred
  const QString tag = TagString(Button(nteEraser));
  EXPECT_TRUE(tag.toUpper().contains("1A43")) << tag.toStdString();
  EXPECT_FALSE(tag.contains('|'));
}

TEST_F(tNoteToolbarButtonsTest, TheRowShrinksToFitAndGrowsBack)
{
  // 20 tools in four groups: accidentals, note values, rest values, three note types.
  ShowOnly({nteDoubleFlat, nteFlat,     nteNatural,  nteSharp,  nteDoubleSharp, nteWhole,     nteHalf,
            nteQuarter,    nteEighth,   nte16th,     nte32nd,   nteRestWhole,   nteRestHalf,  nteRestQuarter,
            nteRestEighth, nteRest16th, nteRest32nd, nteDotted, nteTriplet,     nteQuintuplet});
  // space 1000 - 2 x 10 - 3 gaps x 2 = 974: 48 each
  EXPECT_EQ(fToolbar->LastButtonWidth(), 48);
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 20u);
  int x = 10;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i == 5 || i == 11 || i == 17)
      x += 2;
    EXPECT_EQ(shown[i]->x(), x) << i;
    EXPECT_EQ(shown[i]->width(), 48);
    EXPECT_EQ(shown[i]->y(), 300 - 60 - 10);
    x += 48;
  }
  EXPECT_EQ(shown.front()->ButtonPosInGroup(), pigLeft);
  EXPECT_EQ(shown[7]->ButtonPosInGroup(), pigMiddleHoriz);
  EXPECT_EQ(shown.back()->ButtonPosInGroup(), pigRight);
  // Hidden buttons take the width too.
  EXPECT_EQ(Button(nteUndo)->width(), 48);
  // Wide enough again: 60.
  fParent.resize(1400, 300);
  EXPECT_EQ(fToolbar->LastButtonWidth(), 60);
  EXPECT_EQ(shown[1]->x(), 70);
  // Too narrow even for 40: they stay 40 wide.
  fParent.resize(500, 300);
  EXPECT_EQ(fToolbar->LastButtonWidth(), 40);
  // A lone button.
  ShowOnly({nteUndo});
  EXPECT_EQ(Button(nteUndo)->ButtonPosInGroup(), pigAlone);
  EXPECT_EQ(Button(nteUndo)->x(), 10);
}

TEST_F(tNoteToolbarButtonsTest, MarginsFitCheckAndTheFloatingBar)
{
  fParent.resize(700, 300);
  ShowOnly({nteQuarter, nteHalf});
  // The fit check: 700 - 2 x 10 = 680 holds 17 buttons of 40; with a safe margin of 24, 16.
  EXPECT_TRUE(fToolbar->CanFitToolCount(17));
  EXPECT_FALSE(fToolbar->CanFitToolCount(18));
  fToolbar->SetSafeSideMargin(24);
  EXPECT_TRUE(fToolbar->CanFitToolCount(16));
  EXPECT_FALSE(fToolbar->CanFitToolCount(17));
  bool fits = true;
  fBar.OnCanFitToolCount(&fBar, 17, fits);
  EXPECT_FALSE(fits) << "the view model asks the toolbar";
  fToolbar->ArrangeButtons();
  EXPECT_EQ(Button(nteHalf)->x(), 24);
  EXPECT_EQ(Button(nteQuarter)->x(), 24 + 60);

  // The room the row takes at the parent's bottom: none while no tool is shown.
  EXPECT_EQ(fToolbar->BottomRoom(), 70);
  ShowOnly({});
  EXPECT_EQ(fToolbar->BottomRoom(), 0);
  ShowOnly({nteQuarter, nteHalf});

  // The staff reports the floating bar's place: a position of 0 keeps the row 10 above the bottom.
  fToolbar->DoFitFloatingBar(nullptr, 0, -1);
  EXPECT_EQ(Button(nteHalf)->y(), 230);
  fToolbar->DoFitFloatingBar(nullptr, 120, 650);
  EXPECT_EQ(Button(nteHalf)->y(), 120);
  // the right margin leaves 50 pixels: the two buttons share them down to 40 each
  EXPECT_EQ(fToolbar->LastButtonWidth(), 40);
  // Docked, neither counts.
  fToolbar->SetFloating(false);
  EXPECT_EQ(Button(nteHalf)->y(), 230);
  EXPECT_EQ(fToolbar->LastButtonWidth(), 60);
}

TEST_F(tNoteToolbarButtonsTest, GlyphColoursFollowTheState)
{
  Configure({nvEighth, nvQuarter, nvHalf});
  struct tCase
  {
    tNoteToolElement Tool;
    const char* Name;
  };
  for (const tCase& c : {tCase{nteQuarter, "quarter"}, tCase{nteRestEighth, "rest"}, tCase{nteSharp, "sharp"},
                         tCase{nteUndo, "undo"}, tCase{nteDotted, "dotted"}}) {
    tCtrlSkinBtnNoteTool* button = Button(c.Tool);
    QAction* action = fBar.GetNoteToolAction(c.Tool);
    action->setVisible(true);
    action->setEnabled(true);
    action->setChecked(false);
    EXPECT_EQ(button->GlyphColor(), 0xFF4D4D4D) << c.Name;
    EXPECT_GT(CountColor(button->grab().toImage(), 0xFF4D4D4D), 3) << c.Name;
    action->setChecked(true);
    EXPECT_EQ(button->GlyphColor(), 0xFFFBFBFB) << c.Name;
    EXPECT_GT(CountColor(button->grab().toImage(), 0xFFFBFBFB), 3) << c.Name;
    action->setChecked(false);
    action->setEnabled(false);
    EXPECT_EQ(button->GlyphColor(), 0xFFBFBFBF) << c.Name;
    EXPECT_GT(CountColor(button->grab().toImage(), 0xFFBFBFBF), 3) << c.Name;
    action->setEnabled(true);
  }
}

// A renderer whose accidentals fail.
class tFailingTruetype : public tClassicTruetype
{
public:
  tFailingTruetype() : tClassicTruetype(QString()) {}
  void DrawAccidental(double, double, int, double, bool) override { throw std::runtime_error("no accidental"); }
};

TEST_F(tNoteToolbarButtonsTest, AGlyphThatFailsIsReportedAndTheButtonStillPaints)
{
  Configure({nvQuarter});
  StaffTruetype = std::make_unique<tFailingTruetype>();
  tReports reports;
  static QStringList qtWarnings;
  qtWarnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& aText) { qtWarnings << aText; });
  const QImage image = Button(nteSharp)->grab().toImage();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(qtWarnings.isEmpty()) << "the canvas is left as it was: " << qtWarnings.join('\n').toStdString();
  const QStringList texts = reports.Take();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains("tCtrlSkinBtnNoteTool.InternalPaint")) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains("no accidental"));
  // The button's face is there, the glyph is not.
  EXPECT_EQ(CountColor(image, 0xFF4D4D4D), 0);
  EXPECT_FALSE(image.isNull());
  // Other glyphs are unaffected.
  QAction* eraser = fBar.GetNoteToolAction(nteEraser);
  eraser->setEnabled(true);
  eraser->setChecked(false);
  EXPECT_GT(CountColor(Button(nteEraser)->grab().toImage(), 0xFF4D4D4D), 3);
  EXPECT_TRUE(reports.Take().isEmpty());
}

// End to end: a major update on a 700-pixel staff stand-in.
TEST_F(tNoteToolbarButtonsTest, ANarrowParentGetsTheCombinedNoteAndRestRow)
{
  fParent.resize(700, 200);
  auto fit = fBar.OnCanFitToolCount;
  int asked = -1;
  fBar.OnCanFitToolCount = [&](tSender aSender, int aCount, bool& aFits) {
    asked = aCount;
    fit(aSender, aCount, aFits);
  };
  Configure({nvWhole, nvHalf, nvQuarter, nvEighth});
  EXPECT_EQ(asked, 20);
  // 20 visible tools would need 800 pixels: combined mode is on, the toggle shows.
  EXPECT_TRUE(fBar.CombineNotesAndRests());
  EXPECT_TRUE(Button(nteRestNoteToggle)->isVisible());
  // Until the rest state changes, both rows of value tools stay, beside the toggle.
  EXPECT_EQ(int(Shown().size()), 21);
  EXPECT_EQ(VisibleTools(), 21);
  const QImage image = fParent.grab().toImage();
  SaveRender(image, "i49b_notetoolbar_700.png");
  const QRect toggle = Button(nteRestNoteToggle)->geometry();
  EXPECT_GT(CountColor(image.copy(toggle), 0xFF4D4D4D), 3) << "the toggle's glyph is drawn";
  // The next rest change leaves one row of value tools: the rests.
  fBar.SetIsRestSelected(true);
  int notes = 0;
  int rests = 0;
  for (tCtrlSkinBtnNoteTool* button : Shown()) {
    notes += tNoteToolElementHelper::GetGroup(button->NoteToolElement()) == tNoteToolGroup::ntgNoteValue ? 1 : 0;
    rests += tNoteToolElementHelper::GetGroup(button->NoteToolElement()) == tNoteToolGroup::ntgRestValue ? 1 : 0;
  }
  EXPECT_EQ(notes, 0);
  EXPECT_EQ(rests, 4);
  // The combined row of 17 takes the smallest width.
  EXPECT_EQ(int(Shown().size()), 17);
  EXPECT_EQ(fToolbar->LastButtonWidth(), 40);
  SaveRender(fParent.grab().toImage(), "i49b_notetoolbar_700_rests.png");
}

}  // namespace
