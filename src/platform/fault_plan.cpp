#include "platform/fault_plan.h"

#ifdef V2TO3_TEST_BUILD

#include <cstring>

namespace {

FaultPlan g_plan;
int g_seen = 0;  // calls of the planned kind on the planned file so far

}  // namespace

void set_fault_plan(const FaultPlan& plan) {
  g_plan = plan;
  g_seen = 0;
}

void clear_fault_plan() {
  g_plan = FaultPlan{};
  g_seen = 0;
}

bool fault_strikes(FaultOp op, const char* path) {
  if (g_plan.nth <= 0 || op != g_plan.op) {
    return false;
  }
  if (g_plan.path != nullptr && std::strcmp(g_plan.path, path) != 0) {
    return false;
  }
  return ++g_seen == g_plan.nth;
}

#endif
