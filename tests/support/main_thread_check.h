#pragma once
// Tests of main-thread-only state: a use from another thread must end the program in builds
// that check the main thread.

#include <functional>
#include <string>

namespace test_support {

// Runs use on the calling (main) thread, where it must pass, then on a thread of its own: where
// the main thread is checked that ends the program with a message naming caller (a regular
// expression); elsewhere the use simply runs.
void ExpectMainThreadOnly(const std::string& caller, const std::function<void()>& use);

}  // namespace test_support
