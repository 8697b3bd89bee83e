#pragma once
// Renders a widget offscreen into build/test/test-output/screens/ at 100 % and 200 % scale
// ("<name>.png" and "<name>@2x.png"), so that the screens can be looked at; the English texts
// such renders show, and the shared styling module the screens draw with.

#include "controls/dmStyling.h"
#include "support/kvProgStrLines.h"
#include "users/uLogin.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <set>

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
  const std::set<int> wanted(aLines);
  return tProgStrLines::English([&wanted](int aLine, QString&) { return wanted.count(aLine) > 0; });
}

// The program's shared styling module for one test: made when there is none, and then freed
// when the object goes; one that is already there is left alone. A fixture's member made before
// its SetUp and gone after its TearDown.
class tSharedStyling
{
public:
  tSharedStyling()
  {
    if (!DataModule_Styling) {
      DataModule_Styling = std::make_unique<TDataModule_Styling>();
      fOwns = true;
    }
  }
  ~tSharedStyling()
  {
    if (fOwns)
      DataModule_Styling.reset();
  }
  tSharedStyling(const tSharedStyling&) = delete;
  tSharedStyling& operator=(const tSharedStyling&) = delete;

private:
  bool fOwns = false;
};

// The bundle's factory presets, given to the login user's reader while the object lives (a
// fixture's member, like tSharedStyling).
class tFactoryPresets
{
public:
  tFactoryPresets()
  {
    tLoginUser::fFactoryPresetsProvider = [] {
      QFile file(QStringLiteral(KV_RESOURCES_DIR "/Assets/AID_FactoryPresetsXML.xml"));
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
  }
  ~tFactoryPresets() { tLoginUser::fFactoryPresetsProvider = nullptr; }
  tFactoryPresets(const tFactoryPresets&) = delete;
  tFactoryPresets& operator=(const tFactoryPresets&) = delete;
};

}  // namespace kvScreensTest
