// Texts a user writes on the staff: their sharps after note names read as the sharp sign.
#include "glyphs/uTruetype.h"
#include "kvRecordingTruetype.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class tTruetypeTextTest : public tGlyphCanvasTest
{
protected:
  // Each test starts on a new canvas with both recording renderers bound to it, so the same text
  // can be drawn through either one and compared.
  void SetUp() override
  {
    NewCanvas();
    Bind(fClassic, 10);
    Bind(fJazz, 10);
  }
  tRecordingClassic fClassic;
  tRecordingJazz fJazz;
};

}  // namespace

TEST_F(tTruetypeTextTest, SharpsAfterNoteNamesAreDrawnAsTheSign)
{
  const QString sharp = QStringLiteral("\u266F");
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("F#m7"), QStringLiteral("F") + sharp + QStringLiteral("m7")},
      {QStringLiteral("Prelude in C# minor"), QStringLiteral("Prelude in C") + sharp + QStringLiteral(" minor")},
      {QStringLiteral("G#7 to C#maj7"),
       QStringLiteral("G") + sharp + QStringLiteral("7 to C") + sharp + QStringLiteral("maj7")},
      {QStringLiteral("Do# la#"), QStringLiteral("Do") + sharp + QStringLiteral(" la") + sharp},
      {QStringLiteral("C##"), QStringLiteral("C") + sharp + sharp},
      {QStringLiteral("D{#}"), QStringLiteral("D") + sharp},
      // A "#" that follows no note name is the writer's.
      {QStringLiteral("Op. 10 #3"), QStringLiteral("Op. 10 #3")},
      {QStringLiteral("C#D"), QStringLiteral("C#D")},
      {QStringLiteral("Hash#tag"), QStringLiteral("Hash#tag")},
      {QStringLiteral("#"), QStringLiteral("#")},
  };
  // Every written text goes through both renderers. Both recordings are cleared first, so the one
  // drawn with holds only the single text item from this call.
  for (const auto& [written, drawn] : cases)
    for (tStaffTruetype* renderer : {static_cast<tStaffTruetype*>(&fClassic), static_cast<tStaffTruetype*>(&fJazz)}) {
      fClassic.Clear();
      fJazz.Clear();
      renderer->DrawText(20, 30, written, 0xFF000000, 180);
      // Picks the recording of the renderer just used by comparing its address with the two
      // members.
      const auto& texts = renderer == &fClassic ? fClassic.Texts : fJazz.Texts;
      ASSERT_EQ(texts.size(), 1u) << written.toStdString();
      EXPECT_EQ(texts[0].Text, drawn) << written.toStdString();
    }
}

TEST_F(tTruetypeTextTest, AFlatAfterASharpStandsAfterTheDrawnSign)
{
  // "F#m7{b}5": the flat's room is measured on the text as drawn, with the sharp sign.
  fClassic.DrawText(20, 30, QStringLiteral("F#m7{b}5"), 0xFF000000, 180);
  ASSERT_EQ(fClassic.Texts.size(), 1u);
  // The flat is drawn as a glyph of its own, so the recorded text keeps only spaces where "{b}"
  // stood; any run of them is accepted.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^F\u266Fm7 +5$")).match(fClassic.Texts[0].Text).hasMatch())
      << fClassic.Texts[0].Text.toStdString();
  ASSERT_EQ(fClassic.Codes(), std::vector<int>{98});
  // Measuring between BeginDrawText and EndDrawText uses the painter's font as DrawText sets it.
  // The flat must then stand at the origin plus that advance plus 2: if "F♯m7" measures 30, that
  // is 20 + 30 + 2 = 52.
  fClassic.BeginDrawText(0xFF000000, 180);
  const double before = QFontMetricsF(fPainter->font()).horizontalAdvance(QStringLiteral("F\u266Fm7"));
  fClassic.EndDrawText();
  EXPECT_NEAR(fClassic.Glyphs[0].Origin.x(), 20 + before + 2, 1e-3);
}
