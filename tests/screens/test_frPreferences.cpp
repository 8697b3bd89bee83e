// The preferences screen offscreen: master list, pages and their rows, dependent rows, the MIDI
// activity row and the peak meter, the page title in its band and the lists' scroll handles,
// renders to look at, and a whole visit from the menu to the settings on disk.
#include "screens/setup/frPreferences.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlStepper.h"
#include "exercises/uExcList.h"
#include "foundation/uOSCommon_Paths.h"
#include "screens/kvPixelContrast.h"
#include "screens/kvPreferencesFixture.h"
#include "screens/kvScreensRender.h"
#include "screens/setup/uMidiActivity.h"
#include "support/kvWarnCatcher.h"
#include "users/uFileCommon.h"
#include "users/uLoginUser.h"
#include "users/uUserPreferences.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

namespace {

using enum tPreferenceSettingID;

class tPreferencesFrameTest : public kvPreferencesTest::tPreferencesScreenTest
{
protected:
  // Collects every row on the detail page whose setting ID matches, skipping detail items that are
  // not preference rows, so headings and spacers never match. An empty vector is how the tests
  // check that a setting has no row on the page.
  static std::vector<tListBoxItemPreferences*> Rows(tPreferencesFrame* aFrame, int aSettingID)
  {
    std::vector<tListBoxItemPreferences*> rows;
    for (int i = 0; i < aFrame->ListBox_Detail->Count(); ++i)
      if (auto* row = qobject_cast<tListBoxItemPreferences*>(aFrame->ListBox_Detail->ListItems(i)))
        if (row->SettingID() == aSettingID)
          rows.push_back(row);
    return rows;
  }
};

// Without a parent widget, CreateShow returns null, no instance is left behind, and the only sign
// of trouble is the warning.
TEST_F(tPreferencesFrameTest, WithoutAHostItOnlyWarns)
{
  tWarnCatcher warnings;
  EXPECT_EQ(tPreferencesFrame::CreateShow(nullptr, 101), nullptr);
  EXPECT_EQ(tPreferencesFrame::Instance(), nullptr);
  EXPECT_TRUE(warnings.Contains("tPreferencesFrame.CreateShow: aParent not TComponent"));
}

TEST_F(tPreferencesFrameTest, MasterListAndTheSelectedPage)
{
  tPreferencesFrame* frame = Show(int(HomeScreen));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ShownPage(), int(HomeScreen));
  // Tags are read in display order. A tag of -1 marks a heading rather than a page, so this list
  // also fixes where the headings sit among the entries.
  std::vector<int> tags;
  for (int i = 0; i < frame->ListBox_MasterList->Count(); ++i)
    tags.push_back(frame->ListBox_MasterList->ListItems(i)->Tag());
  EXPECT_EQ(tags,
            (std::vector<int>{101, 105, 109, 110, 114, -1, 122, 123, 127, 134, 140, 147, 159, 153, -1, 190, 198, 194}));
  EXPECT_EQ(frame->ListBox_MasterList->width(), 400);
  // The selection bar is parented to the selected entry's widget, so it moves with that entry when
  // the list scrolls.
  EXPECT_EQ(frame->Rectangle_SelectedItem->parentWidget(), frame->FindMasterItem(int(HomeScreen))->Widget());
  EXPECT_EQ(frame->Rectangle_SelectedItem->width(), 6);
  EXPECT_TRUE(frame->Rectangle_SelectedItem->isVisible());
  EXPECT_EQ(frame->Rectangle_DetailTopBar->height(), 40);
  EXPECT_EQ(frame->Label_DetailTitle->text(), frame->VM().GetSettingIDTitleStr(int(HomeScreen), -100));
  EXPECT_FALSE(Rows(frame, int(VisibleHomeElements)).empty());

  // The pixel at x 650 lies right of the 400-wide master list and halfway down the 40-high band,
  // so it samples the band's own colour. The second probe is taken 3 pixels into the 6-wide
  // selection bar.
  const QImage image = fHost->grab().toImage();
  EXPECT_EQ(image.pixel(650, 20), 0xFFF0F0F0);
  const QPoint bar = frame->Rectangle_SelectedItem->mapTo(fHost.get(), QPoint(3, 10));
  EXPECT_EQ(image.pixel(bar), 0xFF1E90FF);

  // A heading does nothing; an entry shows its page.
  TListBoxItem* heading = frame->ListBox_MasterList->ListItems(5);
  // Index 5 is the first -1 tag in the list above, a heading, so tapping it must leave HomeScreen
  // shown.
  frame->ListBox_MasterListTap(heading->mapToGlobal(QPointF(50, 10)));
  EXPECT_EQ(frame->ShownPage(), int(HomeScreen));
  frame->ListBox_MasterListTap(frame->FindMasterItem(int(GRPStaff))->mapToGlobal(QPointF(50, 20)));
  EXPECT_EQ(frame->ShownPage(), int(GRPStaff));

  tWarnCatcher warnings;
  // Passing the title label as the sender exercises the guard that rejects anything that is not a
  // list item. The guard warns instead of changing the page.
  frame->ListBox_MasterListChange(frame->Label_DetailTitle);
  EXPECT_TRUE(warnings.Contains("ListBox_MasterListChange: Sender not TListBoxItem"));
}

// The page's title stands in the middle of its band: its ink lies where the same text, drawn
// centred in a box of the band's size, has it.
TEST_F(tPreferencesFrameTest, ThePageTitleStandsInTheMiddleOfItsBand)
{
  tPreferencesFrame* frame = Show(int(VocalRange));
  // The grab is converted to RGB32 so that its pixels compare with the reference image, which is
  // filled with the band's colour and keeps the same device pixel ratio.
  const QImage shown = frame->Rectangle_DetailTopBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage centred(shown.size(), QImage::Format_RGB32);
  centred.setDevicePixelRatio(shown.devicePixelRatio());
  centred.fill(QColor(0xF0, 0xF0, 0xF0));
  {
    QPainter painter(&centred);
    painter.setFont(frame->Label_DetailTitle->font());
    painter.setPen(QColor(0x20, 0x20, 0x20));
    // The reference is the same font, pen and text, centred in a rectangle of the band's size.
    // Where its ink falls is where a truly centred title would fall.
    painter.drawText(QRect(QPoint(0, 0), frame->Rectangle_DetailTopBar->size()), Qt::AlignCenter,
                     frame->Label_DetailTitle->text());
  }
  // The first and last rows of dark pixels.
  const auto ink = [](const QImage& aImage) {
    // The result is (-1, -1) when no pixel is darker than mid grey. The assertion on centredTop
    // then catches an empty reference instead of comparing nonsense.
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        if (qGray(aImage.pixel(x, y)) < 128) {
          // The first dark row is kept once found, and the last is overwritten on every row that
          // has ink. Breaking after one dark pixel moves the scan on to the next row.
          rows = {rows.first < 0 ? y : rows.first, y};
          break;
        }
    return rows;
  };
  const auto [top, bottom] = ink(shown);
  const auto [centredTop, centredBottom] = ink(centred);
  ASSERT_GE(centredTop, 0) << "a title to see";
  // One pixel of slack on each side absorbs rounding between the label's layout and QPainter's.
  EXPECT_NEAR(top, centredTop, 1);
  EXPECT_NEAR(bottom, centredBottom, 1);
}

// On the main window, whose client gives every screen a translucent white scroll handle, each of
// the white lists shows a handle that stands out from its track.
TEST_F(tPreferencesFrameTest, EachListsScrollHandleStandsOutFromItsTrack)
{
  // The style sheet is set on the host before the frame is shown, so both lists inherit the
  // translucent handle they would get on the main window.
  fHost->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")));
  tPreferencesFrame* frame = Show(int(TransposingInstrument));
  for (TListBox* list : {frame->ListBox_MasterList, frame->ListBox_Detail}) {
    SCOPED_TRACE(list->objectName().toStdString());
    QColor handle, track;
    const double contrast = kvScreensTest::ShownHandleContrast(list->verticalScrollBar(), &handle, &track);
    // A contrast of zero means no handle was shown. TransposingInstrument is picked because its
    // long list makes both lists scroll.
    ASSERT_GT(contrast, 0) << "the list scrolls";
    EXPECT_GE(contrast, 3.0) << qPrintable(handle.name()) << " on " << qPrintable(track.name());
  }
}

TEST_F(tPreferencesFrameTest, RadioPagesScrollToTheCheckedRow)
{
  fVM.reset();
  // -20 is stored before the frame is built, so the page opens with that radio row checked and
  // scrolled into view.
  gUserSettings->D._TransposingInstrument = -20;
  tPreferencesFrame* frame = Show(int(TransposingInstrument));
  const auto rows = Rows(frame, int(TransposingInstrument));
  ASSERT_EQ(rows.size(), 39u);
  // Rows run from +12 down to -26, 39 values in all, so the row for value v is at index 12 - v.
  // For example, -20 is at 32 and -2 is at 14.
  EXPECT_EQ(rows.front()->EnumValue(), 12);
  EXPECT_EQ(rows.back()->EnumValue(), -26);
  // The heading on top: as high as its words need, within the 60 it may take.
  {
    TListBoxItem* heading = frame->ListBox_Detail->ListItems(0);
    // The expected height comes from the same font the list uses, wrapped to the heading's width
    // less 30. The row must be at least 7 taller than the words, and never taller than 60.
    const QFontMetricsF metrics(KitFont(12, false, frame->ListBox_Detail));
    const QRectF words = metrics.boundingRect(QRectF(0, 0, heading->width() - 30, 10000),
                                              Qt::TextWordWrap | Qt::AlignLeft, heading->Text());
    EXPECT_GE(heading->Height(), words.height() + 7);
    EXPECT_LE(heading->Height(), 60);
  }
  tListBoxItemPreferences* checked = rows[size_t(12 + 20)];
  EXPECT_TRUE(checked->RadioButton()->isChecked());
  const QRect visible = frame->ListBox_Detail->viewport()->rect();
  // The checked row's centre must lie inside the viewport, which shows the page scrolled to it
  // rather than left at the top.
  EXPECT_TRUE(visible.contains(frame->ListBox_Detail->visualItemRect(checked->Item()).center()));

  // Choosing another transposition stores it and updates the summary.
  rows[size_t(12 + 2)]->RadioButton()->click();
  // Clicking the row at index 14 stores -2 through the view model. The master entry's detail text
  // is then checked against the same title string for -2.
  EXPECT_EQ(frame->VM().GetSettingInteger(int(TransposingInstrument)), -2);
  auto* master = qobject_cast<tPreferencesMasterItem*>(frame->FindMasterItem(int(TransposingInstrument)));
  EXPECT_EQ(master->DetailText(), frame->VM().GetSettingIDTitleStr(int(TransposingInstrument), -2));

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(VocalRange)));
  const auto ranges = Rows(frame, int(VocalRange));
  ASSERT_EQ(ranges.size(), 13u);
  tListBoxItemPreferences* custom = ranges.back();
  EXPECT_EQ(custom->EnumValue(), int(tToneRangeOption::trCustom));
  // The custom range row is taller, 87, to hold a clef combo 150 by 25 at y 58, set 10 in from the
  // row's right edge, together with the range steppers.
  EXPECT_EQ(custom->Height(), 87);
  ASSERT_NE(custom->fClefComboBox, nullptr);
  EXPECT_EQ(custom->fClefComboBox->geometry(), QRect(custom->width() - 160, 58, 150, 25));
  ASSERT_NE(custom->StepperHigh(), nullptr);
}

TEST_F(tPreferencesFrameTest, DeviceRowsFollowTheDevices)
{
  ASSERT_NE(gSoundFonts, nullptr);
  tPreferencesFrame* frame = Show(int(GRPKeyboardSettings));
  // The keyboard page has an attack row but no channel row while the sound-font bank is the
  // keyboard's device.
  EXPECT_TRUE(Rows(frame, int(KeyboardChannel)).empty());
  EXPECT_EQ(Rows(frame, int(KeyboardAttack)).size(), 1u);

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPMidiDevices)));
  EXPECT_TRUE(Rows(frame, int(MidiOutProgChange)).empty());
  // Choosing Ext as the pitch device opens it on the MIDI output. The program-change row then
  // appears directly under the percussion row.
  tListBoxItemPreferences* pitch = Rows(frame, int(MidiOutDevicePitch)).at(0);
  const int ext = pitch->ComboBox()->findText("Ext");
  ASSERT_GE(ext, 0);
  pitch->ComboBox()->setCurrentIndex(ext);
  EXPECT_EQ(gMidi->Output()->PitchDevice()->DeviceName(), "Ext");
  int percIndex = -1;
  int progIndex = -1;
  ASSERT_TRUE(frame->FindDetailItem(int(MidiOutDevicePerc), percIndex));
  ASSERT_TRUE(frame->FindDetailItem(int(MidiOutProgChange), progIndex));
  EXPECT_EQ(progIndex, percIndex + 1);

  // A port that will not open: the combo shows the device really opened.
  const int broken = pitch->ComboBox()->findText("Broken");
  pitch->ComboBox()->setCurrentIndex(broken);
  // When the Broken port fails to open, the combo falls back to the bank device that did open, and
  // the program-change row goes away with the external device.
  EXPECT_EQ(pitch->ComboBox()->currentText(), kvPreferencesTest::cBankName);
  EXPECT_TRUE(Rows(frame, int(MidiOutProgChange)).empty());

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPKeyboardSettings)));
  // Returning to the keyboard page rebuilds it, and still without the channel row.
  EXPECT_TRUE(Rows(frame, int(KeyboardChannel)).empty());
}

TEST_F(tPreferencesFrameTest, TheActivityRowListensOnlyWithAnInputDevice)
{
  tPreferencesFrame* frame = Show(int(GRPMidiDevices));
  ASSERT_NE(frame->MidiActivity(), nullptr);
  // While the MIDI devices page shows, the input index is claimed by the preferences caller. An
  // injected event then lights the lamp within two seconds.
  EXPECT_EQ(gMidiInIndex, cPreferencesMidiInCaller);
  ASSERT_TRUE(fPlayer->System.Inject("Keys", 0x403C90));
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->MidiActivity()->Active(); }, 2000));
  EXPECT_EQ(frame->MidiActivity()->LampColor(), QColor::fromRgba(tMidiActivity::cLampActive));
  EXPECT_FALSE(frame->MidiActivity()->ValueText().isEmpty());

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPRemoteControl)));
  // The remote control page keeps the activity row. Only a page without it, such as the staff
  // page, releases the input index to 0 and stops the device.
  ASSERT_NE(frame->MidiActivity(), nullptr);
  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPStaff)));
  EXPECT_EQ(frame->MidiActivity(), nullptr);
  EXPECT_EQ(gMidiInIndex, 0);
  EXPECT_FALSE(gMidi->Input()->SelectedDevice()->Started());

  // Without an input device there is no row, and input started by someone else stays.
  gMidi->Input()->SetSelectedDevice(nullptr);
  fPlayer->System.fInputs.clear();
  gMidi->Input()->UpdateDevices();
  // With no input devices there is no activity row. An index set by another caller is neither
  // claimed nor cleared on leaving, and it is reset to 0 here so later tests start from the usual
  // state.
  gMidiInIndex = 3;
  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPMidiDevices)));
  EXPECT_EQ(frame->MidiActivity(), nullptr);
  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPStaff)));
  EXPECT_EQ(gMidiInIndex, 3);
  gMidiInIndex = 0;
}

TEST_F(tPreferencesFrameTest, TheAudioPageMeterTakesTheMicrophone)
{
  // Showing the audio page takes the wave input from whichever caller held it, here 2, and leaves
  // the index at 0.
  gWaveInIndex = 2;
  tPreferencesFrame* frame = Show(int(GRPAudio));
  ASSERT_NE(frame->AudioPeakProgress(), nullptr);
  EXPECT_EQ(gWaveInIndex, 0);
  // The meter's floor is -65, and it starts there until the peak callback reports a level. The
  // callback's -20 is shown as is.
  EXPECT_EQ(frame->AudioPeakProgress()->minimum(), -65);
  EXPECT_EQ(frame->AudioPeakProgress()->value(), -65);
  ASSERT_TRUE(bool(gAudioInput->fOnPeakMeter1));
  gAudioInput->fOnPeakMeter1(nullptr, -20);
  EXPECT_EQ(frame->AudioPeakProgress()->value(), -20);
  EXPECT_FALSE(Rows(frame, int(AudioOutDevice)).at(0)->isEnabled());
  // Aftershow unhooks the peak callback and stops recording, so no later peak reaches the meter
  // once the screen has gone.
  frame->Aftershow();
  EXPECT_FALSE(bool(gAudioInput->fOnPeakMeter1));
  EXPECT_FALSE(gAudioInput->IsRecording());
}

// The input level meter is a whole box: each of its four edges stands out from the page at
// 3 : 1 or more, as a control's outline must, with no level shown and with one.
TEST_F(tPreferencesFrameTest, TheInputLevelMeterIsAWholeBox)
{
  tPreferencesFrame* frame = Show(int(GRPAudio));
  QProgressBar* bar = frame->AudioPeakProgress();
  ASSERT_NE(bar, nullptr);
  for (const int level : {-65, -20}) {
    SCOPED_TRACE(level);
    bar->setValue(level);
    // Events are processed so the new value is painted before the viewport is grabbed.
    QCoreApplication::processEvents();
    const QImage page = frame->ListBox_Detail->viewport()->grab().toImage();
    const double ratio = page.devicePixelRatio();
    // The bar's rectangle is mapped into the viewport and scaled to device pixels. The background
    // is then sampled from an equal box just left of the bar.
    const QRect r(bar->mapTo(frame->ListBox_Detail->viewport(), QPoint(0, 0)) * ratio, bar->size() * ratio);
    const QColor background = kvScreensTest::DominantColor(page, r.translated(-r.width(), 0));
    struct tEdge
    {
      const char* fName;
      QRect fArea;
    };
    // Each edge's band, a pixel or two deep, over its middle half.
    const int w = r.width();
    const int h = r.height();
    // Each band is one logical pixel deep in device pixels and spans the middle half of its edge.
    // With a ratio of 2 and a bar 200 wide, the top band starts 50 in, is 100 wide and 2 deep.
    const int d = std::max(1, int(ratio));
    for (const tEdge& e : {tEdge{"top", QRect(r.left() + w / 4, r.top(), w / 2, d)},
                           tEdge{"bottom", QRect(r.left() + w / 4, r.bottom() - d + 1, w / 2, d)},
                           tEdge{"left", QRect(r.left(), r.top() + h / 4, d, h / 2)},
                           tEdge{"right", QRect(r.right() - d + 1, r.top() + h / 4, d, h / 2)}}) {
      EXPECT_GE(kvScreensTest::MaxContrast(page, e.fArea, background), 3.0)
          << e.fName << " edge on " << qPrintable(background.name());
    }
  }
}

// Every page starts one gap under its title band: the first ink of the page (a heading's words, a
// box's edge, a check box, a label) stands as far below the band on every page, give or take the
// few pixels the kinds of rows differ in where their ink begins; a page scrolled to its checked
// row keeps the gap too.
TEST_F(tPreferencesFrameTest, EveryPageStartsOneGapUnderItsBand)
{
  tPreferencesFrame* frame = Show(int(VocalRange));
  // These are the master list's tags without the -1 headings, so every page is visited in order.
  const std::vector<int> pages{101, 105, 109, 110, 114, 122, 123, 127, 134, 140, 147, 159, 153, 190, 198, 194};
  int least = 1000;
  int most = -1;
  for (const int page : pages) {
    SCOPED_TRACE(page);
    frame->ListBox_MasterListChange(frame->FindMasterItem(page));
    QCoreApplication::processEvents();
    // Each page is measured twice, once as it opens (radio pages scroll to their checked row) and
    // once scrolled to the top. Only the top measurements enter the spread.
    for (const bool top : {false, true}) {
      if (top)
        frame->ListBox_Detail->scrollToTop();
      QCoreApplication::processEvents();
      const QImage shot = frame->Rectangle_Detail->grab().toImage();
      const double ratio = shot.devicePixelRatio();
      const int band = frame->Rectangle_DetailTopBar->geometry().bottom() + 1;
      const QColor paper(0xFB, 0xFB, 0xFB);
      int ink = -1;
      // The scan starts 2 pixels in and stops short of the viewport's right edge, so the list's
      // border and scroll bar are not taken for ink.
      const int right = int((frame->ListBox_Detail->viewport()->width() - 1) * ratio);
      for (int y = int(band * ratio); y < shot.height() && ink < 0; ++y)
        for (int x = int(2 * ratio); x < right; ++x)
          if (kvScreensTest::ContrastRatio(shot.pixelColor(x, y), paper) > 1.6) {
            ink = y;
            break;
          }
      ASSERT_GE(ink, 0) << "the page shows something";
      // The gap is measured in device pixels and divided back into logical ones, so the 10-pixel
      // floor and the 6-pixel spread hold at any scale.
      const int gap = int((ink - band * ratio) / ratio);
      EXPECT_GE(gap, 10) << (top ? "at its top" : "as shown");
      if (top) {
        least = std::min(least, gap);
        most = std::max(most, gap);
      }
    }
  }
  // Across all pages scrolled to the top, the largest and smallest gaps may differ by 6 at most.
  EXPECT_LE(most - least, 6) << least << " to " << most;
}

// The fingerboard's rows stand at one spacing: without a device to name, nothing parts the string
// choice from the instrument's rows.
TEST_F(tPreferencesFrameTest, TheFingerboardsRowsStandAtOneSpacing)
{
  tPreferencesFrame* frame = Show(int(GRPFingerboardSettings));
  std::vector<int> tops;
  for (const int id : {int(StringProfile), int(FingerboardInstrument), int(FingerboardAttack), int(FingerboardChannel)})
    for (tListBoxItemPreferences* row : Rows(frame, id)) {
      // A row's control is its combo box if it has one, and otherwise its stepper. The top of that
      // control stands in for the row's place.
      QWidget* control = row->ComboBox() ? static_cast<QWidget*>(row->ComboBox()) : row->Stepper();
      ASSERT_NE(control, nullptr) << id;
      tops.push_back(control->mapTo(frame->ListBox_Detail->viewport(), QPoint(0, 0)).y());
    }
  ASSERT_GE(tops.size(), 3u);
  // Every step between consecutive controls must equal the first step. At least three controls are
  // needed for that to compare anything.
  for (size_t i = 2; i < tops.size(); ++i)
    EXPECT_EQ(tops[i] - tops[i - 1], tops[1] - tops[0]) << i;
}

// The About page in a window as short as the screen tour's (586 under the title bar): its rows, the
// credits row of 380 included, fit without a scroll bar.
TEST_F(tPreferencesFrameTest, TheAboutPageFitsASmallWindowWithoutScrolling)
{
  // 586 is the window height this test sets. The page is checked at it after layout has run.
  fHost->resize(900, 586);
  tPreferencesFrame* frame = Show(int(About));
  QCoreApplication::processEvents();
  bool credits = false;
  for (int i = 0; i < frame->ListBox_Detail->Count(); ++i)
    credits = credits || frame->ListBox_Detail->ListItems(i)->Height() == 380;
  EXPECT_TRUE(credits) << "the credits row keeps its height";
  // A vertical scroll bar maximum of 0 means the rows fit in the viewport.
  EXPECT_EQ(frame->ListBox_Detail->verticalScrollBar()->maximum(), 0);
}

TEST_F(tPreferencesFrameTest, AResizeRebuildsAboutOnly)
{
  tPreferencesFrame* frame = Show(int(GRPStaff));
  // QPointer turns null once its row is deleted, which tells a rebuilt page from one merely laid
  // out again.
  QPointer<TListBoxItem> staffRow = frame->ListBox_Detail->ListItems(0);
  fHost->resize(1000, 700);
  QCoreApplication::processEvents();
  EXPECT_FALSE(staffRow.isNull());

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(About)));
  QPointer<TListBoxItem> aboutRow = frame->ListBox_Detail->ListItems(0);
  fHost->resize(900, 700);
  QCoreApplication::processEvents();
  // A resize deletes and rebuilds the About page's rows, while the staff page's rows survived one.
  // The new About page must not be left empty.
  EXPECT_TRUE(aboutRow.isNull());
  EXPECT_GT(frame->ListBox_Detail->Count(), 2);
}

TEST_F(tPreferencesFrameTest, ResetDeveloperSettingsUpdatesItsRowsInPlace)
{
  tPreferencesFrame* frame = Show(int(Developer));
  // The low-latency input row is not on the developer page here, while the latency compensation
  // row is there once.
  EXPECT_TRUE(Rows(frame, int(DeveloperUseLowLatencyInput)).empty());
  tListBoxItemPreferences* timing = Rows(frame, int(DeveloperShowRhythmTiming)).at(0);
  timing->CheckBox()->click();
  EXPECT_TRUE(frame->VM().GetSettingBool(int(DeveloperShowRhythmTiming)));
  bool changed = false;
  // The developer settings are saved before the reset, so the reset starts from the stored
  // settings with the timing option on.
  gDeveloperSettings.SaveIfModified(changed, true, true);
  frame->FunctionButtonClick(int(ResetDeveloperSettings));
  // The reset updates rows in place: the same row object is found again, with its check box
  // cleared.
  ASSERT_EQ(Rows(frame, int(DeveloperShowRhythmTiming)).at(0), timing);
  EXPECT_FALSE(timing->CheckBox()->isChecked());
  EXPECT_EQ(Rows(frame, int(LatencyCompensateInputAudio)).size(), 1u);
}

TEST_F(tPreferencesFrameTest, RendersToLookAt)
{
  fEnglish->Set(4712, "MIDI IN Activity");  // a line the program adds after loading a language
  tPreferencesFrame* frame = Show(int(VocalRange));
  kvScreensTest::SaveRenderScaled(fHost.get(), "Preferences_VocalRange");
  for (tPreferenceSettingID page : {GRPMidiDevices, GRPRemoteControl, GRPOptions, About, Developer}) {
    frame->ListBox_MasterListChange(frame->FindMasterItem(int(page)));
    QCoreApplication::processEvents();
    // Each render's file is named after the page's setting ID, and the test only checks that the
    // file exists.
    const QString path =
        kvScreensTest::SaveRenderScaled(fHost.get(), "Preferences_" + PreferenceSettingIDName(int(page)));
    EXPECT_TRUE(QFile::exists(path));
  }
}

// The language list shows each language by its own name, a file it does not know by the file's
// name with the region in brackets, and a choice stores the file's name.
TEST_F(tPreferencesFrameTest, TheLanguageListShowsEachLanguagesOwnName)
{
  QDir().mkpath(gPath.LanguageFolder());
  const std::vector<std::pair<QString, QString>> languages{{"English_US", "English (US)"},
                                                           {"Francais", "Fran\u00E7ais"},
                                                           {"Portugues_Brazil", "Portugu\u00EAs (Brasil)"},
                                                           {"Chinese_simp", "\u7B80\u4F53\u4E2D\u6587"},
                                                           {"Klingon_Qo_noS", "Klingon (Qo noS)"}};
  QStringList written;
  for (const auto& [file, shown] : languages) {
    const QString path = gPath.LanguageFolder() + file + ".lan";
    // Only files that are not already there are written, and only those are removed at the end, so
    // a language folder's real files are left alone.
    if (!QFile::exists(path)) {
      WriteFileBytes(path, "1=:\n");
      written << path;
    }
  }
  tPreferencesFrame* frame = Show(int(VocalRange));
  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPOptions)));
  QComboBox* language = Rows(frame, int(Language)).at(0)->ComboBox();
  for (const auto& [file, shown] : languages)
    EXPECT_GE(language->findText(shown), 0) << file.toStdString();
  for (int i = 0; i < language->count(); ++i)
    EXPECT_FALSE(language->itemText(i).contains(u'_')) << language->itemText(i).toStdString();

  language->setCurrentIndex(language->findText(QStringLiteral("Fran\u00E7ais")));
  // The OK result queued here answers the dialog that Aftershow raises, and the language is stored
  // by file name, "Francais", not by the shown name.
  fDialogs.AddModalResult(mrOk);
  frame->Aftershow();
  EXPECT_EQ(User().Preferences().Language(), "Francais");
  for (const QString& path : written)
    QFile::remove(path);
}

TEST_F(tPreferencesFrameTest, AVisitFromTheMenuEndsInTheStoredSettings)
{
  fVM.reset();
  int changed = 0;
  // The handler counts preference-changed notifications, and the whole visit must send exactly
  // one.
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this,
                                             [&](tSender, tGUINotifyEventType aType) {
                                               if (aType == tGUINotifyEventType::gnyPreferencesChanged)
                                                 ++changed;
                                             }),
                             QStringLiteral("test"));
  const QString otherLanguage = gPath.LanguageFolder() + "Deutsch.lan";
  QDir().mkpath(gPath.LanguageFolder());
  WriteFileBytes(otherLanguage, "1=:\n");
  // An active exercise is selected first, so the test can see showing the screen pause it and
  // Aftershow restore it.
  fKernel->SetMode(Ord(tExerciseID::excIntvalId), true, true);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  const tExerciseState before = Exercises().GetSelectedState();
  EXPECT_EQ(before, tExerciseState::esSelectedActive);

  tPreferencesFrame* frame = Show(int(VocalRange));
  EXPECT_EQ(frame->ShownPage(), int(VocalRange));
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(TransposingInstrument)));
  Rows(frame, int(TransposingInstrument)).at(size_t(12 + 2))->RadioButton()->click();

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(Developer)));
  Rows(frame, int(DeveloperShowRhythmTiming)).at(0)->CheckBox()->click();

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPOptions)));
  // Option 3 is toggled by the AltCloudURL row. Its first value is kept so the test can put it
  // back at the end.
  const bool altBefore = gFileCommonV7.GetOption(3);
  Rows(frame, int(AltCloudURL)).at(0)->CheckBox()->click();
  EXPECT_NE(gFileCommonV7.GetOption(3), altBefore);
  QComboBox* language = Rows(frame, int(Language)).at(0)->ComboBox();
  const int deutsch = language->findText("Deutsch");
  ASSERT_GE(deutsch, 0);
  language->setCurrentIndex(deutsch);

  frame->ListBox_MasterListChange(frame->FindMasterItem(int(GRPMidiDevices)));
  ASSERT_NE(frame->MidiActivity(), nullptr);
  // The activity row is left lit when the screen closes, so Aftershow must still hand the MIDI
  // input index back to 0.
  ASSERT_TRUE(fPlayer->System.Inject("Keys", 0x403C90));
  EXPECT_TRUE(QTest::qWaitFor([&] { return frame->MidiActivity()->Active(); }, 2000));

  fDialogs.AddModalResult(mrOk);
  frame->Aftershow();
  tUserSettings stored;
  // The settings are read from the user's file into a fresh tUserSettings, so the check sees what
  // was written to disk rather than what is in memory.
  ASSERT_TRUE(stored.LoadFromFile(User().UserID()));
  EXPECT_EQ(stored.D._TransposingInstrument, -2);
  EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(gPath.DeveloperSettingsFile())).contains("ShowRhythmTiming=true"));
  // After the visit, the first of these program strings is shown and the second is not.
  EXPECT_TRUE(Shown(gProgStr[5016]));
  EXPECT_FALSE(Shown(gProgStr[5019]));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(gMidiInIndex, 0);
  EXPECT_EQ(Exercises().GetSelectedState(), before);
  EXPECT_EQ(User().Preferences().Language(), "Deutsch");

  // Shown again, the pages hold the new values.
  frame = Show(int(TransposingInstrument));
  EXPECT_TRUE(Rows(frame, int(TransposingInstrument)).at(size_t(12 + 2))->RadioButton()->isChecked());
  frame->ListBox_MasterListChange(frame->FindMasterItem(int(Developer)));
  EXPECT_TRUE(Rows(frame, int(DeveloperShowRhythmTiming)).at(0)->CheckBox()->isChecked());
  frame->Aftershow();

  // Cleanup removes the handler, the extra language file and any change to option 3. Option 3 is
  // set back inside BeginUpdate and EndUpdate.
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, nullptr));
  QFile::remove(otherLanguage);
  if (gFileCommonV7.GetOption(3) != altBefore) {
    gFileCommonV7.BeginUpdate();
    gFileCommonV7.SetOption(3, altBefore);
    gFileCommonV7.EndUpdate();
  }
}

}  // namespace
