#pragma once
// Memory for a large table built once and dropped whole (a report's values): handed out in order
// from chunks that grow with the table and never move, all freed together. Chunks of 2 MB and more
// are mapped with transparent huge pages, so a table of tens of megabytes costs a few dozen page
// faults instead of thousands (a fresh 4 KB page costs tens of microseconds on a virtual machine,
// more than the statement's own reading of the row it holds).

#include <cstddef>
#include <vector>

class BulkArena {
 public:
  BulkArena() = default;
  ~BulkArena();
  BulkArena(BulkArena&& other) noexcept;
  BulkArena& operator=(BulkArena&& other) noexcept;
  BulkArena(const BulkArena&) = delete;
  BulkArena& operator=(const BulkArena&) = delete;

  // Room for the bytes, aligned for any number, valid until the arena goes. Not zeroed.
  void* Take(std::size_t bytes);

 private:
  struct Chunk {
    char* data;
    std::size_t size;
    bool mapped;
  };
  void Release();

  std::vector<Chunk> chunks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t grown_ = 0;  // the size of the last chunk taken for the arena's own growth
};
