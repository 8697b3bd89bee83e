#pragma once
// A list of texts with an object riding along each (instrument lists carry their program as a
// shared integer object, device lists the device).

#include <QString>

#include <vector>

struct tStringObject
{
  QString Text;
  void* Object = nullptr;
};
using tStringObjectList = std::vector<tStringObject>;
