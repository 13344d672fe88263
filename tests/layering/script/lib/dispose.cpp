// The library giving a block back to the host's heap.
void dispose(unsigned char* block) {
  delete[] block;
}

// A copy refused is no use of the heap.
struct Page {
  Page(const Page&) = delete;  // delete nothing
};
