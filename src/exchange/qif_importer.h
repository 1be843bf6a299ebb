#pragma once
// Reads QIF files into the data set: the "!Account" block before a list of
// transactions names the account they go to (a list of accounts only names
// them), "!Type:Bank" and its kin hold the transactions (with split lines
// and transfers), "!Type:Cat" and "!Type:Class" the categories and classes
// to make. A file without headers is one list of transactions for the
// target account. Records of other kinds (investments, memorised
// transactions, prices, securities) are counted and said at the end.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exchange/importer_exporter.h"
#include "exchange/qif_reader.h"

namespace tallowmere::exchange {

class CQIFImporter : public CImporter {
  public:
    CQIFImporter() = default;
    // Neither is owned; target (may be null when the file names its
    // accounts) must be an account of accounts.
    CQIFImporter(CAccounts* accounts, CAccount* target) {
        SetAccounts(accounts);
        SetTargetAccount(target);
    }
    ~CQIFImporter() override;

    // 0, a Windows error (the file, or a save at the end), or 1. A file with
    // a fault imports nothing (CImporter::Import); a cancelled account
    // choice keeps what was read before it. A
    // transfer that the file lists in both of its accounts is booked once:
    // the second copy finds the mirror that the first one made (same day,
    // amount and direction; each mirror once, oldest first) and gives it
    // its status, check number and memo.
    int Import(const std::string& path) override;
    // The same over a text already in memory (Windows-1252); name is used
    // in messages and for the account name.
    int ImportText(std::string_view text, const std::string& name);
    // The account of that name, or the one the chooser gives: 0; -1 when
    // there is none. A balance read from the file becomes the opening
    // balance only of an account that holds no transactions yet: other
    // programs write the statement balance there, which is no opening
    // balance of an account already in use.
    int ChooseTargetAccount(std::string_view accountName, Cents openingBalance) override;
    // True when a line of the file is "!Account" (any case).
    bool NamesOwnAccounts(const std::string& path) override;

  private:
    // Reads the items of the file: while checking only judges them. 0 or
    // the result that ends the reading.
    int ReadAll(std::string_view text, const std::string& name);
    // The block before a list of records: the account they go to, chosen
    // when the first of them is added.
    int ReadAccountBlock(const QifAccountText& block, const std::string& name);
    // 0, -1 for a date or amount that cannot be read (reported), or the
    // error of a category text or of the add.
    int AddRecord(const QifRecordText& text);
    // Tells the closing notes what the reader passed over.
    void NoteSkipped(const std::vector<QifSkippedRecords>& skipped);
    // ParseCategoryText with the ids of texts met before in this import:
    // most records repeat a few categories, and each look-up walks the list.
    int ReadCategory(std::string_view text, RecordId& category, RecordId& classId);
    // Saves the target account, if any; 0 or the reported error.
    int SaveTarget();

    std::unordered_map<std::string, std::pair<RecordId, RecordId>> categoryCache_;
    // An account block was read and its account is not chosen yet.
    bool choicePending_ = false;
};

}  // namespace tallowmere::exchange
