#pragma once
// The on-screen fretboard.
//
// The strings of a string-instrument sound profile are drawn as rows across frets spaced by the
// equal-tempered rule (right- or left-handed). Pointing at a string and fret gives the hover
// tone, presses become events for the manager (as every limited instrument) and every tone the
// fretboard posts carries the string it was played on. The answer voice's tones are shown where
// they are played; a tone without a string gets one first (CalculateOnString). The fretboard
// also shows the tonic, the first tone, scale degrees, the open strings that carry no tone, and a
// note when the shown tones are moved by octaves to fit the exercise's range. The number of frets
// follows the width so that the first fret keeps a comfortable width.
//
// Tones: a notated tone t is shown at the screen tone NotationToScreen(t) + TransposeToMelody;
// string indexes count rows from the top (index 0 is the profile's last, highest string).

#include "input/uInstBase.h"

#include <QPointer>
#include <QRectF>

#include <array>
#include <memory>
#include <vector>

class tProfileString;
class tProfileStringCustom;
class tVoiceEdit;

// One row per string, top row first; a row's tone is the string's open tone as shown on screen.
class tGuitarStringList
{
public:
  // Rebuilds the rows from the profile's strings (the profile's last string is the top row).
  void Create(const tProfileString& aProfile);
  int Count() const { return int(fItems.size()); }
  tRectObject* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }

private:
  std::vector<std::unique_ptr<tRectObject>> fItems;
};

class tInstGuitar : public tInstLimited
{
public:
  static constexpr int cMinFretCount = 12;
  static constexpr int cMaxFretCount = 24;

  explicit tInstGuitar(QWidget* aParent = nullptr);
  ~tInstGuitar() override;

  // ---- properties ----
  int FretBoardHeight() const { return fStrings.Count() * fStringHeight; }
  // A different height sets the string height to aValue div the number of strings.
  void SetFretBoardHeight(int aValue);
  int FretCount() const { return fFretCount; }
  // Clamped to 12..24; a change lays the fretboard out again.
  void SetFretCount(int aValue);
  int FretRightSpace() const { return fFretRightSpace; }
  void SetFretRightSpace(int aValue);
  int FretWidthMaximum() const { return fFretWidthMax; }
  void SetFretWidthMaximum(int aValue);
  int FretWidthMinimum() const { return fFretWidthMin; }
  void SetFretWidthMinimum(int aValue);
  int NutLeft() const { return fNutLeft; }
  void SetNutLeft(int aValue);
  int StringHeight() const { return fStringHeight; }
  void SetStringHeight(int aValue);
  // The options live in the profile copy: ShowFrets, ShowDots, LeftHanded, DisplayStringTuning.
  tGuitarOptions Options() const;
  void SetOptions(tGuitarOptions aValue);
  // The fretboard's own copy of the string profile.
  const tProfileStringCustom& Profile() const { return *fProfile; }
  // Copies aProfile (which must be given: a null profile fails an assertion and changes
  // nothing), rebuilds the strings, takes the profile's dots and lays the fretboard out.
  void SetProfile(const tProfileString* aProfile);
  // True with a score whose first voice does not show block chords.
  bool UseScalePositioning() const;
  int TransposeToMelody() const { return fTransposeToMelody; }
  int MouseFretIndex() const { return fMouseFretIndex; }
  int MouseStringIndex() const { return fMouseStringIndex; }
  int DotCount(int aFret) const;

  // ---- layout ----
  // Entry 0 is the nut, entry i the space up to fret wire i.
  const std::vector<std::unique_ptr<tFretRect>>& Frets() const { return fFrets; }
  const tGuitarStringList& Strings() const { return fStrings; }
  // Spaces the frets over aArea (left, top, right, bottom; right and bottom exclusive).
  void CalculateFrets(const tRect& aArea);
  // The cell of a fret and a string; empty for an index out of range.
  tRect FretStringRect(int aFret, int aString) const;
  // Where a tone marker of that cell goes.
  tRect ToneRect(int aString, int aFret, int aOffset) const;
  void InvalidateFretString(int aFret, int aString);

  // Gives every note of the voice that has no string the string it is played on.
  void CalculateOnString(tVoiceBase* aVoice);
  // The screen string of the prepared transposition note (UI strings 3713 and 3714); empty
  // without transposition.
  QString TransposeInfoText() const;

  // ---- virtual operations ----
  void Resized() override;
  void SetFrames(tImagesFrame* aValue) override;
  void PaintClient(QPainter& aCanvas, const QRectF& aClientRect) override;
  double GetMaximumHeight() const override;
  double GetMinimumHeight() const override;
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue) override;
  void SetSafeBottomMargin(int aValue) override;
  void PostInstEvent(tInstEvent aEvent, tInstData aData) override;
  int GetLowestTone() const override;
  int GetHighestTone() const override;
  void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData) override;
  void InvalidatePrevTone() override;
  // The height follows the strings: the frame's top and bottom plus FretBoardHeight.
  void SetBounds(double aLeft, double aTop, double aWidth, double aHeight) override;

  // The place of a note: its own string when that can play it, otherwise the highest string
  // from aFirstString down that can. False for no note or a tone below 1.
  virtual bool NoteToStringFret(const tNote* aNote, int& aString, int& aFret, int aFirstString) const;
  // The highest string from aFirstString down that can play aTone (a notated tone when
  // aConvert, a screen tone otherwise).
  virtual bool MidiToneToStringFret(int aTone, int& aString, int& aFret, int aFirstString, bool aConvert) const;
  // The notated tone of a string and fret; -1 for no such string.
  virtual int StringFretToMidiTone(int aString, int aFret) const;

protected:
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void DoMouseLeave() override;
  void FramesDestroyed() override;

private:
  void DoMouseMove(QPointF aPoint);
  void Relayout();
  void UpdateTransposeToMelody();
  int ScreenTone(int aNotationTone) const;
  int FretWidth(int aFret) const;
  void PaintTones(QPainter& aCanvas, tVoiceBase* aVoice, uint16_t& aUsedStrings);
  void PaintStringTuning(QPainter& aCanvas, uint16_t aUsedStrings, bool aShowNames);
  void PaintDragOrHover(QPainter& aCanvas, const tNote* aNote, const QRectF& aClip, bool aDrag);
  void PaintFirstTone(QPainter& aCanvas, const tVoiceEdit* aEditVoice);
  void PaintScaleDegrees(QPainter& aCanvas);
  void PaintTransposeInfo(QPainter& aCanvas);

  QPointer<tImagesGuitar> fGuitarFrames;
  int fFretCount = 20;
  int fFretRightSpace = 8;
  std::vector<std::unique_ptr<tFretRect>> fFrets;
  int fFretWidthMax = 96;
  int fFretWidthMin = 64;
  int fMouseFretIndex = -1;
  int fMouseStringIndex = -1;
  int fNutLeft = 32;
  int fStringHeight = 12;
  tGuitarStringList fStrings;
  std::unique_ptr<tProfileStringCustom> fProfile;
  std::array<int, cMaxFretCount> fDotInlayScheme{};
  int fTransposeToMelody = 0;
  // The direction of the running fret-count adaptation (+1, -1; 0 when none runs).
  int fAdaptDirection = 0;
};
