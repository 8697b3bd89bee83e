#include "kvScreenCheck_Plant.h"

namespace kvScreenCheck {

std::vector<tPlant> Plants()
{
  return {};
}

} // namespace kvScreenCheck
