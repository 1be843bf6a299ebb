#pragma once
// The syntax of a QIF file, without the data set: header lines choose what
// the following records are (account blocks, transactions, category and
// class lists), each record is lines of a code letter and a value closed by
// "^". Records of kinds that this program does not import (investments,
// memorised transactions, prices, securities, ...) are counted and passed
// over. The importer turns what this gives into accounts and transactions;
// the reader alone can be checked on any bytes.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/line_reader.h"
#include "model/transaction.h"

namespace tallowmere::exchange {

// One split line as written: "S" category text, "E" memo, "$" amount.
struct QifSplitText {
    std::string category;
    std::string memo;
    std::string amount;
    std::size_t amountLine = 0;
};

// One transaction record, its values as they stand in the file.
struct QifRecordText {
    std::size_t firstLine = 0;
    std::size_t dateLine = 0;
    bool hasDate = false;
    std::string date;
    bool hasAmount = false;
    std::string amount;
    std::size_t amountLine = 0;
    std::string status;
    bool hasNumber = false;
    std::string number;
    std::string payee;
    std::string memo;
    std::string category;
    // Lines after the tenth "$" are not kept.
    std::size_t splitCount = 0;
    std::array<QifSplitText, kSplitLineCount> splits;
};

// An "!Account" block: "N" name and "B" balance. A block of a list (other
// programs list all their accounts first, between "!Option:AutoSwitch" and
// "!Clear:AutoSwitch", or as several blocks after one "!Account" line) only
// names an account; the block that stands right before a list of records is
// the account those records belong to.
struct QifAccountText {
    std::size_t line = 0;
    bool listed = false;
    bool hasName = false;
    std::string name;
    bool hasBalance = false;
    std::string balance;
    std::size_t balanceLine = 0;
};

// Records passed over under one header, as the file writes it.
struct QifSkippedRecords {
    std::string header;
    std::size_t count = 0;
};

enum class QifItem { kEnd, kError, kAccount, kTransaction, kCategory, kClass };

class QifReader {
  public:
    explicit QifReader(std::string_view text) : lines_(text) {}

    // The next item of the file; after kEnd or kError it stays there.
    QifItem Next();

    const QifAccountText& Account() const { return account_; }
    const QifRecordText& Record() const { return record_; }
    // The "N" value of a category or class record.
    const std::string& Name() const { return name_; }
    // The record's line (kCategory, kClass).
    std::size_t NameLine() const { return nameLine_; }
    // kQifTransactionUnclosed ... kQifAccountUnclosed and the first line of
    // the block that lacks its "^".
    int Error() const { return error_; }
    std::size_t ErrorLine() const { return errorLine_; }
    // The records passed over so far, by header (letter case as first met).
    const std::vector<QifSkippedRecords>& Skipped() const { return skipped_; }

  private:
    enum class State {
        kStart,
        kHeaders,
        kAccounts,
        kTransactions,
        kCategories,
        kClasses,
        kSkipped,
        kDone
    };

    QifItem Fail(int code, std::size_t line);
    // Moves to the list that the header line names; other lines change
    // nothing.
    void OnHeader(std::string_view line);
    QifItem ReadAccount();
    // Counts the records of a skipped list up to the next header.
    void SkipRecords();
    // False when the record was empty ("^" alone), which gives nothing.
    bool ReadRecord(QifItem& item);
    bool ReadName(int unclosedCode, std::size_t maxLength, QifItem kind, QifItem& item);

    LineReader lines_;
    State state_ = State::kStart;
    QifAccountText account_;
    QifRecordText record_;
    std::string name_;
    std::size_t nameLine_ = 0;
    int error_ = 0;
    std::size_t errorLine_ = 0;
    // Between "!Option:AutoSwitch" and "!Clear:AutoSwitch".
    bool autoSwitch_ = false;
    std::vector<QifSkippedRecords> skipped_;
    // The entry of skipped_ that the current skipped list counts into.
    std::size_t skipping_ = 0;
};

// The longest name kept from a category ("Parent:Child") or class record.
inline constexpr std::size_t kQifCategoryNameMax = 65;
inline constexpr std::size_t kQifClassNameMax = 32;

}  // namespace tallowmere::exchange
