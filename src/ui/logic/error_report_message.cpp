#include "ui/logic/error_report_message.h"

#include <variant>

#include "platform/text_1252.h"
#include "ui/logic/file_error_message.h"

namespace tallowmere::ui {

namespace {

// "There was an error saving the account (%x)." and "There was an error
// saving the file (%d).", each with the save's code.
constexpr int kStringAccountSaveError = 507;
constexpr int kStringSaveError = 185;

}  // namespace

bool IsSaveFailureReport(const ErrorReport& report) {
    return (report.string_id == kStringAccountSaveError || report.string_id == kStringSaveError) &&
           report.args.size() == 1 && std::holds_alternative<std::int64_t>(report.args[0]);
}

MessageRequest ErrorReportMessage(const ErrorReport& report) {
    if (IsSaveFailureReport(report)) {
        const MessageRequest cause =
            FileErrorMessage(static_cast<int>(std::get<std::int64_t>(report.args[0])));
        // Only a cause says more than the code; "not found" would not.
        if (cause.stringId == kStringAccessDenied || cause.stringId == kStringDiskFull)
            return cause;
    }
    if (report.string_id == 0) {
        MessageRequest request;
        request.text = platform::Cp1252ToUtf8(report.text);
        return request;
    }
    std::vector<FormatArg> args;
    for (const FormatArg& arg : report.args) {
        if (const auto* text = std::get_if<std::string>(&arg))
            args.emplace_back(platform::Cp1252ToUtf8(*text));
        else
            args.push_back(arg);
    }
    return StringMessage(report.string_id, std::move(args));
}

}  // namespace tallowmere::ui
