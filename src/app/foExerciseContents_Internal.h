#pragma once
// What the exercise screen's units share: the picture of each control-button kind, the help topics
// of the note tools, and the handler guard.

#include "engine/uCtrlBtnSettings.h"
#include "input/uVMNoteToolbar.h"

#include <functional>
#include <utility>

namespace kvExerciseContents {

// Runs aAction; an exception is reported (omtException) at aLocation and goes no further, as no
// exception may leave a Qt handler.
void Guarded(const char* aLocation, const std::function<void()>& aAction);

}  // namespace kvExerciseContents

inline constexpr std::pair<tCtrlBtnImageKind, const char*> cCtrlBtnImageAssets[] = {
    {tCtrlBtnImageKind::cbiNewQuestion, "AID_CtrlBtn_NewQuestion"},
    {tCtrlBtnImageKind::cbiStop, "AID_CtrlBtn_Stop"},
    {tCtrlBtnImageKind::cbiEvaluate, "AID_CtrlBtn_Evaluate"},
    {tCtrlBtnImageKind::cbiPlayQuestion, "AID_CtrlBtn_PlayQuestion"},
    {tCtrlBtnImageKind::cbiPlayAnswer, "AID_CtrlBtn_PlayAnswer"},
    {tCtrlBtnImageKind::cbiPlayA, "AID_CtrlBtn_PlayA"},
    {tCtrlBtnImageKind::cbiPlayB, "AID_CtrlBtn_PlayB"},
    {tCtrlBtnImageKind::cbiBeginRecord, "AID_CtrlBtn_BeginRecord"},
    {tCtrlBtnImageKind::cbiPlayOriginal, "AID_CtrlBtn_PlayOriginal"},
    {tCtrlBtnImageKind::cbiPlayChanged, "AID_CtrlBtn_PlayChanged"},
    {tCtrlBtnImageKind::cbiTryAgain, "AID_CtrlBtn_TryAgain"},
    {tCtrlBtnImageKind::cbiStarOn, "AID_StarOn"},
    {tCtrlBtnImageKind::cbiStarOff, "AID_StarOff"},
    {tCtrlBtnImageKind::cbiStarPerfect, "AID_StarPerfect"},
    {tCtrlBtnImageKind::cbiThumbsUp, "AID_CtrlBtn_ThumbsUp"},
    {tCtrlBtnImageKind::cbiThumbsDown, "AID_CtrlBtn_ThumbsDown"},
};

inline constexpr std::pair<tNoteToolElement, int> cNoteToolHelpTopics[] = {
    {tNoteToolElement::nteClearStaff, 6720},     {tNoteToolElement::nteEraser, 6723},
    {tNoteToolElement::nteRestNoteToggle, 6724}, {tNoteToolElement::nteFlat, 6726},
    {tNoteToolElement::nteTied, 6730},           {tNoteToolElement::ntePlayCursorSet, 6732},
    {tNoteToolElement::ntePlayCursorRewind, 6734},
};
