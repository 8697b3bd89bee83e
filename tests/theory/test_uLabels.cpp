/*
 * Checks the label kinds (base, note, page, stave) in four areas: their byte record, their initial
 * values, how a style sets colours and text size, and how CalcXPos, CalcYPos, the Move calls and
 * alignment setters place the label rectangle and text origin. Rendering tests draw onto a real
 * QImage and measure contrast between ink and paper or chip fill. The last test maps question
 * relations to label styles. Written serialises with version vlv80 and checks the byte count the
 * label reports. tCanvas paints with a fixed font so text extents can be predicted, and its Image
 * call ends painting, so it comes after all drawing.
 */
#include "theory/uLabels.h"

#include "foundation/uBasicDef.h"
#include "screens/kvPixelContrast.h"
#include "support/kvTempRoot.h"
#include "theory/uNote.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr auto cV80 = tVoiceListVersion::vlv80;

// WriteToStream's result is compared with the bytes actually produced. For "Hello" that is four
// header bytes plus five caption bytes, 9.
QByteArray Written(const tLabelBase& aLabel, int aExpectedCount)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_EQ(aLabel.WriteToStream(buffer, cV80), aExpectedCount);
  return buffer.data();
}

// A canvas with a known font; the text extents come from the same font's metrics.
class tCanvas
{
public:
  // A transparent fill leaves undrawn pixels at alpha 0, which the frame test checks beside the
  // label.
  tCanvas() : fImage(600, 200, QImage::Format_ARGB32_Premultiplied)
  {
    fImage.fill(Qt::transparent);
    fPainter.begin(&fImage);
    // The fixed family and size make the extents measured below match what the label measures with
    // the same painter.
    fPainter.setFont(QFont(QStringLiteral("Liberation Sans"), 14));
  }
  QPainter& Painter() { return fPainter; }
  // Ends the painter before handing out the image, so no painting can follow a call to this.
  QImage& Image()
  {
    fPainter.end();
    return fImage;
  }
  int32_t TextWidth(const QString& aText) const
  {
    // The bounding width is rounded to the nearest integer, and the layout tests compare it
    // exactly with LabelRect.
    return int32_t(std::nearbyint(
        QFontMetricsF(fPainter.font()).boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, aText).width()));
  }
  int32_t TextHeight(const QString& aText) const
  {
    return int32_t(std::nearbyint(
        QFontMetricsF(fPainter.font()).boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, aText).height()));
  }

private:
  QImage fImage;
  QPainter fPainter;
};

}  // namespace

TEST(LabelRecord, WritesFlagsCodesAndCaption)
{
  // The record is one flags byte, one codes byte, a two-byte little-endian caption length, then
  // the caption bytes. A visible, plain label has flags 01 and codes 00.
  tLabelBase plain(QStringLiteral("Hello"));
  EXPECT_EQ(Written(plain, 9), Hex("01 00 05 00") + QByteArray("Hello"));

  // Its UTF-8 form takes two bytes, so the length field is 2 and the count is 6.
  tLabelNote note(QStringLiteral("\u00FC"));
  note.SetStyle(tLabelStyle::lsWrong);
  note.SetFramed(true);
  note.SetAlignOnStave(true);
  // flags 07; codes: style 2, horizontal 1 (centre) << 4, vertical 2 (bottom) << 6
  EXPECT_EQ(Written(note, 6), Hex("07 92 02 00 C3 BC"));

  tLabelPage hidden(QString{});
  hidden.SetVisible(false);
  hidden.SetStyle(tLabelStyle::lsChord);
  hidden.SetHorizontalPosition(tHorizontalAlignment::haRight);
  // Flags 00 because the label is hidden. Codes 23 hold style 3 in the low nibble, horizontal 2
  // (right) in bits 4 and 5, and vertical 0.
  EXPECT_EQ(Written(hidden, 4), Hex("00 23 00 00"));
}

TEST(LabelRecord, ReadsKnownAndUnknownContent)
{
  struct tCase
  {
    const char* Bytes;
    bool Ok;
    bool Unknown;
    bool Visible;
    bool Framed;
    tLabelStyle Style;
    tHorizontalAlignment H;
    tVerticalAlignment V;
    // The stream position after reading shows how many bytes were consumed, including skipped
    // optional fields and partial reads that failed.
    qint64 EndPos;  // where the stream stands afterwards
  };
  using enum tLabelStyle;
  using enum tHorizontalAlignment;
  using enum tVerticalAlignment;
  // The label starts as a note label: centred, below, style none.
  const tCase cases[] = {
      {"07 92 01 00 41", true, false, true, true, lsWrong, haCenter, vaBottom, 5},
      {"09 00 01 00 41 AA BB CC", true, true, true, false, lsNone, haLeft, vaTop, 7},  // 2 optional bytes skipped
      {"91 00 00 00 11 22 33 44 55 66 77 88 EE", true, true, true, false, lsNone, haLeft, vaTop, 12},
      {"01 9F 00 00", true, true, true, false, lsNone, haCenter, vaBottom, 4},      // style 15 has no meaning
      {"01 31 00 00", true, true, true, false, lsCorrect, haCenter, vaBottom, 4},   // horizontal 3: unchanged
      {"01 00 05 00 41", false, false, true, true, lsNone, haCenter, vaBottom, 5},  // caption cut
      {"09 00 00 00 AA", false, true, true, false, lsNone, haLeft, vaTop, 5},       // optional field cut
      {"01", false, false, true, true, lsNone, haCenter, vaBottom, 1},
  };
  // Each case reads into a fresh note label that starts framed. Flags read as clear switch framing
  // off, as the cases with Framed false show.
  for (const tCase& c : cases) {
    QByteArray bytes = Hex(c.Bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tLabelNote label(QStringLiteral("old"));
    label.SetFramed(true);
    bool unknown = false;
    EXPECT_EQ(label.ReadFromStream(buffer, cV80, unknown), c.Ok) << c.Bytes;
    EXPECT_EQ(unknown, c.Unknown) << c.Bytes;
    EXPECT_EQ(buffer.pos(), c.EndPos) << c.Bytes;
    // On failure only the result, the unknown flag and the stream position are checked, and the
    // label's state is not.
    if (!c.Ok)
      continue;
    EXPECT_EQ(label.Visible(), c.Visible) << c.Bytes;
    EXPECT_EQ(label.Framed(), c.Framed) << c.Bytes;
    EXPECT_EQ(label.Style(), c.Style) << c.Bytes;
    EXPECT_EQ(label.HorizontalPosition(), c.H) << c.Bytes;
    EXPECT_EQ(label.VerticalPosition(), c.V) << c.Bytes;
  }

  // The unknown flag is only ever set.
  QByteArray good = Hex("01 00 00 00");
  QBuffer buffer(&good);
  buffer.open(QIODevice::ReadOnly);
  tLabelBase label(QString{});
  // Starting at true shows a known record does not reset the flag.
  bool unknown = true;
  EXPECT_TRUE(label.ReadFromStream(buffer, cV80, unknown));
  EXPECT_TRUE(unknown);
}

TEST(LabelRecord, RoundTripKeepsCaptionStyleAndFlags)
{
  tLabelNote note(QStringLiteral("Cmaj7 \u266D9"));
  note.SetStyle(tLabelStyle::lsChord);
  note.SetAlignOnStave(true);
  note.SetVerticalPosition(tVerticalAlignment::vaTop);
  QBuffer buffer;
  // ReadWrite plus seek(0) lets the same buffer be read back from its first byte.
  buffer.open(QIODevice::ReadWrite);
  note.WriteToStream(buffer, cV80);
  buffer.seek(0);
  tLabelNote back(QString{});
  bool unknown = false;
  ASSERT_TRUE(back.ReadFromStream(buffer, cV80, unknown));
  EXPECT_FALSE(unknown);
  EXPECT_EQ(back.Caption(), note.Caption());
  EXPECT_EQ(back.Style(), tLabelStyle::lsChord);
  // The colours are not read from the record's bytes; these values are what a chord-style note
  // label reads back with.
  EXPECT_EQ(back.TextColor(), 0xFF000000u);
  EXPECT_EQ(back.FrameColour(), 0xFF5C5C5Cu);
  EXPECT_TRUE(back.AlignOnStave());
  EXPECT_EQ(back.VerticalPosition(), tVerticalAlignment::vaTop);
}

TEST(Labels, InitialValuesByKind)
{
  tLabelBase base(QStringLiteral("b"));
  tLabelNote note(QStringLiteral("n"));
  tLabelPage page(QStringLiteral("p"));
  tLabelStave stave(QStringLiteral("s"));
  // A base label starts with a 10 × 10 rectangle at the origin and its text origin at 2, 2.
  EXPECT_EQ(base.LabelRect(), (tRect{0, 0, 10, 10}));
  EXPECT_EQ(base.TextX(), 2);
  EXPECT_EQ(base.TextY(), 2);
  EXPECT_EQ(base.TextColor(), 0xFF000000u);
  EXPECT_EQ(base.FrameFillColour(), 0xFFFFFFFFu);
  EXPECT_EQ(base.FrameColour(), 0u);
  EXPECT_TRUE(base.Visible());
  EXPECT_FALSE(base.Framed());

  struct tRow
  {
    const tLabelBase* Label;
    int PadX;
    tHorizontalAlignment H;
    tVerticalAlignment V;
    int TextSize;
  };
  // Only the page label has PadX 0 and text size 240. Note and stave labels are centred, with the
  // note label below and the stave label on top.
  const tRow rows[] = {
      {&base, 60, tHorizontalAlignment::haLeft, tVerticalAlignment::vaTop, 180},
      {&note, 60, tHorizontalAlignment::haCenter, tVerticalAlignment::vaBottom, 180},
      {&page, 0, tHorizontalAlignment::haLeft, tVerticalAlignment::vaTop, 240},
      {&stave, 60, tHorizontalAlignment::haCenter, tVerticalAlignment::vaTop, 180},
  };
  for (const tRow& r : rows) {
    EXPECT_EQ(r.Label->PadX(), r.PadX) << r.Label->Caption().toStdString();
    EXPECT_EQ(r.Label->PadY(), 1);
    EXPECT_EQ(r.Label->HorizontalPosition(), r.H) << r.Label->Caption().toStdString();
    EXPECT_EQ(r.Label->VerticalPosition(), r.V) << r.Label->Caption().toStdString();
    EXPECT_EQ(r.Label->TextSize(), r.TextSize) << r.Label->Caption().toStdString();
  }
  EXPECT_TRUE(note.BelowNote());
}

TEST(Labels, StylesSetColoursAndNoteTextSize)
{
  tLabelNote note(QStringLiteral("x"));
  // Correct and wrong set text and frame colour to one value and shrink a note label's text to
  // 140.
  note.SetStyle(tLabelStyle::lsCorrect);
  const tAlphaColor correct = note.TextColor();
  EXPECT_EQ(note.FrameColour(), correct);
  EXPECT_EQ(note.TextSize(), 140);
  note.SetStyle(tLabelStyle::lsWrong);
  const tAlphaColor wrong = note.TextColor();
  EXPECT_EQ(note.FrameColour(), wrong);
  EXPECT_NE(wrong, correct);
  // lsNone leaves the colours of the previous style in place.
  note.SetStyle(tLabelStyle::lsNone);  // colours unchanged
  EXPECT_EQ(note.TextColor(), wrong);

  tLabelStave stave(QStringLiteral("x"));
  stave.SetStyle(tLabelStyle::lsWrong);
  // A stave label takes the same wrong colour but keeps size 180. StyleAsV8 gives 2, the same
  // style code as in the byte record.
  EXPECT_EQ(stave.TextColor(), wrong);
  EXPECT_EQ(stave.TextSize(), 180);
  EXPECT_EQ(stave.StyleAsV8(), 2);
}

// The evaluation's labels are written on the staff's paper (#F3F0E8): the right answer's in a
// green and "Your answer" in a red that read there at 4.5 : 1, as drawn, and still read as green
// and red.
TEST(Labels, AnswerLabelsReadOnTheStaffPaper)
{
  const QColor paper = QColor::fromRgb(0xF3F0E8);
  struct tCase
  {
    tLabelStyle Style;
    const char* Caption;
    bool Green;
  };
  const tCase cases[] = {{tLabelStyle::lsCorrect, "C major 7", true}, {tLabelStyle::lsWrong, "Your answer", false}};
  for (const tCase& c : cases) {
    tCanvas canvas;
    // The whole canvas is painted paper-coloured first, so MaxContrast measures the ink against
    // the paper and not against transparency.
    canvas.Painter().fillRect(QRect(0, 0, 600, 200), paper);
    tLabelStave label(QString::fromLatin1(c.Caption));
    label.SetStyle(c.Style);
    label.SetStaveWidth(600);
    label.SetStaveHeight(200);
    label.DoRender(canvas.Painter(), 20, false);
    const tRect r = label.LabelRect();
    const QImage& image = canvas.Image();
    QColor ink;
    // MaxContrast returns the highest contrast found in the label rectangle and puts the ink that
    // produced it in ink.
    EXPECT_GE(kvScreensTest::MaxContrast(image, QRect(r.Left, r.Top, r.Width(), r.Height()), paper, &ink), 4.5)
        << c.Caption;
    // The ink's strongest channel names its colour, by a clear margin.
    if (c.Green) {
      // Green must lead by 40; red has to lead by 80.
      EXPECT_GT(ink.green(), ink.red() + 40) << c.Caption;
      EXPECT_GT(ink.green(), ink.blue() + 40) << c.Caption;
    } else {
      EXPECT_GT(ink.red(), ink.green() + 80) << c.Caption;
      EXPECT_GT(ink.red(), ink.blue() + 80) << c.Caption;
    }
  }
}

TEST(Labels, NoteLabelRenderColoursDependOnTheFont)
{
  struct tCase
  {
    tLabelStyle Style;
    bool Jazz;
    tAlphaColor Fill;
    tAlphaColor Text;
  };
  // The answer chips' fills by font; the text on them reads (black: at least 4.5 : 1).
  const tCase cases[] = {
      {tLabelStyle::lsCorrect, true, 0xFFE9FFE3, 0xFF000000},
      {tLabelStyle::lsCorrect, false, 0xFF80CC76, 0xFF000000},
      {tLabelStyle::lsWrong, true, 0xFFFFE3E3, 0xFF000000},
      {tLabelStyle::lsWrong, false, 0xFFF07979, 0xFF000000},
  };
  for (const tCase& c : cases) {
    tCanvas canvas;
    tLabelNote note(QStringLiteral("ok"));
    note.SetStyle(c.Style);
    // The third argument picks the fills: pale for true, stronger for false. The text stays black
    // in all four cases.
    note.DoRender(canvas.Painter(), 20, c.Jazz);
    EXPECT_EQ(note.FrameFillColour(), c.Fill);
    EXPECT_EQ(note.TextColor(), c.Text);
  }
}

// A framed answer chip as drawn: the darkest pixel of its caption against the chip's fill.
TEST(Labels, AnswerChipCaptionsReadOnTheirFill)
{
  for (const tLabelStyle style : {tLabelStyle::lsCorrect, tLabelStyle::lsWrong})
    for (const bool jazz : {false, true}) {
      tCanvas canvas;
      tLabelNote label(QStringLiteral("Major 3rd"));
      label.SetStyle(style);
      label.SetFramed(true);
      label.MoveX(40);
      label.MoveY(40);
      label.DoRender(canvas.Painter(), 100, jazz);
      const tRect r = label.LabelRect();
      // Insetting the rectangle by 2 pixels on each side leaves the frame stroke out, so the
      // dominant colour is the fill.
      const QRect chip(int(r.Left) + 2, int(r.Top) + 2, int(r.Width()) - 4, int(r.Height()) - 4);
      const QImage& image = canvas.Image();
      const QColor fill = kvScreensTest::DominantColor(image, chip);
      // The drawn fill must equal FrameFillColour exactly, so the fill reported is the fill
      // painted.
      EXPECT_EQ(fill.rgba(), QColor::fromRgba(label.FrameFillColour()).rgba());
      EXPECT_GE(kvScreensTest::MaxContrast(image, chip, fill), 4.5)
          << "style " << int(style) << (jazz ? " jazz" : " classical");
    }
}

TEST(LabelLayout, TextExtentAndPaddingSizeTheRectangle)
{
  tCanvas canvas;
  const QString caption = QStringLiteral("Allegro con brio, ma non troppo");
  const int32_t w = canvas.TextWidth(caption);
  const int32_t h = canvas.TextHeight(caption);
  ASSERT_GT(w, 120);

  tLabelNote note(caption);  // PadX 60 % of the line height, PadY 1
  note.MoveX(100);
  note.MoveY(50);
  // Line height 20 gives a padding of 60 % × 20 = 12 on each side: width w + 24 and text x 100 +
  // 12 = 112. PadY 1 adds 2 to the height and puts the text at 51.
  note.CalcXPos(canvas.Painter(), 20);
  note.CalcYPos(canvas.Painter());
  EXPECT_EQ(note.LabelRect(), (tRect{100, 50, 100 + w + 24, 50 + h + 2}));
  EXPECT_EQ(note.TextX(), 112);
  EXPECT_EQ(note.TextY(), 51);

  // Moving keeps the size and carries the text origin along.
  note.MoveX(10);
  // Moving shifts the text origin by the same amount, so it stays 12 and 1 inside the rectangle.
  note.MoveY(5);
  EXPECT_EQ(note.LabelRect(), (tRect{10, 5, 10 + w + 24, 5 + h + 2}));
  EXPECT_EQ(note.TextX(), 22);
  EXPECT_EQ(note.TextY(), 6);

  // A measured label narrower than the padding's raw value keeps its measured width (the padding
  // is a share of the line height); only a label never measured gets that value as its width.
  tLabelNote chip(QStringLiteral("V"));
  // Line height 10 gives a padding of 6, far below the raw 60.
  chip.CalcXPos(canvas.Painter(), 10);
  const int32_t measured = chip.LabelRect().Width();
  ASSERT_LT(measured, 120);
  chip.MoveX(70);
  EXPECT_EQ(chip.LabelRect(), (tRect{70, chip.LabelRect().Top, 70 + measured, chip.LabelRect().Bottom}));

  tLabelNote empty(QString{});
  empty.CalcXPos(canvas.Painter(), 0);
  // With no caption and line height 0, the width is 120, twice the raw padding of 60.
  empty.MoveX(30);
  EXPECT_EQ(empty.LabelRect().Left, 30);
  EXPECT_EQ(empty.LabelRect().Width(), 120);
}

TEST(LabelLayout, PageAndStaveLabelsAlignInsideTheirBox)
{
  tCanvas canvas;
  const QString caption = QStringLiteral("Sonatina in G");
  const int32_t w = canvas.TextWidth(caption);

  tLabelPage page(caption);
  page.SetPageWidth(1000);
  page.SetPageHeight(800);
  page.SetHorizontalPosition(tHorizontalAlignment::haCenter);
  // A page label has no padding, so its width is the text width, its text starts at its left edge,
  // and centring puts it at 1000 / 2 − w / 2.
  page.CalcXPos(canvas.Painter(), 20);
  page.CalcYPos(canvas.Painter());
  EXPECT_EQ(page.LabelRect().Width(), w);
  EXPECT_EQ(page.LabelRect().Left, 1000 / 2 - w / 2);
  EXPECT_EQ(page.TextX(), page.LabelRect().Left);
  EXPECT_EQ(page.LabelRect().Top, 0);
  EXPECT_EQ(page.TextY(), 1);

  const int32_t h = page.LabelRect().Height();
  // Changing the alignment relayouts at once, so right alignment puts the right edge on the page
  // width.
  page.SetHorizontalPosition(tHorizontalAlignment::haRight);
  EXPECT_EQ(page.LabelRect().Right, 1000);
  page.SetVerticalPosition(tVerticalAlignment::vaBottom);
  EXPECT_EQ(page.LabelRect().Bottom, 800);
  EXPECT_EQ(page.LabelRect().Height(), h);
  page.SetPageHeight(600);  // a size change lays the label out again
  EXPECT_EQ(page.LabelRect().Bottom, 600);
  // vaCenter does not move the label: its bottom stays at 600.
  page.SetVerticalPosition(tVerticalAlignment::vaCenter);  // centring leaves it where it is
  EXPECT_EQ(page.LabelRect().Bottom, 600);

  tLabelStave stave(QStringLiteral("Vl."));
  stave.SetStaveWidth(400);
  // The stave label's width is at least 120, and it is centred on half the stave width, 200.
  stave.CalcXPos(canvas.Painter(), 10);
  const int32_t sw = stave.LabelRect().Width();
  EXPECT_GE(sw, 120);  // at least twice the padding
  EXPECT_EQ(stave.LabelRect().Left, 200 - sw / 2);
  stave.SetHorizontalPosition(tHorizontalAlignment::haRight);  // a widened frame stays inside
  EXPECT_EQ(stave.LabelRect().Right, 400);
  stave.SetHorizontalPosition(tHorizontalAlignment::haCenter);
  // The stave label's text sits 60 in from its left edge.
  EXPECT_EQ(stave.TextX(), stave.LabelRect().Left + 60);

  tLabelStave copy(QString{});
  // Assign copies caption, stave width and rectangle. Assign(nullptr) leaves everything as it was.
  copy.Assign(&stave);
  EXPECT_EQ(copy.Caption(), stave.Caption());
  EXPECT_EQ(copy.StaveWidth(), 400);
  EXPECT_EQ(copy.LabelRect(), stave.LabelRect());
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Caption(), stave.Caption());
}

TEST(LabelLayout, FrameIsFilledAndStrokedOnlyWhenFramed)
{
  tCanvas canvas;
  tLabelNote label(QStringLiteral("   "));
  label.SetStyle(tLabelStyle::lsCorrect);
  label.MoveX(20);
  label.MoveY(20);
  label.CalcXPos(canvas.Painter(), 100);
  label.CalcYPos(canvas.Painter());
  // DrawFrame does nothing on an unframed label, so the later pixel checks only see what DoRender
  // drew.
  label.DrawFrame(canvas.Painter());  // not framed: nothing
  label.SetFramed(true);
  label.DoRender(canvas.Painter(), 100, false);
  const tRect r = label.LabelRect();
  const QImage& image = canvas.Image();
  const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  // The centre pixel has the classical correct fill, and a pixel 5 to the right of the label is
  // still transparent.
  EXPECT_EQ(image.pixel(centre), QColor::fromRgba(0xFF80CC76).rgba());
  EXPECT_EQ(image.pixel(r.Right + 5, centre.y()), qRgba(0, 0, 0, 0));
  // The stroke is in the frame colour somewhere on the left edge.
  const QRgb frame = QColor::fromRgba(label.FrameColour()).rgba();
  bool stroked = false;
  // The stroke is searched one pixel either side of the left edge, so a line that straddles the
  // boundary is still found.
  for (int y = r.Top; y < r.Bottom && !stroked; ++y)
    stroked =
        image.pixel(r.Left - 1, y) == frame || image.pixel(r.Left, y) == frame || image.pixel(r.Left + 1, y) == frame;
  EXPECT_TRUE(stroked);
}

TEST(LabelUtils, QuestionRelationToStyle)
{
  using enum tQuestionRelation;
  EXPECT_EQ(tLabelUtils::QuestionRelationToLabelStyle(qrCorrect), tLabelStyle::lsCorrect);
  EXPECT_EQ(tLabelUtils::QuestionRelationToLabelStyle(qrWrong), tLabelStyle::lsWrong);
  // Only correct and wrong have styles of their own; every other relation maps to lsNone.
  for (tQuestionRelation q : {qrNotSelected, qrPreselected, qrSelected})
    EXPECT_EQ(tLabelUtils::QuestionRelationToLabelStyle(q), tLabelStyle::lsNone);
}
