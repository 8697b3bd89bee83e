#pragma once
// The answer-instrument manager as the exercise flow sees it; the answer-input area implements
// it.

// The manager's refresh, bar cursor and read-only switch.
class iFlowManagerAxs
{
public:
  virtual ~iFlowManagerAxs() = default;
  virtual void Refresh() = 0;
  // The bar cursor; -1 none.
  virtual void SetBarPlaying(int aBarNum) = 0;
  // Whether answers are refused.
  virtual void SetReadOnly(bool aValue) = 0;
};
