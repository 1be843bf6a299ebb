/*
 * Collects what an import skipped, adding up counts for each message and detail in the order first
 * met. Report turns these counts, together with the matched-transfer count, into at most one
 * message, and into none when both are empty.
 */
#include "exchange/import_notes.h"

#include <cstdint>

#include "model/error_sink.h"
#include "model/string_table.h"

namespace tallowmere::exchange {

void ImportNotes::AddSkipped(int stringId, std::string_view detail, std::size_t count) {
    // A zero count adds no kind, so no kind ever appears with zero in the message.
    if (count == 0)
        return;
    for (Kind& kind : skipped_) {
        // The same message with the same detail adds up, while two "other" headers with different
        // details stay separate.
        if (kind.stringId == stringId && kind.detail == detail) {
            kind.count += count;
            return;
        }
    }
    skipped_.push_back(Kind{stringId, std::string(detail), count});
}

std::size_t ImportNotes::SkippedCount() const {
    std::size_t total = 0;
    for (const Kind& kind : skipped_)
        total += kind.count;
    return total;
}

void ImportNotes::Report(const std::string& fileName) const {
    const auto known = static_cast<std::int64_t>(knownTransfers_);
    if (skipped_.empty()) {
        if (known > 0)
            ReportError(kStringImportKnownTransfers, {fileName, known});
        return;
    }
    std::string kinds;
    for (const Kind& kind : skipped_) {
        if (!kinds.empty())
            kinds += ", ";
        const auto count = static_cast<std::int64_t>(kind.count);
        // Only the "other" text has a detail to fill; the remaining texts take just the count.
        kinds += kind.stringId == kStringSkippedOther
                     ? FormatText(LoadString1252(kind.stringId), {kind.detail, count})
                     : FormatText(LoadString1252(kind.stringId), {count});
    }
    if (known > 0)
        ReportError(kStringImportKnownAndSkipped, {fileName, known, kinds});
    else
        ReportError(kStringImportSkipped, {fileName, kinds});
}

}  // namespace tallowmere::exchange
