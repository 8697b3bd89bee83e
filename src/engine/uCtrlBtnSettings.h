#pragma once
// The settings of the exercise screen's four control buttons. The exercises write them in their
// GUI state, which owns them; the control-button bar only points to them and shows them.

#include "foundation/uEnum.h"

#include <QString>

#include <array>
#include <cstdint>

// Index into the control-button bar's image list. The first eleven are button images; the last
// five are drawn by the bar's information area.
enum class tCtrlBtnImageKind : uint8_t {
  cbiNewQuestion,
  cbiStop,
  cbiEvaluate,
  cbiPlayQuestion,
  cbiPlayAnswer,
  cbiPlayA,
  cbiPlayB,
  cbiBeginRecord,
  cbiPlayOriginal,
  cbiPlayChanged,
  cbiTryAgain,
  cbiStarOn,
  cbiStarOff,
  cbiStarPerfect,
  cbiThumbsUp,
  cbiThumbsDown
};
KV_ENUM_LAST(tCtrlBtnImageKind, cbiThumbsDown)

// Number of control buttons (new question, repeat, and the exercise's two own functions).
inline constexpr int cCtrlBtnCount = 4;

struct tCtrlBtnSetting
{
  bool Enabled = false;
  tCtrlBtnImageKind ImageIndex = tCtrlBtnImageKind::cbiNewQuestion;
  QString Caption;
};

struct tCtrlBtnSettings
{
  static constexpr int cButtonCount = cCtrlBtnCount;
  // The button that should get the focus; -1 for none.
  int32_t FocusedButtonIndex = -1;
  std::array<tCtrlBtnSetting, cCtrlBtnCount> ButtonSettings{};
};
