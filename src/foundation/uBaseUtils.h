#pragma once
// The lowest layer of the program's own code: formatting that never throws, text forms of
// 64-bit ids, clipboard access, closure threads and buttons, the post-modal closure stack with
// its OK/Cancel panel, and the fixed-size ring buffers.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class QWidget;

// The read error of streams: a stream holds fewer bytes than a reader was asked to take.
class eReadError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------------------------
// Formatting

// One argument of OSFormat: a signed or unsigned integer, a floating-point value, a text or an
// address (for "%p"). Built implicitly from the value, so arguments are written as a brace list:
//   OSFormat("%s: %d of %u (%.1f%%)", {name, count, total, percent})
class tFormatArg
{
public:
  enum class tKind : uint8_t { Int, UInt, Float, Text, Pointer };

  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  tFormatArg(I aValue)
  {
    if constexpr (std::is_signed_v<I>)
      fValue = static_cast<int64_t>(aValue);
    else
      fValue = static_cast<uint64_t>(aValue);
    fIs64Bit = sizeof(I) > 4;
  }
  tFormatArg(bool) = delete;  // pass an integer or a text, as the directive needs
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  tFormatArg(E) = delete;  // pass Ord(value)
  tFormatArg(double aValue) : fValue(aValue) {}
  tFormatArg(float aValue) : fValue(static_cast<double>(aValue)) {}
  tFormatArg(const QString& aValue) : fValue(aValue) {}
  tFormatArg(const char* aValue) : fValue(QString::fromUtf8(aValue)) {}
  tFormatArg(const void* aValue) : fValue(aValue) {}

  tKind Kind() const { return static_cast<tKind>(fValue.index()); }
  // True when the integer came from a 64-bit type ("%u" and "%x" of a negative value show
  // the two's complement of the argument's own width).
  bool Is64Bit() const { return fIs64Bit; }
  int64_t AsInt() const { return std::get<int64_t>(fValue); }
  uint64_t AsUInt() const { return std::get<uint64_t>(fValue); }
  double AsFloat() const { return std::get<double>(fValue); }
  const QString& AsText() const { return std::get<QString>(fValue); }
  const void* AsPointer() const { return std::get<const void*>(fValue); }

private:
  std::variant<int64_t, uint64_t, double, QString, const void*> fValue;
  bool fIs64Bit = false;
};

// Called when OSFormat meets a format it cannot apply; aLocation is "OSFormat".
using tOSFormatExceptionHook = std::function<void(const QString& aLocation, const std::exception& aError)>;
// Empty until the message-box layer installs its reporter at start-up.
extern tOSFormatExceptionHook gOSFormatExceptionHook;

// Formats aArgs by the directives of aFormat:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d (signed decimal; the precision is the minimum number of digits), u
// (unsigned decimal), s (text; the precision cuts it), f (fixed point; the precision is the
// number of decimals, 2 when absent), n (as f, with thousands separators), e (scientific; the
// precision is the number of significant digits, 15 when absent), g (the shorter of fixed and
// scientific, 15 significant digits when absent), x (upper-case hexadecimal; the precision is
// the minimum number of digits) and p (an address). "-" left-aligns within the width, a width
// right-aligns otherwise; an index ("%1:d") picks the argument and the directives after it
// continue from there; "*" as index, width or precision takes it from the next argument;
// "%%" is a percent sign. Type letters may be upper or lower case.
//
// Separators come from the system locale (QLocale()), or with aFixedSeparators are "." for
// decimals and "," for thousands.
//
// Never throws on a bad format: when a directive is malformed, an argument has the wrong type
// or there are too few arguments, the result is aFormat unchanged and gOSFormatExceptionHook
// (when set) is called.
QString OSFormat(const QString& aFormat, std::initializer_list<tFormatArg> aArgs = {}, bool aFixedSeparators = false);

// ---------------------------------------------------------------------------------------------
// Numbers

// The remainder of aValue divided by aDivisor (> 0) that lies in 0..aDivisor-1, also for a
// negative aValue: PosMod(-7, 12) is 5.
constexpr int PosMod(int aValue, int aDivisor)
{
  const int r = aValue % aDivisor;
  return r < 0 ? r + aDivisor : r;
}

// ---------------------------------------------------------------------------------------------
// Small text helpers

// The decimal text of an id right-aligned in 20 characters with leading spaces.
QString UInt64ToStr(uint64_t aValue);
QString UInt64ToIDStr(uint64_t aValue);
// The value of a decimal text (leading spaces allowed, as UInt64ToStr writes them); 0 when the
// text is not a valid unsigned 64-bit number.
uint64_t StrToUInt64Def0(const QString& aText);
uint64_t StrToUInt64Value(const QString& aText);

// Clipboard text; empty (reading) or nothing done (writing) without a GUI application.
QString OSGetClipboardText();
void OSSetClipboardText(const QString& aText);

// Appends "/" to a non-empty path that does not already end with it.
void OSIncludeTrailingPathDelimiter(QString& aPath);

// Spaces prepended until the text is at least aLength characters long.
QString PadLeftSpaces(const QString& aText, int aLength);
// An address in upper-case hexadecimal, at least 8 digits; 8 spaces for nullptr.
QString PointerToHexStr(const void* aObject);
// The texts joined with "," (no spaces).
QString JoinWithComma(const QStringList& aTexts);

// ---------------------------------------------------------------------------------------------
// Closure threads

// Runs a closure once on a new worker thread that ends by itself. Whatever the closure touches
// is the caller's concern. An exception that escapes the closure ends the closure only.
class tProcThread
{
public:
  static void Create(std::function<void()> aThreadProc);

  tProcThread() = delete;
};

// Runs a closure on the main thread a little later: a single-shot timer of aTimeDelayMS
// milliseconds owned by the application object (started through the event loop when called
// from another thread). Nothing runs when there is no application object, or when it is gone
// before the time has passed. Delayed closures run in the order of their due times.
class tDelayProcThread
{
public:
  static void Create(int aTimeDelayMS, std::function<void()> aThreadProc);

  tDelayProcThread() = delete;
};

// ---------------------------------------------------------------------------------------------
// Post-modal closures

// Closures to run after a modal panel closes, each receiving the dialog result.
struct tPostModalStack
{
  using tPostModalProc = std::function<void(bool aResult)>;

  std::vector<tPostModalProc> fProcList;

  void Add(tPostModalProc aProc);
  // Calls the closures from the last added to the first with aResult, then empties the list.
  void ExecuteAll(bool aResult);
};

// ---------------------------------------------------------------------------------------------
// Ring buffers

// A ring buffer of fixed capacity; once full, each new item replaces the oldest. Items are
// counted from the oldest (0) to the newest (Count() - 1). Not locked: main thread only.
template <class T>
class tCircularBuffer
{
public:
  explicit tCircularBuffer(int aBufferSize)
      : fSize(aBufferSize > 0 ? aBufferSize : 0), fList(static_cast<std::size_t>(fSize))
  {}
  virtual ~tCircularBuffer() = default;
  tCircularBuffer(const tCircularBuffer&) = delete;
  tCircularBuffer& operator=(const tCircularBuffer&) = delete;

  // Appends an item; when full, it takes the place of the oldest. A buffer of capacity 0
  // keeps nothing.
  virtual void Add(T aItem)
  {
    if (fCount < fSize) {
      fList[static_cast<std::size_t>(fCount)] = std::move(aItem);
      ++fCount;
    } else if (fSize > 0) {
      fList[static_cast<std::size_t>(fFirstItemIndex)] = std::move(aItem);
      if (++fFirstItemIndex >= fSize)
        fFirstItemIndex = 0;
    }
  }
  // Forgets the items (the slots keep their values).
  virtual void Clear()
  {
    fCount = 0;
    fFirstItemIndex = 0;
  }

  // Unchecked: callers keep aIndex in 0 .. Count() - 1.
  T& Items(int aIndex) { return fList[Slot(aIndex)]; }
  const T& Items(int aIndex) const { return fList[Slot(aIndex)]; }
  T& operator[](int aIndex) { return Items(aIndex); }
  const T& operator[](int aIndex) const { return Items(aIndex); }

  // The oldest and the newest item; std::runtime_error on an empty buffer.
  T& First()
  {
    if (fCount == 0)
      throw std::runtime_error("First: Buffer is empty");
    return Items(0);
  }
  const T& First() const { return const_cast<tCircularBuffer*>(this)->First(); }
  T& Last()
  {
    if (fCount == 0)
      throw std::runtime_error("Last: Buffer is empty");
    return Items(fCount - 1);
  }
  const T& Last() const { return const_cast<tCircularBuffer*>(this)->Last(); }

  int Count() const { return fCount; }
  int Size() const { return fSize; }

protected:
  std::size_t Slot(int aIndex) const
  {
    int slot = fFirstItemIndex + aIndex;
    if (slot >= fSize)
      slot -= fSize;
    return static_cast<std::size_t>(slot);
  }

  int fCount = 0;
  int fSize;
  std::vector<T> fList;
  int fFirstItemIndex = 0;
};

// A ring buffer of object pointers. With OwnsObjects (false after construction) the buffer
// deletes the objects it drops: the oldest one when a new item replaces it, those still held
// on Clear and on destruction, and an item it cannot keep at all (capacity 0).
template <class T>
class tCircularObjectBuffer : public tCircularBuffer<T*>
{
  using tBase = tCircularBuffer<T*>;

public:
  explicit tCircularObjectBuffer(int aBufferSize) : tBase(aBufferSize) {}
  ~tCircularObjectBuffer() override { FreeHeld(); }

  bool OwnsObjects() const { return fOwnsObjects; }
  void SetOwnsObjects(bool aValue) { fOwnsObjects = aValue; }

  void Add(T* aItem) override
  {
    if (fOwnsObjects) {
      if (this->fSize == 0) {
        delete aItem;
        return;
      }
      if (this->fCount == this->fSize) {
        T*& oldest = this->fList[static_cast<std::size_t>(this->fFirstItemIndex)];
        if (oldest != aItem)
          delete oldest;
        oldest = nullptr;
      }
    }
    tBase::Add(aItem);
  }
  void Clear() override
  {
    FreeHeld();
    tBase::Clear();
  }

private:
  void FreeHeld()
  {
    if (!fOwnsObjects)
      return;
    for (int i = 0; i < this->fCount; ++i) {
      T*& item = this->Items(i);
      delete item;
      item = nullptr;
    }
  }

  bool fOwnsObjects = false;
};
