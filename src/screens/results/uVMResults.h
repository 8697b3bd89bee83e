#pragma once
// The results browser's model: access to the login user's organised results and their rebuild
// from the result file, and the request to show another user's results.
//
// Main thread only.

#include "users/uResultsView.h"

#include <cstdint>
#include <memory>

class tOrganizedResults;
class tUserInfo;

// The request to show another user's results (a teacher's view of a student): the user, the
// result group that was selected and the packed position inside it (tEncodedIDsHelper). Its
// creator owns it.
class tShowSpecificUserResults
{
public:
  tUserInfo* User = nullptr;  // not owned
  tSelectedResultItem SelectedItem;
  int32_t SelectedSubItem = int32_t(tEncodedIDsHelper::cClearedValue);
  // False: the request names no group, and the browser stays at its overview.
  bool HasSelectedItem = true;
};

class tVMResults
{
public:
  static std::unique_ptr<tVMResults> Create();

  // The login user's tree as it is (built on first use); nullptr without a login user.
  tOrganizedResults* GetOrganizedResults();
  // Rebuilds the login user's tree, loads the login user's results from the result file and adds
  // them; with aStatistics every top-level sum is calculated again. A failed load is reported
  // and the tree stays without results.
  void PrepareResults(bool aStatistics);
  void UpdateResults(bool aStatistics) { PrepareResults(aStatistics); }
};

// The process-wide instance: made by the start-up after the forms, freed last by the shutdown.
extern std::unique_ptr<tVMResults> gVMResults;
