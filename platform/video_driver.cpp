/*
 * Holds the display query in force as one function pointer; with none installed, callers get a
 * default-built answer.
 */
#include "platform/video_driver.h"

namespace platform {
namespace {

VideoDriverQuery g_query = nullptr;

}  // namespace

VideoDriverInfo QueryVideoDriver() { return g_query != nullptr ? g_query() : VideoDriverInfo(); }

void InstallVideoDriverQuery(VideoDriverQuery query) { g_query = query; }

}  // namespace platform
