#pragma once
// The check that guards state only the main thread may touch: the image cache, the opacity
// sources of the compositing loops, the base directory and the kept input-method context carry
// no lock, so a use from any other thread is a fault of the caller.
//
// Debug and sanitizer builds check every call and end the program, naming the caller, when one
// comes from another thread; release builds compile the check to nothing.

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define VELMORA_CHECK_MAIN_THREAD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_CHECK_MAIN_THREAD 1
#endif
#endif

#ifdef VELMORA_CHECK_MAIN_THREAD
inline constexpr bool kMainThreadChecked = true;
// Returns when called on the process's main thread; otherwise writes the caller to standard
// error and aborts. The defaults name the caller (builtins of gcc and clang alike).
void AssertMainThread(const char* function = __builtin_FUNCTION(),
                      const char* file = __builtin_FILE(), int line = __builtin_LINE());
#else
inline constexpr bool kMainThreadChecked = false;
inline void AssertMainThread() {}
#endif
