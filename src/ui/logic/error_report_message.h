#pragma once
// A report of the core's error sink as a message box: the string-table text
// filled with the report's arguments, whose texts the model keeps in
// Windows-1252 and the box shows in UTF-8.
#include "model/error_sink.h"
#include "ui/logic/messages.h"

namespace tallowmere::ui {

// A saver's report of a failed save (its code the one argument) whose code
// names a cause, access denied or a full disk, shows that cause's message.
MessageRequest ErrorReportMessage(const ErrorReport& report);

// The report is a saver's of a failed save.
bool IsSaveFailureReport(const ErrorReport& report);

}  // namespace tallowmere::ui
