#pragma once
// The microphone and clap calibration wizard: a panel the main window places in its pop-up layer
// before a microphone exercise, from the main menu or from the preferences. In pitch mode the
// user sings a steady tone (level meter, tone name and frequency, a check mark once the pitch is
// stable); in clap mode the user claps four times at an even pace (four lamps, a check mark when
// the claps keep a tempo of 400 to 1000 ms). Page 1 is compact, page 2 the full panel with the
// device choice, the level marks and the numbered instructions.
//
// One panel exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests). It is never shown itself: Rectangle_Main is moved into the host's pop-up layer.
//
// Closing stops the microphone and reports the panel hidden at once; 50 ms (Skip) or 650 ms (a
// success, so that the check mark stays in view) later the audio events are unbound, the main
// window re-places its pop-up layer and a paused exercise resumes. That delayed part belongs to
// the show that closed: when the panel is shown again within the delay it does nothing, so the
// new show keeps its microphone events and its exercise stays paused.
//
// Main thread only.

#include "foundation/uBaseUtils.h"
#include "foundation/uBasicDef.h"
#include "kernel/uKorKernel.h"
#include "sound/uAudioInput.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QPushButton;
class QSlider;
class QVariantAnimation;
class tCtrlLedMeter;
class tCtrlMicrophone;
class tStablePitchDetect;

// A label that reports clicks (the Skip link).
class tClickLabel : public QLabel
{
  Q_OBJECT
public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

protected:
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
};

// One clap lamp: a rounded square with a stroke and a fill colour.
class tClapLamp : public QWidget
{
  Q_OBJECT
public:
  using QWidget::QWidget;
  void SetColors(tAlphaColor aStroke, tAlphaColor aFill);
  tAlphaColor Stroke() const { return fStroke; }
  tAlphaColor Fill() const { return fFill; }

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  tAlphaColor fStroke = 0xFF071730;
  tAlphaColor fFill = 0xFF536682;
};

class tMicTuningFrame : public QWidget
{
  Q_OBJECT
public:
  // Lamp colours (stroke, fill).
  static constexpr tAlphaColor cLitStroke = 0xFF8D5500;
  static constexpr tAlphaColor cLitFill = 0xFFFF9E0E;
  static constexpr tAlphaColor cUnlitStroke = 0xFF071730;
  static constexpr tAlphaColor cUnlitFill = 0xFF536682;
  static constexpr tAlphaColor cSuccessColor = 0xFF00FF00;
  static constexpr int cPage2DesignHeight = 384;
  static constexpr int cCloseDelaySuccessMs = 650;
  static constexpr int cCloseDelaySkipMs = 50;

  // Makes the panel on the first call and shows it in aParent.
  static tMicTuningFrame* CreateShow(QWidget* aParent, bool aPercussive, bool aSetActiveWhenClosed,
                                     tMicWizardConfigMode aConfigMode, tShowWindowAction aShowWindowAction);
  // nullptr before the first CreateShow.
  static tMicTuningFrame* Instance();
  static void FreeInstance();
  // Off: the page animation jumps to its end at once (tests).
  static void SetAnimationsEnabled(bool aValue);

  // Centres the panel horizontally on the bottom edge of the host's area.
  void ParentPositionChanged(const QRectF& aParentBounds);
  // The veil under the panel in the host (nullptr before a show): it fades the host's layer to
  // its own colour round the panel, so that nothing behind the layer shows cut by the panel's edge.
  QWidget* Backdrop() const { return fBackdrop; }
  // Ends the wizard; the rest of the close follows 650 ms (aDelayed) or 50 ms later.
  void Close(bool aDelayed);

  // ---- The steps, public for the tests ----
  void PeakMeterChanged(tSender aSender, int aPeakValueDB);
  // The meter's level of a peak in dB (0..40).
  static int LevelOfPeak(int aPeakValueDB);
  void PitchDataReceived(tSender aSender, const tArrayOfPitchData& aPitchList);
  void ClapDetected(tSender aSender, int aTimeStamp);
  // True when the stored claps keep an even tempo between 400 and 1000 ms.
  bool CheckClapTimeStamps();
  void Label_SkipClick();
  void Button_HelpClick();
  void TrackBar_ClapSensitivityChange();
  void ComboBox_DeviceListChange();
  void PermissionStateChanged(tSender aSender, tAudioInputPermission aState);

  bool IsPercussiveMode() const { return fIsPercussiveMode; }
  tMicWizardConfigMode ConfigMode() const { return fConfigMode; }
  int CurrentClapLamp() const { return fCurrentClapLamp; }
  int FullSizeHeight() const { return fFullSizeHeight; }
  bool IsCompact() const { return fCompact; }
  bool IsShowingPage2() const;
  // Whether the panel is on its way between the pages (either leg, or the pause between them).
  bool IsMoving() const;

  QFrame* Rectangle_Main = nullptr;
  QLabel* Label_Title = nullptr;
  QLabel* Label_SubTitle = nullptr;
  QLabel* Label_AskForAction = nullptr;
  QLabel* Label_CheckMark = nullptr;
  tClickLabel* Label_Skip = nullptr;
  QWidget* Layout_ClapLamps = nullptr;
  std::array<tClapLamp*, 4> Rectangle_Clap{};
  QWidget* Layout_Page1 = nullptr;
  tCtrlMicrophone* CtrlMicrophone = nullptr;
  QLabel* Label_Help = nullptr;
  QPushButton* Button_Help = nullptr;
  QLabel* Label_Headset = nullptr;
  QLabel* Image_Headset = nullptr;
  QWidget* Layout_Page2 = nullptr;
  QFrame* Rectangle_Device = nullptr;
  QLabel* Label_Device = nullptr;
  QComboBox* ComboBox_DeviceList = nullptr;
  QPushButton* Button_OSAudioSettings = nullptr;
  QFrame* Rectangle_Peak = nullptr;
  tCtrlLedMeter* LedMeter = nullptr;
  QLabel* Label_TooHigh = nullptr;
  QLabel* Label_IdealVolume = nullptr;
  QLabel* Label_TooLow = nullptr;
  QLabel* Label_PitchTone = nullptr;
  QLabel* Label_PitchFreq = nullptr;
  QLabel* Label_Steps = nullptr;
  QFrame* Rectangle_ClapSensitivity = nullptr;
  QLabel* Label_ClapSensitivity = nullptr;
  QLabel* Label_ClapSensLow = nullptr;
  QSlider* TrackBar_ClapSensitivity = nullptr;
  QLabel* Label_ClapSensHi = nullptr;
  QVariantAnimation* FloatAnimation_Position = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tMicTuningFrame();
  ~tMicTuningFrame() override;

  void ShowWizard(QWidget* aParent, bool aPercussive, bool aSetActiveWhenClosed, tMicWizardConfigMode aConfigMode,
                  tShowWindowAction aShowWindowAction);
  void ShowWindowAction(bool aShow);
  void PreparePitchMode();
  void PrepareClapMode();
  void StartAudio(tAudioProcessingType aProcessingType);
  QString GetPermissionText() const;
  void UpdateSubTitle();
  void UpdateStepsText();
  void ShowPage(bool aPage2);
  void ExpandToPage2(bool aPage2, bool aAnimated);
  void FloatAnimation_PositionFinish();
  void StartPositionAnimation();
  void FillDeviceList();
  void DevicesChanged(tSender aSender);
  void SetLevel(int aValue);
  void SelectClapLamp(int aIndex);
  void ShowSuccess(bool aSuccess);
  void CloseDelayed(int aShowSerial);
  void UnbindAudioEvents();
  // Lays the top-aligned parts out from the top (hidden ones take no room).
  void LayoutTop();
  int Page1Top() const;
  // Page 1's three columns (the way to help, the microphone, the headphone hint) centred on one
  // line across the page.
  void LayoutPage1();
  // The veil in aParent under the panel, made when the panel moved into another host.
  void PlaceBackdrop(QWidget* aParent);
  // The design layout, or the compact one when the host is too low for it: smaller titles and a
  // shorter page 2, so that the whole panel lies inside the host.
  void FitPanel();
  // Page 2's parts for its height: the level meter, the tone and the instructions.
  void LayoutPage2(int aHeight);
  // The instructions' font: the design size (two points less for a long text), smaller still
  // while the text would not fit its box.
  void FitStepsFont();
  // True when the audio input lists no device at all.
  bool NoInputDevice() const;
  // Starts listening when a device came (or was chosen) while the check waited without one.
  void ListenIfIdle();
  void SetPanelHeight(int aHeight);
  void LanguageChanged(tSender aSender);

  tShowWindowAction fShowWindowAction;
  bool fIsUpdating = false;
  bool fIsPercussiveMode = false;
  bool fSetActiveWhenClosed = false;
  int fPage2MinHeight = cPage2DesignHeight;
  tAudioInputPermission fMicPermissionState = tAudioInputPermission::aipDidNotAskYet;
  tMicWizardConfigMode fConfigMode = tMicWizardConfigMode::mcmLessonIntro;
  std::unique_ptr<tStablePitchDetect> fStablePitchDetector;
  int fLastPitchShowedTimestamp = 0;
  int fFullSizeHeight = 0;
  // The host's height (0 while unknown) and whether the panel takes its compact form.
  int fHostHeight = 0;
  bool fCompact = false;
  std::array<QFrame*, 3> fLevelLines{};
  int fCurrentClapLamp = 0;
  tCircularBuffer<int32_t> fClapTimeStamps{4};
  int fStepsDesignFontSize = 15;
  // The animation's leg (1: the first) and the panel's final y.
  int fAnimationTag = 0;
  int fPanelTargetY = 0;
  // The second leg is due to start.
  bool fSecondLegDue = false;
  // Each show has its own number; a close acts once, for its own show.
  int fShowSerial = 0;
  int fClosedSerial = -1;
  bool fEventsBound = false;
  QPointer<QFrame> fMainGuard;
  QPointer<QWidget> fBackdrop;
};
