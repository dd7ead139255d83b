#pragma once
// The allocation functions of a test program, replaced so that the test
// decides which allocation fails and counts what is still held: the global
// operator new and delete, and the C library's malloc, calloc, realloc and
// free as the project's code calls them. The program is linked with
//   -Wl,--wrap=malloc -Wl,--wrap=calloc -Wl,--wrap=realloc -Wl,--wrap=free
// so that its statically linked code (the project's libraries and the test)
// reaches them through the __wrap_ functions below; Qt and the C++ library,
// linked dynamically, keep calling the C library directly.
//
// Include it in exactly one file of the program, which defines the three
// functions declared below that everything goes through; they reach the C
// library through __real_malloc, __real_realloc and __real_free.

#include <cstddef>
#include <cstring>
#include <new>

void* Allocate(std::size_t size);                 // nullptr: this allocation fails
void* Reallocate(void* block, std::size_t size);  // block may be null; nullptr: it fails and block stays
void Release(void* p);                            // p may be null

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);

void* __wrap_malloc(std::size_t size) { return Allocate(size); }
void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
  void* p = Allocate(count * size);
  if (p) std::memset(p, 0, count * size);
  return p;
}
void* __wrap_realloc(void* block, std::size_t size) { return Reallocate(block, size); }
void __wrap_free(void* block) { Release(block); }
}

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
