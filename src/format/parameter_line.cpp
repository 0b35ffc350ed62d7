#include "format/parameter_line.h"

#include <cstdio>

namespace v2to3::format {

namespace {

// P1, two integers, five more reals; the others are read only to see that
// they are there.
constexpr const char* kParameterFormat = "%lf %hd %hd %lf %lf %lf %lf %lf ";

}  // namespace

ParameterLine scan_parameter_line(const char* text) {
  double p1 = 0;
  short second = 0;
  short third = 0;
  double rest[5] = {};
  const int converted = std::sscanf(text, kParameterFormat, &p1, &second, &third, &rest[0],
                                    &rest[1], &rest[2], &rest[3], &rest[4]);
  bool later_not_zero = (converted >= 2 && second != 0) || (converted >= 3 && third != 0);
  for (int i = 0; i < 5; ++i) {
    later_not_zero = later_not_zero || (converted >= 4 + i && rest[i] != 0);
  }
  return ParameterLine{.converted = converted < 0 ? 0 : converted,
                       .P1 = converted >= 1 ? p1 : 0,
                       .later_not_zero = later_not_zero};
}

}  // namespace v2to3::format
