#pragma once
// Enumeration helpers shared by every area.
//
//   enum class tExerciseID : uint8_t { excNone, excChordId, ... , excMelodyImit };
//   KV_ENUM_LAST(tExerciseID, excMelodyImit)
//
// declares the number of values of an enumeration (declaration order = ordinal = stored
// code), which Ord, tSet and tEnumArray rely on. Put the macro right after the enumeration,
// in the same namespace.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

template <class E>
constexpr int Ord(E aValue) noexcept
{
  static_assert(std::is_enum_v<E>);
  return static_cast<int>(static_cast<std::underlying_type_t<E>>(aValue));
}

// Number of values of an enumeration; specialised by KV_ENUM_LAST.
template <class E>
struct tEnumInfo;

#define KV_ENUM_LAST(Type, LastValue)                                                                                  \
  template <>                                                                                                          \
  struct tEnumInfo<Type>                                                                                               \
  {                                                                                                                    \
    static constexpr int Count = static_cast<int>(Type::LastValue) + 1;                                                \
  };

template <class E>
constexpr int EnumCount() noexcept
{
  return tEnumInfo<E>::Count;
}

template <class E>
constexpr E EnumFromOrd(int aOrd) noexcept
{
  return static_cast<E>(aOrd);
}

// True when aOrd is an ordinal of E.
template <class E>
constexpr bool EnumInRange(int aOrd) noexcept
{
  return aOrd >= 0 && aOrd < EnumCount<E>();
}

// A set over an enumeration: bit n stands for ordinal n (the stored form of the sets).
template <class E>
class tSet
{
public:
  static_assert(std::is_enum_v<E>);

  constexpr tSet() noexcept = default;
  constexpr tSet(std::initializer_list<E> aValues) noexcept
  {
    for (E v : aValues)
      fBits |= Bit(v);
  }

  static constexpr tSet FromBits(uint64_t aBits) noexcept
  {
    tSet s;
    s.fBits = aBits & AllBits();
    return s;
  }
  static constexpr tSet All() noexcept { return FromBits(~uint64_t(0)); }

  constexpr uint64_t Bits() const noexcept { return fBits; }
  // The bits that have no value of E: a stored set carrying them holds unknown members.
  static constexpr uint64_t UnknownBits(uint64_t aBits) noexcept { return aBits & ~AllBits(); }

  constexpr bool Contains(E aValue) const noexcept { return (fBits & Bit(aValue)) != 0; }
  constexpr bool IsEmpty() const noexcept { return fBits == 0; }
  constexpr int Count() const noexcept { return __builtin_popcountll(fBits); }

  constexpr tSet& Include(E aValue) noexcept
  {
    fBits |= Bit(aValue);
    return *this;
  }
  constexpr tSet& Exclude(E aValue) noexcept
  {
    fBits &= ~Bit(aValue);
    return *this;
  }
  constexpr void Set(E aValue, bool aOn) noexcept { aOn ? Include(aValue) : Exclude(aValue); }

  friend constexpr tSet operator+(tSet a, tSet b) noexcept { return FromBits(a.fBits | b.fBits); }
  friend constexpr tSet operator-(tSet a, tSet b) noexcept { return FromBits(a.fBits & ~b.fBits); }
  friend constexpr tSet operator*(tSet a, tSet b) noexcept { return FromBits(a.fBits & b.fBits); }
  constexpr tSet& operator+=(tSet b) noexcept
  {
    fBits |= b.fBits;
    return *this;
  }
  constexpr tSet& operator-=(tSet b) noexcept
  {
    fBits &= ~b.fBits;
    return *this;
  }
  constexpr tSet& operator*=(tSet b) noexcept
  {
    fBits &= b.fBits;
    return *this;
  }
  friend constexpr bool operator==(tSet a, tSet b) noexcept = default;
  // a <= b: every member of a is in b.
  constexpr bool IsSubsetOf(tSet b) const noexcept { return (fBits & ~b.fBits) == 0; }

  // Iteration over the members in ordinal order.
  class iterator
  {
  public:
    constexpr iterator(uint64_t aBits) noexcept : fRest(aBits) {}
    constexpr E operator*() const noexcept { return static_cast<E>(__builtin_ctzll(fRest)); }
    constexpr iterator& operator++() noexcept
    {
      fRest &= fRest - 1;
      return *this;
    }
    constexpr bool operator!=(const iterator& o) const noexcept { return fRest != o.fRest; }

  private:
    uint64_t fRest;
  };
  constexpr iterator begin() const noexcept { return iterator(fBits); }
  constexpr iterator end() const noexcept { return iterator(0); }

private:
  static constexpr uint64_t AllBits() noexcept
  {
    static_assert(EnumCount<E>() <= 64, "tSet holds at most 64 values");
    return EnumCount<E>() == 64 ? ~uint64_t(0) : ((uint64_t(1) << EnumCount<E>()) - 1);
  }
  static constexpr uint64_t Bit(E aValue) noexcept { return uint64_t(1) << Ord(aValue); }

  uint64_t fBits = 0;
};

// An array indexed by an enumeration.
template <class E, class T>
class tEnumArray
{
public:
  using value_type = T;
  static constexpr std::size_t Size = static_cast<std::size_t>(EnumCount<E>());

  constexpr tEnumArray() = default;
  // Values in ordinal order; the count must equal the enumeration's.
  constexpr tEnumArray(std::initializer_list<T> aValues)
  {
    std::size_t i = 0;
    for (const T& v : aValues)
      if (i < Size)
        fItems[i++] = v;
  }

  constexpr T& operator[](E aIndex) noexcept { return fItems[static_cast<std::size_t>(Ord(aIndex))]; }
  constexpr const T& operator[](E aIndex) const noexcept { return fItems[static_cast<std::size_t>(Ord(aIndex))]; }
  constexpr std::size_t size() const noexcept { return Size; }
  constexpr auto begin() noexcept { return fItems.begin(); }
  constexpr auto end() noexcept { return fItems.end(); }
  constexpr auto begin() const noexcept { return fItems.begin(); }
  constexpr auto end() const noexcept { return fItems.end(); }
  friend constexpr bool operator==(const tEnumArray&, const tEnumArray&) = default;

private:
  std::array<T, Size> fItems{};
};
