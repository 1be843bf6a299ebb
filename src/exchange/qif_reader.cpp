/*
 * Turns QIF text into a stream of items, one per call to Next, with a state machine over a
 * LineReader that can put back the line it just gave. Header lines switch the state through
 * OnHeader. Account blocks, transaction records and category or class names are gathered by
 * ReadAccount, ReadRecord and ReadName into account_, record_ and name_, which hold the last item
 * until the next call. Lists of other "!Type:" kinds are only counted into skipped_ by
 * SkipRecords. A block cut short by a header or by the end of the text goes through Fail, which
 * parks the reader in kDone with the error and its line kept.
 */
#include "exchange/qif_reader.h"

#include "exchange/importer_exporter.h"
#include "platform/text_1252.h"

namespace tallowmere::exchange {
namespace {

// Letter case is ignored under Windows-1252, so "!type:bank" matches "!Type:Bank"; the whole line
// must match, not just its start.
bool Is(std::string_view line, std::string_view header) {
    return platform::CompareNoCase1252(line, header) == 0;
}

// Only these five kinds become transactions; any other "!Type:" line is a category list, a class
// list or a skipped list.
bool IsTransactionHeader(std::string_view line) {
    for (std::string_view h :
         {"!Type:Bank", "!Type:CCard", "!Type:Cash", "!Type:Oth A", "!Type:Oth L"}) {
        if (Is(line, h))
            return true;
    }
    return false;
}

bool IsHeaderLine(std::string_view line) {
    // Any line starting with '!' counts, options included; the empty check keeps front() from
    // being read on an empty line.
    return !line.empty() && line.front() == '!';
}

// "!Type:" and a kind: a list of records.
bool IsTypeHeader(std::string_view line) {
    constexpr std::string_view kType = "!Type:";
    // The line must be longer than the prefix, so a bare "!Type:" names no list and falls through
    // OnHeader as an ignored option line.
    return line.size() > kType.size() && Is(line.substr(0, kType.size()), kType);
}

}  // namespace

// Later calls to Next answer from error_ in kDone, so they repeat kError only while the stored
// code is nonzero.
QifItem QifReader::Fail(int code, std::size_t line) {
    state_ = State::kDone;
    error_ = code;
    errorLine_ = line;
    return QifItem::kError;
}

// Every case either returns an item or changes state_ and loops; item starts as kEnd and only the
// list readers below set it.
QifItem QifReader::Next() {
    std::string_view line;
    QifItem item = QifItem::kEnd;
    for (;;) {
        switch (state_) {
            case State::kDone:
                return error_ != 0 ? QifItem::kError : QifItem::kEnd;

            case State::kStart:
                if (!lines_.Next(line)) {
                    state_ = State::kDone;
                    continue;
                }
                // The first line is only looked at; it is put back so that the state chosen from
                // it reads it again.
                lines_.PutBack();
                // A file without a header is one list of transactions. A
                // first line that is a header of another kind (an option
                // such as "!Option:AutoSwitch") is read as any header.
                state_ = IsHeaderLine(line) ? State::kHeaders : State::kTransactions;
                continue;

            case State::kHeaders:
                if (!lines_.Next(line)) {
                    state_ = State::kDone;
                    continue;
                }
                // Any other line goes to OnHeader, which changes nothing for a non-header line, so
                // stray lines between headers are dropped.
                if (Is(line, "!Account")) {
                    state_ = State::kAccounts;
                    continue;
                }
                OnHeader(line);
                continue;

            case State::kAccounts:
                // Blocks follow one another up to the next header.
                if (!lines_.Next(line)) {
                    state_ = State::kDone;
                    continue;
                }
                // Put back either way: ReadAccount must start on the block's first line, and a
                // header must be read again under kHeaders.
                lines_.PutBack();
                if (IsHeaderLine(line)) {
                    state_ = State::kHeaders;
                    continue;
                }
                return ReadAccount();

            case State::kSkipped:
                // SkipRecords reads up to the next header or the end and sets state_ itself.
                SkipRecords();
                continue;

            case State::kTransactions:
            case State::kCategories:
            case State::kClasses:
                if (!lines_.Next(line)) {
                    state_ = State::kDone;
                    continue;
                }
                // The header ends the list and is read as a header.
                if (IsHeaderLine(line)) {
                    lines_.PutBack();
                    state_ = State::kHeaders;
                    continue;
                }
                lines_.PutBack();
                if (state_ == State::kTransactions) {
                    // A reader that returns false has either met an empty record (item holds the
                    // list's kind, and reading goes on) or failed (item is kError, returned just
                    // below).
                    if (ReadRecord(item))
                        return item;
                } else if (state_ == State::kCategories) {
                    if (ReadName(kQifCategoryUnclosed, kQifCategoryNameMax, QifItem::kCategory,
                                 item))
                        return item;
                } else if (ReadName(kQifClassUnclosed, kQifClassNameMax, QifItem::kClass, item)) {
                    return item;
                }
                if (item == QifItem::kError)
                    return item;
                continue;
        }
    }
}

void QifReader::OnHeader(std::string_view line) {
    if (IsTransactionHeader(line)) {
        state_ = State::kTransactions;
        std::string_view option;
        // An "!Option:AllXfr" right after a transaction header is used up here; any other line is
        // put back, and at the end of the text there is nothing to put back.
        if (lines_.Next(option) && !Is(option, "!Option:AllXfr"))
            lines_.PutBack();
    } else if (Is(line, "!Type:Cat")) {
        state_ = State::kCategories;
    } else if (Is(line, "!Type:Class")) {
        state_ = State::kClasses;
    } else if (Is(line, "!Option:AutoSwitch")) {
        autoSwitch_ = true;
    } else if (Is(line, "!Clear:AutoSwitch")) {
        autoSwitch_ = false;
    } else if (IsTypeHeader(line)) {
        // Investments, memorised transactions, prices, securities, ...
        state_ = State::kSkipped;
        // skipping_ starts at size() to mean no entry yet; a header equal apart from case counts
        // into the existing entry, so "!Type:Invst" and "!type:invst" share one count.
        skipping_ = skipped_.size();
        for (std::size_t i = 0; i < skipped_.size(); ++i) {
            if (Is(skipped_[i].header, line))
                skipping_ = i;
        }
        if (skipping_ == skipped_.size())
            skipped_.push_back(QifSkippedRecords{std::string(line), 0});
    }
    // Other headers (options) are passed over with the lines that follow
    // them.
}

// A record counts once, at its "^", and only if a line came before that "^": lines "D1/1", "T5",
// "^", "^", "D2/2" and then the end of the text give a count of 2.
void QifReader::SkipRecords() {
    std::string_view line;
    bool open = false;
    for (;;) {
        if (!lines_.Next(line)) {
            state_ = State::kDone;
            break;
        }
        if (IsHeaderLine(line)) {
            lines_.PutBack();
            state_ = State::kHeaders;
            break;
        }
        if (line.front() == '^') {
            if (open)
                ++skipped_[skipping_].count;
            open = false;
        } else {
            open = true;
        }
    }
    // A last record without its "^" is passed over too.
    if (open)
        ++skipped_[skipping_].count;
}

QifItem QifReader::ReadAccount() {
    account_ = QifAccountText{};
    // The error line of an unclosed block is taken here, before its first line is read.
    account_.line = lines_.LineNumber();
    std::string_view line;
    for (;;) {
        if (!lines_.Next(line) || IsHeaderLine(line))
            return Fail(kQifAccountUnclosed, account_.line);
        const std::string_view value = line.substr(1);
        switch (line.front()) {
            case '^': {
                // Another block after it, or a list that no records follow:
                // it only names an account.
                std::string_view next;
                // Looks at the line after "^" without using it up. At the end of the text, listed
                // stays false, so a last block still names the target.
                if (lines_.Next(next)) {
                    lines_.PutBack();
                    // Listed when another block follows, or, under AutoSwitch, when any header
                    // other than a transaction header follows. So "!Account", "NChecking", "^",
                    // "!Type:Bank" gives a target, while the same block followed by
                    // "!Clear:AutoSwitch" gives a listed one.
                    account_.listed =
                        !IsHeaderLine(next) || (autoSwitch_ && !IsTransactionHeader(next));
                }
                return QifItem::kAccount;
            }
            case 'N':
                account_.hasName = true;
                account_.name = value;
                break;
            case 'B':
                account_.hasBalance = true;
                account_.balance = value;
                account_.balanceLine = lines_.LineNumber();
                break;
            // Letters other than "N" and "B" in a block are read and dropped.
            default:
                break;
        }
    }
}

// True with kTransaction for a record that has a line before its "^"; false with kTransaction for
// "^" alone; false with kError when a header or the end of the text comes first.
bool QifReader::ReadRecord(QifItem& item) {
    record_ = QifRecordText{};
    std::string_view line;
    bool empty = true;
    // The split line that "S" and "E" fill until its "$".
    QifSplitText pending;
    for (;;) {
        if (!lines_.Next(line) || IsHeaderLine(line)) {
            item = Fail(kQifTransactionUnclosed,
                        record_.firstLine ? record_.firstLine : lines_.LineNumber());
            return false;
        }
        if (record_.firstLine == 0)
            record_.firstLine = lines_.LineNumber();
        const std::string_view value = line.substr(1);
        // Once every split slot is filled, later "S", "E" and "$" lines are dropped. A pending "S"
        // or "E" with no "$" after it never joins the record.
        const bool splitsFull = record_.splitCount >= kSplitLineCount;
        switch (line.front()) {
            case '^':
                item = QifItem::kTransaction;
                return !empty;
            case 'D':
                record_.hasDate = true;
                record_.date = value;
                record_.dateLine = lines_.LineNumber();
                break;
            case 'T':
                record_.hasAmount = true;
                record_.amount = value;
                record_.amountLine = lines_.LineNumber();
                break;
            case 'C':
                record_.status = value;
                break;
            case 'N':
                record_.hasNumber = true;
                record_.number = value;
                break;
            case 'P':
                record_.payee = value;
                break;
            case 'M':
                record_.memo = value;
                break;
            case 'L':
                record_.category = value;
                break;
            case 'S':
                if (!splitsFull)
                    pending.category = value;
                break;
            case 'E':
                if (!splitsFull)
                    pending.memo = value;
                break;
            case '$':
                if (!splitsFull) {
                    pending.amount = value;
                    pending.amountLine = lines_.LineNumber();
                    // The pending line is moved in and then reset, so the next split starts empty.
                    record_.splits[record_.splitCount++] = std::move(pending);
                    pending = QifSplitText{};
                }
                break;
            default:
                break;
        }
        // Any line, even one with an unknown letter, makes the record non-empty.
        empty = false;
    }
}

// Keeps the last "N" value, cut to maxLength bytes. A record with no "N", or an empty one, returns
// false with item set to kind and is passed over like an empty record.
bool QifReader::ReadName(int unclosedCode, std::size_t maxLength, QifItem kind, QifItem& item) {
    name_.clear();
    nameLine_ = 0;
    std::string_view line;
    for (;;) {
        if (!lines_.Next(line) || IsHeaderLine(line)) {
            item = Fail(unclosedCode, nameLine_ ? nameLine_ : lines_.LineNumber());
            return false;
        }
        if (nameLine_ == 0)
            nameLine_ = lines_.LineNumber();
        if (line.front() == '^') {
            item = kind;
            return !name_.empty();
        }
        if (line.front() == 'N')
            name_ = line.substr(1, maxLength);
    }
}

}  // namespace tallowmere::exchange
