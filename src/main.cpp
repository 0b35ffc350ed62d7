#include "control/conversion_driver.h"

// Command-line arguments are ignored: the translator asks for its two names.
int main() {
  return run_conversion();
}
