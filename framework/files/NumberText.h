// Numbers in file texts, independent of the process's locale: the decimal
// point is always ".", whatever LC_NUMERIC says. Formatting follows the
// printf conversions the file formats are written with; the lenient readers follow
// the C library's conversions (strtol, strtod, ...) as the "C" locale has
// them.
#pragma once

#include <string>

namespace kelo::files {

// "%lld" / "%llu".
std::string formatDecimal(long long value);
std::string formatDecimal(unsigned long long value);
// "%.*g" with precision 12: at most 12 significant digits, shortest form.
std::string formatSignificant12(double value);
// "%0.12lf": fixed point with twelve decimals.
std::string formatFixed12(double value);

// strtoll with the given base; `found` tells whether any digits were read.
long long readLongLong(const char* text, int base, bool* found = nullptr);
// strtoull with base 10 (a leading "-" negates modulo 2^64, as in C).
unsigned long long readUnsignedLongLong(const char* text, bool* found = nullptr);
// strtol with base 10, saturated to the 32-bit range on every target.
int readInt32(const char* text);
// strtod: no number gives 0; overflow gives an infinity.
double readDouble(const char* text);

}  // namespace kelo::files
