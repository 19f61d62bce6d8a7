/*
 * Forwards a sound failure to the shared fatal error with fixed texts.
 */
#include "sound/sound_errors.h"

#include "foundation/error_dialogs.h"

void RaiseSoundError(int fileId, int line, uint32_t code) {
  RaiseFatalError(fileId, line, code, "Sound Error", "サウンド処理中に不正な処理を行いました");
}
