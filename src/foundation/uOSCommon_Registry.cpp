#include "foundation/uOSCommon_Registry.h"

#include <QSettings>
#include <QStandardPaths>

std::unique_ptr<tOSregAccess> gOSregAccess;

tOSregAccess::tOSregAccess() : tOSregAccess(DefaultFilePath()) {}

tOSregAccess::tOSregAccess(const QString& aFilePath)
    : fRegistry(std::make_unique<QSettings>(aFilePath, QSettings::IniFormat))
{}

tOSregAccess::~tOSregAccess() = default;

QString tOSregAccess::FilePath() const
{
  return fRegistry->fileName();
}

QString tOSregAccess::DefaultFilePath()
{
  // Built from the configuration folder each time (QSettings' own user path is fixed at its
  // first use), so a changed XDG_CONFIG_HOME is honoured.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quillmere/Korvane Studio.ini");
}
