#pragma once
// What the engine calls on the exercise classes above it. The exercises area implements these
// interfaces; the engine holds plain, non-owning pointers or closures. Tests install recording
// fakes.

#include <functional>

class tVoiceStaff;

// The exercise's routine that adds a new question voice to its voice list and returns it.
using tCreateQuestionVoiceEvent = std::function<tVoiceStaff*()>;

// The answer-instrument manager as the flow sees it (the answer-input area implements it).
class iFlowManagerAxs
{
public:
  virtual ~iFlowManagerAxs() = default;
  virtual void Refresh() = 0;
  // The bar cursor; -1 none.
  virtual void SetBarPlaying(int aBarNum) = 0;
  // True: answers are refused.
  virtual void SetReadOnly(bool aValue) = 0;
};

// A pitch manager: the flow opens it earlier when it records from the microphone.
class iFlowPitchManagerAxs : public iFlowManagerAxs
{
public:
  // The pitch input comes from the microphone.
  virtual bool RecordingIsAudio() const = 0;
};

// The exercise as its flow sees it.
class iFlowExerciseAxs
{
public:
  virtual ~iFlowExerciseAxs() = default;
  // Evaluates the current answer now.
  virtual void EvaluateAnswer() = 0;
  // Stopped by the user or at the end of playback: clears the player, lets the flow return to
  // idle and starts the automatic new question when the exercise allows it.
  virtual void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) = 0;
  // Marks the question answered or not; passed on to the flow.
  virtual void SetAnswered(bool aValue) = 0;
};
