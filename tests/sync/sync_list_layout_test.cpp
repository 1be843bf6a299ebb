// A phone's lists through whole syncs over loopback with the real merge: the
// folder a first sync makes holds none of the built-in categories, so only
// its own layout mark tells how to read it back. A category whose id or name
// would look like the earlier id-first layout must come back exactly, sync
// after sync; a folder whose layout cannot be told is never synced.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fake_handheld.h"
#include "merge_test_data.h"
#include "model/accounts.h"
#include "model/id_first_folder.h"
#include "model/list_layout.h"
#include "model/preferences.h"
#include "model/users.h"
#include "sync/device_identity.h"
#include "sync/sync_mode.h"
#include "sync/sync_server.h"
#include "sync_server_support.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
namespace hh = handheld;
using test::MergeFixture;
using test::Words;

// Serial written into the phone database's HHDeviceUniqueSerial setting; after the first sync
// FindDeviceUser finds the phone's user by it, and the refused-sync test registers a phone user
// under it beforehand.
constexpr char kSerial[] = "LAYOUT-PHONE";
// Written as the phone's PasswordCribName and, in the refused-sync test, stored as the desktop
// preference through CribFromText, so the phone and the known user carry the same crib.
constexpr char kCrib[] = "layout crib";

// Words the fake handheld hears on a completed run: three OKs after it sends its database, then
// the returned database and the end of the connection.
const Words kSynced = {"SendiPhoneDatabase",    "OK",           "OK", "OK",
                       "RecieveSyncedDatabase", "EndConnection"};
// Words heard when the merge is refused: SyncFailed and its code text, then the end of the
// connection, with no database sent back.
const Words kMergeFailed = {"SendiPhoneDatabase", "OK",       "OK",           "OK",
                            "SyncFailed",         "00000005", "EndConnection"};

// Renders each byte as two upper-case hex digits, high nibble first, so the text matches SQLite's
// hex(uid) in PhoneLists; a byte 0x1F gives "1F".
std::string Hex(const RecordId& id) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : id.bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Every named list as one text per list: "ID=name" per record in id order,
// with a category's parent id and a look-up item's payee.
struct Lists {
    // Each field holds one Joined text for one list, so a whole list compares as a single string.
    std::string categories, classes, types, payees, lookups;
    // The defaulted comparison lets one EXPECT_EQ compare all five lists of two sides.
    bool operator==(const Lists&) const = default;
};

// Found by gtest to print a Lists on failure, one labelled line per list, so a mismatch shows
// which list differs.
void PrintTo(const Lists& l, std::ostream* os) {
    *os << "\n categories " << testing::PrintToString(l.categories) << "\n classes "
        << testing::PrintToString(l.classes) << "\n types " << testing::PrintToString(l.types)
        << "\n payees " << testing::PrintToString(l.payees) << "\n look-ups "
        << testing::PrintToString(l.lookups);
}

// Sorts the entries and joins them with "|"; no entries give "". Sorting by the whole text matches
// the ORDER BY e in RowEntries, and since each entry starts with its hex id, both sides list
// records in id order.
std::string Joined(std::vector<std::string> entries) {
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string& e : entries)
        out += (out.empty() ? "" : "|") + e;
    return out;
}

// Maps each item of the list through entry and joins the texts; the same false flag is passed to
// GetCount and GetAt so the loop only visits indexes within the count it read.
template <class Entry>
std::string LiveEntries(const CPalmFileList& list, const Entry& entry) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < list.GetCount(false); ++i)
        entries.push_back(entry(*list.GetAt(i, false)));
    return Joined(std::move(entries));
}

// The lists as CAccounts::Load reads the folder.
Lists DesktopLists(const std::string& folder) {
    // set stays null if loading fails; the EXPECT records the failure and empty lists are returned
    // instead of dereferencing it.
    std::unique_ptr<CAccounts> set;
    EXPECT_EQ(CAccounts::LoadInto(set, folder, {}), 0);
    if (!set)
        return {};
    // Formatter shared by the lists whose items are read as CCommonListItem: "ID=name".
    const auto named = [](const CPalmListItem& item) {
        const auto& n = static_cast<const CCommonListItem&>(item);
        return Hex(n.GetId()) + "=" + n.GetName();
    };
    Lists l;
    // A category adds "<" and its parent's hex id, nothing for a top-level one, to match
    // ifnull(hex(p.uid), '') on the phone; Vet under the odd category reads "<VetId>=Vet<OddId>".
    l.categories = LiveEntries(set->Categories(), [](const CPalmListItem& item) {
        const auto& c = static_cast<const CCategoryItem&>(item);
        return Hex(c.GetId()) + "=" + c.GetName() + "<" +
               (c.IsTopLevel() ? std::string() : Hex(c.GetParentId()));
    });
    l.classes = LiveEntries(set->Classes(), named);
    l.types = LiveEntries(set->TransactionTypes(), named);
    l.payees = LiveEntries(set->Payees(), named);
    // A look-up item adds ">" and its payee name, matching payee_name on the phone.
    l.lookups = LiveEntries(set->PayeeLookup(), [](const CPalmListItem& item) {
        const auto& p = static_cast<const CPayeeLookupItem&>(item);
        return Hex(p.GetId()) + "=" + p.GetName() + ">" + p.GetPayee();
    });
    return l;
}

// Selects the entry expression as e over the given FROM clause, orders by e and joins with "|";
// ifnull turns no rows into "", matching Joined's result for an empty list.
std::string RowEntries(CSQLiteDBWrapper& db, const std::string& entry, const std::string& from) {
    return test::QueryText(db, "SELECT ifnull(group_concat(e, '|'), '') FROM (SELECT " + entry +
                                   " AS e " + from + " ORDER BY e);");
}

// The same lists as the handheld's rows hold them (the accounts' own
// "[name]" categories are no desktop categories).
Lists PhoneLists(const std::string& database) {
    CSQLiteDBWrapper db(database);
    Lists l;
    // The self-join finds the parent row by identifier to print its uid; parent_id 0 is kept out
    // by the ON clause, so a top-level row gets NULL and its entry ends in "<". Rows whose names
    // start with "[" are left out.
    l.categories = RowEntries(
        db, "hex(c.uid) || '=' || c.name || '<' || ifnull(hex(p.uid), '')",
        "FROM CATEGORIES c LEFT JOIN CATEGORIES p ON c.parent_id <> 0 AND p.identifier = "
        "c.parent_id WHERE c.deleted = 0 AND substr(c.name, 1, 1) <> '['");
    // Only rows with deleted = 0 count, as for every list here.
    l.classes = RowEntries(db, "hex(uid) || '=' || name", "FROM CLASSES WHERE deleted = 0");
    l.types = RowEntries(db, "hex(uid) || '=' || name", "FROM TRANSACTION_TYPES WHERE deleted = 0");
    l.payees = RowEntries(db, "hex(uid) || '=' || name", "FROM PAYEES WHERE deleted = 0");
    l.lookups = RowEntries(db, "hex(uid) || '=' || name || '>' || payee_name",
                           "FROM PAYEE_LOOKUP_ITEMS WHERE deleted = 0");
    // The database is closed before returning so the file can be handed on.
    db.Close();
    return l;
}

// A phone category that the earlier layout's judgement would misread.
struct PhoneCategory {
    // Case name, used for the test-name suffix and by PrintTo.
    const char* name;
    // Record id given to the odd category's row and to the transaction filed under it.
    RecordId id;
    // Name stored for the odd category; the tests expect it back unchanged.
    const char* text;
};

// Prints only the case name, so failures show which case ran.
void PrintTo(const PhoneCategory& c, std::ostream* os) {
    *os << c.name;
}

// Fixed ids for the plain category and the subcategory; the second sync renames kGroceries and the
// last check looks up kVet.
const RecordId kGroceries = MergeFixture::TestId(31);
const RecordId kVet = MergeFixture::TestId(30);

// A new phone's database: its account with a transaction in the odd
// category, a subcategory of it, another category, and one record of each
// other named list.
std::string PhoneDatabase(const PhoneCategory& c) {
    // The fixture supplies the database, its checking account and the row helpers; every record
    // below is written straight into the phone's tables.
    MergeFixture fx;
    CCategoryItem odd(c.text);
    odd.SetId(c.id);
    // Vet's parent is the odd category's id, so the desktop must resolve the parent through that
    // id to show "text:Vet".
    CCategoryItem vet("Vet", c.id);
    vet.SetId(kVet);
    CCategoryItem groceries("Groceries");
    groceries.SetId(kGroceries);
    for (CCategoryItem* item : {&odd, &vet, &groceries}) {
        item->SetAttribute(0);
        fx.InsertRow(*item);
    }
    CClassItem rental("Rental", MergeFixture::TestId(32));
    rental.SetAttribute(0);
    fx.InsertRow(rental);
    CTransactionType card("Card", MergeFixture::TestId(33));
    card.SetAttribute(0);
    fx.InsertRow(card);
    CPayeeItem acme("Acme");
    acme.SetId(MergeFixture::TestId(34));
    acme.SetAttribute(0);
    fx.InsertRow(acme);
    CPayeeLookupItem lookup("ACME 123", "Acme");
    lookup.SetId(MergeFixture::TestId(35));
    lookup.SetAttribute(0);
    fx.InsertRow(lookup);
    // The transaction is filed under the odd category so the end of the test can check the desktop
    // still names it.
    auto t = fx.MakeTransaction(MergeFixture::TestId(1), "vet bill");
    t->SetCategoryId(c.id);
    EXPECT_EQ(hh::InsertTransaction(fx.db, fx.offset, *t, fx.checkingRow, 0), 0);
    // Device name, serial and crib settings are what the desktop reads to identify the phone; the
    // serial is what FindDeviceUser looks up after the first sync.
    fx.Exec("UPDATE SETTINGS SET value = 'Layout phone' WHERE name = 'HHDeviceName';");
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kSerial +
            "' WHERE name = 'HHDeviceUniqueSerial';");
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kCrib +
            "' WHERE name = 'PasswordCribName';");
    // Closed before the file's bytes are read, so the bytes hold the whole database.
    fx.db.Close();
    return test::ReadFileBytes(fx.dbPath);
}

class SyncListLayoutTest : public ::testing::Test {
  protected:
    // Starts a fresh desktop with sync mode 0 and a server on loopback; port 0 lets the system
    // choose the port, which Sync reads back through SyncPort().
    void SetUp() override {
        std::string data;
        ASSERT_NO_FATAL_FAILURE(test::StartFreshDesktop(users_, data));
        // Backup folder that the refused-sync test expects to stay absent or empty.
        backup_ = test::MakeTempDir("docs") + "/Backup";
        hh::SetCurrentSyncMode(0);
        hh::SyncServerOptions o;
        o.bindAddress = "127.0.0.1";
        o.discoveryPort = 0;
        o.syncPort = 0;
        o.idleTimeout = std::chrono::seconds(5);
        o.startPause = std::chrono::milliseconds(0);
        o.backupFolder = backup_;
        o.users = &users_;
        o.events = &events_;
        server_ = std::make_unique<hh::CHandheldSyncServer>(o);
        ASSERT_TRUE(server_->StartListenerThread());
    }
    void TearDown() override {
        // The server is destroyed before the desktop is stopped.
        server_.reset();
        test::StopDesktop();
    }

    // Sends the database in 4096-byte pieces, then waits for the events to report one more
    // finished run; runs_ counts runs so each wait is for the run just made.
    test::HandheldResult Sync(const std::string& database) {
        test::HandheldScript script;
        script.database = database;
        script.piece = 4096;
        test::HandheldResult r = test::FakeHandheld().Run(server_->SyncPort(), script);
        EXPECT_TRUE(r.connected);
        EXPECT_TRUE(events_.WaitFinished(++runs_));
        return r;
    }

    // Each call writes to a new temp folder, so every read-back works on its own copy.
    std::string PhoneFile(const std::string& bytes) {
        const std::string path = test::MakeTempDir("phone") + "/phone.wqdb";
        test::WriteFileBytes(path, bytes);
        return path;
    }

    CUserList users_;
    std::string backup_;
    test::RecordingEvents events_;
    std::unique_ptr<hh::CHandheldSyncServer> server_;
    int runs_ = 0;
};

class SyncPhoneCategoryTest : public SyncListLayoutTest,
                              public ::testing::WithParamInterface<PhoneCategory> {};

// First sync of the new phone, then a change on the phone and a second
// sync: both sides hold the phone's lists exactly, the odd category too.
TEST_P(SyncPhoneCategoryTest, BothSidesKeepThePhonesListsSyncAfterSync) {
    const PhoneCategory& c = GetParam();
    std::string phone = PhoneFile(PhoneDatabase(c));
    const Lists sent = PhoneLists(phone);
    // The odd category must be in the phone rows as a top-level entry before syncing, or the later
    // equalities would check nothing.
    ASSERT_NE(sent.categories.find(Hex(c.id) + "=" + c.text + "<"), std::string::npos);

    test::HandheldResult r = Sync(test::ReadFileBytes(phone));
    ASSERT_EQ(kSynced, r.words);
    // The first sync of an unknown serial adds a user; its data folder is where the desktop files
    // land.
    CUserItem* user = users_.FindDeviceUser(kSerial);
    ASSERT_NE(user, nullptr);
    const std::string folder = user->GetDataFolder(kProductWord);
    EXPECT_TRUE(HasListLayoutMark(folder));
    // Both the returned database and the desktop folder must hold exactly the lists sent.
    EXPECT_EQ(PhoneLists(PhoneFile(r.returned)), sent) << "first sync, phone";
    EXPECT_EQ(DesktopLists(folder), sent) << "first sync, desktop";

    // On the phone: a category renamed, the odd one's budget changed and a
    // new payee.
    phone = PhoneFile(r.returned);
    {
        CSQLiteDBWrapper db(phone);
        ASSERT_EQ(SQLITE_OK,
                  db.ExecSql(("UPDATE CATEGORIES SET name = 'Food shop', modified = 1 WHERE "
                              "hex(uid) = '" +
                              Hex(kGroceries) + "';")
                                 .c_str()));
        ASSERT_EQ(SQLITE_OK, db.ExecSql(("UPDATE CATEGORIES SET budget = 25, modified = 1 WHERE "
                                         "hex(uid) = '" +
                                         Hex(c.id) + "';")
                                            .c_str()));
        CPayeeItem kiosk("Kiosk");
        kiosk.SetId(MergeFixture::TestId(36));
        kiosk.SetAttribute(0);
        // InsertPayee adds the row; the UPDATE after it marks it modified so the sync sends it.
        ASSERT_EQ(hh::InsertPayee(db, kiosk, 0), 0);
        ASSERT_EQ(SQLITE_OK, db.ExecSql("UPDATE PAYEES SET modified = 1 WHERE name = 'Kiosk';"));
        db.Close();
    }
    const Lists changed = PhoneLists(phone);
    // Guards that the edits are visible in the lists, so the second sync's equalities test a
    // change.
    ASSERT_NE(changed, sent);

    r = Sync(test::ReadFileBytes(phone));
    ASSERT_EQ(kSynced, r.words);
    EXPECT_EQ(PhoneLists(PhoneFile(r.returned)), changed) << "second sync, phone";
    EXPECT_EQ(DesktopLists(folder), changed) << "second sync, desktop";

    // The phone's transaction still names the odd category on the desktop.
    std::unique_ptr<CAccounts> set;
    // The folder is loaded again to check the transaction's category after both syncs.
    ASSERT_EQ(CAccounts::LoadInto(set, folder, {}), 0);
    const CAccount* checking = set->FindAccountById(MergeFixture::CheckingId());
    ASSERT_NE(checking, nullptr);
    const CTransaction* t = checking->FindTransactionById(MergeFixture::TestId(1));
    ASSERT_NE(t, nullptr);
    // The transaction's category id still resolves to the odd name, and the subcategory shows as
    // "parent:child".
    EXPECT_EQ(set->GetCategoryDisplayText(t->GetCategoryId()), c.text);
    EXPECT_EQ(set->GetCategoryDisplayText(kVet), std::string(c.text) + ":Vet");
}

// One odd category by its id and two by names holding a line break or a tab; each case's name
// becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Categories, SyncPhoneCategoryTest,
    ::testing::Values(PhoneCategory{"IdOfBytes0x13",
                                    RecordId{{0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13}},
                                    "Food"},
                      PhoneCategory{"NameWithALineBreak", MergeFixture::TestId(40), "Eating\nout"},
                      PhoneCategory{"NameWithATab", MergeFixture::TestId(41), "Pets\tand vet"}),
    [](const ::testing::TestParamInfo<PhoneCategory>& info) { return info.param.name; });

// A known phone whose folder has no mark and categories of no telling
// layout: the sync is refused as a failed merge, and neither the folder nor
// the phone's database changes.
TEST_F(SyncListLayoutTest, AnUnmarkedFolderOfUnclearLayoutIsNotSynced) {
    // The phone is made known with its crib before any sync, so this sync goes to a folder that
    // already exists.
    CUserItem* user = users_.AddPhoneUser("Layout phone", kSerial);
    ASSERT_NE(user, nullptr);
    SetPrefPasswordCrib(kSerial, hh::CribFromText(kCrib));
    const std::string folder = user->GetDataFolder(kProductWord);
    {
        std::unique_ptr<CAccounts> set;
        ASSERT_EQ(CAccounts::LoadInto(set, folder, {}), 0);
        // All categories are removed, always taking index 0 since each removal shifts the rest; a
        // failed removal ends the test through ASSERT.
        CCategoryList& categories = set->Categories();
        while (categories.GetCount(true) > 0)
            ASSERT_EQ(categories.RemoveItem(categories.GetAt(0, true)).result, 0);
        auto odd = std::make_unique<CCategoryItem>("Pets\tand vet");
        odd->SetId(MergeFixture::TestId(41));
        ASSERT_EQ(categories.AddInTreeOrder(std::move(odd)), 0);
    }
    // The mark is removed after the folder is written, and the snapshot is taken after that, so
    // the comparison covers the folder as the sync finds it.
    test::RemoveLayoutMark(folder);
    const test::Snapshot before = test::TakeSnapshot(folder);

    // A fixture database carrying only this phone's serial and crib.
    MergeFixture fx;
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kSerial +
            "' WHERE name = 'HHDeviceUniqueSerial';");
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kCrib +
            "' WHERE name = 'PasswordCribName';");
    fx.db.Close();
    const test::HandheldResult r = Sync(test::ReadFileBytes(fx.dbPath));
    EXPECT_EQ(kMergeFailed, r.words);
    // A refused merge sends no database back.
    EXPECT_EQ("", r.returned);
    EXPECT_EQ(before, test::TakeSnapshot(folder));
    // The window's last notice reports a failed finish.
    EXPECT_EQ("finished:failed", events_.Take().back());
    EXPECT_TRUE(!fs::exists(backup_) || fs::is_empty(backup_));
}

}  // namespace
}  // namespace tallowmere
