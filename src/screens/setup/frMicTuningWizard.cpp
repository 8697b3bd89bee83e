// The microphone and clap calibration wizard.
#include "screens/setup/frMicTuningWizard.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlLedMeter.h"
#include "controls/uCtrlMicrophone.h"
#include "controls/uCtrlPaint.h"
#include "exercises/uExcList.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/iMainWindowServices.h"
#include "theory/uKey.h"
#include "theory/uNote_RealTime.h"
#include "users/uClientSettings.h"
#include "users/uUserSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QLinearGradient>
#include <QSlider>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

tMicTuningFrame* gMicTuningFrame = nullptr;
bool gAnimationsEnabled = true;

constexpr int cPanelWidth = 812;
constexpr int cPage1Height = 201;
constexpr int cStepsY = 12;
// The level meter's top in page 2, and the least page 2 the panel shrinks to in a low window.
constexpr int cPeakY = 40 + 2 * cStepsY + 8;
constexpr int cPage2LeastHeight = 300;
// The room between the panel and the host's lower edge, and the least room above it (the host's
// top meets the menu bar).
constexpr int cBottomGap = 12;
constexpr int cTopGap = 12;
// The smallest font the instructions shrink to so that they fit their box.
constexpr int cStepsLeastFontSize = 9;
constexpr int cAnimationMs = 200;
constexpr int cLongStepsText = 600;
// The room the check mark takes at the right end of the request's row; the request keeps the
// same room on both sides, so that it stays centred and never runs under the mark.
constexpr int cCheckMarkRoom = 130;
constexpr int cCheckMarkRightGap = 20;
// How far above the panel's top the veil under it reaches.
constexpr int cVeilReach = 64;
const QString cCrLf = QStringLiteral("\r\n");

QString ColorCss(tAlphaColor aColor)
{
  return ToQColor(aColor).name(QColor::HexArgb);
}

QLabel* MakeLabel(QWidget* aParent, const char* aName, int aPointSize, Qt::Alignment aAlign)
{
  auto* label = new QLabel(aParent);
  label->setObjectName(QString::fromLatin1(aName));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(aAlign);
  // The program's own typeface.
  QFont font = QApplication::font();
  font.setPointSize(aPointSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #FFFFFFFF; background: transparent;"));
  return label;
}

void SetPointSize(QWidget* aWidget, int aPointSize)
{
  QFont font = aWidget->font();
  font.setPointSize(aPointSize);
  aWidget->setFont(font);
}

void SetLabelColor(QLabel* aLabel, tAlphaColor aColor)
{
  aLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ColorCss(aColor)));
}

// The success sign, drawn as large as its box holds it: its ink takes four fifths of the height
// (or nine tenths of the width) and sits in the middle, whatever the font's line height.
class tCheckMarkLabel : public QLabel
{
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent*) override
  {
    constexpr int cMeasureSize = 100;
    QFont font = this->font();
    font.setPixelSize(cMeasureSize);
    const QRectF measured = QFontMetricsF(font).tightBoundingRect(text());
    if (measured.isEmpty() || width() <= 0 || height() <= 0)
      return;
    const double scale = std::min(height() * 0.8 / measured.height(), width() * 0.9 / measured.width());
    font.setPixelSize(std::max(1, int(cMeasureSize * scale)));
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(rect()).center() - ink.center(), text());
  }
};

// The veil under the panel, across its host: the host's colour made opaque from a little above the
// panel's top down to the host's bottom, across the whole width, and fading out above that. What
// lies behind the host's translucent layer thus fades out, evenly across the screen, before it
// reaches the panel, instead of showing cut by the panel's top edge or its sides.
class tPanelBackdrop : public QWidget
{
public:
  tPanelBackdrop(QWidget* aHost, const QWidget* aPanel) : QWidget(aHost), fPanel(aPanel)
  {
    setObjectName(QStringLiteral("Rectangle_PanelBackdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    if (!fPanel || fPanel->parentWidget() != parentWidget())
      return;
    const QRectF panel(fPanel->geometry());
    const double top = panel.top();
    QColor solid = parentWidget()->palette().color(QPalette::Window);
    solid.setAlpha(255);
    QPainter painter(this);
    // Opaque over the nearer half of the reach (a line of text there is hidden whole), fading
    // out smoothly over the farther half.
    QLinearGradient fade(0, top - cVeilReach, 0, top - cVeilReach / 2.0);
    for (const auto& [at, alpha] : {std::pair{0.0, 0.0}, std::pair{0.25, 0.15}, std::pair{0.5, 0.5},
                                    std::pair{0.75, 0.85}, std::pair{1.0, 1.0}}) {
      QColor colour = solid;
      colour.setAlphaF(float(alpha));
      fade.setColorAt(at, colour);
    }
    // Each part within the veil's own rectangle (none drawn cut at its edges), none under the panel.
    const QRectF area(rect());
    const auto fill = [&](const QRectF& aRect, const QBrush& aBrush) {
      const QRectF part = aRect.intersected(area);
      if (!part.isEmpty())
        painter.fillRect(part, aBrush);
    };
    const double bottom = height();
    fill(QRectF(0, top - cVeilReach, width(), cVeilReach / 2.0), fade);
    fill(QRectF(0, top - cVeilReach / 2.0, width(), cVeilReach / 2.0), solid);
    fill(QRectF(0, top, panel.left(), bottom - top), solid);
    fill(QRectF(panel.right(), top, width() - panel.right(), bottom - top), solid);
    fill(QRectF(panel.left(), panel.bottom(), panel.width(), bottom - panel.bottom()), solid);
  }

private:
  QPointer<const QWidget> fPanel;
};

// The device list in the panel's colours, with the program's chevron at its right end (a drop-down
// part styled to match the box draws no arrow of its own).
class tPanelComboBox : public QComboBox
{
public:
  using QComboBox::QComboBox;

protected:
  void paintEvent(QPaintEvent* aEvent) override
  {
    QComboBox::paintEvent(aEvent);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(isEnabled() ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xA0, 0xA0, 0xA0));
    pen.setWidthF(2);
    painter.setPen(pen);
    const QPointF centre(width() - 14, height() / 2.0 - 2);
    painter.drawLine(centre + QPointF(-4, 0), centre + QPointF(0, 4));
    painter.drawLine(centre + QPointF(4, 0), centre + QPointF(0, 4));
  }
};

tExerciseList* KernelExercises()
{
  return KorKernel != nullptr ? KorKernel->Exercises() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Small widgets

void tClickLabel::mouseReleaseEvent(QMouseEvent* aEvent)
{
  QLabel::mouseReleaseEvent(aEvent);
  if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()) && OnClick)
    OnClick();
}

void tClapLamp::SetColors(tAlphaColor aStroke, tAlphaColor aFill)
{
  fStroke = aStroke;
  fFill = aFill;
  update();
}

void tClapLamp::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ToQColor(fStroke), 2));
  painter.setBrush(ToQColor(fFill));
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

// ---------------------------------------------------------------------------------------------
// Life

tMicTuningFrame* tMicTuningFrame::CreateShow(QWidget* aParent, bool aPercussive, bool aSetActiveWhenClosed,
                                             tMicWizardConfigMode aConfigMode, tShowWindowAction aShowWindowAction)
{
  if (gMicTuningFrame == nullptr)
    gMicTuningFrame = new tMicTuningFrame();
  gMicTuningFrame->ShowWizard(aParent, aPercussive, aSetActiveWhenClosed, aConfigMode, std::move(aShowWindowAction));
  return gMicTuningFrame;
}

tMicTuningFrame* tMicTuningFrame::Instance()
{
  return gMicTuningFrame;
}

void tMicTuningFrame::FreeInstance()
{
  delete gMicTuningFrame;
  gMicTuningFrame = nullptr;
}

void tMicTuningFrame::SetAnimationsEnabled(bool aValue)
{
  gAnimationsEnabled = aValue;
}

tMicTuningFrame::tMicTuningFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tMicTuningFrame"));
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->setGeometry(0, 0, cPanelWidth, 620);
  fMainGuard = Rectangle_Main;
  Rectangle_Main->setAutoFillBackground(true);
  QPalette palette = Rectangle_Main->palette();
  palette.setColor(QPalette::Window, ToQColor(0xFF1E293A));
  Rectangle_Main->setPalette(palette);

  Label_Title = MakeLabel(Rectangle_Main, "Label_Title", 40, Qt::AlignCenter);
  Label_SubTitle = MakeLabel(Rectangle_Main, "Label_SubTitle", 15, Qt::AlignCenter);
  Label_SubTitle->setWordWrap(true);
  Label_AskForAction = MakeLabel(Rectangle_Main, "Label_AskForAction", 30, Qt::AlignCenter);

  Layout_ClapLamps = new QWidget(Rectangle_Main);
  Layout_ClapLamps->setObjectName(QStringLiteral("Layout_ClapLamps"));
  for (int i = 0; i < 4; ++i) {
    auto* lamp = new tClapLamp(Layout_ClapLamps);
    lamp->setObjectName(QStringLiteral("Rectangle_Clap%1").arg(i + 1));
    // Four lamps in a centred layout 325 wide.
    lamp->setGeometry((cPanelWidth - 325) / 2 + i * 95, 2, 40, 40);
    Rectangle_Clap[size_t(i)] = lamp;
  }
  Rectangle_Clap[0]->SetColors(cLitStroke, cLitFill);

  Label_CheckMark = new tCheckMarkLabel(QString::fromUtf8("\u2713"), Rectangle_Main);
  Label_CheckMark->setObjectName(QStringLiteral("Label_CheckMark"));
  Label_CheckMark->setFont(QFont(QStringLiteral("DejaVu Sans")));
  SetLabelColor(Label_CheckMark, cSuccessColor);
  Label_CheckMark->hide();

  Label_Skip = new tClickLabel(Rectangle_Main);
  Label_Skip->setObjectName(QStringLiteral("Label_Skip"));
  Label_Skip->setTextFormat(Qt::PlainText);
  Label_Skip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label_Skip->setStyleSheet(QStringLiteral("color: #FFFFFFFF; background: transparent; font-size: 14pt;"));
  Label_Skip->setCursor(Qt::PointingHandCursor);
  Label_Skip->OnClick = [this] { Label_SkipClick(); };

  // Page 1: the microphone, the way to page 2 and the headphone hint.
  Layout_Page1 = new QWidget(Rectangle_Main);
  Layout_Page1->setObjectName(QStringLiteral("Layout_Page1"));
  Layout_Page1->resize(cPanelWidth, cPage1Height);
  CtrlMicrophone = new tCtrlMicrophone(Layout_Page1);
  Label_Help = MakeLabel(Layout_Page1, "Label_Help", 14, Qt::AlignCenter);
  Button_Help = new QPushButton(Layout_Page1);
  Button_Help->setObjectName(QStringLiteral("Button_Help"));
  // The program's own button.
  Button_Help->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("ButtonBlueStyle")));
  Button_Help->setFont(KitFont(15, false, Button_Help));
  connect(Button_Help, &QPushButton::clicked, this, [this] { Button_HelpClick(); });
  Label_Headset = MakeLabel(Layout_Page1, "Label_Headset", 12, Qt::AlignLeft | Qt::AlignVCenter);
  Label_Headset->setWordWrap(true);
  Image_Headset = new QLabel(Layout_Page1);
  Image_Headset->setObjectName(QStringLiteral("Image_Headset"));
  Image_Headset->setScaledContents(true);

  // Page 2: device, level meter, tone or clap sensitivity, instructions.
  Layout_Page2 = new QWidget(Rectangle_Main);
  Layout_Page2->setObjectName(QStringLiteral("Layout_Page2"));
  Layout_Page2->resize(cPanelWidth, cPage2DesignHeight);
  Rectangle_Device = new QFrame(Layout_Page2);
  Rectangle_Device->setObjectName(QStringLiteral("Rectangle_Device"));
  Rectangle_Device->setGeometry(20, cStepsY, 430, 72);
  Label_Device = MakeLabel(Rectangle_Device, "Label_Device", 12, Qt::AlignLeft | Qt::AlignVCenter);
  Label_Device->setGeometry(0, 0, 430, 24);
  ComboBox_DeviceList = new tPanelComboBox(Rectangle_Device);
  ComboBox_DeviceList->setObjectName(QStringLiteral("ComboBox_DeviceList"));
  // Dark, in the panel's colours (the platform's light box stood out from the panel).
  ComboBox_DeviceList->setStyleSheet(QStringLiteral(
      "QComboBox { background-color: #2C3A50; color: #FFFFFF; border: 1px solid #8A9AB2; border-radius: 6px;"
      " padding: 2px 8px; }"
      "QComboBox:hover { border-color: #C8D2E0; }"
      "QComboBox::drop-down { border: none; width: 24px; }"
      "QComboBox::down-arrow { image: none; }"
      "QComboBox QAbstractItemView { background-color: #1E293A; color: #FFFFFF; border: 1px solid #8A9AB2;"
      " selection-background-color: #2F6FD0; selection-color: #FFFFFF; }"));
  ComboBox_DeviceList->setFont(KitFont(13, false, ComboBox_DeviceList));
  ComboBox_DeviceList->setGeometry(0, 28, 260, 30);
  connect(ComboBox_DeviceList, &QComboBox::currentIndexChanged, this, [this] { ComboBox_DeviceListChange(); });
  Button_OSAudioSettings = new QPushButton(Rectangle_Device);
  Button_OSAudioSettings->setObjectName(QStringLiteral("Button_OSAudioSettings"));
  Button_OSAudioSettings->setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("ButtonBlueStyle")));
  Button_OSAudioSettings->setFont(KitFont(13, false, Button_OSAudioSettings));
  Button_OSAudioSettings->setGeometry(270, 28, 160, 30);
  connect(Button_OSAudioSettings, &QPushButton::clicked, this, [] { OSOpenSoundSettings(); });

  Rectangle_Peak = new QFrame(Layout_Page2);
  Rectangle_Peak->setObjectName(QStringLiteral("Rectangle_Peak"));
  LedMeter = new tCtrlLedMeter(Rectangle_Peak);
  Label_TooHigh = MakeLabel(Rectangle_Peak, "Label_TooHigh", 11, Qt::AlignLeft | Qt::AlignVCenter);
  Label_IdealVolume = MakeLabel(Rectangle_Peak, "Label_IdealVolume", 11, Qt::AlignLeft | Qt::AlignVCenter);
  Label_TooLow = MakeLabel(Rectangle_Peak, "Label_TooLow", 11, Qt::AlignLeft | Qt::AlignVCenter);
  for (size_t i = 0; i < fLevelLines.size(); ++i) {
    fLevelLines[i] = new QFrame(Rectangle_Peak);
    fLevelLines[i]->setObjectName(QStringLiteral("Rectangle_LevelMark%1").arg(i + 1));
    fLevelLines[i]->setStyleSheet(QStringLiteral("background: #FFFFFFFF;"));
  }

  Label_PitchTone = MakeLabel(Layout_Page2, "Label_PitchTone", 100, Qt::AlignCenter);
  Label_PitchTone->setGeometry(180, 110, 270, 170);
  Label_PitchFreq = MakeLabel(Layout_Page2, "Label_PitchFreq", 15, Qt::AlignCenter);
  Label_PitchFreq->setGeometry(180, 285, 270, 30);

  Label_Steps = MakeLabel(Layout_Page2, "Label_Steps", 15, Qt::AlignLeft | Qt::AlignTop);
  Label_Steps->setWordWrap(true);
  fStepsDesignFontSize = Label_Steps->font().pointSize();

  Rectangle_ClapSensitivity = new QFrame(Layout_Page2);
  Rectangle_ClapSensitivity->setObjectName(QStringLiteral("Rectangle_ClapSensitivity"));
  Rectangle_ClapSensitivity->setGeometry(180, 130, 270, 110);
  Label_ClapSensitivity = MakeLabel(Rectangle_ClapSensitivity, "Label_ClapSensitivity", 14, Qt::AlignCenter);
  Label_ClapSensitivity->setGeometry(0, 0, 270, 30);
  Label_ClapSensLow = MakeLabel(Rectangle_ClapSensitivity, "Label_ClapSensLow", 11, Qt::AlignLeft | Qt::AlignVCenter);
  Label_ClapSensLow->setGeometry(0, 40, 50, 30);
  TrackBar_ClapSensitivity = new QSlider(Qt::Horizontal, Rectangle_ClapSensitivity);
  TrackBar_ClapSensitivity->setObjectName(QStringLiteral("TrackBar_ClapSensitivity"));
  TrackBar_ClapSensitivity->setRange(0, 6);
  TrackBar_ClapSensitivity->setSingleStep(1);
  TrackBar_ClapSensitivity->setPageStep(1);
  TrackBar_ClapSensitivity->setGeometry(55, 40, 160, 30);
  connect(TrackBar_ClapSensitivity, &QSlider::valueChanged, this, [this] { TrackBar_ClapSensitivityChange(); });
  Label_ClapSensHi = MakeLabel(Rectangle_ClapSensitivity, "Label_ClapSensHi", 11, Qt::AlignRight | Qt::AlignVCenter);
  Label_ClapSensHi->setGeometry(220, 40, 50, 30);

  LayoutPage2(cPage2DesignHeight);

  FloatAnimation_Position = new QVariantAnimation(this);
  FloatAnimation_Position->setDuration(cAnimationMs);
  connect(FloatAnimation_Position, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& aValue) { Rectangle_Main->move(Rectangle_Main->x(), aValue.toInt()); });
  connect(FloatAnimation_Position, &QVariantAnimation::finished, this, [this] { FloatAnimation_PositionFinish(); });

  if (gAssetContainer) {
    CtrlMicrophone->SetImageActive(gAssetContainer->GetBitmap(QStringLiteral("AID_Mic_Active")));
    CtrlMicrophone->SetImagePassive(gAssetContainer->GetBitmap(QStringLiteral("AID_Mic_Passive")));
    Image_Headset->setPixmap(QPixmap::fromImage(gAssetContainer->GetBitmap(QStringLiteral("AID_Headphones"))));
  }
  LayoutPage1();
  Rectangle_Main->installEventFilter(this);
  fCurrentClapLamp = 0;
  Rectangle_Main->hide();
  gProgStr.AddNotifyMeOnLoad(this, &tMicTuningFrame::LanguageChanged, QStringLiteral("tMicTuningFrame.Create"));
  LanguageChanged(this);
}

tMicTuningFrame::~tMicTuningFrame()
{
  gProgStr.RemoveNotify(this, &tMicTuningFrame::LanguageChanged);
  UnbindAudioEvents();
  fStablePitchDetector.reset();
  // The panel and its veil may sit in a host still (a host that went first took them along).
  delete fBackdrop.data();
  delete fMainGuard.data();
}

void tMicTuningFrame::LayoutPage1()
{
  // The three columns stand centred on the page's middle line.
  const int middle = cPage1Height / 2;
  // The question over its button.
  constexpr int cQuestionHeight = 30;
  constexpr int cQuestionGap = 8;
  constexpr int cButtonHeight = 36;
  const int helpTop = middle - (cQuestionHeight + cQuestionGap + cButtonHeight) / 2;
  Label_Help->setGeometry(20, helpTop, 260, cQuestionHeight);
  Button_Help->setGeometry(70, helpTop + cQuestionHeight + cQuestionGap, 160, cButtonHeight);
  // The microphone's picture (drawn at half its size) stands on its foot the ring's room above the
  // control's bottom: the control ends where that puts the picture's middle on the line.
  const int picture = int(std::lround(CtrlMicrophone->ImagePassive().height() * 0.5));
  CtrlMicrophone->setGeometry((cPanelWidth - 200) / 2, 0, 200,
                              middle + (picture + 1) / 2 + tCtrlMicrophone::cRingBelowFoot);
  // The headphones and their note beside them.
  Image_Headset->setGeometry(530, middle - 30, 60, 60);
  Label_Headset->setGeometry(600, middle - 60, 200, 120);
}

void tMicTuningFrame::PlaceBackdrop(QWidget* aParent)
{
  if (fBackdrop && fBackdrop->parentWidget() == aParent)
    return;
  if (fBackdrop) {
    if (QWidget* old = fBackdrop->parentWidget())
      old->removeEventFilter(this);
    delete fBackdrop.data();
  }
  fBackdrop = new tPanelBackdrop(aParent, Rectangle_Main);
  fBackdrop->setGeometry(aParent->rect());
  aParent->installEventFilter(this);
}

bool tMicTuningFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // The veil follows the panel (its place, its size, whether it shows) and the host's size.
  QWidget* host = fBackdrop ? fBackdrop->parentWidget() : nullptr;
  if (host && (aWatched == Rectangle_Main || aWatched == host)) {
    switch (aEvent->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        if (aWatched == host && aEvent->type() == QEvent::Resize)
          fBackdrop->setGeometry(host->rect());
        if (aWatched == Rectangle_Main) {
          const bool shown = !Rectangle_Main->isHidden() && Rectangle_Main->parentWidget() == host;
          if (fBackdrop->isHidden() == shown)
            fBackdrop->setVisible(shown);
          if (shown)
            fBackdrop->stackUnder(Rectangle_Main);
        }
        fBackdrop->update();
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tMicTuningFrame::LanguageChanged(tSender)
{
  Label_Title->setText(gProgStr.Lines(5601));
  Button_Help->setText(gProgStr.Lines(5624));
  Label_Help->setText(gProgStr.Lines(5623));
  Label_Device->setText(gProgStr.Lines(156));
  Label_TooHigh->setText(gProgStr.Lines(5620));
  Label_IdealVolume->setText(gProgStr.Lines(5621));
  Label_TooLow->setText(gProgStr.Lines(5622));
  Label_Headset->setText(gProgStr.Lines(5629));
  Button_OSAudioSettings->setText(gProgStr.Lines(5612) + QStringLiteral("..."));
  Label_ClapSensHi->setText(gProgStr.Lines(182));
  Label_ClapSensLow->setText(gProgStr.Lines(183));
  Label_ClapSensitivity->setText(gProgStr.Lines(5617));
  Label_Skip->setText(gProgStr.Lines(fConfigMode == tMicWizardConfigMode::mcmLessonIntro ? 7003 : 95));
}

// ---------------------------------------------------------------------------------------------
// Showing

void tMicTuningFrame::ShowWindowAction(bool aShow)
{
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tMicTuningFrame.ShowWindowAction: ShowWindowAction not assigned"));
    return;
  }
  fShowWindowAction(this, tWindowShowing::wsMicrophoneWizard, aShow, tWindowShowingAction::wsaNone, nullptr);
}

void tMicTuningFrame::ShowWizard(QWidget* aParent, bool aPercussive, bool aSetActiveWhenClosed,
                                 tMicWizardConfigMode aConfigMode, tShowWindowAction aShowWindowAction)
{
  ++fShowSerial;
  FloatAnimation_Position->stop();
  fAnimationTag = 0;
  fSecondLegDue = false;
  fShowWindowAction = std::move(aShowWindowAction);
  ShowWindowAction(true);
  fSetActiveWhenClosed = aSetActiveWhenClosed;
  fConfigMode = aConfigMode;
  fIsPercussiveMode = aPercussive;
  Rectangle_Main->setParent(aParent != nullptr ? aParent : this);
  if (aParent != nullptr)
    PlaceBackdrop(aParent);
  fIsUpdating = true;
  gWaveInIndex = 0;

  LanguageChanged(this);
  // The tone's name and frequency show once a tone is heard (the instructions say so); until
  // then their place stays empty.
  Label_PitchTone->clear();
  Label_PitchFreq->clear();

  FillDeviceList();
  SetLevel(0);
  if (gAudioInput) {
    gAudioInput->fOnPeakMeter2 = [this](tSender aSender, int32_t aValue) { PeakMeterChanged(aSender, aValue); };
    gAudioInput->fOnDevicesChanged = [this](tSender aSender) { DevicesChanged(aSender); };
    fEventsBound = true;
  } else {
    kvWarnInternal(QStringLiteral("tMicTuningFrame.ShowWizard: no audio input"));
  }
  CtrlMicrophone->SetClapInputMode(fIsPercussiveMode);
  Layout_ClapLamps->setVisible(fIsPercussiveMode);
  // The host has placed its layer already (the report above): the panel fits its height.
  fHostHeight = aParent != nullptr ? aParent->height() : 0;
  if (fIsPercussiveMode)
    PrepareClapMode();
  else
    PreparePitchMode();
  // Without any input device the full page opens at once: it says so, lists the devices as they
  // come and offers the sound settings and the way out.
  ExpandToPage2(fConfigMode != tMicWizardConfigMode::mcmLessonIntro || NoInputDevice(), false);
  fIsUpdating = false;
  Rectangle_Main->show();
  Rectangle_Main->raise();
  if (fBackdrop && fBackdrop->parentWidget() == Rectangle_Main->parentWidget()) {
    fBackdrop->setGeometry(fBackdrop->parentWidget()->rect());
    fBackdrop->show();
    fBackdrop->stackUnder(Rectangle_Main);
  }
}

void tMicTuningFrame::LayoutTop()
{
  // The compact form (a window too low for the design) takes smaller titles.
  SetPointSize(Label_Title, fCompact ? 30 : 40);
  SetPointSize(Label_AskForAction, fCompact ? 22 : 30);
  int y = 0;
  for (QWidget* part :
       std::initializer_list<QWidget*>{Label_Title, Label_SubTitle, Label_AskForAction, Layout_ClapLamps}) {
    int height = 45;
    if (part == Label_Title || part == Label_AskForAction)
      height = fCompact ? 56 : 80;
    else if (part == Label_SubTitle)
      height = fCompact ? 56 : 64;
    // The subtitle's lines keep clear of the panel's edges; the request leaves the check mark its
    // room.
    const int inset = part == Label_SubTitle ? 24 : part == Label_AskForAction ? cCheckMarkRoom : 0;
    part->setGeometry(inset, y, cPanelWidth - 2 * inset, height);
    if (!part->isHidden())
      y += height;
  }
  Label_Skip->setGeometry(cPanelWidth - 170, 8, 150, 30);
  // The check mark stands beside the request, in the part of its row above the page.
  Label_CheckMark->setGeometry(cPanelWidth - cCheckMarkRoom, Label_AskForAction->y(),
                               cCheckMarkRoom - cCheckMarkRightGap, Label_AskForAction->height() - 16);
}

int tMicTuningFrame::Page1Top() const
{
  // Page 1 starts 16 above the bottom of the request (pitch) or of the lamps (claps).
  const QWidget* above = fIsPercussiveMode ? Layout_ClapLamps : Label_AskForAction;
  return above->y() + above->height() - 16;
}

void tMicTuningFrame::FitPanel()
{
  const int design2 = fPage2MinHeight + (fIsPercussiveMode ? 40 : 0);
  fCompact = false;
  LayoutTop();
  int page1 = Page1Top();
  // The panel stands a little above the host's lower edge, so that its own edge shows, and keeps
  // clear of the host's upper edge.
  const int room = fHostHeight - cBottomGap - cTopGap;
  if (fHostHeight > 0 && page1 + design2 > room) {
    fCompact = true;
    LayoutTop();
    page1 = Page1Top();
  }
  const int page2 = fCompact ? std::clamp(room - page1, cPage2LeastHeight, design2) : design2;
  Layout_Page1->move(0, page1);
  // Page 2 replaces page 1 in the same place.
  Layout_Page2->setGeometry(0, page1, cPanelWidth, page2);
  LayoutPage2(page2);
  fFullSizeHeight = page1 + page2;
}

void tMicTuningFrame::LayoutPage2(int aHeight)
{
  Rectangle_Peak->setGeometry(20, cPeakY, 150, aHeight - cPeakY - 4);
  const int meter = Rectangle_Peak->height() - 10;
  LedMeter->setGeometry(0, 5, 20, meter);
  // The ideal band (levels 24 to 34 of 40) between three white lines.
  const auto levelY = [meter](int aLevel) { return 5 + meter - int(std::lround(aLevel * meter / 40.0)); };
  // The band's marks beside the meter, then a gap before the level texts.
  constexpr int cMarkLeft = 24;
  constexpr int cMarkWidth = 8;
  constexpr int cTextLeft = cMarkLeft + cMarkWidth + 8;
  const int textWidth = Rectangle_Peak->width() - cTextLeft;
  Label_TooHigh->setGeometry(cTextLeft, levelY(40), textWidth, levelY(34) - levelY(40));
  Label_IdealVolume->setGeometry(cTextLeft, levelY(34), textWidth, levelY(24) - levelY(34));
  Label_TooLow->setGeometry(cTextLeft, levelY(24), textWidth, levelY(0) - levelY(24));
  const int levels[] = {34, 29, 24};
  for (size_t i = 0; i < fLevelLines.size(); ++i)
    fLevelLines[i]->setGeometry(cMarkLeft, levelY(levels[i]), cMarkWidth, 1);
  const int frequencyY = std::min(285, aHeight - 34);
  Label_PitchTone->setGeometry(180, frequencyY - 175, 270, 170);
  Label_PitchFreq->setGeometry(180, frequencyY, 270, 30);
  // Page 2 reaches up behind the clap lamps' row: the instructions start below the lamps.
  const int stepsY = cStepsY + (fIsPercussiveMode ? 4 : 0);
  Label_Steps->setGeometry(470, stepsY, 322, aHeight - stepsY - 4);
  FitStepsFont();
}

void tMicTuningFrame::PreparePitchMode()
{
  FitPanel();
  UpdateStepsText();
  UpdateSubTitle();
  Label_AskForAction->setText(gProgStr.Lines(5608));
  if (gAudioInput)
    gAudioInput->fOnPitchData = [this](tSender aSender, const tArrayOfPitchData& aPitchList) {
      PitchDataReceived(aSender, aPitchList);
    };
  fStablePitchDetector = std::make_unique<tStablePitchDetect>(50, -1);
  fLastPitchShowedTimestamp = 0;
  StartAudio(tAudioProcessingType::aptPitchRealTime);
}

void tMicTuningFrame::PrepareClapMode()
{
  FitPanel();
  UpdateStepsText();
  UpdateSubTitle();
  Label_AskForAction->setText(OSFormat(gProgStr.Lines(5609), {4}));
  fClapTimeStamps.Clear();
  if (gAudioInput)
    TrackBar_ClapSensitivity->setValue(gAudioInput->RhythmDetect->ClapSensitivity());
  SelectClapLamp(-1);
  if (gAudioInput)
    gAudioInput->RhythmDetect->fOnClapDetected2 = [this](tSender aSender, int32_t aTime) {
      ClapDetected(aSender, aTime);
    };
  StartAudio(tAudioProcessingType::aptClaps);
}

void tMicTuningFrame::StartAudio(tAudioProcessingType aProcessingType)
{
  // Without any input device the panel itself says so (its subtitle) and listens once one comes
  // (ListenIfIdle): asking the input to start would only repeat that in a message over the panel.
  if (!gAudioInput || NoInputDevice())
    return;
  gAudioInput->StartAudioCheckPermission(aProcessingType, [this](tSender aSender, tAudioInputPermission aState) {
    PermissionStateChanged(aSender, aState);
  });
}

void tMicTuningFrame::PermissionStateChanged(tSender, tAudioInputPermission aState)
{
  if (aState == fMicPermissionState)
    return;
  fMicPermissionState = aState;
  UpdateSubTitle();
}

QString tMicTuningFrame::GetPermissionText() const
{
  if (fMicPermissionState == tAudioInputPermission::aipNotSupported ||
      fMicPermissionState == tAudioInputPermission::aipGranted)
    return {};
  return tAudioInputApi::GetNoMicPermissionStr(fConfigMode == tMicWizardConfigMode::mcmPreferences) + cCrLf + cCrLf;
}

bool tMicTuningFrame::NoInputDevice() const
{
  return gAudioInput != nullptr && ComboBox_DeviceList->count() == 0;
}

void tMicTuningFrame::UpdateSubTitle()
{
  QString text = GetPermissionText();
  // No microphone at all comes first: no permission helps then.
  if (NoInputDevice())
    text = gProgStr.Lines(227) + u' ' + gProgStr.Lines(228);
  else if (text.isEmpty() && fConfigMode != tMicWizardConfigMode::mcmPreferences)
    // What the check does; what to do for it the request below says.
    text = gProgStr.Lines(fIsPercussiveMode ? 5615 : 5613);
  Label_SubTitle->setText(text);
}

void tMicTuningFrame::UpdateStepsText()
{
  // One step a line, the same room between every two of them.
  const QString& b = cCrLf;
  QString text;
  if (fIsPercussiveMode)
    text = gProgStr.Lines(5636) + b + gProgStr.Lines(5638) + b + gProgStr.Lines(5639) + b + gProgStr.Lines(5642) +
           u' ' + gProgStr.Lines(5641) + b + gProgStr.Lines(5644) + b + gProgStr.Lines(5645);
  else
    text = gProgStr.Lines(5636) + b + gProgStr.Lines(5637) + b + gProgStr.Lines(5639) + b + gProgStr.Lines(5640) +
           u' ' + gProgStr.Lines(5641);
  Label_Steps->setText(text);
  FitStepsFont();
}

void tMicTuningFrame::FitStepsFont()
{
  const QString text = Label_Steps->text();
  QFont font = Label_Steps->font();
  int size = text.size() <= cLongStepsText ? fStepsDesignFontSize : fStepsDesignFontSize - 2;
  font.setPointSize(size);
  // Smaller still while the wrapped lines would run out of their box (a low window).
  QString lines = text;
  lines.replace(cCrLf, QStringLiteral("\n"));
  const QRect box(0, 0, Label_Steps->width(), 1 << 20);
  while (size > cStepsLeastFontSize &&
         QFontMetrics(font, Label_Steps).boundingRect(box, Qt::TextWordWrap, lines).height() > Label_Steps->height()) {
    font.setPointSize(--size);
  }
  Label_Steps->setFont(font);
}

// ---------------------------------------------------------------------------------------------
// Pages

bool tMicTuningFrame::IsShowingPage2() const
{
  return !Layout_Page2->isHidden();
}

void tMicTuningFrame::SetPanelHeight(int aHeight)
{
  Rectangle_Main->resize(cPanelWidth, aHeight);
}

void tMicTuningFrame::ShowPage(bool aPage2)
{
  if (!aPage2)
    SetPanelHeight(Layout_Page1->y() + Layout_Page1->height());
  Layout_Page1->setVisible(!aPage2);
  Layout_Page2->setVisible(aPage2);
  // The way out shows on both pages: page 1 may wait for a tone that never comes.
  Label_Skip->setVisible(true);
  Label_PitchTone->setVisible(!fIsPercussiveMode);
  Label_PitchFreq->setVisible(!fIsPercussiveMode);
  Rectangle_ClapSensitivity->setVisible(fIsPercussiveMode);
  UpdateStepsText();
  UpdateSubTitle();
  ShowSuccess(false);
}

void tMicTuningFrame::ExpandToPage2(bool aPage2, bool aAnimated)
{
  if (!aPage2) {
    ShowPage(false);
    return;
  }
  if (!aAnimated) {
    SetPanelHeight(fFullSizeHeight);
    ShowPage(true);
    return;
  }
  // The panel first sinks until only the top of the instructions would show, then rises at full
  // height with its bottom where it was (its top never above the host's).
  const int bottom = Rectangle_Main->y() + Rectangle_Main->height();
  fAnimationTag = 1;
  FloatAnimation_Position->setStartValue(Rectangle_Main->y());
  FloatAnimation_Position->setEndValue(bottom - cStepsY);
  fPanelTargetY = std::max(0, bottom - fFullSizeHeight);
  StartPositionAnimation();
}

void tMicTuningFrame::StartPositionAnimation()
{
  if (gAnimationsEnabled) {
    FloatAnimation_Position->start();
    return;
  }
  Rectangle_Main->move(Rectangle_Main->x(), FloatAnimation_Position->endValue().toInt());
  FloatAnimation_PositionFinish();
}

bool tMicTuningFrame::IsMoving() const
{
  return fAnimationTag != 0 || fSecondLegDue || FloatAnimation_Position->state() == QAbstractAnimation::Running;
}

void tMicTuningFrame::FloatAnimation_PositionFinish()
{
  if (fAnimationTag != 1) {
    // The second leg ended where the host was when it began: a host resized meanwhile (which the
    // panel does not follow while it moves) places it now.
    if (QWidget* host = Rectangle_Main->parentWidget(); host && host != this)
      ParentPositionChanged(QRectF(QPointF(0, 0), QSizeF(host->size())));
    return;
  }
  fAnimationTag = 0;
  ShowPage(true);
  FloatAnimation_Position->setStartValue(Rectangle_Main->y());
  FloatAnimation_Position->setEndValue(fPanelTargetY);
  SetPanelHeight(fFullSizeHeight);
  if (!gAnimationsEnabled) {
    Rectangle_Main->move(Rectangle_Main->x(), fPanelTargetY);
    return;
  }
  QPointer<tMicTuningFrame> self(this);
  const int serial = fShowSerial;
  fSecondLegDue = true;
  tDelayProcThread::Create(10, [self, serial] {
    if (self && self->fShowSerial == serial) {
      self->fSecondLegDue = false;
      self->FloatAnimation_Position->start();
    }
  });
}

void tMicTuningFrame::ParentPositionChanged(const QRectF& aParentBounds)
{
  // Another height of the host (a resized window) fits the panel anew, unless a page change is
  // moving it.
  const int height = int(std::trunc(aParentBounds.height()));
  if (height != fHostHeight && fAnimationTag == 0 && FloatAnimation_Position->state() != QAbstractAnimation::Running) {
    fHostHeight = height;
    FitPanel();
    SetPanelHeight(IsShowingPage2() ? fFullSizeHeight : Layout_Page1->y() + Layout_Page1->height());
  }
  // Centred, a small gap above the bottom edge; never above or left of the host's area.
  Rectangle_Main->move(std::max(0, int(std::trunc((aParentBounds.width() - Rectangle_Main->width()) * 0.5))),
                       std::max(0, int(std::trunc(aParentBounds.height() - Rectangle_Main->height() - cBottomGap))));
}

// ---------------------------------------------------------------------------------------------
// Devices and level

void tMicTuningFrame::FillDeviceList()
{
  const bool updating = fIsUpdating;
  fIsUpdating = true;
  ComboBox_DeviceList->clear();
  if (gAudioInput) {
    QStringList devices;
    gAudioInput->ListDevices(devices);
    ComboBox_DeviceList->addItems(devices);
    ComboBox_DeviceList->setCurrentIndex(int(devices.indexOf(gAudioInput->DeviceName())));
  }
  fIsUpdating = updating;
}

void tMicTuningFrame::DevicesChanged(tSender)
{
  fIsUpdating = true;
  try {
    FillDeviceList();
  } catch (...) {
    fIsUpdating = false;
    throw;
  }
  fIsUpdating = false;
  UpdateSubTitle();
  ListenIfIdle();
}

void tMicTuningFrame::ComboBox_DeviceListChange()
{
  if (fIsUpdating || !gAudioInput || ComboBox_DeviceList->currentIndex() < 0)
    return;
  gAudioInput->SetUserChosenDeviceName(ComboBox_DeviceList->currentText());
  if (gClientSettings)
    gClientSettings->AudioInputDeviceName = gAudioInput->UserChosenDeviceName();
  ListenIfIdle();
}

void tMicTuningFrame::ListenIfIdle()
{
  // An open check whose microphone did not start (none was there) listens once there is one.
  if (!gAudioInput || !fEventsBound || fClosedSerial == fShowSerial || NoInputDevice() || gAudioInput->IsRecording())
    return;
  StartAudio(fIsPercussiveMode ? tAudioProcessingType::aptClaps : tAudioProcessingType::aptPitchRealTime);
}

void tMicTuningFrame::TrackBar_ClapSensitivityChange()
{
  if (fIsUpdating || !gAudioInput)
    return;
  gAudioInput->RhythmDetect->SetClapSensitivity(TrackBar_ClapSensitivity->value());
}

int tMicTuningFrame::LevelOfPeak(int aPeakValueDB)
{
  const double db = aPeakValueDB;
  // Halves round to the even neighbour.
  const long level = db < -48 ? 2 - std::lrint((-48 - db) / 6) : std::lrint(db * 0.76 + 38.48);
  return int(std::clamp<long>(level, 0, 40));
}

void tMicTuningFrame::PeakMeterChanged(tSender aSender, int aPeakValueDB)
{
  SetLevel(LevelOfPeak(aPeakValueDB));
  if (!fIsPercussiveMode)
    CtrlMicrophone->DoPeakValueChanged(aSender, aPeakValueDB);
}

void tMicTuningFrame::SetLevel(int aValue)
{
  LedMeter->SetValue(std::clamp(aValue, 0, 40));
}

// ---------------------------------------------------------------------------------------------
// Pitch and claps

void tMicTuningFrame::PitchDataReceived(tSender, const tArrayOfPitchData& aPitchList)
{
  if (!fStablePitchDetector)
    return;
  fStablePitchDetector->AddPitchData(aPitchList);
  const bool stable = fStablePitchDetector->IsStablePitch();
  ShowSuccess(stable);
  if (stable && fConfigMode == tMicWizardConfigMode::mcmLessonIntro) {
    if (KorKernel != nullptr)
      KorKernel->SetMicWizShownWithSuccessPitch(true);
    Close(true);
    return;
  }
  if (aPitchList.empty())
    return;
  const int timestamp = aPitchList.back().Timestamp;
  if (timestamp - fLastPitchShowedTimestamp <= 50 || Label_PitchTone->isHidden())
    return;
  fLastPitchShowedTimestamp = timestamp;
  const float frequency = fStablePitchDetector->GetImmediatePitch();
  if (frequency > 10 && gAudioInput) {
    int32_t cents = 0;
    const int tone = gAudioInput->PitchDetect->FreqToMidi(frequency, cents);
    Label_PitchTone->setText(AccidentalSignsForDisplay(gTonesNaming().GetStdToneNameWoctave(tone, true)));
    Label_PitchFreq->setText(OSFormat(gProgStr.Lines(5626), {OSFormat(QStringLiteral("%.1f"), {frequency})}));
  } else {
    Label_PitchTone->clear();
    Label_PitchFreq->clear();
  }
}

void tMicTuningFrame::ClapDetected(tSender aSender, int aTimeStamp)
{
  CtrlMicrophone->DoClapDetected(aSender);
  SelectClapLamp(fCurrentClapLamp >= 3 ? 0 : fCurrentClapLamp + 1);
  fClapTimeStamps.Add(aTimeStamp);
  if (fClapTimeStamps.Count() < 4)
    return;
  const bool ok = CheckClapTimeStamps();
  ShowSuccess(ok);
  if (ok) {
    if (KorKernel != nullptr)
      KorKernel->SetMicWizShownWithSuccessRhythm(true);
    Close(true);
  }
}

bool tMicTuningFrame::CheckClapTimeStamps()
{
  const int count = fClapTimeStamps.Count();
  if (count < 3)
    kvWarnInternal(OSFormat(QStringLiteral("tMicTuningFrame.CheckClapTimeStamps: Count:%d"), {count}));
  if (count < 2)
    return false;
  const int mean = (fClapTimeStamps.Last() - fClapTimeStamps.First()) / (count - 1);
  if (mean < 400 || mean > 1000)
    return false;
  for (int i = 1; i < count; ++i) {
    const auto ratio = float(double(fClapTimeStamps[i] - fClapTimeStamps[i - 1]) / mean);
    if (double(ratio) > 1.1 || double(ratio) < 0.9)
      return false;
  }
  return true;
}

void tMicTuningFrame::SelectClapLamp(int aIndex)
{
  if (fCurrentClapLamp >= 0 && fCurrentClapLamp <= 3)
    Rectangle_Clap[size_t(fCurrentClapLamp)]->SetColors(cUnlitStroke, cUnlitFill);
  fCurrentClapLamp = aIndex;
  if (aIndex >= 0 && aIndex <= 3)
    Rectangle_Clap[size_t(aIndex)]->SetColors(cLitStroke, cLitFill);
}

void tMicTuningFrame::ShowSuccess(bool aSuccess)
{
  Label_CheckMark->setVisible(aSuccess);
  const tAlphaColor color = aSuccess ? cSuccessColor : 0xFFFFFFFF;
  SetLabelColor(Label_AskForAction, color);
  SetLabelColor(Label_PitchTone, color);
}

// ---------------------------------------------------------------------------------------------
// Closing

void tMicTuningFrame::Label_SkipClick()
{
  Close(false);
}

void tMicTuningFrame::Button_HelpClick()
{
  ExpandToPage2(true, true);
}

void tMicTuningFrame::Close(bool aDelayed)
{
  // One close per show: a second (a clap success racing Skip) would repeat the delayed part.
  if (fClosedSerial == fShowSerial)
    return;
  fClosedSerial = fShowSerial;
  if (gAudioInput && gAudioInput->IsRecording())
    gAudioInput->Stop();
  if (fIsPercussiveMode && gUserSettings && gAudioInput)
    gUserSettings->D.Wave.RhythmSensitiv = uint8_t(gAudioInput->RhythmDetect->ClapSensitivity());
  QPointer<tMicTuningFrame> self(this);
  const int serial = fShowSerial;
  tDelayProcThread::Create(aDelayed ? cCloseDelaySuccessMs : cCloseDelaySkipMs, [self, serial] {
    if (self)
      self->CloseDelayed(serial);
  });
  ShowWindowAction(false);
}

void tMicTuningFrame::UnbindAudioEvents()
{
  if (!fEventsBound)
    return;
  fEventsBound = false;
  if (!gAudioInput)
    return;
  gAudioInput->fOnPitchData = nullptr;
  gAudioInput->fOnPeakMeter2 = nullptr;
  gAudioInput->fOnDevicesChanged = nullptr;
  gAudioInput->RhythmDetect->fOnClapDetected2 = nullptr;
}

void tMicTuningFrame::CloseDelayed(int aShowSerial)
{
  // A show within the delay owns the events, the detector and the exercise now.
  if (aShowSerial != fShowSerial)
    return;
  UnbindAudioEvents();
  fStablePitchDetector.reset();
  if (iMainWindowServices* services = MainWindowServicesOrWarn(QStringLiteral("tMicTuningFrame.Close")))
    services->HideMicTuningWizard();
  tExerciseList* exercises = KernelExercises();
  if (fSetActiveWhenClosed && exercises != nullptr && exercises->SelectedState() == tExerciseState::esSelectedPaused) {
    exercises->SetSelectedState(tExerciseState::esSelectedActive);
    return;
  }
  if (fConfigMode == tMicWizardConfigMode::mcmPreferences)
    tGUINotify::NotifyAll(tGUINotifyEventType::gnyRecordingStateChanged);
}
