#pragma once
// Renders a widget offscreen into build/test/test-output/screens/ at 100 % and 200 % scale
// ("<name>.png" and "<name>@2x.png"), so that the screens can be looked at.

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kvScreensTest {

inline QString SaveRenderScaled(QWidget* aWidget, const QString& aName)
{
  const QString folder = QStringLiteral(KV_TEST_OUTPUT_DIR "/screens/");
  QDir().mkpath(folder);
  const QString path = folder + aName + QStringLiteral(".png");
  aWidget->grab().save(path);
  QPixmap twice(aWidget->size() * 2);
  twice.setDevicePixelRatio(2.0);
  twice.fill(Qt::transparent);
  aWidget->render(&twice);
  twice.save(folder + aName + QStringLiteral("@2x.png"));
  return path;
}

}  // namespace kvScreensTest
