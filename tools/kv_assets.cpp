// Builds the program's asset bundle, or renders one picture.
//
//   kv_assets bundle <asset sources> <asset root> <bundle file>
//     Lays out the asset root: the list <sources>/AssetsFilelist.txt goes to
//     <root>/Bin/AllOS/Assets/, every listed file is placed at its path under the root: a ".png"
//     whose ".svg" source exists is rendered from it at the SVG's own width and height (frames
//     listed in <sources>/frames.txt get their client marker), any other file is copied. Then the
//     asset container assembles the list (LoadFromProjectCSV) and writes the bundle.
//   kv_assets render <svg file> <png file> <width> <height>
//     Renders one SVG to a PNG of that size (for the pictures compiled into the program).
//
// Exits with 1 and the container's report when a file is missing, a render fails, a frame's
// marker colours appear outside its client area, or the bundle cannot be written.
//
// frames.txt: one frame a line ("#" starts a comment), picture pixels, right and bottom exclusive:
//   <path of the png under the root> <left> <top> <right> <bottom> <top span> <bottom span>
//   <left span> <right span>
// where each span is "from-to" (exclusive end; "-" for none) along that edge of the client:
// those marker pixels are cyan, the rest of the client magenta.
#include "foundation/uAssetContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <map>

namespace {

struct tSpan
{
  int From = 0;
  int To = 0;
};

struct tFrameLayout
{
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  tSpan TopSpan, BottomSpan, LeftSpan, RightSpan;
};

void Fail(const QString& aText)
{
  std::fprintf(stderr, "kv_assets: %s\n", qPrintable(aText));
}

bool ParseSpan(const QString& aText, tSpan& aSpan)
{
  if (aText == QLatin1String("-"))
    return true;
  const QStringList parts = aText.split(QLatin1Char('-'));
  bool ok1 = false, ok2 = false;
  if (parts.size() == 2) {
    aSpan.From = parts[0].toInt(&ok1);
    aSpan.To = parts[1].toInt(&ok2);
  }
  return ok1 && ok2 && aSpan.From < aSpan.To;
}

bool ReadFrames(const QString& aFile, std::map<QString, tFrameLayout>& aFrames)
{
  QFile file(aFile);
  if (!file.exists())
    return true;
  if (!file.open(QIODevice::ReadOnly)) {
    Fail(QStringLiteral("cannot read ") + aFile);
    return false;
  }
  int lineNo = 0;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    ++lineNo;
    const QString line = QString::fromUtf8(raw).section(QLatin1Char('#'), 0, 0).simplified();
    if (line.isEmpty())
      continue;
    const QStringList items = line.split(QLatin1Char(' '));
    tFrameLayout frame;
    bool ok = items.size() == 9;
    int* edges[] = {&frame.Left, &frame.Top, &frame.Right, &frame.Bottom};
    for (int i = 0; ok && i < 4; ++i)
      *edges[i] = items[1 + i].toInt(&ok);
    ok = ok && frame.Left < frame.Right && frame.Top < frame.Bottom && ParseSpan(items[5], frame.TopSpan) &&
         ParseSpan(items[6], frame.BottomSpan) && ParseSpan(items[7], frame.LeftSpan) &&
         ParseSpan(items[8], frame.RightSpan);
    if (!ok) {
      Fail(QStringLiteral("%1:%2: not a frame line").arg(aFile).arg(lineNo));
      return false;
    }
    aFrames[items[0]] = frame;
  }
  return true;
}

bool IsMarkerColour(QRgb aPixel)
{
  const QRgb rgb = aPixel & 0x00FFFFFFu;
  return rgb == 0x0000FFFFu || rgb == 0x00FF00FFu;
}

bool Render(const QString& aSvg, int aWidth, int aHeight, QImage& aImage)
{
  QSvgRenderer renderer(aSvg);
  if (!renderer.isValid()) {
    Fail(QStringLiteral("not a valid SVG: ") + aSvg);
    return false;
  }
  if (aWidth <= 0 || aHeight <= 0) {
    aWidth = renderer.defaultSize().width();
    aHeight = renderer.defaultSize().height();
  }
  if (aWidth <= 0 || aHeight <= 0 || aWidth > 8192 || aHeight > 8192) {
    Fail(QStringLiteral("no usable size: ") + aSvg);
    return false;
  }
  aImage = QImage(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  aImage.fill(Qt::transparent);
  QPainter painter(&aImage);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  renderer.render(&painter, QRectF(0, 0, aWidth, aHeight));
  painter.end();
  aImage = aImage.convertToFormat(QImage::Format_ARGB32);
  return true;
}

// Fills the client with marker pixels; refuses a picture whose artwork uses a marker colour.
bool ApplyFrame(const QString& aName, const tFrameLayout& aFrame, QImage& aImage)
{
  if (aFrame.Right > aImage.width() || aFrame.Bottom > aImage.height()) {
    Fail(aName + QStringLiteral(": the client lies outside the picture"));
    return false;
  }
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x) {
      const bool inside = x >= aFrame.Left && x < aFrame.Right && y >= aFrame.Top && y < aFrame.Bottom;
      if (!inside && IsMarkerColour(aImage.pixel(x, y))) {
        Fail(QStringLiteral("%1: marker colour in the border at %2,%3").arg(aName).arg(x).arg(y));
        return false;
      }
    }
  const QRgb magenta = 0xFFFF00FF, cyan = 0xFF00FFFF;
  for (int y = aFrame.Top; y < aFrame.Bottom; ++y)
    for (int x = aFrame.Left; x < aFrame.Right; ++x)
      aImage.setPixel(x, y, magenta);
  for (int x = aFrame.TopSpan.From; x < aFrame.TopSpan.To; ++x)
    aImage.setPixel(aFrame.Left + x, aFrame.Top, cyan);
  for (int x = aFrame.BottomSpan.From; x < aFrame.BottomSpan.To; ++x)
    aImage.setPixel(aFrame.Left + x, aFrame.Bottom - 1, cyan);
  for (int y = aFrame.LeftSpan.From; y < aFrame.LeftSpan.To; ++y)
    aImage.setPixel(aFrame.Left, aFrame.Top + y, cyan);
  for (int y = aFrame.RightSpan.From; y < aFrame.RightSpan.To; ++y)
    aImage.setPixel(aFrame.Right - 1, aFrame.Top + y, cyan);
  return true;
}

int Bundle(const QString& aSources, const QString& aRoot, const QString& aBundle)
{
  const QString listSource = aSources + QStringLiteral("/AssetsFilelist.txt");
  const QString root = QDir::cleanPath(aRoot) + QLatin1Char('/');
  QDir(root).removeRecursively();
  if (!QDir().mkpath(root + QStringLiteral("Bin/AllOS/Assets")) ||
      !QFile::copy(listSource, root + QStringLiteral("Bin/AllOS/Assets/AssetsFilelist.txt"))) {
    Fail(QStringLiteral("cannot lay out the asset root from ") + listSource);
    return 1;
  }
  std::map<QString, tFrameLayout> frames;
  if (!ReadFrames(aSources + QStringLiteral("/frames.txt"), frames))
    return 1;

  QFile list(listSource);
  if (!list.open(QIODevice::ReadOnly))
    return 1;
  for (const QByteArray& raw : list.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    const QStringList items = line.split(QLatin1Char(','));
    if (items.size() < 3)
      continue;  // the container reports it
    const QString path = items[2].trimmed();
    const QString target = root + path;
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString svg = aSources + QLatin1Char('/') + path.left(path.size() - 4) + QStringLiteral(".svg");
    if (path.endsWith(QLatin1String(".png")) && QFile::exists(svg)) {
      QImage image;
      if (!Render(svg, 0, 0, image))
        return 1;
      const auto frame = frames.find(path);
      if (frame != frames.end() && !ApplyFrame(path, frame->second, image))
        return 1;
      if (!image.save(target, "PNG")) {
        Fail(QStringLiteral("cannot write ") + target);
        return 1;
      }
    } else if (QFile::exists(aSources + QLatin1Char('/') + path)) {
      QFile::copy(aSources + QLatin1Char('/') + path, target);
    }
  }
  for (const auto& [path, frame] : frames)
    if (!QFile::exists(root + path)) {
      Fail(QStringLiteral("frames.txt names a picture that is not built: ") + path);
      return 1;
    }

  tAssetContainer container;
  QString report;
  const bool listed = container.LoadFromProjectCSV(root, report);
  QDir().mkpath(QFileInfo(aBundle).absolutePath());
  if (!listed || !container.SaveToFile(aBundle, tAssetFlag::afGeneric, report)) {
    Fail(QStringLiteral("the bundle was not built:\n") + report);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 5 && args[1] == QLatin1String("bundle"))
    return Bundle(args[2], args[3], args[4]);
  if (args.size() == 6 && args[1] == QLatin1String("render")) {
    QImage image;
    bool okW = false, okH = false;
    const int width = args[4].toInt(&okW);
    const int height = args[5].toInt(&okH);
    if (!okW || !okH || width <= 0 || height <= 0 || !Render(args[2], width, height, image))
      return 1;
    QDir().mkpath(QFileInfo(args[3]).absolutePath());
    return image.save(args[3], "PNG") ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: %s bundle <asset sources> <asset root> <bundle file>\n"
               "       %s render <svg file> <png file> <width> <height>\n",
               argv[0], argv[0]);
  return 2;
}
