// What Go Online writes back from the online setup: each changed field with
// its own change bit, cut to the header's width, nothing for a field left
// as it was; and which accounts a round over every account asks for.
#include "ui/logic/go_online_logic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/client_uid_list.h"
#include "ui_logic/small_dialog_fixture.h"

namespace tallowmere::ui {
namespace {

using test::DataSetTest;

// Points the client UID store at the test's folder for each test and back to none afterwards. It
// also clears the first account's change flags, so each test sees only the bits its own apply
// sets.
class GoOnlineSetupTest : public DataSetTest {
  protected:
    void SetUp() override {
        DataSetTest::SetUp();
        ClientUid::SetDataFolder(folder_);
        account_ = data_->GetAccountAt(0);
        ASSERT_NE(account_, nullptr);
        account_->Header().SetChangeFlags(0);
    }
    void TearDown() override {
        ClientUid::SetDataFolder({});
        DataSetTest::TearDown();
    }

    CAccount* account_ = nullptr;
};

TEST_F(GoOnlineSetupTest, EachChangedFieldIsWrittenWithItsBitAndCutToItsWidth) {
    const std::string long40(40, 'x');
    struct Case {
        const char* what;
        std::function<void(OnlineSetupForm&)> change;
        std::uint32_t bit;
        std::function<std::string(const AccountHeader&)> stored;
        std::string expected;
    };
    // Adapts a string getter of AccountHeader into a function that reads that field from a given
    // header.
    const auto text = [](std::string (AccountHeader::*get)() const) {
        return [get](const AccountHeader& h) { return (h.*get)(); };
    };
    // The expected values give the widths: 32 for customer id, password and bank name, 20 for the
    // account number, and 9 for the routing number, so "0210000219" loses its last digit.
    const Case cases[] = {
        {"enabled", [](OnlineSetupForm& f) { f.enabled = true; }, kChangeOnlineEnabled,
         [](const AccountHeader& h) { return std::to_string(h.GetOnlineEnabled()); }, "1"},
        {"customer id", [&](OnlineSetupForm& f) { f.customerId = long40; }, kChangeCustomerId,
         text(&AccountHeader::GetCustomerId), std::string(32, 'x')},
        {"password", [&](OnlineSetupForm& f) { f.password = long40; }, kChangeOnlinePassword,
         text(&AccountHeader::GetOnlinePassword), std::string(32, 'x')},
        {"routing number", [](OnlineSetupForm& f) { f.account.routingNumber = "0210000219"; },
         kChangeRoutingNumber, text(&AccountHeader::GetRoutingNumber), "021000021"},
        {"bank", [](OnlineSetupForm& f) { f.fiId = 7; }, kChangeFiId,
         [](const AccountHeader& h) { return std::to_string(h.GetFiId()); }, "7"},
        {"account number", [&](OnlineSetupForm& f) { f.account.accountNumber = long40; },
         kChangeAccountNumber, text(&AccountHeader::GetAccountNumber), std::string(20, 'x')},
        {"bank name", [&](OnlineSetupForm& f) { f.bankName = long40; }, kChangeBankName,
         text(&AccountHeader::GetBankName), std::string(32, 'x')},
        {"account type", [](OnlineSetupForm& f) { f.account.type = kLineOfCredit; }, kChangeType,
         [](const AccountHeader& h) { return std::to_string(h.GetType()); },
         std::to_string(kLineOfCredit)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved before and restored after each case, so every case starts from zero flags and the
        // same fields. Its flags must then equal its one bit exactly.
        const AccountHeader before = account_->Header();
        // opened is the form as shown and chosen is the form after editing; only the fields where
        // they differ are written.
        const OnlineSetupForm opened = OnlineSetupOfAccount(*account_, nullptr);
        OnlineSetupForm chosen = opened;
        c.change(chosen);
        const OnlineSetupApplied applied = ApplyOnlineSetup(*account_, opened, chosen);
        EXPECT_TRUE(applied.headerChanged);
        EXPECT_EQ(applied.clientUidError, 0);
        EXPECT_EQ(account_->Header().GetChangeFlags(), c.bit);
        EXPECT_EQ(c.stored(account_->Header()), c.expected);
        account_->Header() = before;
    }
}

// Applying the same form it was opened with writes no field and sets no bit.
TEST_F(GoOnlineSetupTest, AnUnchangedSetupWritesNothing) {
    const OnlineSetupForm opened = OnlineSetupOfAccount(*account_, nullptr);
    const OnlineSetupApplied applied = ApplyOnlineSetup(*account_, opened, opened);
    EXPECT_FALSE(applied.headerChanged);
    EXPECT_EQ(account_->Header().GetChangeFlags(), 0u);
}

TEST_F(GoOnlineSetupTest, AChangedClientUidGoesToItsListNotTheHeader) {
    // First gives the account the account number that the client UID is looked up by below, then
    // clears the bits that write set.
    OnlineSetupForm opened = OnlineSetupOfAccount(*account_, nullptr);
    opened.account.accountNumber = "12345";
    ApplyOnlineSetup(*account_, OnlineSetupOfAccount(*account_, nullptr), opened);
    account_->Header().SetChangeFlags(0);
    OnlineSetupForm chosen = opened;
    chosen.clientUid = "uid-1";
    // Only the client UID differs, so the header stays unchanged while the UID is saved.
    const OnlineSetupApplied applied = ApplyOnlineSetup(*account_, opened, chosen);
    EXPECT_FALSE(applied.headerChanged);
    EXPECT_EQ(applied.clientUidError, 0);
    // Read back from the file, not the list in memory.
    ClientUid::SetDataFolder({});
    ClientUid::SetDataFolder(folder_);
    EXPECT_EQ(ClientUid::Lookup("12345"), "uid-1");
}

// Account 2 is enabled before account 0, yet the result follows account order; with none enabled,
// the result is empty.
TEST_F(GoOnlineSetupTest, TheRoundAsksForTheAccountsSetUpInTheirOrder) {
    ASSERT_GE(data_->GetAccountCount(), 3u);
    EXPECT_TRUE(OnlineEnabledAccounts(*data_).empty());
    data_->GetAccountAt(2)->Header().SetOnlineEnabled(true);
    data_->GetAccountAt(0)->Header().SetOnlineEnabled(true);
    EXPECT_EQ(OnlineEnabledAccounts(*data_),
              (std::vector<CAccount*>{data_->GetAccountAt(0), data_->GetAccountAt(2)}));
}

}  // namespace
}  // namespace tallowmere::ui
