#pragma once
// The pictures of the exercise screen: the asset ids it reads from the program's asset container
// (gAssetContainer->GetBitmap) when it is created, and the program resource of its first-use hint
// arrows (OSLoadBitmapFromResource). The image sets' own pictures (guitar, piano, staff) are read by
// CreateExerciseScreenImages (input/uInstImages.h); their ids are listed here as well, so that the
// bundle can be checked for everything the screen shows.
//
// Every picture is made at twice its drawn size (the controls draw them at half their pixel size).

#include "engine/uCtrlBtnSettings.h"

#include <array>

// ControlButtons, one picture per tCtrlBtnImageKind in the enumeration's order. The eleven button
// pictures are strips of four 190 x 178 cells (normal, down, hover, disabled) for the 95 x 89 buttons;
// the stars and thumbs are single pictures drawn by the bar's information area.
inline constexpr std::array<const char*, EnumCount<tCtrlBtnImageKind>()> cCtrlBtnImageIds = {
    "AID_CtrlBtn_NewQuestion",
    "AID_CtrlBtn_Stop",
    "AID_CtrlBtn_Evaluate",
    "AID_CtrlBtn_PlayQuestion",
    "AID_CtrlBtn_PlayAnswer",
    "AID_CtrlBtn_PlayA",
    "AID_CtrlBtn_PlayB",
    "AID_CtrlBtn_BeginRecord",
    "AID_CtrlBtn_PlayOriginal",
    "AID_CtrlBtn_PlayChanged",
    "AID_CtrlBtn_TryAgain",
    "AID_StarOn",
    "AID_StarOff",
    "AID_StarPerfect",
    "AID_CtrlBtn_ThumbsUp",
    "AID_CtrlBtn_ThumbsDown",
};
inline constexpr const char* cCtrlBtnBackgroundId = "AID_CtrlBtn_BackGround";
inline constexpr const char* cCtrlBtnSilentModeId = "AID_CtrlBtn_SilentMode";

// CtrlClap: the hands apart and together, and the sound switch (a strip of five 190 x 160 cells:
// off, on, on and hovered, off and hovered, disabled).
inline constexpr const char* cCtrlClapDownId = "AID_CtrlClap_ClapDown";
inline constexpr const char* cCtrlClapUpId = "AID_CtrlClap_ClapUp";
inline constexpr const char* cCtrlClapIsAudibleId = "AID_CtrlClap_ClapIsAudible";

// CtrlImitationBars: the section icons.
inline constexpr const char* cImitBarsIconAnswerId = "AID_ImitBars_IconAnswer";
inline constexpr const char* cImitBarsIconCountInId = "AID_ImitBars_IconCountIn";
inline constexpr const char* cImitBarsIconQuestionId = "AID_ImitBars_IconQuestion";
inline constexpr const char* cImitBarsIconTonalityId = "AID_ImitBars_IconTonality";

// CtrlMicrophone.
inline constexpr const char* cMicActiveId = "AID_Mic_Active";
inline constexpr const char* cMicActiveSmallId = "AID_Mic_ActiveSmall";
inline constexpr const char* cMicBackgroundId = "AID_Mic_Background";
inline constexpr const char* cMicPassiveId = "AID_Mic_Passive";
inline constexpr const char* cMicPassiveSmallId = "AID_Mic_PassiveSmall";

// QuestionMark.
inline constexpr const char* cQuestionMarkId = "AID_QuestionMark";

// Image_Arrow and Image_ExOptionsHere (the latter turned by 180 degrees): a program resource, not an
// asset. The arrow's tip is at the middle of its bottom edge.
inline constexpr const char* cArrowCurveOrangeResource = "Arrow_Curve_Orange";

// Every asset id the screen reads, the image sets' included.
inline constexpr const char* cExerciseScreenAssetIds[] = {
    // control buttons
    "AID_CtrlBtn_BackGround", "AID_CtrlBtn_SilentMode", "AID_CtrlBtn_NewQuestion", "AID_CtrlBtn_Stop",
    "AID_CtrlBtn_Evaluate", "AID_CtrlBtn_PlayQuestion", "AID_CtrlBtn_PlayAnswer", "AID_CtrlBtn_PlayA",
    "AID_CtrlBtn_PlayB", "AID_CtrlBtn_BeginRecord", "AID_CtrlBtn_PlayOriginal", "AID_CtrlBtn_PlayChanged",
    "AID_CtrlBtn_TryAgain", "AID_StarOn", "AID_StarOff", "AID_StarPerfect", "AID_CtrlBtn_ThumbsUp",
    "AID_CtrlBtn_ThumbsDown",
    // clap pad, bar lights, microphone, question mark
    "AID_CtrlClap_ClapDown", "AID_CtrlClap_ClapUp", "AID_CtrlClap_ClapIsAudible", "AID_ImitBars_IconAnswer",
    "AID_ImitBars_IconCountIn", "AID_ImitBars_IconQuestion", "AID_ImitBars_IconTonality", "AID_Mic_Active",
    "AID_Mic_ActiveSmall", "AID_Mic_Background", "AID_Mic_Passive", "AID_Mic_PassiveSmall", "AID_QuestionMark",
    // GuitarImages, GuitarImages2
    "AID_Guitar_DotInlay", "AID_Guitar_Frame", "AID_Guitar_Fret", "AID_Guitar_FretBoard", "AID_Guitar2_DotInlay",
    "AID_Guitar2_Frame", "AID_Guitar2_Fret", "AID_Guitar2_FretBoard",
    // PianoImages
    "AID_Piano_BlackKey", "AID_Piano_BlackKeyDown", "AID_Piano_Frame", "AID_Piano_KeyHole", "AID_Piano_WhiteKey",
    "AID_Piano_WhiteKeyDown", "AID_Piano_OctaveDisplay", "AID_Piano_OctaveMinusDown", "AID_Piano_OctaveMinusUp",
    "AID_Piano_OctavePlusDown", "AID_Piano_OctavePlusUp", "AID_Piano_MidiInstDisplay", "AID_Piano_MidiInstMinusDown",
    "AID_Piano_MidiInstMinusUp", "AID_Piano_MidiInstPlusDown", "AID_Piano_MidiInstPlusUp",
    // StaffImages
    "AID_Staff_MouseAccidentals", "AID_Staff_Background"};
