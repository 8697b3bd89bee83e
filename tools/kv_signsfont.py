#!/usr/bin/python3
"""Builds the signs font the interface texts put ahead of their proportional font.

    kv_signsfont.py SIGNS_SOURCE.ttf METRICS_SOURCE.ttf OUT.ttf

The interface's proportional font has a thin sharp of its own and no flat, so the flat came from
one font and the sharp from another, at different weights. A font list only supplies what its
first font lacks; this font, first in the list, holds the flat, the natural and the sharp of
SIGNS_SOURCE and nothing else, with the line metrics of METRICS_SOURCE (the proportional font),
so that every other character and every line height stay the proportional font's.
"""

import sys

from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem

FAMILY = "Korvane Signs"
SIGNS = [0x266D, 0x266E, 0x266F]


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    source, metrics_source, out = argv[1:]
    font = TTFont(source)
    reference = TTFont(metrics_source)
    missing = [hex(c) for c in SIGNS if c not in font.getBestCmap()]
    if missing:
        sys.stderr.write("kv_signsfont: %s has no glyph for %s\n" % (source, ", ".join(missing)))
        return 1
    options = Options()
    options.layout_features = []
    options.notdef_outline = True
    options.name_IDs = []
    options.drop_tables += ["MATH", "GSUB", "GPOS", "GDEF"]
    subsetter = Subsetter(options=options)
    subsetter.populate(unicodes=SIGNS)
    subsetter.subset(font)
    # In the proportional font's units, so that its metrics are taken over exactly.
    if font["head"].unitsPerEm != reference["head"].unitsPerEm:
        scale_upem(font, reference["head"].unitsPerEm)

    # The proportional font's line: ascent, descent and gap in every table a renderer reads them
    # from, its x and cap heights, and its underline.
    for name in ("ascent", "descent", "lineGap"):
        setattr(font["hhea"], name, getattr(reference["hhea"], name))
    os2, ref_os2 = font["OS/2"], reference["OS/2"]
    for name in ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent", "usWinDescent"):
        setattr(os2, name, getattr(ref_os2, name))
    for name in ("sxHeight", "sCapHeight"):
        if hasattr(ref_os2, name) and os2.version >= 2:
            setattr(os2, name, getattr(ref_os2, name))
    use_typo = 1 << 7
    os2.fsSelection = (os2.fsSelection & ~use_typo) | (ref_os2.fsSelection & use_typo)
    font["post"].underlinePosition = reference["post"].underlinePosition
    font["post"].underlineThickness = reference["post"].underlineThickness

    # Its own name (the source's licence asks for a new name on a changed font).
    names = font["name"]
    names.names = []
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(FAMILY, 1, platform, encoding, language)
        names.setName("Regular", 2, platform, encoding, language)
        names.setName(FAMILY + " Regular", 3, platform, encoding, language)
        names.setName(FAMILY, 4, platform, encoding, language)
        names.setName(FAMILY.replace(" ", "") + "-Regular", 6, platform, encoding, language)
    font.save(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
