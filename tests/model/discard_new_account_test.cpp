// A new account that came to nothing goes with its file and leaves no
// placeholder; an account that holds transactions is never taken this way.
#include "model/discard_new_account.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "model/transaction_type.h"
#include "support/test_env.h"

namespace tallowmere {
namespace {

// Collects only the file names directly in the folder, as a set, so comparing two snapshots shows
// whether any file was added or left behind, in any order.
std::set<std::string> FileNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::unique_ptr<CAccounts> LoadFolder(const std::string& folder) {
    auto data = std::make_unique<CAccounts>();
    // Checked with EXPECT rather than ASSERT, so a failed load still returns the object for the
    // test to go on with.
    EXPECT_EQ(0, data->Load(folder, {}));
    return data;
}

// A new account in the data folder, written to its file.
CAccount& MakeAccount(CAccounts& data, const std::string& name) {
    auto made = std::make_unique<CAccount>();
    made->Header().SetName(name);
    // The account gets its path in the data folder before it is inserted, so Save below writes its
    // file there.
    EXPECT_EQ(0, made->MakeFilePath(data.GetFolder(), name));
    CAccount& account = *data.InsertAccount(std::move(made));
    EXPECT_EQ(0, account.Save());
    return account;
}

TEST(DiscardNewAccount, TheFileGoesWithoutAPlaceholder) {
    const std::string folder = test::MakeTempDir("discard") + "/data";
    std::unique_ptr<CAccounts> data = LoadFolder(folder);
    const std::size_t count = data->GetAccountCount();
    // Taken after the load, so files the load itself writes count as already present.
    const std::set<std::string> before = FileNames(folder);

    CAccount& made = MakeAccount(*data, "Imported");
    ASSERT_TRUE(std::filesystem::exists(made.GetPath()));
    std::unique_ptr<CAccount> removed;
    ASSERT_EQ(0, DiscardNewAccount(*data, made, &removed));
    EXPECT_EQ(&made, removed.get());
    EXPECT_EQ(nullptr, data->FindAccountByName("Imported"));
    EXPECT_EQ(before, FileNames(folder));
    // A fresh load from disk shows that no account file is left to be read back.
    EXPECT_EQ(count, LoadFolder(folder)->GetAccountCount());

    // Never written: nothing to delete.
    auto unsaved = std::make_unique<CAccount>();
    // This account is inserted but never saved, so it has no file; discarding it still returns 0
    // and leaves the count as before.
    ASSERT_EQ(0, unsaved->MakeFilePath(folder, "Unsaved"));
    CAccount& inserted = *data->InsertAccount(std::move(unsaved));
    EXPECT_EQ(0, DiscardNewAccount(*data, inserted));
    EXPECT_EQ(count, data->GetAccountCount());
}

TEST(DiscardNewAccount, AnAccountWithTransactionsOrOfAnotherSetStays) {
    const std::string folder = test::MakeTempDir("discard") + "/data";
    std::unique_ptr<CAccounts> data = LoadFolder(folder);
    CAccount& used = MakeAccount(*data, "Used");
    auto t = std::make_unique<CTransaction>();
    t->SetTypeId(DepositTypeId);
    t->SetAmount(500);
    // One deposit is enough to keep the account from being discarded; saving it puts the
    // transaction in the file as well.
    ASSERT_EQ(0, used.AddTransaction(std::move(t)));
    ASSERT_EQ(0, used.Save());

    std::unique_ptr<CAccount> removed;
    EXPECT_EQ(-1, DiscardNewAccount(*data, used, &removed));
    EXPECT_FALSE(removed);
    EXPECT_EQ(&used, data->FindAccountByName("Used"));
    EXPECT_TRUE(std::filesystem::exists(used.GetPath()));

    // Never inserted into data, so the discard refuses it with -1 even though it holds no
    // transactions.
    CAccount stranger;
    EXPECT_EQ(-1, DiscardNewAccount(*data, stranger));
}

}  // namespace
}  // namespace tallowmere
