/* iostream.h of C++ before its standard: the standard <iostream>, its names at global scope. */
#ifndef VGA_DOS_IOSTREAM_H
#define VGA_DOS_IOSTREAM_H
#include <iostream>
using namespace std;
#endif
