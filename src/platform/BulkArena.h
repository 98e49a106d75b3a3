#pragma once
// Memory for a large table built once and dropped whole (a report's values): handed out in order
// from chunks that grow with the table and never move, all freed together. Chunks of 2 MB and more
// are mapped with transparent huge pages, so a table of tens of megabytes costs a few dozen page
// faults instead of thousands (a fresh 4 KB page costs tens of microseconds on a virtual machine,
// more than the statement's own reading of the row it holds).

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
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

// The memory of a BulkVector: below 2 MB from the heap, from there mapped with transparent huge
// pages, and grown by moving the mapping (its pages move, none is copied or touched again).
class BulkBlock {
 public:
  BulkBlock() = default;
  ~BulkBlock();
  BulkBlock(BulkBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  BulkBlock& operator=(BulkBlock&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  BulkBlock(const BulkBlock&) = delete;
  BulkBlock& operator=(const BulkBlock&) = delete;

  // At least the bytes, the first `kept` of them as they were. Raises std::bad_alloc.
  void Grow(std::size_t bytes, std::size_t kept);
  void* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// A growing array of plain values (a table read once and sorted in memory), in a BulkBlock.
template <class T>
class BulkVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return static_cast<T*>(block_.Data()); }
  const T* data() const { return static_cast<const T*>(block_.Data()); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }

  void reserve(std::size_t count) {
    if (count * sizeof(T) > block_.Size()) block_.Grow(count * sizeof(T), size_ * sizeof(T));
  }
  void resize(std::size_t count) {
    reserve(count);
    size_ = count;
  }
  void push_back(const T& value) {
    if ((size_ + 1) * sizeof(T) > block_.Size()) block_.Grow(std::max(2 * block_.Size(), 4096 + sizeof(T)), size_ * sizeof(T));
    ::new (data() + size_) T(value);
    ++size_;
  }
  void clear() { size_ = 0; }

 private:
  BulkBlock block_;
  std::size_t size_ = 0;
};

// Memory for a standard container that may grow big (a rebuild's lots of one goods and room):
// blocks of 2 MB and more in transparent huge pages, smaller ones from the heap.
void* BulkAllocate(std::size_t bytes);
void BulkFree(void* data, std::size_t bytes);

template <class T>
struct BulkAllocator {
  using value_type = T;
  BulkAllocator() = default;
  template <class U>
  BulkAllocator(const BulkAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(BulkAllocate(count * sizeof(T))); }
  void deallocate(T* data, std::size_t count) noexcept { BulkFree(data, count * sizeof(T)); }
  template <class U>
  bool operator==(const BulkAllocator<U>&) const noexcept {
    return true;
  }
};
