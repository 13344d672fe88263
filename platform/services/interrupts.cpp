/*
 * Works the current machine's vector table and interrupt flag.
 */
#include "platform/interrupts.h"

#include "platform/machine/machine_state.h"

namespace pc {

InterruptHandler getvect(std::uint8_t vector) {
  return state().vectors[vector];
}

void setvect(std::uint8_t vector, InterruptHandler handler) {
  state().vectors[vector] = handler;
}

void disable() {
  state().interrupts = false;
}

void enable() {
  MachineState& s = state();
  s.interrupts = true;
  run_due(s);
}

bool interrupts_enabled() {
  return state().interrupts;
}

InterruptState save_and_disable() {
  MachineState& s = state();
  // Runs what is due under the old flag, before interrupts go off.
  run_due(s);
  const bool saved = s.interrupts;
  s.interrupts = false;
  return saved;
}

// Pass what save_and_disable returned: an inner pair then leaves interrupts off for the outer one.
void restore(InterruptState saved) {
  MachineState& s = state();
  s.interrupts = saved;
  if (saved) run_due(s);
}

}  // namespace pc
