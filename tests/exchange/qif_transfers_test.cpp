// Transfers that QIF files list in both accounts, in one file or in one file
// per account, and transfers the data set holds already: each is booked once,
// split lines that name one account match that account's one record of their
// sum, and a matched leg the user cleared or reconciled keeps its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "exchange/exchange_test_world.h"
#include "exchange/qif_importer.h"
#include "exchange/transfer_links.h"
#include "model/paths.h"
#include "platform/atomic_file.h"

namespace tallowmere::exchange {
namespace {

using test::Day;
using test::ExpectLinked;

class QifTransfersTest : public test::LedgerTest<CQIFImporter> {
  protected:
    // A fresh data set with the default accounts, each empty.
    void FreshSet(const char* name) {
        folder_ = test::MakeTempDir(name);
        set_ = test::LoadDataSet(folder_);
        checking_ = &test::NamedAccount(*set_, "Checking");
        savings_ = &test::NamedAccount(*set_, "Savings");
        ASSERT_TRUE(checking_->Transactions().empty());
        ASSERT_TRUE(savings_->Transactions().empty());
    }

    // Imports text from a file into target (null: the file's "!Account"
    // blocks choose), as the program does. The records that added nothing.
    std::size_t Import(const std::string& text, CAccount* target) {
        const std::string path = JoinPath(folder_, "Bank File.qif");
        test::WriteFileBytes(path, text);
        CQIFImporter importer;
        importer.SetAccounts(set_.get());
        importer.SetTargetAccount(target);
        importer.SetDateLayout(1);
        importer.SetTargetChooser(&chooser_);
        EXPECT_EQ(importer.Import(path), 0);
        if (CAccount* filled = importer.GetTargetAccount()) {
            EXPECT_EQ(filled->Save(), 0);
        }
        return importer.GetKnownTransferCount();
    }

    // Balances and rows of both accounts, here and as the files hold them.
    void ExpectBooks(Cents checking, Cents savings, std::size_t checkingRows,
                     std::size_t savingsRows) {
        EXPECT_EQ(checking_->GetBalance(0), checking);
        EXPECT_EQ(savings_->GetBalance(0), savings);
        EXPECT_EQ(checking_->Transactions().size(), checkingRows);
        EXPECT_EQ(savings_->Transactions().size(), savingsRows);
        ExpectLinked(*set_, *checking_);
        ExpectLinked(*set_, *savings_);
        std::unique_ptr<CAccounts> again = test::LoadDataSet(folder_);
        CAccount& c = test::NamedAccount(*again, "Checking");
        CAccount& s = test::NamedAccount(*again, "Savings");
        EXPECT_EQ(c.GetBalance(0), checking);
        EXPECT_EQ(s.GetBalance(0), savings);
        EXPECT_EQ(c.Transactions().size(), checkingRows);
        EXPECT_EQ(s.Transactions().size(), savingsRows);
        ExpectLinked(*again, c);
        ExpectLinked(*again, s);
    }

    test::FakeChooser chooser_;
    test::RecordingSink sink_;
};

// Checking's split of -100: 50 for food and 30 and 20 put aside in Savings;
// Savings lists the 50 it got as one record.
const char kSplitBlock[] =
    "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
    "D2/3/2024\nT-100.00\nPMarket and savings\n"
    "SFood\n$-50.00\nS[Savings]\nEput aside\n$-30.00\nS[Savings]\n$-20.00\n^\n";
const char kSumBlock[] =
    "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
    "D2/3/2024\nT50.00\nPFrom checking\nMSavings' own\nL[Checking]\n^\n";

TEST_F(QifTransfersTest, SplitLinesNamingAnAccountMatchItsOneRecordOfTheirSum) {
    const struct {
        const char* order;
        std::string text;
        std::size_t known;
    } cases[] = {
        {"split first", std::string(kSplitBlock) + kSumBlock, 1},
        {"sum first", std::string(kSumBlock) + kSplitBlock, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        FreshSet("split_sum");
        EXPECT_EQ(Import(c.text, nullptr), c.known);
        // Not -150 / +100.
        ExpectBooks(-10000, 5000, 1, 2);

        // Savings holds one row per line, as the program's own split
        // transfers do.
        const CTransaction& split = *checking_->Transactions().front();
        ASSERT_EQ(split.GetCategoryId(), SplitMarkerId);
        std::vector<Cents> rows;
        for (const auto& t : savings_->Transactions()) {
            EXPECT_TRUE(t->IsSplitTransferCopy());
            EXPECT_EQ(t->GetLinkedId(), split.GetId());
            EXPECT_EQ(t->GetSignedAmount(), split.GetSplitAmount(t->GetSplitIndex()));
            rows.push_back(t->GetAmount());
        }
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<Cents>{2000, 3000}));
    }
}

// Lines of both signs to one account: 70 put aside and 20 taken back, the
// 50 that Savings lists. Each row there keeps a magnitude; the 20 taken
// back is a withdrawal from Savings.
const char kMixedSplitBlock[] =
    "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
    "D2/3/2024\nT-100.00\nPMarket and savings\n"
    "SFood\n$-50.00\nS[Savings]\nEput aside\n$-70.00\nS[Savings]\nEtaken back\n$20.00\n^\n";

TEST_F(QifTransfersTest, SplitLinesOfBothSignsKeepMagnitudesInTheOtherAccount) {
    const struct {
        const char* order;
        std::string text;
        std::size_t known;
    } cases[] = {
        {"split first", std::string(kMixedSplitBlock) + kSumBlock, 1},
        {"sum first", std::string(kSumBlock) + kMixedSplitBlock, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        FreshSet("split_mixed");
        EXPECT_EQ(Import(c.text, nullptr), c.known);
        ExpectBooks(-10000, 5000, 1, 2);

        const CTransaction& split = *checking_->Transactions().front();
        ASSERT_EQ(split.GetCategoryId(), SplitMarkerId);
        std::map<Cents, bool> rows;  // magnitude, outflow
        for (const auto& t : savings_->Transactions()) {
            EXPECT_TRUE(t->IsSplitTransferCopy());
            EXPECT_EQ(t->GetSignedAmount(), split.GetSplitAmount(t->GetSplitIndex()));
            rows[t->GetAmount()] = t->IsOutflow();
        }
        EXPECT_EQ(rows, (std::map<Cents, bool>{{2000, true}, {7000, false}}));
    }
}

// The closing message tells in one text what added nothing: the records
// that were transfers already booked, and those of kinds not imported.
TEST_F(QifTransfersTest, OneClosingMessageSaysKnownTransfersAndSkippedRecords) {
    const std::string investments = "!Type:Invst\nD2/5/2024\nNBuy\nYAcme\nQ10\nT-500.00\n^\n";
    const struct {
        const char* name;
        std::string text;
        int stringId;
        std::string texts;
    } cases[] = {
        {"known only", std::string(kSplitBlock) + kSumBlock, 3110,
         "Transfers from Bank File.qif that were already in your accounts and were not added "
         "again: 1."},
        {"skipped only", std::string(kSumBlock) + investments, 3107,
         "Skipped in Bank File.qif, as this program does not import them: investment "
         "transactions (1)."},
        {"both", std::string(kSplitBlock) + kSumBlock + investments, 3111,
         "Transfers from Bank File.qif that were already in your accounts and were not added "
         "again: 1. Skipped, as this program does not import them: investment transactions "
         "(1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSet("closing_message");
        sink_.reports.clear();
        Import(c.text, nullptr);
        ASSERT_EQ(sink_.reports.size(), 1u);
        EXPECT_EQ(sink_.reports[0].string_id, c.stringId);
        EXPECT_NE(sink_.reports[0].text.find(c.texts), std::string::npos) << sink_.reports[0].text;
    }
}

TEST_F(QifTransfersTest, TransfersOfOneFilePerAccountAreBookedOnce) {
    // Each file as the export of one account writes it.
    const std::string twoOut =
        "!Type:Bank\nD3/1/2024\nT-100.00\nPOne\nL[Savings]\n^\n"
        "D3/1/2024\nT-100.00\nPTwo\nL[Savings]\n^\n";
    const std::string oneOut = "!Type:Bank\nD3/1/2024\nT-40.00\nPOnce\nL[Savings]\n^\n";
    const std::string in = "D3/1/2024\nT100.00\nPIn\nL[Checking]\n^\n";
    const std::string interest = "D3/4/2024\nT3.00\nPInterest\nLInterest\n^\n";
    const struct {
        const char* name;
        std::string checking;
        std::string savings;
        Cents checkingBalance;
        Cents savingsBalance;
        std::size_t checkingRows;
        std::size_t savingsRows;
        std::size_t known;
    } cases[] = {
        {"listed once", oneOut, "!Type:Bank\n" + interest, -4000, 4300, 1, 2, 0},
        {"two equal on one day, both listed twice", twoOut, "!Type:Bank\n" + in + in, -20000, 20000,
         2, 2, 2},
        {"two equal on one day, one listed twice", twoOut, "!Type:Bank\n" + in + interest, -20000,
         20300, 2, 3, 1},
        {"the next day is another transfer", twoOut,
         "!Type:Bank\nD3/2/2024\nT100.00\nPNext day\nL[Checking]\n^\n", -30000, 30000, 3, 3, 0},
    };
    for (const auto& c : cases) {
        for (const bool checkingFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (checkingFirst ? ", Checking first" : ", Savings first"));
            FreshSet("two_files");
            std::size_t known = 0;
            if (checkingFirst) {
                known += Import(c.checking, checking_);
                known += Import(c.savings, savings_);
            } else {
                known += Import(c.savings, savings_);
                known += Import(c.checking, checking_);
            }
            EXPECT_EQ(known, c.known);
            ExpectBooks(c.checkingBalance, c.savingsBalance, c.checkingRows, c.savingsRows);
        }
    }
}

TEST_F(QifTransfersTest, AMatchedLegThatWasClearedKeepsItsStatus) {
    // Transfers booked before the import, the Savings side cleared,
    // reconciled or open; then Savings' file lists each as an open record
    // with a memo and number of its own.
    const struct {
        const char* name;
        std::uint8_t status;
        std::uint8_t after;
        const char* memo;
    } cases[] = {
        {"cleared", kStatusCleared, kStatusCleared, "booked"},
        {"reconciled", kStatusReconciled, kStatusReconciled, "booked"},
        {"open takes the record's", kStatusOpen, kStatusCleared, "from the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshSet("kept");
        ASSERT_EQ(
            set_->CreateTransfer(Day(2024, 4, 2), *checking_, *savings_, 5000, false, nullptr), 0);
        CTransaction& leg = *savings_->Transactions().front();
        leg.SetStatus(c.status);
        leg.SetMemo("booked");
        savings_->RecalcBalances();
        ASSERT_EQ(savings_->Save(), 0);
        const Cents cleared = savings_->GetBalance(1);

        EXPECT_EQ(Import("!Type:Bank\nD4/2/2024\nT50.00\nC*\nN12\nPFrom checking\nMfrom the file\n"
                         "L[Checking]\n^\n",
                         savings_),
                  1u);
        ExpectBooks(-5000, 5000, 1, 1);
        const CTransaction& after = *savings_->Transactions().front();
        EXPECT_EQ(after.GetStatus() & kStatusMask, c.after);
        EXPECT_EQ(after.GetMemo(), c.memo);
        EXPECT_EQ(after.GetCheckNumber(), c.status == kStatusOpen ? 12u : 0u);
        if (c.status != kStatusOpen) {
            EXPECT_EQ(savings_->GetBalance(1), cleared);
        }
    }
}

TEST_F(QifTransfersTest, ASplitThatReplacesClearedLegsKeepsTheirMoneyAndStatus) {
    // A transfer of 50 booked before, reconciled in Checking and cleared in
    // Savings; Checking's file then lists it as the split's two lines.
    ASSERT_EQ(set_->CreateTransfer(Day(2024, 2, 3), *checking_, *savings_, 5000, false, nullptr),
              0);
    CTransaction& inChecking = *checking_->Transactions().front();
    const RecordId replaced = inChecking.GetId();
    inChecking.SetStatus(kStatusReconciled);
    CTransaction& inSavings = *savings_->Transactions().front();
    inSavings.SetStatus(kStatusCleared);
    for (CAccount* a : {checking_, savings_}) {
        a->RecalcBalances();
        ASSERT_EQ(a->Save(), 0);
    }
    const std::string split = std::string(kSplitBlock).substr(std::string(kSplitBlock).find("D2"));

    EXPECT_EQ(Import("!Type:Bank\n" + split, checking_), 0u);
    ExpectBooks(-10000, 5000, 1, 2);
    // The split took the reconciled leg's place and status; the leg went to
    // the deleted transactions, so that a sync passes it on.
    const CTransaction& booked = *checking_->Transactions().front();
    EXPECT_EQ(booked.GetCategoryId(), SplitMarkerId);
    EXPECT_EQ(booked.GetStatus() & kStatusMask, kStatusReconciled);
    ASSERT_EQ(checking_->DeletedTransactions().size(), 1u);
    EXPECT_EQ(checking_->DeletedTransactions().front()->GetId(), replaced);
    // Savings keeps its cleared 50, now in one row per line.
    EXPECT_EQ(savings_->GetBalance(1), 5000);
    for (const auto& t : savings_->Transactions())
        EXPECT_EQ(t->GetStatus() & kStatusMask, kStatusCleared);
    EXPECT_NE(savings_->FindTransactionById(inSavings.GetId()), nullptr);
}

}  // namespace
}  // namespace tallowmere::exchange
