/*
 * Memory for BulkArena, BulkBlock and BulkAllocator. MapHuge maps one extra huge page, trims both
 * ends so what is left starts on a 2 MB boundary, and asks for transparent huge pages. Take hands
 * out memory in order from the newest chunk and opens a bigger chunk when it runs out.
 * BulkBlock::Grow and BulkAllocate use malloc below 2 MB and MapHuge from 2 MB up. BulkFree
 * decides between munmap and free from the byte count alone, so it needs the count the memory was
 * taken with.
 */
#include "platform/BulkArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr std::size_t FirstChunk = 64 * 1024;
constexpr std::size_t HugePage = 2 * 1024 * 1024;
constexpr std::size_t LargestChunk = 64 * 1024 * 1024;
constexpr std::size_t Alignment = alignof(std::max_align_t);

// A region of whole huge pages at a huge page's boundary (where the kernel can give huge pages).
char* MapHuge(std::size_t size, bool reserveOnly = false) {
  // One extra huge page always leaves room for an aligned start. Example: a region starting 1 MB
  // past a boundary gets its start moved up 1 MB; the 1 MB head and the 1 MB tail are unmapped.
  const std::size_t span = size + HugePage;
  // With reserveOnly the region is only address space (PROT_NONE, MAP_NORESERVE). Grow uses this
  // as a target for mremap.
  void* region = mmap(nullptr, span, reserveOnly ? PROT_NONE : PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | (reserveOnly ? MAP_NORESERVE : 0), -1, 0);
  if (region == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(region);
  const std::uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
  if (aligned > start) munmap(region, aligned - start);
  const std::uintptr_t end = start + span;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  char* data = reinterpret_cast<char*>(aligned);
  if (!reserveOnly) madvise(data, size, MADV_HUGEPAGE);  // a hint: without it the pages are ordinary ones
  return data;
}

}  // namespace

BulkArena::~BulkArena() { Release(); }

BulkArena::BulkArena(BulkArena&& other) noexcept
    : chunks_(std::move(other.chunks_)),
      next_(std::exchange(other.next_, nullptr)),
      left_(std::exchange(other.left_, 0)),
      grown_(std::exchange(other.grown_, 0)) {
  // A moved-from vector is only valid, not necessarily empty. Clearing it keeps the other arena's
  // destructor from freeing the chunks this one now owns.
  other.chunks_.clear();
}

BulkArena& BulkArena::operator=(BulkArena&& other) noexcept {
  if (this != &other) {
    // This arena's own chunks are freed first. next_, left_ and grown_ are overwritten right
    // after.
    Release();
    chunks_ = std::move(other.chunks_);
    other.chunks_.clear();
    next_ = std::exchange(other.next_, nullptr);
    left_ = std::exchange(other.left_, 0);
    grown_ = std::exchange(other.grown_, 0);
  }
  return *this;
}

void BulkArena::Release() {
  for (const Chunk& chunk : chunks_) {
    // The mapped flag matches how Take got the chunk: from MapHuge or from malloc.
    if (chunk.mapped)
      munmap(chunk.data, chunk.size);
    else
      std::free(chunk.data);
  }
  chunks_.clear();
}

void* BulkArena::Take(std::size_t bytes) {
  // Requests are rounded up to a multiple of Alignment. With an Alignment of 16, a request of 20
  // takes 32.
  bytes = (bytes + Alignment - 1) & ~(Alignment - 1);
  if (bytes > left_) {
    // Each chunk twice the last (a small table stays small), from 2 MB in huge pages.
    grown_ = std::min(grown_ == 0 ? FirstChunk : grown_ * 2, LargestChunk);
    std::size_t size = grown_;
    // A request larger than the step gets a chunk of its own size, rounded up to whole huge pages
    // from 2 MB. Example: 3 MB with a 1 MB step takes a 4 MB chunk. Whatever was left in the
    // previous chunk is not used again.
    if (bytes > size) size = bytes >= HugePage ? (bytes + HugePage - 1) & ~(HugePage - 1) : bytes;
    chunks_.reserve(chunks_.size() + 1);  // the push below cannot fail once the chunk is taken
    Chunk chunk{nullptr, 0, false};
    if (size >= HugePage) {
      chunk = Chunk{MapHuge(size), size, true};
    } else {
      chunk = Chunk{static_cast<char*>(std::malloc(size)), size, false};
      if (!chunk.data) throw std::bad_alloc();
    }
    chunks_.push_back(chunk);
    next_ = chunk.data;
    left_ = chunk.size;
  }
  void* taken = next_;
  next_ += bytes;
  left_ -= bytes;
  return taken;
}

BulkBlock::~BulkBlock() { BulkFree(data_, size_); }

void BulkBlock::Grow(std::size_t bytes, std::size_t kept) {
  if (bytes <= size_) return;
  // Below 2 MB, realloc keeps the old contents itself, so kept is not needed here.
  if (bytes < HugePage) {
    void* grown = std::realloc(data_, bytes);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    size_ = bytes;
    return;
  }
  const std::size_t size = (bytes + HugePage - 1) & ~(HugePage - 1);
  // The first growth past 2 MB moves from the heap to a mapping. Only the first kept bytes are
  // copied.
  if (size_ < HugePage) {
    char* mapped = MapHuge(size);
    if (kept) std::memcpy(mapped, data_, kept);
    std::free(data_);
    data_ = mapped;
    size_ = size;
    return;
  }
  // The pages move to an aligned place of the new size, where they stay huge pages.
  char* target = MapHuge(size, true);
  void* moved = mremap(data_, size_, size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved == MAP_FAILED) {
    munmap(target, size);
    throw std::bad_alloc();
  }
  // The reservation was mapped without the hint, so it is given here, on the pages' new place.
  madvise(target, size, MADV_HUGEPAGE);
  data_ = target;
  size_ = size;
}

void* BulkAllocate(std::size_t bytes) {
  if (bytes >= HugePage) return MapHuge((bytes + HugePage - 1) & ~(HugePage - 1));
  // A zero-byte request still gets a real block. BulkFree, given 0, returns it to free.
  void* data = std::malloc(bytes == 0 ? 1 : bytes);
  if (!data) throw std::bad_alloc();
  return data;
}

void BulkFree(void* data, std::size_t bytes) {
  if (!data) return;
  if (bytes >= HugePage)
    munmap(data, (bytes + HugePage - 1) & ~(HugePage - 1));
  else
    std::free(data);
}
