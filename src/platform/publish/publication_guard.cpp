#include "platform/publish/publication_guard.h"

#include <atomic>

namespace v2to3::platform {

namespace {

std::atomic<const PublicationGuard*> g_guard{nullptr};  // not reset: reset_output_signals clears it

}  // namespace

const PublicationGuard* publication_guard() {
  return g_guard.load();
}

void set_publication_guard(const PublicationGuard* guard) {
  g_guard.store(guard);
}

}  // namespace v2to3::platform
