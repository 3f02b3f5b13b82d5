/* iomanip.h of C++ before its standard: the standard <iomanip>, with iostream.h as it
   came, its names at global scope. */
#ifndef VGA_DOS_IOMANIP_H
#define VGA_DOS_IOMANIP_H
#include <iostream>
#include <iomanip>
using namespace std;
#endif
