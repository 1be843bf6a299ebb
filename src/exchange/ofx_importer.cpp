/*
 * Imports an OFX or QFX statement file into the import's target account. Import reads the whole
 * file into memory and passes it as a stream, with the target account, to a temporary CFiItem's
 * ImportStatement, which collects the added transactions and facts about the file. On refusal,
 * ReportRefused picks one message from those facts. On success the added count is recorded, and
 * any further bank statements and investment statements in the file are named.
 */
#include "exchange/ofx_importer.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "exchange/fi_list.h"
#include "exchange/online_banking_error.h"
#include "exchange/stream_memory.h"
#include "model/error_sink.h"
#include "model/paths.h"
#include "platform/atomic_file.h"
#include "platform/text_1252.h"
#include "platform/win_error.h"

namespace tallowmere::exchange {

bool IsOfxFilePath(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "a.b/file" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    // "file." yields an empty extension, which matches neither.
    const std::string_view extension = path.substr(dot + 1);
    return platform::CompareNoCase1252(extension, "ofx") == 0 ||
           platform::CompareNoCase1252(extension, "qfx") == 0;
}

namespace {

std::string JoinAccounts(const std::vector<std::string>& accounts) {
    std::string text;
    for (const std::string& id : accounts) {
        // The separator goes only between ids: {"1","2"} gives "1, 2".
        if (!text.empty())
            text += ", ";
        text += id;
    }
    return text;
}

}  // namespace

int COFXImporter::Import(const std::string& path) {
    BeginImport(path);
    CAccount* target = GetTargetAccount();
    // Without a target account the file is not read.
    if (target == nullptr)
        return kInvalidHandle;
    std::vector<std::uint8_t> data;
    int r = 0;
    try {
        // The bytes as they are: the OFX header says how the texts are
        // encoded.
        r = platform::ReadWholeFile(path, data);
    } catch (const std::bad_alloc&) {
        // An allocation failure is reported like any other read failure.
        r = platform::kErrorNotEnoughMemory;
    }
    if (r != 0)
        return ReportUnreadable(path, r);
    ReadOnlyMemoryStream stream(data.data(), data.size());
    CFiItem institution;
    institution.SetStatementProgress(GetProgress());
    std::vector<CTransaction*> added;
    OfxStatementFileFacts facts;
    // A nonzero result means nothing was added; the facts say why.
    if (institution.ImportStatement(stream, *target, &added, &facts) != 0) {
        ReportRefused(facts);
        return kOfxStatementRefused;
    }
    SetImportedCount(added.size());
    // Statements after the first are only named, not imported.
    if (!facts.furtherAccounts.empty())
        ReportError(kStringImportMoreStatements,
                    {ImportFileName(), static_cast<std::int64_t>(facts.furtherAccounts.size()),
                     JoinAccounts(facts.furtherAccounts)});
    ReportInvestments(facts.investmentAccounts);
    return 0;
}

void COFXImporter::ReportRefused(const OfxStatementFileFacts& facts) const {
    // A parse stop line wins over everything else. A file holding only investment statements names
    // them instead of reporting that no statement was found.
    if (facts.stopLine != 0) {
        const auto line = static_cast<std::int64_t>(facts.stopLine);
        if (facts.errorText.empty())
            ReportError(kStringImportOfxStopped, {ImportFileName(), line});
        else
            ReportError(kStringImportOfxStoppedAt, {ImportFileName(), line, facts.errorText});
    } else if (facts.noStatement && !facts.investmentAccounts.empty()) {
        ReportInvestments(facts.investmentAccounts);
    } else if (facts.noStatement) {
        ReportError(kStringImportNoStatement, {ImportFileName()});
    } else {
        ShowOnlineBankingError(facts.errorCode, facts.errorText);
    }
}

void COFXImporter::ReportInvestments(const std::vector<std::string>& accounts) const {
    // Exactly one account gets the singular message; none reports nothing.
    if (accounts.size() == 1)
        ReportError(kStringImportInvestmentStatement, {ImportFileName(), accounts[0]});
    else if (!accounts.empty())
        ReportError(
            kStringImportInvestmentStatements,
            {ImportFileName(), static_cast<std::int64_t>(accounts.size()), JoinAccounts(accounts)});
}

}  // namespace tallowmere::exchange
