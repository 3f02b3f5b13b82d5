/* fstream.h of C++ before its standard: the standard <fstream>, with iostream.h as it
   came, its names at global scope. */
#ifndef VGA_DOS_FSTREAM_H
#define VGA_DOS_FSTREAM_H
#include <iostream>
#include <fstream>
using namespace std;
#endif
