#pragma once

// The C library's generator and the end of the process.

#include "dos/services.h"

using dos::srand;
using dos::rand;
using dos::exit;
