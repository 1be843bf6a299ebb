#pragma once
// The message box of a failed save, by its Windows-style result code (the
// one code space of the model's saves): 2 "not found"; 5, 19, 32 and 33
// "access denied"; 112 and 39 "insufficient disk space"; any other code,
// the model's 8 (out of memory) and -1 (lock time-out) included, the
// general text with the code.
#include "ui/logic/messages.h"

namespace tallowmere::ui {

inline constexpr int kStringAccessDenied = 183;
inline constexpr int kStringDiskFull = 184;

MessageRequest FileErrorMessage(int code);
// Leaves out a failure whose saver has told it already (below), and -1 (no
// cause known) after any such failure: one failed save, one message.
void ShowFileErrorMessage(Messages& messages, int code);

// Failed saves that their savers have told the user (the program's error
// sink does so on the window thread), until the window's event loop turns
// again, when the sink forgets them. The window thread only.
void NoteSaveFailureTold(const MessageRequest& told);
bool WasSaveFailureTold(const MessageRequest& request);
void ForgetSaveFailuresTold();

}  // namespace tallowmere::ui
