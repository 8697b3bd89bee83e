// The exercise screen's pictures as the build packs them: every id the screen reads is in the
// bundle for this platform, decodes, is no placeholder and has the size its control draws it at;
// each state of a button strip stays inside its own cell and differs from the other states; the
// hint arrow is compiled into the program. A preview of the control-button bar, the clap pad, the
// microphone meter and the bar lights drawn with this artwork is written to the build tree
// (test-output/exercise_artwork_preview@<scale>x.png; run with QT_SCALE_FACTOR=2 for 200 %).
#include "app/uExerciseScreenArtwork.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlImitationBars.h"
#include "controls/uCtrlMicrophone.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uOSCommon_Forms.h"
#include "input/uInstBase.h"
#include "support/kvWarnCatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTransform>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

namespace {

class tExerciseScreenArtworkTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The build stages the bundle beside the test program, the program folder of these tests.
    QString report;
    ASSERT_TRUE(fAssets.LoadFromFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources.dat"),
                                     tAssetFlag::afGeneric, report));
    ASSERT_FALSE(fAssets.FileLoadFailed());
  }

  const QImage& Bitmap(const char* aId) { return fAssets.GetBitmap(QString::fromLatin1(aId)); }

  tAssetContainer fAssets;
  tWarnCatcher fWarnings;
};

// The cells of a state strip, each as its own picture.
std::vector<QImage> Cells(const QImage& aStrip, int aCount)
{
  std::vector<QImage> cells;
  const int width = aStrip.width() / aCount;
  for (int i = 0; i < aCount; ++i)
    cells.push_back(aStrip.copy(i * width, 0, width, aStrip.height()).convertToFormat(QImage::Format_ARGB32));
  return cells;
}

bool ColumnIsClear(const QImage& aImage, int aX)
{
  for (int y = 0; y < aImage.height(); ++y)
    if (qAlpha(aImage.pixel(aX, y)) != 0)
      return false;
  return true;
}

}  // namespace

TEST_F(tExerciseScreenArtworkTest, EveryIdTheScreenReadsIsAPictureForThisPlatformAndNoPlaceholder)
{
  // The placeholder, to compare with: asked for an id no bundle has.
  const QImage placeholder = fAssets.GetBitmap(QStringLiteral("AID_NotAPicture_OfThisProgram"));
  ASSERT_EQ(fWarnings.Count(), 1);
  fWarnings.Clear();

  std::set<QString> seen;
  for (const char* id : cExerciseScreenAssetIds) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(seen.insert(QString::fromLatin1(id).toUpper()).second) << "listed twice";
    tAssetData* asset = fAssets.GetAsset(QString::fromLatin1(id));
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(fAssets.IsAssetForPlatform(*asset));
    EXPECT_EQ(asset->DataType(), tAssetDataType::atPNG);
    const QImage& bitmap = Bitmap(id);
    EXPECT_FALSE(bitmap.isNull());
    EXPECT_NE(bitmap.cacheKey(), placeholder.cacheKey());
    EXPECT_NE(bitmap.size(), placeholder.size());
  }
  // The screen's own tables are part of the list.
  for (const char* id : cCtrlBtnImageIds)
    EXPECT_TRUE(seen.count(QString::fromLatin1(id).toUpper())) << id;
  for (const char* id :
       {cCtrlBtnBackgroundId, cCtrlBtnSilentModeId, cCtrlClapDownId, cCtrlClapUpId, cCtrlClapIsAudibleId,
        cImitBarsIconAnswerId, cImitBarsIconCountInId, cImitBarsIconQuestionId, cImitBarsIconTonalityId, cMicActiveId,
        cMicActiveSmallId, cMicBackgroundId, cMicPassiveId, cMicPassiveSmallId, cQuestionMarkId})
    EXPECT_TRUE(seen.count(QString::fromLatin1(id).toUpper())) << id;
  EXPECT_EQ(fWarnings.Count(), 0) << fWarnings.Messages().join('\n').toStdString();
}

TEST_F(tExerciseScreenArtworkTest, PicturesHaveTheSizesTheirControlsDrawThemAt)
{
  // Twice the drawn size: a control button is 95 x 89, the clap switch 95 x 80 (strips of four and
  // five cells); a star is 40 wide at a pitch of 45; the clap pad leaves its hands 205 of its 245.
  struct tCase
  {
    const char* Id;
    int Width, Height;
  };
  const tCase cases[] = {
      {"AID_CtrlBtn_BackGround", 512, 224},
      {"AID_CtrlBtn_SilentMode", 56, 56},
      {"AID_StarOn", 80, 80},
      {"AID_StarOff", 80, 80},
      {"AID_StarPerfect", 240, 240},
      {"AID_CtrlBtn_ThumbsUp", 112, 112},
      {"AID_CtrlBtn_ThumbsDown", 112, 112},
      {"AID_CtrlClap_ClapDown", 360, 360},
      {"AID_CtrlClap_ClapUp", 360, 360},
      {"AID_CtrlClap_ClapIsAudible", 5 * 190, 160},
      {"AID_Mic_Active", 160, 160},
      {"AID_Mic_Passive", 160, 160},
      {"AID_Mic_ActiveSmall", 96, 96},
      {"AID_Mic_PassiveSmall", 96, 96},
      {"AID_Mic_Background", 64, 64},
      {"AID_QuestionMark", 240, 320},
      {"AID_ImitBars_IconAnswer", 320, 320},
      {"AID_ImitBars_IconCountIn", 320, 320},
      {"AID_ImitBars_IconQuestion", 320, 320},
      {"AID_ImitBars_IconTonality", 320, 320},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(Bitmap(c.Id).size(), QSize(c.Width, c.Height)) << c.Id;
  for (int i = 0; i <= Ord(tCtrlBtnImageKind::cbiTryAgain); ++i)
    EXPECT_EQ(Bitmap(cCtrlBtnImageIds[size_t(i)]).size(), QSize(4 * 190, 178)) << cCtrlBtnImageIds[size_t(i)];
  // The pairs the controls swap keep their place.
  EXPECT_EQ(Bitmap(cMicActiveId).size(), Bitmap(cMicPassiveId).size());
  EXPECT_EQ(Bitmap(cCtrlClapDownId).size(), Bitmap(cCtrlClapUpId).size());
}

TEST_F(tExerciseScreenArtworkTest, EachStateOfAStripStaysInItsCellAndDiffersFromTheOthers)
{
  struct tStrip
  {
    const char* Id;
    int Cells;
  };
  std::vector<tStrip> strips;
  for (int i = 0; i <= Ord(tCtrlBtnImageKind::cbiTryAgain); ++i)
    strips.push_back({cCtrlBtnImageIds[size_t(i)], 4});
  strips.push_back({cCtrlClapIsAudibleId, 5});
  for (const tStrip& strip : strips) {
    SCOPED_TRACE(strip.Id);
    const std::vector<QImage> cells = Cells(Bitmap(strip.Id), strip.Cells);
    for (size_t i = 0; i < cells.size(); ++i) {
      // Nothing reaches a cell's edges, so no state shows a sliver of its neighbour.
      EXPECT_TRUE(ColumnIsClear(cells[i], 0)) << "cell " << i;
      EXPECT_TRUE(ColumnIsClear(cells[i], cells[i].width() - 1)) << "cell " << i;
      for (size_t j = 0; j < i; ++j)
        EXPECT_NE(cells[i], cells[j]) << "cells " << j << " and " << i;
    }
  }
}

TEST_F(tExerciseScreenArtworkTest, HintArrowIsCompiledIntoTheProgramWithItsTipAtTheBottomMiddle)
{
  QImage arrow;
  ASSERT_TRUE(OSLoadBitmapFromResource(arrow, QString::fromLatin1(cArrowCurveOrangeResource)));
  ASSERT_EQ(arrow.size(), QSize(164, 220));
  arrow = arrow.convertToFormat(QImage::Format_ARGB32);
  // The tip is opaque orange; the corners around it are clear.
  const QRgb tip = arrow.pixel(82, 208);
  EXPECT_EQ(qAlpha(tip), 255);
  EXPECT_GT(qRed(tip), 200);
  EXPECT_LT(qBlue(tip), 100);
  EXPECT_EQ(qAlpha(arrow.pixel(2, 217)), 0);
  EXPECT_EQ(qAlpha(arrow.pixel(161, 217)), 0);
}

TEST_F(tExerciseScreenArtworkTest, PreviewOfTheScreensControlsWithTheirArtwork)
{
  QWidget screen;
  screen.resize(760, 760);
  screen.setAutoFillBackground(true);
  QPalette palette = screen.palette();
  palette.setColor(QPalette::Window, QColor(0x38, 0x38, 0x38));
  screen.setPalette(palette);

  auto* bars = new tCtrlImitationBars(&screen);
  bars->setGeometry(0, 0, 760, 116);
  bars->SetMargins(QMarginsF(22, 0, 22, 0));
  bars->SetImageIconTonality(Bitmap(cImitBarsIconTonalityId));
  bars->SetImageIconCountIn(Bitmap(cImitBarsIconCountInId));
  bars->SetImageIconQuestion(Bitmap(cImitBarsIconQuestionId));
  bars->SetImageIconAnswer(Bitmap(cImitBarsIconAnswerId));
  bars->SetBarsTonality(1);
  bars->SetBarsCountInQuestion(1);
  bars->SetBarsQuestion(2);
  bars->SetBarsAnswer(2);
  bars->SetBarHighlight(2);

  auto* clap = new tCtrlClap(&screen);
  clap->setGeometry(0, 120, 380, 245);
  clap->SetImageClapDown(Bitmap(cCtrlClapDownId));
  clap->SetImageClapUp(Bitmap(cCtrlClapUpId));
  clap->SetImageClapIsAudible(Bitmap(cCtrlClapIsAudibleId));
  auto* clapDown = new tCtrlClap(&screen);
  clapDown->setGeometry(380, 120, 380, 245);
  clapDown->SetImageClapDown(Bitmap(cCtrlClapDownId));
  clapDown->SetImageClapUp(Bitmap(cCtrlClapUpId));
  clapDown->SetImageClapIsAudible(Bitmap(cCtrlClapIsAudibleId));
  clapDown->SetClapIsAudible(true);
  clapDown->Clap(true);

  auto* mic = new tCtrlMicrophone(&screen);
  mic->SetImageActive(Bitmap(cMicActiveId));
  mic->SetImagePassive(Bitmap(cMicPassiveId));
  mic->SetImageActiveSmall(Bitmap(cMicActiveSmallId));
  mic->SetImagePassiveSmall(Bitmap(cMicPassiveSmallId));
  mic->SetImageBackground(Bitmap(cMicBackgroundId));
  mic->SetIsSmallSize(false);
  mic->setGeometry(0, 370, 190, mic->height());
  mic->DoPeakValueChanged(nullptr, -12);
  auto* mark = new tCtrlImage(&screen);
  mark->setGeometry(190, 370, 140, 130);
  mark->SetMargins(QMarginsF(0, 20, 0, 20));
  mark->SetImage(Bitmap(cQuestionMarkId));

  tCtrlBtnSettings settings;
  const tCtrlBtnImageKind kinds[] = {tCtrlBtnImageKind::cbiNewQuestion, tCtrlBtnImageKind::cbiPlayQuestion,
                                     tCtrlBtnImageKind::cbiPlayA, tCtrlBtnImageKind::cbiEvaluate};
  const char* captions[] = {"New Question", "Repeat", "Play A", "Evaluate"};
  for (int i = 0; i < cCtrlBtnCount; ++i)
    settings.ButtonSettings[size_t(i)] = {i != 3, kinds[i], QString::fromLatin1(captions[i])};
  auto* host = new tCtrlBtnHost(&screen);
  host->setGeometry(0, 505, 760, 112);
  host->lower();
  host->SetMargins(QMarginsF(20, 16, 20, 0));
  // The screen's caption look: size 10 at the bottom, light on the dark faces.
  tSBTextSettings& text = host->ButtonTextSettings();
  text.SetFontSize(10);
  text.SetVertAlign(tTextAlign::taTrailing);
  text.SetStateColor(tSkinState::bsNormal, 0xFFE6E6E6);
  text.SetStateColor(tSkinState::bsDown, 0xFFCFCFCF);
  text.SetStateColor(tSkinState::bsHover, 0xFFFFFFFF);
  text.SetStateColor(tSkinState::bsDisabled, 0xFF6E6E6E);
  host->SetImageBackGround(Bitmap(cCtrlBtnBackgroundId));
  host->SetImageSilentMode(Bitmap(cCtrlBtnSilentModeId));
  for (int i = 0; i < EnumCount<tCtrlBtnImageKind>(); ++i)
    host->SetImage(EnumFromOrd<tCtrlBtnImageKind>(i), Bitmap(cCtrlBtnImageIds[size_t(i)]));
  host->SetButtonSettings(&settings);
  host->SetStarRating(3);
  host->SetShowSilentModeSymbol(true);

  // The first-use hints: the arrow's tip on the bar's middle, the turned arrow pointing up.
  QPixmap arrow;
  QImage arrowImage;
  ASSERT_TRUE(OSLoadBitmapFromResource(arrowImage, QString::fromLatin1(cArrowCurveOrangeResource)));
  arrow = QPixmap::fromImage(arrowImage);
  arrow.setDevicePixelRatio(2);
  QFont hintFont(QStringLiteral("Liberation Sans"));
  hintFont.setPixelSize(30);
  hintFont.setBold(true);
  auto hint = [&](const QPixmap& aPicture, const QString& aText, int aX, int aY) {
    auto* picture = new QLabel(&screen);
    picture->setPixmap(aPicture);
    picture->setGeometry(aX, aY, 82, 110);
    auto* text = new QLabel(aText, &screen);
    text->setFont(hintFont);
    text->setStyleSheet(QStringLiteral("color: #F58934"));
    text->setGeometry(aX + 90, aY - 10, 300, 40);
  };
  hint(arrow, QStringLiteral("Start here"), 380 - 41, 505 - (110 - 20));
  QPixmap turned = QPixmap::fromImage(arrowImage.transformed(QTransform().rotate(180)));
  turned.setDevicePixelRatio(2);
  hint(turned, QStringLiteral("Options"), 20, 635);
  screen.show();
  const QImage shot = screen.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  const QString outDir = QStringLiteral(KV_TEST_OUTPUT_DIR);
  QDir().mkpath(outDir);
  const QString name = QStringLiteral("exercise_artwork_preview@%1x.png").arg(shot.devicePixelRatio());
  EXPECT_TRUE(shot.save(QDir(outDir).filePath(name)));
  EXPECT_EQ(fWarnings.Count(), 0) << fWarnings.Messages().join('\n').toStdString();
}
