// Reloading the view's data: the due automatic scheduled items a reload
// posts, a reload that waits for an open dialog or for the busy lock held
// elsewhere, and the user switch that keeps everything on a failure.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <thread>

#include "model/palm_time.h"
#include "model/preferences.h"
#include "model/scheduled.h"
#include "model/transaction_type.h"
#include "ui/register_list_ctrl.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::ViewTest;

// Scans the account's transactions in order and stops at the first whose payee name matches
// exactly; an account with no transactions gives false.
bool HasPayee(const CAccount& account, const std::string& payee) {
    for (const auto& t : account.Transactions()) {
        if (t->GetPayeeName() == payee)
            return true;
    }
    return false;
}

// Adds a scheduled deposit into Checking, due today, to the folder's files.
void ScheduleDueToday(const std::string& folder, std::uint8_t mode, const char* payee) {
    std::unique_ptr<CAccounts> data;
    // ASSERT_EQ in a void helper only returns from the helper, so callers go on after a failed
    // load.
    ASSERT_EQ(0, CAccounts::LoadInto(data, folder, {}));
    const PalmTime today = TodayBound(1);
    auto item = std::make_unique<CScheduledItem>();
    item->EditTemplate().SetTypeId(DepositTypeId);
    item->EditTemplate().SetAmount(5000);
    item->EditTemplate().SetDate(today);
    item->SetPayee(payee);
    // The folder must hold an account named Checking, since the result is used without a null
    // check.
    item->SetAccountId(data->FindAccountByName("Checking")->Header().GetId());
    // The next due date is today, so the reload that follows counts the item as due.
    item->SetNextDue(today);
    item->SetFrequency(kFrequencyMonthly);
    item->SetRepeatCount(kRepeatIndefinitely);
    // The mode decides whether a reload posts the item: kEnterAutomatically is posted, while 0 is
    // left for the user, as the first test shows.
    item->SetEnterMode(mode);
    // Nothing else here writes the data out, yet the tests find the item through a reload of the
    // folder.
    ASSERT_EQ(0, data->Scheduled().InsertSorted(std::move(item)));
}

// Two items are due today and differ only in entry mode, so only the mode decides which one is
// posted.
TEST_F(ViewTest, AReloadPostsTheDueAutomaticItemsOnly) {
    CTallowmereView& view = MakeView();
    ScheduleDueToday(fixture_.folder, kEnterAutomatically, "Rent in");
    ScheduleDueToday(fixture_.folder, 0, "Asked first");
    const CAccounts* before = &view.Data();
    // A first argument of 1 is the notice that reloads; a new data object replaces the old one,
    // which is why the addresses differ.
    view.OnReloadRequest(1, 0);
    EXPECT_NE(before, &view.Data());
    const CAccount* checking = view.Data().FindAccountByName("Checking");
    ASSERT_NE(nullptr, checking);
    EXPECT_TRUE(HasPayee(*checking, "Rent in"));
    EXPECT_FALSE(HasPayee(*checking, "Asked first"));
    // Posted and saved: a fresh read finds it too.
    std::unique_ptr<CAccounts> fresh;
    // Reading the folder again proves that the posted transaction was saved, not only held in
    // memory.
    ASSERT_EQ(0, CAccounts::LoadInto(fresh, fixture_.folder, {}));
    EXPECT_TRUE(HasPayee(*fresh->FindAccountByName("Checking"), "Rent in"));
    // The view's data and the fresh read are separate objects, so the current account is matched
    // to Checking by path.
    EXPECT_EQ(view.CurrentAccount()->GetPath(), fresh->FindAccountByName("Checking")->GetPath());
    // The view's own count must agree with the list control once the register is rebuilt.
    EXPECT_EQ(view.GetRegisterItemCount(), view.RegisterList()->GetItemCount());
}

TEST_F(ViewTest, OtherNoticesDoNotReload) {
    CTallowmereView& view = MakeView();
    const CAccounts* before = &view.Data();
    // Notices 0 and 2 must leave the same data object in place.
    view.OnReloadRequest(0, 0);
    view.OnReloadRequest(2, 1);
    EXPECT_EQ(before, &view.Data());
}

TEST_F(ViewTest, AReloadWaitsForAnOpenDialog) {
    CTallowmereView& view = MakeView();
    const CAccounts* before = &view.Data();
    bool sawPending = false;
    services_.dialogScripts.push_back([&](QDialog&) {
        view.ReloadData();
        // A second request while one is already pending must not get past the open dialog either.
        view.ReloadData();
        // Running the event loop inside the dialog shows that the reload is held back, not merely
        // queued behind the script.
        QApplication::processEvents();
        sawPending = view.ReloadPending() && &view.Data() == before;
        return 1;
    });
    QDialog dialog;
    EXPECT_EQ(1, Services().RunDialog(dialog));
    EXPECT_TRUE(sawPending);
    // The held reload runs only from the event loop once the dialog has closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.ReloadPending(); }));
    EXPECT_NE(before, &view.Data());
}

TEST_F(ViewTest, AReloadWaitsForTheBusyLockHeldElsewhere) {
    CTallowmereView& view = MakeView();
    const CAccounts* before = &view.Data();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lock is taken by name from another thread, as another holder of the busy lock would take
    // it.
    std::thread other([&] {
        platform::NamedMutex mutex(handheld::kDesktopBusyMutexName);
        ASSERT_TRUE(mutex.Lock(std::chrono::seconds(5)));
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mutex.Unlock();
    });
    // Waiting until the lock is held ensures the reload meets it taken.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Posting the reload to the event loop lets qWaitFor keep events turning while the reload
    // waits.
    QTimer::singleShot(0, &view, [&] { view.ReloadData(); });
    // The lock's wait runs out once; the reload stays pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.ReloadPending(); }, 5000));
    EXPECT_EQ(before, &view.Data());
    // Once the lock is released, the pending reload can be retried and replace the data.
    release = true;
    other.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.ReloadPending(); }, 10000));
    EXPECT_NE(before, &view.Data());
}

// A new empty folder is opened, and the switch is recorded in the view, the app and the
// preferences.
TEST_F(ViewTest, SwitchingUsersLoadsTheOtherFolder) {
    CTallowmereView& view = MakeView();
    const std::string other = test::MakeTempDir("bob");
    auto bob = test::MakeFolderUser("Bob", "bob", other);
    ASSERT_TRUE(view.SwitchUser(*bob));
    EXPECT_EQ(bob.get(), view.CurrentUser());
    EXPECT_EQ(bob.get(), app_.GetCurrentUser());
    EXPECT_EQ("bob", GetPrefCurrentUser());
    // A new folder gets the default accounts.
    EXPECT_EQ(5U, view.Data().GetAccountCount());
    // After the switch, the first account becomes the current one.
    EXPECT_EQ(view.Data().GetAccountAt(0), view.CurrentAccount());
}

TEST_F(ViewTest, AFailedSwitchKeepsUserDataAndCurrentUser) {
    CTallowmereView& view = MakeView();
    const CAccounts* before = &view.Data();
    const std::string bad = test::MakeTempDir("broken");
    // Forty bytes of 'x' are not a readable data file, so loading this folder fails.
    test::WriteFileBytes(bad + "/Broken.wqm", std::string(40, 'x'));
    auto bob = test::MakeFolderUser("Bob", "bob", bad);
    EXPECT_FALSE(view.SwitchUser(*bob));
    EXPECT_EQ(before, &view.Data());
    EXPECT_EQ(user_.get(), view.CurrentUser());
    EXPECT_EQ(user_.get(), app_.GetCurrentUser());
    EXPECT_EQ("ann", GetPrefCurrentUser());
    // A failed switch leaves no cipher key behind.
    EXPECT_FALSE(app_.HasCipherKey());
}

// Types the password into the prompt and presses OK, or cancels it.
std::function<int(QDialog&)> Prompt(const char* password) {
    // A null password cancels the prompt and returns 2; otherwise the edit named id_1042 is filled
    // and the prompt accepted, so result() returns QDialog::Accepted, which is 1.
    return [password](QDialog& dialog) {
        if (password == nullptr) {
            dialog.reject();
            return 2;
        }
        dialog.findChild<QLineEdit*>(QStringLiteral("id_1042"))->setText(password);
        dialog.accept();
        return dialog.result();
    };
}

TEST_F(ViewTest, AProtectedUserIsSwitchedToOnlyWithItsPassword) {
    CTallowmereView& view = MakeView();
    const CAccounts* before = &view.Data();
    const std::string folder = test::MakeTempDir("bob");
    {
        // The loaded data is released at the closing brace, before the view opens the folder.
        std::unique_ptr<CAccounts> data;
        ASSERT_EQ(0, CAccounts::LoadInto(data, folder, {}));
    }
    auto bob = test::MakeFolderUser("Bob", "bob", folder);
    // A stored hash of "pw" marks Bob as protected, so each switch to Bob shows the prompt.
    SetPrefPasswordCrib("bob", CTallowmereApp::HashPassword("pw"));

    // A cancelled prompt must leave the view, the app, the preferences and the key as they were.
    services_.dialogScripts.push_back(Prompt(nullptr));
    EXPECT_FALSE(view.SwitchUser(*bob));
    EXPECT_EQ(before, &view.Data());
    EXPECT_EQ(user_.get(), app_.GetCurrentUser());
    EXPECT_EQ("ann", GetPrefCurrentUser());
    EXPECT_FALSE(app_.HasCipherKey());

    services_.dialogScripts.push_back(Prompt("pw"));
    ASSERT_TRUE(view.SwitchUser(*bob));
    EXPECT_EQ(bob.get(), app_.GetCurrentUser());
    EXPECT_EQ("bob", GetPrefCurrentUser());
    EXPECT_TRUE(app_.HasCipherKey());
    // Each of the two switch attempts showed the prompt named id_174.
    EXPECT_EQ(std::vector<QString>({"id_174", "id_174"}), services_.dialogs);
}

TEST_F(ViewTest, AProtectedUserWhoseDataCannotBeReadLeavesTheOldKey) {
    CTallowmereView& view = MakeView();
    const std::string folder = test::MakeTempDir("bob");
    {
        std::unique_ptr<CAccounts> data;
        ASSERT_EQ(0, CAccounts::LoadInto(data, folder, {}));
    }
    // The broken file is added after the folder exists, so the password passes but reading the
    // data fails.
    test::WriteFileBytes(folder + "/Broken.wqm", std::string(40, 'x'));
    auto bob = test::MakeFolderUser("Bob", "bob", folder);
    SetPrefPasswordCrib("bob", CTallowmereApp::HashPassword("pw"));
    services_.dialogScripts.push_back(Prompt("pw"));
    EXPECT_FALSE(view.SwitchUser(*bob));
    EXPECT_FALSE(app_.HasCipherKey()) << "the old user's key (none) stays";
    EXPECT_EQ(user_.get(), app_.GetCurrentUser());
    EXPECT_EQ("ann", GetPrefCurrentUser());
}

}  // namespace
}  // namespace tallowmere::ui
