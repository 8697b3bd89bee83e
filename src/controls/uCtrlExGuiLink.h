#pragma once
// How the exercise screen forwards a GUI-property change of the selected exercise to the
// control-button bar and the question progress strip. Written against the exercise GUI state's
// interface (GetBooleanValue, GetIntegerValue, GetStringValue and CtrlBtnSettings(), with the
// property enumeration's egp names), so any state with that interface can be passed.

#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlQuestionProgress.h"

// True when the property belongs to the bar or the strip and was forwarded.
template <class tState, class tProperty>
bool ForwardGuiProperty(tState& aState, tProperty aProperty, tCtrlBtnHost& aBar, tCtrlQuestionProgress& aProgress)
{
  switch (aProperty) {
    case tProperty::egpAssigned: aBar.SetButtonSettings(&aState.CtrlBtnSettings()); return true;
    case tProperty::egpUpdateCtrlBtn: aBar.UpdateButton(aState.GetIntegerValue(aProperty)); return true;
    case tProperty::egpPlayingButtonIndex: aBar.SetPlayingButton(aState.GetIntegerValue(aProperty)); return true;
    case tProperty::egpStopPlaying: aBar.StopPlaying(); return true;
    case tProperty::egpSetButtonFocus: aBar.SetFocusedButton(aState.GetIntegerValue(aProperty), true); return true;
    case tProperty::egpInfoText: aBar.SetInfoText(aState.GetStringValue(aProperty)); return true;
    case tProperty::egpInfoTextSub: aBar.SetInfoTextSub(aState.GetStringValue(aProperty)); return true;
    case tProperty::egpInfoTextSubTmp: aBar.SetInfoTextSubTmp(aState.GetStringValue(aProperty)); return true;
    case tProperty::egpTimeLimitText: aBar.SetTimeLimitText(aState.GetStringValue(aProperty)); return true;
    case tProperty::egpPlayQuestionLimitText:
      aBar.SetPlayQuestionLimitText(aState.GetStringValue(aProperty));
      return true;
    case tProperty::egpThumpsUpDown: aBar.SetThumbsUpDown(aState.GetIntegerValue(aProperty)); return true;
    case tProperty::egpStarRating: aBar.SetStarRating(aState.GetIntegerValue(aProperty)); return true;
    case tProperty::egpSilentModeSymbol: aBar.SetShowSilentModeSymbol(aState.GetBooleanValue(aProperty)); return true;
    case tProperty::egpQuestionProgFixedQuestions:
      aProgress.SetFixedCount(aState.GetIntegerValue(aProperty));
      return true;
    case tProperty::egpQuestionProgSupplQuestions:
      aProgress.SetSupplementalCount(aState.GetIntegerValue(aProperty));
      return true;
    case tProperty::egpQuestionProgSelected:
      aProgress.SetCurrentQuestion(aState.GetIntegerValue(aProperty));
      return true;
    case tProperty::egpQuestionProgSetResult:
      aProgress.SetQuestionResult(aState.GetIntegerValue(aProperty));
      return true;
    case tProperty::egpQuestionProgReset: aProgress.ResetProgress(); return true;
    default: return false;
  }
}
