/*
 * Imports transactions from the program's eight-column CSV rows into the target account in two
 * passes over the same text. The checking pass only validates each row; the adding pass parses and
 * adds them while a ListSaveBatch holds back new categories and classes. ReadAll drives a
 * LineReader, and ReadTransaction consumes one transaction row plus, for a split, the split rows
 * after it, reusing fields_ as the row buffer. Column 2 gives the type and check number, the
 * amount's sign settles the final type, and split parts must cancel the row amount exactly.
 */
#include "exchange/csv_importer.h"

#include <limits>
#include <new>

#include "exchange/csv_exporter.h"
#include "exchange/csv_fields.h"
#include "exchange/list_save_batch.h"
#include "model/error_sink.h"
#include "model/paths.h"
#include "platform/text_1252.h"
#include "platform/win_error.h"

namespace tallowmere::exchange {
namespace {

// A main row needs at least this many fields; any beyond them are ignored.
constexpr std::size_t kColumnCount = 8;
// Columns 1-7 of a split row.
constexpr std::size_t kSplitColumnCount = 7;

struct TypeKeyword {
    std::string_view text;
    int code;
};
constexpr TypeKeyword kTypeKeywords[] = {
    {"W/D", 2}, {"Dep", 3}, {"Chrg", 4}, {"Pymt", 5}, {"ATM", 6}, {"EFT", 7},
};

bool IsDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!platform::IsAsciiDigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

Cents Magnitude(Cents amount) {
    // SaturatingNegate keeps the most negative amount from overflowing when it is flipped.
    return amount >= 0 ? amount : SaturatingNegate(amount);
}

}  // namespace

CCSVImporter::~CCSVImporter() {
    CloseFileHandle();
}

int CCSVImporter::Import(const std::string& path) {
    std::string text;
    const int r = ReadImportFile(path, text);
    if (r != 0)
        return ReportUnreadable(path, r);
    return ImportText(text, path);
}

int CCSVImporter::ReadAll(std::string_view text) {
    int result = 0;
    try {
        LineReader lines(text);
        std::string_view line;
        // ReadTransaction may move the reader past lines of its own (multi-line fields, split
        // rows), so each Next lands on the next unread transaction row.
        while (result == 0 && lines.Next(line))
            result = ReadTransaction(lines);
    } catch (const std::bad_alloc&) {
        result = platform::kErrorNotEnoughMemory;
    }
    return result;
}

int CCSVImporter::ImportText(std::string_view text, const std::string& name) {
    BeginImport(name);
    SetDefaultAccountName(name);
    // The whole file is read before anything is added.
    BeginChecking();
    int result = ReadAll(text);
    if (result != 0)
        return FinishImport(result);
    BeginAdding();
    // New categories and classes are written once at the end, not per row.
    ListSaveBatch lists(GetAccounts());
    result = ReadAll(text);
    // Finish runs even when the adding pass failed, so lists already made are still written. Its
    // result counts only when FinishImport returns 0: a positive value is returned as it is, and a
    // negative one becomes kErrorGenFailure.
    const int listsSaved = lists.Finish();
    const int finished = FinishImport(result);
    if (finished != 0)
        return finished;
    // The list has reported its failure itself.
    return listsSaved == 0 ? 0 : (listsSaved > 0 ? listsSaved : platform::kErrorGenFailure);
}

void CCSVImporter::ReadKind(std::string_view text, ImportRecord& record, bool& malformed) const {
    if (IsDigits(text)) {
        std::uint64_t n = 0;
        for (const char c : text) {
            // Before each step n is at most 2^32 - 1, so n * 10 + 9 fits in 64 bits. A longer
            // number such as 4294967296 is reported as malformed instead of wrapping.
            n = n * 10 + static_cast<unsigned>(c - '0');
            if (n > std::numeric_limits<std::uint32_t>::max()) {
                malformed = true;
                return;
            }
        }
        record.typeId = CheckTypeId;
        record.checkNumber = static_cast<std::uint32_t>(n);
        return;
    }
    for (const TypeKeyword& k : kTypeKeywords) {
        if (text == k.text) {
            record.typeId = TypeIdOfCode(k.code);
            return;
        }
    }
    // A text that matches neither a keyword nor a type name leaves typeId as it was, and the
    // amount's sign settles it later.
    if (text.empty() || !GetAccounts())
        return;
    const CTransactionTypesList& types = GetAccounts()->TransactionTypes();
    const std::size_t count = types.GetCount(false);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* type = dynamic_cast<const CTransactionType*>(types.GetAt(i, false));
        if (type && type->GetName() == text) {
            record.typeId = type->GetId();
            return;
        }
    }
}

int CCSVImporter::ReadTransaction(LineReader& lines) {
    const std::string_view text = lines.Text();
    const std::size_t line = lines.LineNumber();
    const auto malformed = [&](std::size_t at, ImportExpect expected) {
        return StopAt(kCsvRowMalformed, at, expected);
    };
    // A row reads on from where its line begins; quoted fields may hold
    // line breaks.
    const auto readRow = [&]() {
        // Starting at LineStart and then calling SkipTo(pos) reads a row whole even when a quoted
        // field spans lines, and the reader resumes after that row.
        std::size_t pos = lines.LineStart();
        const CsvRowResult r = ReadCsvRow(text, pos, fields_);
        lines.SkipTo(pos);
        return r == CsvRowResult::kOk;
    };

    if (!readRow() || fields_.size() < kColumnCount)
        return malformed(line, ImportExpect::kCsvRow);

    ImportRecord record;
    if (Checking()) {
        // While checking, the date is only matched against the layout; it is parsed only in the
        // adding pass.
        if (!IsDateText(fields_[0], GetDateLayout()))
            return malformed(line, ImportExpect::kDate);
    } else {
        const std::optional<PalmTime> date = ParseDate(fields_[0]);
        if (!date)
            return malformed(line, ImportExpect::kDate);
        record.date = *date;
    }

    bool badKind = false;
    ReadKind(fields_[1], record, badKind);
    if (badKind)
        return malformed(line, ImportExpect::kCsvRow);

    std::string_view payee = fields_[2];
    bool isVoid = false;
    if (payee.substr(0, kCsvVoidPrefix.size()) == kCsvVoidPrefix) {
        payee.remove_prefix(kCsvVoidPrefix.size());
        isVoid = true;
    }
    // The payee and memo are cut to one less than their field sizes; longer text is shortened, not
    // rejected.
    record.payee = std::string(payee.substr(0, kPayeeFieldSize - 1));

    const bool split = fields_[3] == kCsvSplitText;
    if (split) {
        record.categoryId = SplitMarkerId;
    } else {
        const int r = ParseCategoryText(fields_[3], record.categoryId, &record.classId);
        if (r != 0)
            return StopAt(r, line, ImportExpect::kAccountFile);
    }
    record.memo = fields_[4].substr(0, kMemoFieldSize - 1);

    const std::string& status = fields_[5];
    if (status.empty())
        record.status = 0;
    else if (status == kCsvCleared)
        record.status = 1;
    else if (status == kCsvReconciled)
        record.status = 2;
    else
        return malformed(line, ImportExpect::kStatus);
    // Void overrides any status column, including cleared or reconciled.
    if (isVoid)
        record.status = 3;

    const std::optional<Cents> read = ParseAmount(fields_[7]);
    if (!read)
        return malformed(line, ImportExpect::kAmount);
    const Cents amount = *read;
    // A void row carries 0: its own type says what it was.
    const bool keepType = isVoid && amount == 0 && !record.typeId.IsNull();
    // The sign settles the type: -12.34 under an inflow type becomes a withdrawal of 1234 cents,
    // and 12.34 under an outflow type becomes a deposit, while a type that already matches is
    // kept. keepType exempts void zero rows, so their outflow type survives.
    if (amount < 0) {
        if (record.typeId.IsNull() || !IsOutflowTypeId(record.typeId))
            record.typeId = WithdrawalTypeId;
    } else if (!keepType) {
        if (record.typeId.IsNull() || IsOutflowTypeId(record.typeId))
            record.typeId = DepositTypeId;
    }
    record.amount = Magnitude(amount);

    if (split) {
        const bool outflow = IsOutflowTypeId(record.typeId);
        // remaining starts at the magnitude, so a zero amount reads no split rows at all.
        Cents remaining = record.amount;
        bool mixedSigns = false;
        // Ten split lines and one row for the part that no line covers:
        // never more, whatever the amounts say.
        for (std::size_t n = 0; remaining != 0; ++n) {
            std::string_view next;
            if (!lines.Next(next))
                return malformed(lines.LineNumber() + 1, ImportExpect::kSplitRows);
            const std::size_t at = lines.LineNumber();
            if (!readRow() || fields_.size() < kSplitColumnCount)
                return malformed(at, ImportExpect::kCsvRow);
            const std::optional<Cents> readPart = ParseAmount(fields_[6]);
            if (!readPart)
                return malformed(at, ImportExpect::kAmount);
            Cents part = *readPart;
            // Negating an outflow's parts makes them count down the positive magnitude: an outflow
            // of 10000 with parts -6000 and -4000 leaves 4000, then 0, which ends the loop.
            if (outflow)
                part = SaturatingNegate(part);
            if (part < 0)
                mixedSigns = true;
            if (!SubtractAmounts(remaining, part, remaining))
                return malformed(at, ImportExpect::kSplitRows);
            // This check comes after the subtraction, so the row beyond the last split line still
            // counts toward remaining, and record.splits is only indexed below kSplitLineCount.
            if (n == kSplitLineCount) {
                // Only the remainder row may follow ten lines; it names no
                // category, and no line holds it.
                if (remaining != 0 || !TrimBlanks(fields_[3]).empty())
                    return malformed(at, ImportExpect::kSplitRows);
                break;
            }
            // Overshooting is allowed only once a negative part has appeared, so order matters: an
            // inflow of 10000 with parts 12000 then -2000 fails at the first part, while -2000
            // then 12000 passes.
            if (remaining < 0 && !mixedSigns)
                return malformed(at, ImportExpect::kSplitRows);
            ImportSplitLine& s = record.splits[n];
            const int r = ParseCategoryText(fields_[3], s.categoryId, &s.classId);
            if (r != 0)
                return StopAt(r, at, ImportExpect::kAccountFile);
            s.amount = part;
            s.memo = fields_[4].substr(0, kMemoFieldSize - 1);
        }
    }
    return AddTransaction(record);
}

}  // namespace tallowmere::exchange
