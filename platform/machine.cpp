// Temporary definitions so that the library links while the machine is built.
#include "platform/machine.h"

#include <cstdlib>

#include "platform/bios.h"
#include "platform/files.h"
#include "platform/host/host.h"
#include "platform/interrupts.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/vga.h"

namespace pc {

struct MachineState {
  Host* host;
  MachineOptions options;
  MachineTime now;
  std::uint8_t vram[kVideoMemoryBytes] = {};
  std::uint8_t dac[768] = {};
};

namespace {
Machine* g_machine = nullptr;
std::uint8_t g_bda[256];
InterruptHandler g_vectors[256];
}  // namespace

Machine::Machine(Host& host, MachineOptions options) : state_(std::make_unique<MachineState>()) {
  state_->host = &host;
  state_->options = options;
  g_machine = this;
}
Machine::~Machine() {
  if (g_machine == this) g_machine = nullptr;
}
Machine* Machine::current() {
  return g_machine;
}
Host& Machine::host() {
  return *state_->host;
}
MachineTime Machine::now() const {
  return state_->now;
}
void Machine::advance_to(MachineTime t) {
  if (t > state_->now) state_->now = t;
}
MachineTime Machine::next_event_time() const {
  return state_->now;
}
void Machine::schedule(MachineTime, std::function<void()>) {}
bool Machine::has_scheduled() const {
  return false;
}
MachineTime Machine::next_scheduled_time() const {
  return state_->now;
}
void Machine::key_down(Key, MachineTime) {}
void Machine::key_up(Key, MachineTime) {}
void Machine::type(Key, MachineTime) {}
const std::uint8_t* Machine::video_memory() const {
  return state_->vram;
}
const std::uint8_t* Machine::dac() const {
  return state_->dac;
}
std::uint8_t Machine::video_mode() const {
  return 3;
}
bool Machine::display_on() const {
  return true;
}
std::uint16_t Machine::start_address() const {
  return 0;
}
void Machine::render_rgb(std::uint8_t*) const {}
void Machine::set_heap_limit(std::size_t) {}
void Machine::fail_next_alloc() {}
std::size_t Machine::heap_used() const {
  return 0;
}
bool Machine::has_fm_card() const {
  return state_->options.fm_card;
}
void Machine::sync_audio() {}

bool key_for_char(char, Key&) {
  return false;
}
bool key_for_name(std::string_view, Key&) {
  return false;
}

void bios_set_video_mode(std::uint8_t) {}
void bios_display_off(bool) {}
std::uint16_t bios_read_key() {
  return 0x1C0D;
}
bool bios_key_waiting() {
  return false;
}
void bios_wait(std::uint32_t) {}
std::uint8_t bda_read8(std::uint16_t offset) {
  return g_bda[offset & 0xFF];
}
std::uint16_t bda_read16(std::uint16_t offset) {
  return bda_read8(offset) | bda_read8(offset + 1) << 8;
}
std::uint32_t bda_read32(std::uint16_t offset) {
  return bda_read16(offset) | std::uint32_t(bda_read16(offset + 2)) << 16;
}
void bda_write8(std::uint16_t offset, std::uint8_t value) {
  g_bda[offset & 0xFF] = value;
}
void bda_write16(std::uint16_t offset, std::uint16_t value) {
  bda_write8(offset, value & 0xFF);
  bda_write8(offset + 1, value >> 8);
}

TextFile* text_open(const char*) {
  return nullptr;
}
char* text_gets(char*, int, TextFile*) {
  return nullptr;
}
void text_close(TextFile*) {}
int raw_open(const char*) {
  return -1;
}
int raw_create(const char*) {
  return -1;
}
long raw_read(int, void*, std::size_t) {
  return -1;
}
long raw_write(int, const void*, std::size_t) {
  return -1;
}
long raw_seek(int, long) {
  return -1;
}
long raw_length(int) {
  return -1;
}
int raw_close(int) {
  return -1;
}

InterruptHandler getvect(std::uint8_t vector) {
  return g_vectors[vector];
}
void setvect(std::uint8_t vector, InterruptHandler handler) {
  g_vectors[vector] = handler;
}
void disable() {}
void enable() {}
bool interrupts_enabled() {
  return true;
}
InterruptState save_and_disable() {
  return true;
}
void restore(InterruptState) {}

void* far_alloc(std::size_t bytes) {
  return bytes <= kMaxFarBlock ? std::malloc(bytes ? bytes : 1) : nullptr;
}
void far_free(void* block) {
  std::free(block);
}

std::uint8_t inportb(std::uint16_t) {
  return 0;
}
void outportb(std::uint16_t, std::uint8_t) {}
std::uint16_t inport(std::uint16_t) {
  return 0;
}
void outport(std::uint16_t, std::uint16_t) {}

void write_stdout(const char* text) {
  if (g_machine) g_machine->host().stdout_text(text);
}
void exit_process(int status) {
  if (g_machine) g_machine->host().exit(status);
  std::exit(status);
}

void sound(unsigned) {}
void nosound() {}
void delay(unsigned) {}

std::uint8_t* video_memory() {
  return g_machine ? g_machine->state().vram : nullptr;
}
std::uint8_t vga_read(std::uint16_t) {
  return 0;
}
void vga_write(std::uint16_t, std::uint8_t) {}

}  // namespace pc
