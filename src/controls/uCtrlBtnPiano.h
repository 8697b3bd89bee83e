#pragma once
// A set of tones within one octave picked on twelve toggle buttons laid out like a piano octave
// from the root of a mode: white keys in one row, black keys half a key to the left in the row
// above. With sharps and flats on, every black key gets a twin in a third row for its flat
// spelling (only one of the two can be checked). The checked buttons and a chord definition are
// kept in step.

#include "controls/uCtrlSkinBtn.h"
#include "theory/uNote_ChordDef.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

// No Q_OBJECT: the theory headers must stay out of the kit's combined moc unit while the
// foundation's form helpers declare the same enumerations.
class tCtrlBtnPiano : public QWidget
{
public:
  explicit tCtrlBtnPiano(QWidget* aOwner = nullptr);

  tSkinBtnHost* SkinBtnHost() const { return fSkinBtnHost; }
  void SetSkinBtnHost(tSkinBtnHost* aValue);
  tScaleMode Scale() const { return fScale; }
  // Keeps the checked pitch classes and renormalises Tones into the octave of the new root.
  void SetScale(tScaleMode aValue);
  bool SharpsAndFlats() const { return fSharpsAndFlats; }
  void SetSharpsAndFlats(bool aValue);
  bool RelativeTonenaming() const { return fRelativeTonenaming; }
  void SetRelativeTonenaming(bool aValue);
  const tChordDefinitionBase& Tones() const { return fTones; }
  // Copies the definition and checks the buttons from it.
  void SetTones(const tChordDefinitionBase& aValue);
  bool GetButtonChecked(int aIndex) const;
  void SetButtonChecked(int aIndex, bool aValue);
  // The name of pitch class aSemiTone (0 = C) in the sharp or the flat table.
  void SetAbsoluteTonename(int aSemiTone, bool aSharp, const QString& aText);
  void UpdateButtonText();
  std::function<void(tSender aSender)> OnChanged;

  // Main button i stands for tone root + i; twin i (nullptr unless a black key with sharps and
  // flats) for its flat spelling. Their rectangles in logical units, as laid out.
  tCtrlSkinBtnInternal* Button(int aIndex) const { return fButtons.at(size_t(aIndex)); }
  tCtrlSkinBtnInternal* LinkedButton(int aIndex) const { return fLinkedButtons.at(size_t(aIndex)); }
  QRectF ButtonRect(int aIndex) const { return fButtonRects.at(size_t(aIndex)); }
  QRectF LinkedButtonRect(int aIndex) const { return fLinkedRects.at(size_t(aIndex)); }

protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;

private:
  // The mode the layout and names follow: an unknown mode is laid out as major.
  tScaleMode LayoutScale() const;
  int Root() const;
  void RecreateLinkedButtons();
  void Layout();
  void ButtonClicked(int aIndex, bool aLinked);
  void ButtonsToTones();
  void TonesToButtons();
  QString ToneName(int aPitchClass, bool aSharp) const;

  tSkinBtnHost* fSkinBtnHost = nullptr;
  std::array<tCtrlSkinBtnInternal*, 12> fButtons{};
  std::array<tCtrlSkinBtnInternal*, 12> fLinkedButtons{};
  std::array<QRectF, 12> fButtonRects{};
  std::array<QRectF, 12> fLinkedRects{};
  tChordDefinitionBase fTones;
  tScaleMode fScale = tScaleMode::roMajor;
  std::array<QString, 12> fAbsoluteTonenamesFlat;
  std::array<QString, 12> fAbsoluteTonenamesSharp;
  bool fRelativeTonenaming = false;
  bool fSharpsAndFlats = false;
};
