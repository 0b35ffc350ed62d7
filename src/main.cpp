#include "control/conversion_driver.h"

// Command-line arguments are ignored: the translator asks for its two names.
int main() {
  return v2to3::control::run_conversion();
}
