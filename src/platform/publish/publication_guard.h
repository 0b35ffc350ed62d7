#pragma once

namespace v2to3::platform {

// What a program that handles the signals that end a run lends to its
// publications (inspector/publish/): a private folder made there is known
// to the signal clean-up until it is removed, and the renames of a commit
// are taken with the signals held. A program that arms nothing (a library
// inside another program, such as a GDAL driver) has no guard, and its
// publications touch no signal handler and no signal mask.

struct PublicationGuard {
  // Makes the folder name in parent_fd (both descriptors are copied) known
  // to the clean-up: a slot, or -1 when none is free.
  int (*watch)(int parent_fd, int folder_fd, const char* name);
  // Forgets the folder of the slot, without touching it.
  void (*forget)(int slot);
  void (*hold)();
  // Releases the hold. A note, when not null, is written on standard error
  // before a signal that ends the process from then on (one held meanwhile
  // included).
  void (*release)(const char* note);
};

// The guard of this program, or null.
const PublicationGuard* publication_guard();
void set_publication_guard(const PublicationGuard* guard);

}  // namespace v2to3::platform
