/*
 * Builds a virtual host with a machine on it and moves the process into a new temporary directory,
 * which the destructor leaves and deletes. Trace events come back from the host through a sink
 * into trace_, and the FM writes among them also into fm_writes_, where tests read them
 * afterwards. Key, time and heap calls go on to the machine, except that type_on_wait queues its
 * keys in the host.
 */
#include "tests/support/machine_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace fs = std::filesystem;

MachineTest::MachineTest(Options options) {
  host_ = std::make_unique<pc::VirtualHost>(
      pc::VirtualHost::Options{.audio = options.audio, .trace = true});
  // Set before the machine exists, so that events raised while it is being built are recorded too.
  host_->trace_sink = [this](const pc::TraceEvent& event) {
    trace_.push_back(event);
    if (event.kind == pc::TraceEvent::Kind::fm) {
      fm_writes_.push_back({std::uint8_t(event.a), std::uint8_t(event.b), event.time});
    }
  };
  machine_ = std::make_unique<pc::Machine>(
      *host_, pc::MachineOptions{.fm_card = options.fm_card, .typematic = options.typematic});
  old_dir_ = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "rc-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
  data_dir_ = pattern;
  fs::current_path(data_dir_);
}

MachineTest::~MachineTest() {
  // Destroyed by hand while the sink's vectors still live: they are declared after machine_ and
  // would otherwise go first.
  machine_.reset();
  std::error_code ignored;
  // The directory is left before it is deleted; the error codes keep the destructor from throwing.
  fs::current_path(old_dir_, ignored);
  fs::remove_all(data_dir_, ignored);
}

pc::MachineTime MachineTest::now() const {
  return machine_->now();
}

void MachineTest::advance_ms(std::uint64_t ms) {
  machine_->advance(pc::MachineTime::from_ms(ms));
}

void MachineTest::advance_us(std::uint64_t us) {
  machine_->advance(pc::MachineTime::from_us(us));
}

void MachineTest::at_ms(std::uint64_t ms, std::function<void()> action) {
  machine_->schedule(pc::MachineTime::from_ms(ms), std::move(action));
}

pc::Key MachineTest::key(std::string_view name) {
  pc::Key k;
  if (!pc::key_for_name(name, k)) ADD_FAILURE() << "unknown key name " << name;
  return k;
}

void MachineTest::press(std::uint8_t scan, bool extended) {
  machine_->key_down(pc::Key{scan, extended});
}

void MachineTest::release(std::uint8_t scan, bool extended) {
  machine_->key_up(pc::Key{scan, extended});
}

void MachineTest::press(std::string_view name) {
  pc::Key k = key(name);
  // Shift goes down before the key and, in release, up after it, so the key is held inside the
  // shift.
  if (k.shift) machine_->key_down(pc::keys::left_shift);
  machine_->key_down(pc::Key{k.scan, k.extended});
}

void MachineTest::release(std::string_view name) {
  pc::Key k = key(name);
  machine_->key_up(pc::Key{k.scan, k.extended});
  if (k.shift) machine_->key_up(pc::keys::left_shift);
}

void MachineTest::type(std::string_view name) {
  machine_->type(key(name));
}

void MachineTest::type_text(std::string_view text) {
  // Each byte is looked up as a key name of its own.
  for (char c : text) type(std::string_view(&c, 1));
}

void MachineTest::type_on_wait(std::initializer_list<std::string_view> names) {
  for (auto name : names) host_->type_on_key_wait(key(name));
}

int MachineTest::run(const std::function<void()>& body) {
  // Other exceptions pass through to the test framework; a body that exits with status -1 looks
  // like one that returned.
  try {
    body();
  } catch (const pc::ProcessExit& e) {
    return e.status;
  }
  return -1;
}

const std::uint8_t* MachineTest::screen() const {
  return machine_->video_memory();
}
const std::uint8_t* MachineTest::dac() const {
  return machine_->dac();
}

std::vector<std::string> MachineTest::trace_lines() const {
  std::vector<std::string> lines;
  for (const auto& e : trace_)
    lines.push_back(std::to_string(e.time.us()) + " " + pc::format_trace(e));
  return lines;
}

void MachineTest::set_heap_limit(std::size_t bytes) {
  machine_->set_heap_limit(bytes);
}
void MachineTest::fail_next_alloc() {
  machine_->fail_next_alloc();
}

std::string MachineTest::write_file(const std::string& name, std::string_view bytes) {
  fs::path path = fs::path(data_dir_) / name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The stream closes as the function returns, so the caller finds the bytes written.
  return path.string();
}
