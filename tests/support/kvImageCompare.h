#pragma once
// Tolerant comparison of a render with a reviewed golden image: a pixel matches when one of the
// golden pixels at the same place or a neighbour (8-neighbourhood) lies within aTolerance in every
// channel (ARGB, un-premultiplied); at most aMaxFailShare of the pixels may fail. On a failure the
// render and a difference image (failing pixels red on a faded copy of the golden) go to the build
// tree's test-output folder. With KV_GOLDEN_DIR set, the render is written there under the golden's
// file name instead (to be looked at before it becomes a golden) and the comparison passes.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>

inline bool kvPixelsClose(QRgb aA, QRgb aB, int aTolerance)
{
  return std::abs(qAlpha(aA) - qAlpha(aB)) <= aTolerance && std::abs(qRed(aA) - qRed(aB)) <= aTolerance &&
         std::abs(qGreen(aA) - qGreen(aB)) <= aTolerance && std::abs(qBlue(aA) - qBlue(aB)) <= aTolerance;
}

inline ::testing::AssertionResult MatchesGolden(const QImage& aRender, const QString& aGoldenFile, int aTolerance = 48,
                                                double aMaxFailShare = 0.001)
{
  const QString name = QFileInfo(aGoldenFile).fileName();
  const QByteArray goldenDir = qgetenv("KV_GOLDEN_DIR");
  if (!goldenDir.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(goldenDir));
    const QString to = QDir(QString::fromLocal8Bit(goldenDir)).filePath(name);
    if (!aRender.save(to))
      return ::testing::AssertionFailure() << "cannot write " << to.toStdString();
    return ::testing::AssertionSuccess() << "render written to " << to.toStdString();
  }
  const QImage golden = QImage(aGoldenFile).convertToFormat(QImage::Format_ARGB32);
  if (golden.isNull())
    return ::testing::AssertionFailure() << "no golden image " << aGoldenFile.toStdString();
  const QImage render = aRender.convertToFormat(QImage::Format_ARGB32);
  if (render.size() != golden.size())
    return ::testing::AssertionFailure() << "size " << render.width() << "x" << render.height() << " differs from "
                                         << golden.width() << "x" << golden.height();
  QImage diff = golden.copy();
  qint64 failed = 0;
  for (int y = 0; y < render.height(); ++y)
    for (int x = 0; x < render.width(); ++x) {
      const QRgb pixel = render.pixel(x, y);
      bool match = false;
      for (int dy = -1; dy <= 1 && !match; ++dy)
        for (int dx = -1; dx <= 1 && !match; ++dx) {
          const int gx = x + dx;
          const int gy = y + dy;
          if (gx >= 0 && gy >= 0 && gx < golden.width() && gy < golden.height())
            match = kvPixelsClose(pixel, golden.pixel(gx, gy), aTolerance);
        }
      const QRgb g = golden.pixel(x, y);
      diff.setPixel(x, y,
                    match
                        ? qRgba(255 - (255 - qRed(g)) / 4, 255 - (255 - qGreen(g)) / 4, 255 - (255 - qBlue(g)) / 4, 255)
                        : qRgba(255, 0, 0, 255));
      failed += match ? 0 : 1;
    }
  const qint64 allowed = qint64(double(render.width()) * render.height() * aMaxFailShare);
  if (failed <= allowed)
    return ::testing::AssertionSuccess();
  const QString outDir = QStringLiteral(KV_TEST_OUTPUT_DIR);
  QDir().mkpath(outDir);
  const QString base = QFileInfo(name).completeBaseName();
  render.save(QDir(outDir).filePath(base + QStringLiteral(".render.png")));
  diff.save(QDir(outDir).filePath(base + QStringLiteral(".diff.png")));
  return ::testing::AssertionFailure() << failed << " pixels differ (at most " << allowed << " may); see "
                                       << outDir.toStdString() << "/" << base.toStdString() << ".diff.png";
}
