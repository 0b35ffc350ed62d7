#include "platform/fault_plan.h"

#ifdef V2TO3_TEST_BUILD

#include <cstring>

namespace {

FaultPlan g_plan;
int g_seen = 0;  // calls of the planned kind on the planned file so far
void (*g_open_hook)(const char*) = nullptr;

}  // namespace

void set_fault_plan(const FaultPlan& plan) {
  g_plan = plan;
  g_seen = 0;
}

void clear_fault_plan() {
  g_plan = FaultPlan{};
  g_seen = 0;
  g_open_hook = nullptr;
}

bool fault_strikes(FaultOp op, const char* path) {
  // A refused kernel copy is no failure of the run, so kAny leaves it out.
  const bool any = g_plan.op == FaultOp::kAny && op != FaultOp::kKernelCopyRefused;
  if (g_plan.nth <= 0 || (!any && op != g_plan.op)) {
    return false;
  }
  if (g_plan.path != nullptr && (path == nullptr || std::strcmp(g_plan.path, path) != 0)) {
    return false;
  }
  return ++g_seen == g_plan.nth;
}

long fault_plan_kernel_copy_chunk() {
  return g_plan.kernel_copy_chunk;
}

bool fault_plan_refuses_kernel_copy() {
  return g_plan.kernel_copy_refused;
}

bool fault_has_struck() {
  return g_plan.nth > 0 && g_seen >= g_plan.nth;
}

void set_open_hook(void (*hook)(const char* path)) {
  g_open_hook = hook;
}

void run_open_hook(const char* path) {
  if (g_open_hook != nullptr) {
    g_open_hook(path);
  }
}

#endif
