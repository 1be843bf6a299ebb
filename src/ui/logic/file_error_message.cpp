/*
 * Maps a save's result code to a string-table message. It also keeps the failures whose savers
 * have already told the user, in one function-static list. Savers add to the list with
 * NoteSaveFailureTold, ShowFileErrorMessage checks it before showing, and ForgetSaveFailuresTold
 * empties it.
 */
#include "ui/logic/file_error_message.h"

#include <cstdint>
#include <vector>

namespace tallowmere::ui {
namespace {

std::vector<MessageRequest>& Told() {
    static std::vector<MessageRequest> told;
    return told;
}

bool SameMessage(const MessageRequest& a, const MessageRequest& b) {
    // Two messages count as the same when their string id and text match; their other fields are
    // not compared.
    return a.stringId == b.stringId && a.text == b.text;
}

}  // namespace

MessageRequest FileErrorMessage(int code) {
    switch (code) {
        case 2:
            return StringMessage(182);
        // The saves give Windows codes (errno is mapped to them): access
        // denied, write-protected, sharing and lock violations.
        case 5:
        case 19:
        case 32:
        case 33:
            return StringMessage(kStringAccessDenied);
        // Disk full, handle end of file.
        case 112:
        case 39:
            return StringMessage(kStringDiskFull);
        default:
            // Any other code becomes the argument of the general text; for example, code 8 gives
            // string 185 with 8.
            return StringMessage(185, {std::int64_t{code}});
    }
}

void ShowFileErrorMessage(Messages& messages, int code) {
    const MessageRequest request = FileErrorMessage(code);
    // -1 is held back after any failure that was told, even one with a different message.
    if (WasSaveFailureTold(request) || (code == -1 && !Told().empty()))
        return;
    messages.Show(request);
}

void NoteSaveFailureTold(const MessageRequest& told) {
    // A message that is already listed is not added a second time.
    if (!WasSaveFailureTold(told))
        Told().push_back(told);
}

bool WasSaveFailureTold(const MessageRequest& request) {
    for (const MessageRequest& told : Told()) {
        if (SameMessage(told, request))
            return true;
    }
    return false;
}

void ForgetSaveFailuresTold() {
    Told().clear();
}

}  // namespace tallowmere::ui
