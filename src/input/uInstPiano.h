#pragma once
// The on-screen piano keyboard.
//
// The keyboard lays out as many white keys as its width holds (8 to 52 of the artwork's key
// width) and picks the visible range so that it covers the exercise's tone range. Pointer moves
// become hover tones, presses become events for the manager (as every limited instrument), and
// the manager's score is shown on the keys: answer tones, pressed keys, the dragged tone, the
// tonic, the first tone, scale degrees and the names of the C keys. Above the keys sit two
// selectors drawn from the artwork: the octave shift and the MIDI program of the piano's sound
// profile.

#include "controls/uHelpHints.h"
#include "input/uInstBase.h"
#include "sound/uSoundLists.h"

#include <QPoint>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <vector>

class QMenu;
class QAction;
class tProfile;
class tVoiceEdit;

enum class tPianoOption : uint8_t { poShowKeyHole, poShowToneName };
KV_ENUM_LAST(tPianoOption, poShowToneName)
using tPianoOptions = tSet<tPianoOption>;

class tInstPiano : public tInstLimited, public iMultiHelpTopic
{
public:
  explicit tInstPiano(QWidget* aParent = nullptr);
  ~tInstPiano() override;

  tPianoOptions Options() const { return fOptions; }
  // A different value re-lays the keyboard out and repaints.
  void SetOptions(tPianoOptions aValue);
  int WhiteKeyCount() const { return fWhiteKeyCount; }
  int BlackKeyCount() const { return fBlackKeyCount; }
  int SelectorIndex() const { return fMidiInstrumentId; }
  void SetSelectorIndex(int aValue) { fMidiInstrumentId = aValue; }
  int PopUpMenuIndex() const { return fPopUpMenuIndex; }
  tProfile* Profile() const { return fProfile; }
  // Clears the hover tone, stores the profile (not owned) and lists its instruments; a null
  // profile keeps the list and the selection.
  void SetProfile(tProfile* aProfile);
  const tStringObjectList& InstrumentNames() const { return fInstrumentNames; }

  // ---- layout figures ----
  int TopKey() const { return fTopKey; }
  int BottomKey() const { return fBottomKey; }
  int DefaultTopKey() const { return fDefaultTopKey; }
  int ScaledWhiteKeyWidth() const { return fScaledWhiteKeyWidth; }
  int ScaledWhiteKeyHeight() const { return fScaledWhiteKeyHeight; }
  int ScaledBlackKeyWidth() const { return fScaledBlackKeyWidth; }
  int ScaledBlackKeyHeight() const { return fScaledBlackKeyHeight; }
  QPoint TopLeftKeyPoint() const { return fTopLeftKeyPoint; }
  const std::vector<std::unique_ptr<tRectObject>>& WhiteKeys() const { return fWhiteKeys; }
  const std::vector<std::unique_ptr<tRectObject>>& BlackKeys() const { return fBlackKeys; }
  // The shift of the visible keys in whole octaves, as the octave display shows it.
  QString OctaveDisplayText() const;
  QRectF OctaveMinusRect() const { return fOctaveMinusRect; }
  QRectF OctavePlusRect() const { return fOctavePlusRect; }
  QRectF OctaveDisplayRect() const { return fOctaveDisplayRect; }
  QRectF MidiInstMinusRect() const { return fMidiInstMinusRect; }
  QRectF MidiInstPlusRect() const { return fMidiInstPlusRect; }
  QRectF MidiInstDisplayRect() const { return fMidiInstDisplayRect; }
  tPianoImageType ButtonDown() const { return fButtonDown; }

  // The width rounded to whole keys (8 to 52) plus the frame sides.
  double GetTruncWidth(double aWidth) const;
  // The tone under a point; -1 outside the keys. Black keys win where they overlap.
  int ToneAtPoint(double aX, double aY) const;
  // The key rectangle of a tone from the layout; with aBetweenBlackKeys a white key loses the
  // parts its black neighbours cover. False (aRect untouched) for a tone not on the keyboard.
  bool RectByMidiTone(int aTone, tRect& aRect, bool aBetweenBlackKeys) const;
  tRectObject* KeyByMidiTone(int aTone) const;
  bool SelectorAtPoint(QPointF aPoint, tPianoImageType& aPart) const;
  // The text shown for an instrument entry: from two characters after the first "-", the
  // maker's name removed.
  static QString InstrumentDisplayText(const QString& aEntry);

  // ---- the instrument popup ----
  QMenu* PopupInstrumentNames() const { return fPopupInstrumentNames; }
  void FillInstrumentPopup();
  void PopupItemClick(QAction* aSender);
  void SelectInstrument(int aIndex);
  void SyncInstrumentIndex();

  // ---- virtual operations ----
  virtual bool IsBlackKey(int aTone) const;
  void Resized() override;
  void SetFrames(tImagesFrame* aValue) override;
  void FramesChanged(int aKind) override;
  void PaintClient(QPainter& aCanvas, const QRectF& aClientRect) override;
  double GetMaximumHeight() const override;
  double GetMaximumWidth() const override;
  double GetMinimumHeight() const override;
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue) override;
  int GetLowestTone() const override { return fBottomKey; }
  int GetHighestTone() const override { return fTopKey; }
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;
  // Rounded down to a multiple of 6, then clamped to the minimum and maximum height.
  double GetPreferredHeight(double aRequestedHeight) const override;
  void InvalidatePrevTone() override;
  void SetBounds(double aLeft, double aTop, double aWidth, double aHeight) override;
  // Sets the width (the height kept) through GetTruncWidth.
  void SetWidth(double aWidth);

  tHelpTopicDataArray GetHelpTopics() override;

  // The layout steps (public for the screen's tests of a given width and range).
  void CalculateKeys(int aKeyAreaWidth, int aHighLimit, int aLowLimit);
  void EnsureKeys();
  void CalculateDisplays();
  int GetRangeLowLimit() const;
  int GetRangeHighLimit() const;

protected:
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) override;
  void DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint) override;
  void FramesDestroyed() override;

private:
  void DoMouseMove(QPointF aPoint);
  void InvalidateTone(int aTone);
  void PaintKeys(QPainter& aCanvas, bool aWhite, const std::vector<bool>& aPressed);
  void PaintHover(QPainter& aCanvas, int aTone);
  void PaintTones(QPainter& aCanvas, tVoiceBase* aVoice);
  void PaintFirstTone(QPainter& aCanvas, const tVoiceEdit* aEditVoice);
  void PaintScaleDegrees(QPainter& aCanvas);
  void PaintInstrumentSelector(QPainter& aCanvas);
  void PaintOctaveSelector(QPainter& aCanvas);
  void LayOut();

  QPointer<tImagesPiano> fPianoFrames;
  int fWhiteKeyCount = 0;
  int fBlackKeyCount = 0;
  std::vector<std::unique_ptr<tRectObject>> fWhiteKeys;
  std::vector<std::unique_ptr<tRectObject>> fBlackKeys;
  int fScaledWhiteKeyHeight = 0;
  int fScaledWhiteKeyWidth = 0;
  int fScaledBlackKeyHeight = 0;
  int fScaledBlackKeyWidth = 0;
  float fKeyWidthScaling = 1.0F;
  QPoint fTopLeftKeyPoint;
  int fDefaultTopKey = 72;
  int fTopKey = 72;
  int fBottomKey = 60;
  tPianoOptions fOptions{tPianoOption::poShowKeyHole, tPianoOption::poShowToneName};
  QRectF fOctaveMinusRect;
  QRectF fOctavePlusRect;
  QRectF fOctaveDisplayRect;
  QRectF fMidiInstMinusRect;
  QRectF fMidiInstDisplayRect;
  QRectF fMidiInstPlusRect;
  tPianoImageType fButtonDown = tPianoImageType::pitNone;
  int fMidiInstrumentId = -1;
  int fPopUpMenuIndex = -1;
  QMenu* fPopupInstrumentNames = nullptr;
  tStringObjectList fInstrumentNames;
  tProfile* fProfile = nullptr;
};
