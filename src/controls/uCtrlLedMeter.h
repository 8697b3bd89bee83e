#pragma once
// A vertical bar of 40 coloured lamps, blue at the bottom through green and yellow to red at the
// top; the value is the number of lit lamps counted from the bottom. The microphone calibration
// shows the input level on it.

#include "controls/uCtrlBase.h"
#include "controls/uCtrlPaint.h"

#include <array>

class tCtrlLedMeter : public tCtrlDoubleBuffer
{
public:
  static constexpr int cLampCount = 40;
  // An unlit lamp.
  static constexpr tAlphaColor cUnlitColor = 0xFFA9A9A9;

  explicit tCtrlLedMeter(QWidget* aOwner = nullptr);

  int Value() const { return fValue; }
  // Redraws the whole meter when the value changes; values above 40 light every lamp.
  void SetValue(int aValue);

  // The colour of a lit lamp, from 0 at the bottom to 39 at the top.
  static tAlphaColor LampColor(int aIndex);

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  int fValue = 0;
};
