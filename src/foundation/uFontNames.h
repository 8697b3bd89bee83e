#pragma once
// The font families the program draws with, declared once. The notation code asks for its music
// and text fonts by the family names below (cFamily...); the packaged fonts standing in for them
// are registered under their own names and reached through font substitution (the glyph
// renderer's RegisterMusicFonts).

// Proportional and monospaced text, and symbols the text fonts lack (e.g. U+2764).
inline constexpr char cFontProportional[] = "Liberation Sans";
inline constexpr char cFontMonospaced[] = "Liberation Mono";
inline constexpr char cFontSymbols[] = "DejaVu Sans";
// The flat, natural and sharp in interface texts. The proportional font has a thin sharp and no
// flat, and the symbols font draws both as hairlines beside bold letters ("B♭ Minor" read
// "B Minor"); this one draws them with the weight of the letters around them.
inline constexpr char cFontSigns[] = "DejaVu Math TeX Gyre";
// Those three signs alone, in the proportional font's four faces and line metrics, built into the
// program folder (Fonts/signs/KorvaneSigns-<style>.ttf): first in the interface's font list, so
// that its signs are used although the proportional font has a sharp of its own.
inline constexpr char cFontSignsAhead[] = "Korvane Signs";
// The interface family the HTML panels' style sheets and some hints name; it stands for the
// interface's own font list (SetInterfaceFont).
inline constexpr char cFontInterfaceNamed[] = "Segoe UI";
// The screens' large hint and heading texts (the exercise screen's first-use hints and others).
inline constexpr const char* cFontHintText = cFontProportional;

// The music fonts as packaged (SMuFL).
inline constexpr char cFontMusicClassical[] = "Bravura";
inline constexpr char cFontMusicJazz[] = "Petaluma";
inline constexpr char cFontMusicJazzText[] = "Petaluma Script";

// The families the notation asks for, and what stands in for each.
inline constexpr char cFamilyClassical[] = "Dodizode";
inline constexpr char cFamilyJazz[] = "KorvaneJazz";
inline constexpr char cFamilyJazzText[] = "KorvaneJazzText";
inline constexpr char cFamilyClassicalText[] = "ARIAL";

struct tFontStandIn
{
  const char* Family;
  const char* StandIn;
};
inline constexpr tFontStandIn cFontStandIns[] = {{cFamilyClassical, cFontMusicClassical},
                                                 {cFamilyJazz, cFontMusicJazz},
                                                 {cFamilyJazzText, cFontMusicJazzText},
                                                 {cFamilyClassicalText, cFontProportional}};
