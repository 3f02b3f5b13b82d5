#include "machine/machine.h"

#include "machine/memory.h"

namespace machine {

alignas(64) uint8_t memory[memory_size];

Machine& pc() {
  static Machine the_pc;
  return the_pc;
}

}  // namespace machine
