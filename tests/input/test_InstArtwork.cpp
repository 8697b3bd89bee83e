// The built asset bundle and the artwork in it: every id loads and decodes, every frame cuts to
// the rectangle its frames.txt line gives, the exercise screen's sets come out as configured, and
// a guitar frame drawn by a widget paints only its border. A preview of the instruments drawn
// with this artwork is written to the build tree (test-output/artwork_preview.png) for people to look at.
#include "foundation/uAssetContainer.h"
#include "input/uInstImages.h"
#include "support/kvWarnCatcher.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using enum tFrameHorzParts;
using enum tFrameVertParts;

// Lists every picture id the bundle must hold: the four parts of each of the two guitar looks, the
// piano frame, one id per piano image type from ordinal 1 on (ordinal 0 is left out), and two
// staff pictures.
QStringList PictureIds()
{
  QStringList ids;
  for (const char* look : {"AID_Guitar_", "AID_Guitar2_"})
    for (const char* part : {"DotInlay", "Frame", "Fret", "FretBoard"})
      ids << QString::fromLatin1(look) + QString::fromLatin1(part);
  ids << QStringLiteral("AID_Piano_Frame");
  for (int i = 1; i < EnumCount<tPianoImageType>(); ++i)
    ids << QStringLiteral("AID_Piano_") + PianoImageTypeName(EnumFromOrd<tPianoImageType>(i));
  ids << QStringLiteral("AID_Staff_Background") << QStringLiteral("AID_Staff_MouseAccidentals");
  return ids;
}

// Each test loads the built bundle afresh. A fatal failure in SetUp keeps googletest from running
// the test body, so the bodies may assume the assets are loaded.
class tArtworkTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    QString report;
    ASSERT_TRUE(fAssets.LoadFromFile(QStringLiteral(KV_RESOURCES_DAT), tAssetFlag::afGeneric, report));
    ASSERT_FALSE(fAssets.FileLoadFailed());
  }
  tAssetContainer fAssets;
  // Its count is compared with zero after loading and decoding, so any warning raised there fails
  // the test, with the messages printed one per line.
  tWarnCatcher fWarnings;
};

// One line of frames.txt: the picture's path, the client rectangle's four edges, and for each
// border side a from-to span. Top and bottom spans count from the client's left edge; left and
// right spans count from its top edge.
struct tFrameLine
{
  QString Picture;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Spans[4][2] = {};  // top, bottom, left, right
};

std::vector<tFrameLine> FrameLines()
{
  std::vector<tFrameLine> lines;
  // An unreadable file yields no lines, and the size check in FramesCutToTheirListedRectangles
  // then fails.
  QFile file(QStringLiteral(KV_ASSET_SOURCES_DIR "/frames.txt"));
  if (!file.open(QIODevice::ReadOnly))
    return lines;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    // Text after "#" is dropped, and simplified collapses runs of blanks, so split gives one item
    // per field. Blank lines, comment-only lines and lines with any other field count are skipped.
    const QStringList items = QString::fromUtf8(raw).section(QLatin1Char('#'), 0, 0).simplified().split(' ');
    if (items.size() != 9)
      continue;
    tFrameLine line;
    line.Picture = items[0];
    line.Left = items[1].toInt();
    line.Top = items[2].toInt();
    line.Right = items[3].toInt();
    line.Bottom = items[4].toInt();
    for (int i = 0; i < 4; ++i) {
      // A span "2-6" gives 2 and 6. A bare "-" has empty text on both sides, which toInt turns
      // into 0 and 0.
      line.Spans[i][0] = items[5 + i].section('-', 0, 0).toInt();
      line.Spans[i][1] = items[5 + i].section('-', 1, 1).toInt();
    }
    lines.push_back(line);
  }
  return lines;
}

// Paints its background, then the frame fitted to its size.
class tFramedWidget : public QWidget
{
public:
  tFramedWidget(const tImagesFrame& aFrame, QRgb aBackground) : fFrame(aFrame), fBackground(aBackground) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(fBackground));
    fFrame.Draw(&painter, fFrame.FindClientRect(QRectF(rect())));
  }

private:
  // Held by reference, so the frame must outlive the widget. In
  // ExerciseScreenSetsAndADrawnGuitarFrame the images set lives in sets, which is declared before
  // the widget.
  const tImagesFrame& fFrame;
  QRgb fBackground;
};

}  // namespace

TEST_F(tArtworkTest, EveryIdIsThereForThisPlatformAndDecodes)
{
  // Besides the pictures, one non-picture entry is checked: it is flagged afZip, yet GetString
  // still reads it back as text holding a "<".
  ASSERT_NE(fAssets.GetAsset("AID_FactoryPresetsXML"), nullptr);
  EXPECT_TRUE(fAssets.GetAsset("AID_FactoryPresetsXML")->FlagSet(tAssetFlag::afZip));
  EXPECT_TRUE(fAssets.GetString("AID_FactoryPresetsXML").contains("<"));
  // ASSERT_NE ends the test at the first missing id, because the lines after it dereference the
  // asset.
  for (const QString& id : PictureIds()) {
    tAssetData* asset = fAssets.GetAsset(id);
    ASSERT_NE(asset, nullptr) << id.toStdString();
    EXPECT_TRUE(asset->FlagSet(tAssetFlag::afWin)) << id.toStdString();
    EXPECT_EQ(asset->DataType(), tAssetDataType::atPNG) << id.toStdString();
    EXPECT_FALSE(asset->AsBitmap().isNull()) << id.toStdString();
  }
  EXPECT_EQ(fWarnings.Count(), 0) << fWarnings.Messages().join('\n').toStdString();

  // The piano's selector buttons are equally high (the keyboard insists); its keys are 24 pixels
  // on screen; the accidental pop-up holds five cells 40 pixels apart.
  const int plus = fAssets.GetBitmap("AID_Piano_OctavePlusUp").height();
  EXPECT_EQ(fAssets.GetBitmap("AID_Piano_OctaveMinusUp").height(), plus);
  EXPECT_EQ(fAssets.GetBitmap("AID_Piano_OctavePlusDown").height(), plus);
  EXPECT_EQ(fAssets.GetBitmap("AID_Piano_OctaveMinusDown").height(), plus);
  // The white key bitmap is 48 wide, twice the 24 it takes on screen. This matches the retina flag
  // and WhiteKeyWidth of the piano set checked below.
  EXPECT_EQ(fAssets.GetBitmap("AID_Piano_WhiteKey").width(), 48);
  EXPECT_EQ(fAssets.GetBitmap("AID_Staff_MouseAccidentals").width(), 5 * 40);
}

TEST_F(tArtworkTest, FramesCutToTheirListedRectangles)
{
  const std::vector<tFrameLine> lines = FrameLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const tFrameLine& f : lines) {
    // The id is the file name without folder or extension: "Set/AID_Box.png" gives "AID_Box".
    const QString id = f.Picture.section('/', -1).section('.', 0, 0);
    SCOPED_TRACE(id.toStdString());
    const QImage& picture = fAssets.GetBitmap(id);
    const tFrameRects r = CutFrameImage(picture);
    // The client's right and bottom come out one less than listed, while border pieces end at the
    // listed value or at the picture's edge. With "4 4 12 12 2-6 - - 1-3" on a 16 x 16 picture,
    // the client is {4, 4, 11, 11}, the top middle is {6, 0, 10, 4} and the right middle is {12,
    // 5, 16, 7}.
    EXPECT_EQ(r.frClient, (tRect{f.Left, f.Top, f.Right - 1, f.Bottom - 1}));
    EXPECT_EQ(r.frTop[fhMid], (tRect{f.Left + f.Spans[0][0], 0, f.Left + f.Spans[0][1], f.Top}));
    EXPECT_EQ(r.frBottom[fhMid], (tRect{f.Left + f.Spans[1][0], f.Bottom, f.Left + f.Spans[1][1], picture.height()}));
    EXPECT_EQ(r.frLeft[fvMid], (tRect{0, f.Top + f.Spans[2][0], f.Left, f.Top + f.Spans[2][1]}));
    EXPECT_EQ(r.frRight[fvMid], (tRect{f.Right, f.Top + f.Spans[3][0], picture.width(), f.Top + f.Spans[3][1]}));
  }
}

TEST_F(tArtworkTest, ExerciseScreenSetsAndADrawnGuitarFrame)
{
  QObject owner;
  // Building the sets must raise no warning. The checks that follow pin each set's configured
  // colours, flags and sizes.
  const tExerciseScreenImages sets = CreateExerciseScreenImages(&owner, fAssets);
  EXPECT_EQ(fWarnings.Count(), 0) << fWarnings.Messages().join('\n').toStdString();
  EXPECT_EQ(sets.BackgroundImage->Color(), 0xFF383838u);
  EXPECT_TRUE(sets.BackgroundImage->Stretched());
  EXPECT_FALSE(sets.ButtonBackground->Stretched());
  EXPECT_TRUE(sets.ButtonImages->FrameImage().isNull());
  EXPECT_EQ(sets.ToneImages->HoverColor(), 0x64A0A0A0u);
  EXPECT_EQ(sets.ToneImages->DragColor(), 0x640000FFu);
  EXPECT_EQ(sets.ToneImages->DragFontColor(), 0xFFFFFFFFu);
  EXPECT_EQ(sets.GuitarImages->HeadColor(), 0xFF000000u);
  EXPECT_EQ(sets.GuitarImages->StringTextColor(), 0xFFFFFFFFu);
  EXPECT_EQ(sets.GuitarImages2->HeadColor(), 0xFFEADEA4u);
  EXPECT_EQ(sets.GuitarImages2->StringTextColor(), 0u);
  EXPECT_EQ(sets.GuitarImages->DotInlayScheme(), tGuitarDotInlayScheme::dsCommon);
  EXPECT_EQ(sets.GuitarImages->FretsVisible(), tGuitarFretInlayScheme::fsAllFretsVisible);
  EXPECT_FALSE(sets.GuitarImages->PlaceOnFret());
  EXPECT_FALSE(sets.GuitarImages->IsRetina());
  EXPECT_EQ(sets.GuitarImages->LeftWidth(), 8);
  EXPECT_TRUE(sets.PianoImages->IsRetina());
  EXPECT_EQ(sets.PianoImages->WhiteKeyWidth(), 24);
  EXPECT_EQ(sets.PianoImages->LeftWidth(), 10);
  EXPECT_EQ(sets.PianoImages->TopHeight(), 40);
  // The key hole comes at twice the screen resolution like the keys, and is drawn 10 x 14.
  EXPECT_EQ(sets.PianoImages->KeyHole().size(), QSize(20, 28));
  EXPECT_EQ(sets.PianoImages->RectKeyHole(), QRectF(0, 0, 10, 14));
  EXPECT_FALSE(sets.PianoImages->HasSelector());
  EXPECT_EQ(sets.StaffImages->InputCursorColor(), 0x63FFFF00u);
  EXPECT_FALSE(sets.StaffImages->IsRetina());
  EXPECT_FALSE(sets.StaffImages->StaffBackground().isNull());

  // A 600 x 200 widget framed by the guitar: the border painted, the client left alone.
  const QRgb background = 0xFF123456;
  tFramedWidget widget(*sets.GuitarImages, background);
  widget.resize(600, 200);
  const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shot.size(), QSize(600, 200));
  const tFrameRects fit = sets.GuitarImages->FindClientRect(QRectF(0, 0, 600, 200));
  // With a guitar border 8 wide, the 600 x 200 box leaves the client 8 to 592 across and 8 to 192
  // down, right and bottom exclusive as in the pixel loop.
  EXPECT_EQ(fit.frClient, (tRect{8, 8, 592, 192}));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 600; ++x) {
      const bool client = x >= 8 && x < 592 && y >= 8 && y < 192;
      // The 6 x 6 corner squares are neither required to be painted nor to be left alone.
      const bool corner = (x < 6 || x >= 594) && (y < 6 || y >= 194);  // rounded, may show through
      if (client) {
        // ASSERT stops at the first wrong pixel instead of reporting up to 120 000 of them.
        ASSERT_EQ(shot.pixel(x, y), background) << x << "," << y;
      } else if (!corner) {
        ASSERT_NE(shot.pixel(x, y), background) << x << "," << y;
      }
    }

  // The preview: both guitars, a piano octave and the accidental pop-up.
  QImage preview(720, 560, QImage::Format_ARGB32_Premultiplied);
  preview.fill(0xFF383838);
  QPainter painter(&preview);
  int top = 10;
  // Each guitar gets a 700 x 140 box, the second one 150 lower than the first. A 33-wide head in
  // its head colour fills the left of the client, a 7-wide fret follows, and the board starts 40
  // in.
  for (tImagesGuitar* guitar : {sets.GuitarImages, sets.GuitarImages2}) {
    const tFrameRects g = guitar->FindClientRect(QRectF(10, top, 700, 140));
    const QRectF client(g.frClient.Left, g.frClient.Top, g.frClient.Width(), g.frClient.Height());
    guitar->Draw(&painter, g);
    guitar->DrawFretBoard(&painter, client.adjusted(40, 0, 0, 0));
    painter.fillRect(QRectF(client.left(), client.top(), 33, client.height()), QColor::fromRgba(guitar->HeadColor()));
    guitar->DrawFret(&painter, QRectF(client.left() + 33, client.top(), 7, client.height()), true, false);
    double x = client.left() + 40;
    for (int fret = 1; fret <= 9; ++fret) {
      // Fret cells narrow by 3 each, from 89 wide at fret 1 to 65 at fret 9, with dot inlays on
      // frets 3, 5, 7 and 9.
      const double w = 92 - fret * 3;
      const QRectF cell(x, client.top(), w, client.height());
      guitar->DrawFret(&painter, cell, false, false);
      if (fret == 3 || fret == 5 || fret == 7 || fret == 9)
        guitar->DrawDotInlay(&painter, cell, 1, {});
      x += w;
    }
    const int tunings[] = {64, 59, 55, 50, 45, 40};
    // Six strings, each 20 high, start 2 below the client top, and each is drawn with its tone
    // from tunings.
    for (int s = 0; s < 6; ++s)
      guitar->DrawString(&painter, QRectF(client.left(), client.top() + 2 + s * 20, client.width(), 20), tunings[s]);
    top += 150;
  }
  tImagesPiano& piano = *sets.PianoImages;
  // The box is 380 wide, which holds 15 white keys of 24 plus the two 10-wide side borders. It is
  // 200 high: 40 on top, 150 for the keys and 10 below.
  const tFrameRects p = piano.FindClientRect(QRectF(10, top, 20 + 24 * 15, 40 + 10 + 150));
  piano.Draw(&painter, p);
  for (int k = 0; k < 15; ++k)
    piano.PaintByType(k == 4 ? tPianoImageType::pitWhiteKeyDown : tPianoImageType::pitWhiteKey, &painter,
                      QRectF(p.frClient.Left + k * 24, p.frClient.Top + 0.5, 24, 150));
  // Black keys, 14 by 100, sit 17 into the listed white key. The skipped indices 2, 6, 9 and 13
  // leave the gaps between groups.
  for (int k : {0, 1, 3, 4, 5, 7, 8, 10, 11, 12})
    piano.PaintByType(k == 3 ? tPianoImageType::pitBlackKeyDown : tPianoImageType::pitBlackKey, &painter,
                      QRectF(p.frClient.Left + k * 24 + 17, p.frClient.Top, 14, 100));
  piano.DrawKeyHole(&painter, QRectF(p.frClient.Left + 7 * 24 + 7, p.frClient.Top + 150 - 20, 10, 14));
  double x = p.frClient.Left + 10;
  for (tPianoImageType type :
       {tPianoImageType::pitOctaveMinusUp, tPianoImageType::pitOctaveDisplay, tPianoImageType::pitOctavePlusDown}) {
    const QRectF dst = piano.GetDstRectByType(type).translated(x, top + 12);
    piano.PaintByType(type, &painter, dst);
    x += dst.width() + 5;
  }
  // The right edge of the box, less the border, a 15 margin and the 22-wide button: 10 + 380 - 10
  // - 15 - 22 = 343. The 120-wide display and the minus button stand to its left.
  x = 10 + 20 + 24 * 15 - 10 - 15 - 22;
  piano.PaintByType(tPianoImageType::pitMidiInstPlusUp, &painter, QRectF(x, top + 11, 22, 22));
  piano.PaintByType(tPianoImageType::pitMidiInstDisplay, &painter, QRectF(x - 120, top + 11, 120, 22));
  piano.PaintByType(tPianoImageType::pitMidiInstMinusDown, &painter, QRectF(x - 142, top + 11, 22, 22));
  sets.StaffImages->DrawStaffBackground(&painter, QRectF(420, top, 290, 200));
  sets.StaffImages->DrawMouseAccidentals(&painter, 565, top + 20);
  sets.ToneImages->DrawToneIcon(&painter, QRectF(440, top + 120, 40, 30), tQuestionRelation::qrCorrect);
  sets.ToneImages->DrawToneIcon(&painter, QRectF(490, top + 120, 40, 30), tQuestionRelation::qrWrong);
  tImagesTone::DrawFirstTone(&painter, QRectF(550, top + 122, 26, 26));
  painter.end();
  const QString outDir = QStringLiteral(KV_TEST_OUTPUT_DIR);
  QDir().mkpath(outDir);
  // The folder is created first because QImage::save does not create missing folders. Only success
  // is checked; the picture is for looking at.
  EXPECT_TRUE(preview.save(QDir(outDir).filePath(QStringLiteral("artwork_preview.png"))));
}

TEST_F(tArtworkTest, ARetinaFrameScalesWithoutMarkerFringes)
{
  // The piano frame is halved with smoothing: no piece may pick up the marker of the client.
  tImagesPiano piano;
  // The piano set is built by hand here: made retina, marked loaded, then given the frame picture
  // straight from the bundle.
  piano.SetIsRetina(true);
  piano.Loaded();
  piano.SetFrameImage(fAssets.GetBitmap("AID_Piano_Frame"));
  QImage canvas(401, 233, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0xFF000000);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const tFrameRects fit = piano.FindClientRect(QRectF(0, 0, 401, 233));
  // The fit leaves 10 on the left, right and bottom and 40 on top, the widths PianoImages reports
  // in the exercise screen sets.
  EXPECT_EQ(fit.frClient, (tRect{10, 40, 391, 223}));
  piano.Draw(&painter, fit);
  painter.end();
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const QRgb p = canvas.pixel(x, y);
      // Only the black fill may show inside the client. In the border, a pixel whose two marker
      // channels both exceed the third by more than 40 counts as marker colour blended in.
      const bool client = x >= 10 && x < 391 && y >= 40 && y < 223;
      if (client) {
        ASSERT_EQ(p, 0xFF000000u) << x << "," << y;
      } else {
        ASSERT_FALSE(qRed(p) > qGreen(p) + 40 && qBlue(p) > qGreen(p) + 40) << x << "," << y;  // magenta
        ASSERT_FALSE(qBlue(p) > qRed(p) + 40 && qGreen(p) > qRed(p) + 40) << x << "," << y;    // cyan
      }
    }
}

namespace {

bool WriteText(const QString& aPath, const QByteArray& aText)
{
  // Creates the file's folder first; section with -2 drops the last path part.
  QDir().mkpath(aPath.section('/', 0, -2));
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly) && file.write(aText) == aText.size();
}

// Runs the bundle builder; returns its exit code and what it wrote to stderr.
int RunTool(const QStringList& aArguments, QString& aErrors)
{
  // Leak detection is off in the child, so a leak report at its exit cannot change the compared
  // exit code. A run over 60 seconds or a crash gives -1.
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(KV_ASSETS_TOOL), aArguments);
  if (!tool.waitForFinished(60000))
    return -1;
  aErrors = QString::fromUtf8(tool.readAllStandardError());
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

const QByteArray cSquareSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                              "<rect width=\"16\" height=\"16\" fill=\"#406080\"/></svg>";

}  // namespace

TEST(AssetBundleBuilder, RendersPacksAndRefusesBrokenSources)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString sources = dir.filePath("src");
  ASSERT_TRUE(WriteText(sources + "/Set/AID_Square.svg", cSquareSvg));
  ASSERT_TRUE(WriteText(sources + "/Set/AID_Box.svg", cSquareSvg));
  ASSERT_TRUE(WriteText(sources + "/notes.txt", "plain text"));
  // Nine fields, as FrameLines reads them: client 4, 4, 12, 12, a top span 2-6, no bottom or left
  // span, and a right span 1-3.
  ASSERT_TRUE(WriteText(sources + "/frames.txt", "Set/AID_Box.png 4 4 12 12 2-6 - - 1-3\n"));
  // The list names .png files while the sources are .svg. The checks below expect each picture to
  // be rendered from the SVG of the same name.
  ASSERT_TRUE(
      WriteText(sources + "/AssetsFilelist.txt",
                "; test\nW,AID_Square,Set/AID_Square.png\nW,AID_Box,Set/AID_Box.png\nWZ,AID_Notes,notes.txt\n"));
  QString errors;
  const QString bundle = dir.filePath("out/Resources.dat");
  ASSERT_EQ(RunTool({"bundle", sources, dir.filePath("root"), bundle}, errors), 0) << errors.toStdString();
  tAssetContainer assets;
  ASSERT_TRUE(assets.LoadFromFile(bundle));
  // One entry per listed line; the line starting with ";" gives none.
  ASSERT_EQ(assets.Count(), 3);
  EXPECT_EQ(assets.GetBitmap("AID_Square").size(), QSize(16, 16));
  EXPECT_EQ(assets.GetBitmap("AID_Square").pixel(8, 8), 0xFF406080u);
  EXPECT_EQ(assets.GetString("AID_Notes"), "plain text");
  const tFrameRects box = CutFrameImage(assets.GetBitmap("AID_Box"));
  EXPECT_EQ(box.frClient, (tRect{4, 4, 11, 11}));
  EXPECT_EQ(box.frTop[fhMid], (tRect{6, 0, 10, 4}));
  EXPECT_TRUE(box.frBottom[fhMid].IsEmpty());
  EXPECT_EQ(box.frRight[fvMid], (tRect{12, 5, 16, 7}));

  // The render mode, at a size of its own.
  const QString png = dir.filePath("render/square.png");
  // In render mode the arguments are the source SVG, the output PNG, then width and height; the
  // result is 32 x 8 although the SVG says 16 x 16.
  ASSERT_EQ(RunTool({"render", sources + "/Set/AID_Square.svg", png, "32", "8"}, errors), 0) << errors.toStdString();
  EXPECT_EQ(QImage(png).size(), QSize(32, 8));

  // A listed file that is missing; a marker colour in a frame's border; a broken SVG.
  ASSERT_TRUE(WriteText(sources + "/AssetsFilelist.txt", "W,AID_Box,Set/AID_Box.png\nW,AID_Gone,Set/gone.png\n"));
  // Each broken source must make the tool exit with 1 and name the problem on stderr. The list is
  // rewritten between cases so that only one fault is present at a time.
  EXPECT_EQ(RunTool({"bundle", sources, dir.filePath("root"), bundle}, errors), 1);
  EXPECT_TRUE(errors.contains("Asset:AID_Gone File does not exist:")) << errors.toStdString();
  ASSERT_TRUE(WriteText(sources + "/AssetsFilelist.txt", "W,AID_Box,Set/AID_Box.png\n"));
  // A picture filled wholly with the marker colour puts that colour in its border.
  ASSERT_TRUE(WriteText(sources + "/Set/AID_Box.svg",
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                        "<rect width=\"16\" height=\"16\" fill=\"#00FFFF\"/></svg>"));
  EXPECT_EQ(RunTool({"bundle", sources, dir.filePath("root"), bundle}, errors), 1);
  EXPECT_TRUE(errors.contains("marker colour in the border")) << errors.toStdString();
  ASSERT_TRUE(WriteText(sources + "/Set/AID_Box.svg", "<svg"));
  EXPECT_EQ(RunTool({"bundle", sources, dir.filePath("root"), bundle}, errors), 1);
  EXPECT_TRUE(errors.contains("not a valid SVG")) << errors.toStdString();
}
