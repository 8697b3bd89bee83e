#pragma once
// KV_TSAN_ACTIVE is defined when the thread sanitizer instruments this build (clang or GCC), and
// the sanitizer's annotation interface is included then.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_TSAN_ACTIVE 1
#endif
#endif
#if !defined(KV_TSAN_ACTIVE) && defined(__SANITIZE_THREAD__)
#define KV_TSAN_ACTIVE 1
#endif

#if defined(KV_TSAN_ACTIVE)
#include <sanitizer/tsan_interface.h>
#endif
