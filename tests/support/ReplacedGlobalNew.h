#pragma once
// The global operator new and delete of a test program, replaced so that the
// test decides which allocation fails and counts what is still held.
//
// Include it in exactly one file of the program, after that file has declared
// the two functions the operators go through:
//   void* Allocate(std::size_t size);  // nullptr makes this allocation fail
//   void Release(void* p);             // p may be null

#include <cstddef>
#include <new>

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
