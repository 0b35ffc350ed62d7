#include "support/fault_plan.h"

#include <atomic>
#include <cstring>

namespace {

// True when path is pattern, or ends in "/" and pattern.
bool path_matches(const char* pattern, const char* path) {
  if (pattern == nullptr) {
    return true;
  }
  if (path == nullptr) {
    return false;
  }
  const std::size_t whole = std::strlen(path);
  const std::size_t part = std::strlen(pattern);
  if (whole == part) {
    return std::strcmp(path, pattern) == 0;
  }
  return whole > part && path[whole - part - 1] == '/' &&
         std::strcmp(path + whole - part, pattern) == 0;
}

// Asked from signal handlers as well: it compares and counts, no more.
class PlanSeam final : public v2to3::platform::FaultSeam {
 public:
  int error_for(v2to3::platform::FaultOp op, const char* path) override {
    if (op == v2to3::platform::FaultOp::kKernelCopyRefused && plan.kernel_copy_refused) {
      return EXDEV;
    }
    // A refused kernel copy is no failure of the run, so kAny leaves it out.
    const bool any = plan.op == v2to3::platform::FaultOp::kAny &&
                     op != v2to3::platform::FaultOp::kKernelCopyRefused;
    if (plan.nth <= 0 || (!any && op != plan.op) || !path_matches(plan.path, path)) {
      return 0;
    }
    return ++seen == plan.nth ? plan.error : 0;
  }
  void before_open(const char* path) override {
    if (plan.open_hook != nullptr) {
      plan.open_hook(path);
    }
  }
  long kernel_copy_chunk() override { return plan.kernel_copy_chunk; }

  FaultPlan plan;
  std::atomic<int> seen{0};  // calls of the planned kind on the planned file so far
};

PlanSeam g_plan_seam;

}  // namespace

void set_fault_plan(const FaultPlan& plan) {
  g_plan_seam.plan = plan;
  g_plan_seam.seen = 0;
  install_fault_seam(&g_plan_seam);
}

void clear_fault_plan() {
  g_plan_seam.plan = FaultPlan{};
  g_plan_seam.seen = 0;
  v2to3::platform::reset_fault_seam();
}

bool fault_has_struck() {
  return g_plan_seam.plan.nth > 0 && g_plan_seam.seen >= g_plan_seam.plan.nth;
}
