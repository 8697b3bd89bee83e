#pragma once
// Renders a widget offscreen into build/test/test-output/screens/ at 100 % and 200 % scale
// ("<name>.png" and "<name>@2x.png"), so that the screens can be looked at.

#include "support/kvProgStrLines.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <memory>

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

// The program's English texts of the given lines, for renders that are looked at (restored when
// the object goes).
inline std::unique_ptr<tProgStrLines> EnglishLines(std::initializer_list<int> aLines)
{
  auto lines = std::make_unique<tProgStrLines>();
  QFile file(QStringLiteral(KV_RESOURCES_DIR "/Language/English_US.lan"));
  if (!file.open(QIODevice::ReadOnly))
    return lines;
  const QStringList text = QString::fromUtf8(file.readAll()).split(u'\n');
  for (int line : aLines)
    for (const QString& entry : text)
      if (entry.startsWith(QString::number(line) + u'=')) {
        lines->Set(line, entry.mid(entry.indexOf(u'=') + 1).trimmed());
        break;
      }
  return lines;
}

}  // namespace kvScreensTest
