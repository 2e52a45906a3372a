// Our own exp, sin, cos, tan and sinh: the same bits on every CPU, compiler and C library, within 1 ulp
// of the correctly rounded value. Plain IEEE double + - * / and bit operations only (no FMA, no x87, no
// C library inside), so that the filter designs and the per-block gains come out identical on every build.
//
// Domains (tools/libm/libm_accuracy measures them):
//   exp   every double: overflow to +Inf above 709.78, underflow through the subnormals to +0 below -745.13.
//   sin, cos, tan   |x| <= 2^20 * pi/2 (about 1.6e6) with a three-part reduction by pi/2; above that a
//                   reduction by the bits of 2/pi, also within 1 ulp. +-Inf and NaN give NaN.
//   sinh  every double: overflow to +-Inf beyond +-710.4758.
// Signs of zero are kept (sin, tan, sinh of -0 are -0; exp(-0) and cos(-0) are 1); NaNs come back quiet.
#pragma once

namespace ferrox {

double exp(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double sinh(double x);

}  // namespace ferrox
