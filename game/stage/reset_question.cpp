/*
 * Puts a yes-or-no question in a message box and throws unless the answer lets the caller go on.
 */
#include "game/stage/reset_question.h"

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/text_encoding.h"
#include "platform/platform.h"

void AskToResetPlayerFile(const std::string& utf8Question) {
  platform::MessageBoxRequest request;
  request.caption = "Velmora!";
  request.text = ShiftJisFromUtf8(utf8Question);
  request.buttons = platform::MessageBoxButtons::YesNo;
  request.icon = platform::MessageBoxIcon::Error;
  // The box is shown before IsUnattended is tested, so an unattended run throws even on Yes.
  if (platform::MessageBoxes().Show(request) != platform::MessageBoxAnswer::Yes || IsUnattended())
    throw CException_Internal("");
}
