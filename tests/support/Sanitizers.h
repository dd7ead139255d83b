#pragma once
// Which sanitizer a test program is built with, for the tests that cannot
// run under one: SIGMETRA_ADDRESS_SANITIZER (AddressSanitizer, with its leak
// check), SIGMETRA_THREAD_SANITIZER (ThreadSanitizer), and
// SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP, the reason a test that limits the
// address space (RLIMIT_AS) skips, where either reserves far more of it
// than such a limit leaves. g++ says so by a macro, clang by a feature.

#if defined(__SANITIZE_ADDRESS__)
#define SIGMETRA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIGMETRA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define SIGMETRA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SIGMETRA_THREAD_SANITIZER 1
#endif
#endif

#if defined(SIGMETRA_ADDRESS_SANITIZER)
#define SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP "AddressSanitizer cannot run under an address-space limit"
#elif defined(SIGMETRA_THREAD_SANITIZER)
#define SIGMETRA_ADDRESS_SPACE_LIMIT_SKIP "ThreadSanitizer cannot run under an address-space limit"
#endif
