#!/usr/bin/python3
"""Builds the signs font the interface texts put ahead of their proportional font.

    kv_signsfont.py SIGNS_SOURCE.ttf PROPORTIONAL_FOLDER OUT_FOLDER
    kv_signsfont.py --check     (exits 0 when every module it needs can be imported)

The proportional font (Liberation Sans) has a thin sharp of its own and no flat, so a font list
behind it cannot give the interface one weight of signs: it only supplies what the first font
lacks. This family, first in the list, holds the flat, the natural and the sharp of SIGNS_SOURCE
and nothing else, in the four faces the interface draws (regular, bold, italic, bold italic), each
with the line metrics and style of the proportional font's face of that style. Qt loads the fonts
behind the first one in the style it resolved for it, so a missing face here would turn every bold
or italic text regular.

Bold is drawn as the font renderer emboldens a face it lacks: the outline laid over itself shifted
by a few units across and up (overlapping contours fill as one). Italic is slanted by the
proportional font's italic angle.

The same sources give the same bytes: each face's created and modified times are those of the
newer of its two sources (the signs source and the proportional face), never the time of the build.
"""

import math
import os
import sys

from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem

FAMILY = "Korvane Signs"
SIGNS = [0x266D, 0x266E, 0x266F]
FACES = [("Regular", "Regular"), ("Bold", "Bold"), ("Italic", "Italic"), ("BoldItalic", "Bold Italic")]


def signs_only(source, units_per_em):
    font = TTFont(source)
    missing = [hex(c) for c in SIGNS if c not in font.getBestCmap()]
    if missing:
        raise SystemExit("kv_signsfont: %s has no glyph for %s" % (source, ", ".join(missing)))
    options = Options()
    options.layout_features = []
    options.notdef_outline = True
    options.name_IDs = []
    options.hinting = False
    options.drop_tables += ["MATH", "GSUB", "GPOS", "GDEF", "FFTM"]
    subsetter = Subsetter(options=options)
    subsetter.populate(unicodes=SIGNS)
    subsetter.subset(font)
    if font["head"].unitsPerEm != units_per_em:
        scale_upem(font, units_per_em)
    return font


def restyle(font, bold, slant, embolden):
    """Redraws every glyph emboldened and slanted as asked."""
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    glyph_set = font.getGlyphSet()
    shifts = [(0, 0)]
    if bold:
        shifts += [(embolden, 0), (0, embolden), (embolden, embolden)]
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if glyph.numberOfContours == 0:
            continue
        pen = TTGlyphPen(glyph_set)
        for dx, dy in shifts:
            # x' = x + y * tan(slant) + dx, y' = y + dy
            glyph_set[name].draw(TransformPen(pen, (1, 0, slant, 1, dx, dy)))
        glyf[name] = pen.glyph()
        glyf[name].recalcBounds(glyf)
        advance, lsb = hmtx[name]
        hmtx[name] = (advance + (embolden if bold else 0), glyf[name].xMin)


def take_style(font, reference, style_name):
    for name in ("ascent", "descent", "lineGap"):
        setattr(font["hhea"], name, getattr(reference["hhea"], name))
    os2, ref_os2 = font["OS/2"], reference["OS/2"]
    for name in ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent", "usWinDescent",
                 "usWeightClass", "usWidthClass"):
        setattr(os2, name, getattr(ref_os2, name))
    for name in ("sxHeight", "sCapHeight"):
        if hasattr(ref_os2, name) and os2.version >= 2:
            setattr(os2, name, getattr(ref_os2, name))
    os2.fsSelection = ref_os2.fsSelection
    font["head"].macStyle = reference["head"].macStyle
    font["post"].italicAngle = reference["post"].italicAngle
    font["post"].underlinePosition = reference["post"].underlinePosition
    font["post"].underlineThickness = reference["post"].underlineThickness
    names = font["name"]
    names.names = []
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(FAMILY, 1, platform, encoding, language)
        names.setName(style_name, 2, platform, encoding, language)
        names.setName(FAMILY + " " + style_name, 3, platform, encoding, language)
        names.setName(FAMILY + " " + style_name, 4, platform, encoding, language)
        names.setName(FAMILY.replace(" ", "") + "-" + style_name.replace(" ", ""), 6, platform, encoding, language)


def keep_source_time(font, sources):
    """Dates the face by its sources and keeps the save from stamping it with the time of the build."""
    stamp = max(source["head"].modified for source in sources)
    font["head"].created = stamp
    font["head"].modified = stamp
    font.recalcTimestamp = False


def main(argv):
    if argv[1:] == ["--check"]:
        return 0
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    source, proportional, out = argv[1:]
    os.makedirs(out, exist_ok=True)
    for file_style, style_name in FACES:
        reference = TTFont(os.path.join(proportional, "LiberationSans-%s.ttf" % file_style))
        upem = reference["head"].unitsPerEm
        font = signs_only(source, upem)
        angle = reference["post"].italicAngle
        restyle(font, bold="Bold" in file_style, slant=math.tan(math.radians(-angle)),
                embolden=round(upem * 0.022))
        take_style(font, reference, style_name)
        keep_source_time(font, [TTFont(source), reference])
        font.save(os.path.join(out, "KorvaneSigns-%s.ttf" % file_style))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
