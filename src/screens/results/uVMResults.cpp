/*
 * Owns the process-wide results view model and reaches the login user's organised results tree.
 * GetOrganizedResults only reads the current tree. PrepareResults asks for a rebuilt tree, fills
 * it from the results login user's loaded results, and can recalculate the sums. Both do nothing
 * useful without a login user.
 */
#include "screens/results/uVMResults.h"

#include "foundation/uOSDialogs.h"
#include "users/uLogin.h"
#include "users/uResultsTree.h"

#include <exception>

std::unique_ptr<tVMResults> gVMResults;

std::unique_ptr<tVMResults> tVMResults::Create()
{
  return std::make_unique<tVMResults>();
}

namespace {
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}
}  // namespace

tOrganizedResults* tVMResults::GetOrganizedResults()
{
  tLoginUser* user = LoginUser();
  return user != nullptr ? user->GetOrganizedResults(false) : nullptr;
}

void tVMResults::PrepareResults(bool aStatistics)
{
  tLoginUser* user = LoginUser();
  if (user == nullptr)
    return;
  tOrganizedResults* tree = user->GetOrganizedResults(true);
  try {
    // Without gResultsLoginUser the rebuilt tree stays empty. The sums are still calculated
    // afterwards over whatever was added.
    if (gResultsLoginUser) {
      gResultsLoginUser->LoadResults();
      tree->AddResults(*gResultsLoginUser);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMResults.PrepareResults: Error loading results"),
                    e);
  }
  if (aStatistics)
    tree->CalculateAllSums();
}
