// fence: refused poisoned
// The library taking memory of the host's heap instead of the machine's far heap.
unsigned char* buffer() {
  return new unsigned char[64000];
}
