#pragma once
// The tone-library editors' fixture with the program's tone library and a real score database in
// a private folder, open for the test and closed after it: the base of the music-library window's
// and the score-library panel's tests.

#include "screens/kvToneEditFixtures.h"

#include "library/uScoreLibrary_Database.h"
#include "theory/uToneLibrary.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kvToneEditTest {

class tScoreLibraryTest : public tToneEditTest
{
protected:
  // A test's own SetUp returns when this one failed (HasFatalFailure).
  void SetUp() override
  {
    tToneEditTest::SetUp();
    gToneLibrary = std::make_unique<tToneLibrary>();
    ASSERT_TRUE(fDir.isValid());
    fLib.SetPath(fDir.filePath(QStringLiteral("scores.db")));
    ASSERT_TRUE(fLib.Open(false));
  }
  // Called by a test's own TearDown after it has freed the windows that use the database.
  void TearDown() override
  {
    fLib.Close(false);
    gToneLibrary.reset();
    tToneEditTest::TearDown();
  }

  QTemporaryDir fDir;
  tSQLiteScoreLib fLib;
};

}  // namespace kvToneEditTest
