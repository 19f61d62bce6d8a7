// Feeds outside text to the reader of animation definitions, as "System\a.ani" beside a picture
// "p0.png" that its image statements and sequence lines may name. Every input must end in a
// definition or a fatal box (an exception on the headless platform); a definition that is read
// holds no more frames than its limit, a positive interval in every action, and picture frames
// that each name one of its images.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decor/library/animation/animation_definition.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "fuzz/text/system_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  // The picture is only looked up in the pack, never decoded: any bytes do.
  fuzz_support::WriteSystemPack(
      {{"a.ani", std::string(reinterpret_cast<const char*>(data), size)}, {"p0.png", "png"}});
  CAnimationDefinition definition;
  try {
    definition.Load(CFilePath("System\\a.ani"));
  } catch (const CException&) {
    return 0;  // the fatal report of a refused definition
  }
  size_t frames = 0;
  for (const auto& [name, action] : definition.GetActions()) {
    if (!(action->interval > 0)) abort();
    frames += action->frames.size();
    for (const auto& frame : action->frames) {
      if (frame->GetKind() == kAnimationPictureFrame &&
          definition.FindImage(static_cast<const CAnimationImageFrame&>(*frame).GetImageName()) ==
              nullptr)
        abort();
    }
  }
  if (frames > (size_t{1} << 18)) abort();
  return 0;
}
