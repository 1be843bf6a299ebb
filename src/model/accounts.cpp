/*
 * Holds a data set: every account in a data folder plus the shared lists of categories, payees,
 * classes, currencies, types, scheduled transactions, payee lookups and an optional institution
 * list. Load first finishes any interrupted write-back. It then reads the account files in name
 * order, makes default accounts for an empty folder and judges the category file layout. Last, it
 * reads the lists in a fixed order, recording the code and path of the first failure in failure_.
 * Records read during Load come from the single records_ pool, and every account takes cipher_.
 * The other methods find accounts by index, id, name or path, turn category texts into ids and
 * back, and total balances in the home currency.
 */
#include "model/accounts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "model/error_sink.h"
#include "model/list_file_names.h"
#include "model/list_layout.h"
#include "model/old_format.h"
#include "model/paths.h"
#include "model/string_table.h"
#include "model/write_back_journal.h"
#include "platform/file_ops.h"
#include "platform/text_1252.h"
#include "platform/win_error.h"

namespace tallowmere {
namespace {

constexpr int kStringSplit = 317;
constexpr int kStringSaveError = 185;  // "There was an error saving the file (%d)."

bool IsAccountFileName(const std::string& name) {
    const std::string ext = GetFileExtension(name);
    // The extension is compared ignoring case in 1252, so "x.WQM" counts. A name with no extension
    // never counts.
    return !ext.empty() && platform::CompareNoCase1252(ext, kAccountFileExtension) == 0;
}

bool IsUsableRate(double rate) {
    // NaN, infinities, zero and negative rates are all rejected, so net worth never divides by
    // them.
    return std::isfinite(rate) && rate > 0;
}

// Half away from zero, clamped to the range of Cents.
Cents RoundToCents(double v) {
    const double r = std::round(v);
    // 9223372036854775808.0 is 2^63, just past the largest 64-bit value. The test is written as a
    // negated less-than so that NaN also lands on the maximum. -2^63 itself is exact, so it passes
    // through the cast.
    if (!(r < 9223372036854775808.0))
        return std::numeric_limits<Cents>::max();
    if (r < -9223372036854775808.0)
        return std::numeric_limits<Cents>::min();
    return static_cast<Cents>(r);
}

// The category of a path text; with create off the list is only read.
RecordId FindCategoryByPath(const CCategoryList& list, std::string_view text) {
    return const_cast<CCategoryList&>(list).FindOrCreateByPath(text, false);
}

}  // namespace

CAccounts::CAccounts() = default;

CAccounts::~CAccounts() = default;

// ---------------------------------------------------------------- loading

int CAccounts::LoadInto(std::unique_ptr<CAccounts>& current, const std::string& folder,
                        const AccountsLoadOptions& options, AccountsLoadFailure* failure) {
    // The load goes into a fresh object, so a failed load leaves current untouched. The failure
    // details are copied out whether or not the load worked.
    auto fresh = std::make_unique<CAccounts>();
    const int r = fresh->Load(folder, options);
    if (failure)
        *failure = fresh->GetLoadFailure();
    if (r == 0)
        current = std::move(fresh);
    return r;
}

int CAccounts::Fail(int code, const std::string& path) {
    failure_.code = code;
    failure_.path = path;
    return code;
}

int CAccounts::Load(const std::string& folder, const AccountsLoadOptions& options) {
    // Clear runs before records_ becomes the current pool, so the old data is released first.
    Clear();
    // Records move between the accounts of a data set (transfers, merges,
    // deleted accounts), so they share one pool.
    const platform::CurrentRecordPool pooled(&records_);
    failure_ = {};
    // Decided afresh from this folder's own category file.
    oldFormat_ = false;
    // Accounts created or loaded below take this cipher.
    cipher_ = options.cipher;

    // A sync write-back that a crash cut short is finished before anything
    // of the folder is read or tidied away.
    int r = RecoverDataFolder(folder);
    if (r != 0)
        return Fail(r, folder);
    r = LoadAccountFiles(folder, options.includePlaceholders);
    if (r != 0)
        return r;
    // With writeNothing, an empty folder gets its default accounts in memory only. Otherwise the
    // defaults are written to disk and then read back like any other account file, with
    // placeholders excluded.
    if (accounts_.empty() && options.writeNothing) {
        r = CreateDefaultAccounts(folder, false);
        if (r != 0)
            return r;
    } else if (accounts_.empty()) {
        r = CreateDefaultAccounts(folder);
        if (r != 0)
            return r;
        r = LoadAccountFiles(folder, false);
        if (r != 0)
            return r;
    }

    // A folder that this program wrote says so and is read as written; only
    // one without the mark (an earlier program's) is judged by its records.
    const bool marked = HasListLayoutMark(folder);
    CategoryLayout layout = CategoryLayout::kCurrent;
    if (!marked) {
        const std::string categoriesPath = JoinPath(folder, kCategoriesListFile);
        // A missing category file is accepted, and the layout is whatever detection left in it.
        // Any other error stops the load.
        r = DetectCategoryFileLayout(categoriesPath, layout);
        if (r != 0 && r != platform::kErrorFileNotFound)
            return Fail(r, categoriesPath);
    }
    oldFormat_ = layout != CategoryLayout::kCurrent;
    // A guessed layout is shown but never written back.
    listsReadOnly_ = layout == CategoryLayout::kUnclear;
    // Every list gets the same settings. Save gates are cleared here and set again below only for
    // an id-first folder.
    for (CPalmFileList* list : AllLists()) {
        list->SetOldFormatRecords(oldFormat_);
        list->HoldSaves(options.writeNothing);
        list->SetReadOnly(listsReadOnly_);
        list->SetSaveGate(nullptr);
    }

    // In the order of the folder's layout; each stops the load.
    const auto load = [&](const char* name, const auto& loader) {
        const std::string path = JoinPath(folder, name);
        const int result = loader(path);
        return result == 0 ? 0 : Fail(result, path);
    };
    // The || chain stops at the first nonzero result, leaving later lists unread. The order is
    // categories, payees, classes, currencies, types, then scheduled transactions.
    if ((r = load(kCategoriesListFile,
                  [&](const std::string& p) { return categories_.LoadOrCreate(p); })) != 0 ||
        (r = load(kPayeesListFile,
                  [&](const std::string& p) { return payees_.LoadOrCreate(p); })) != 0 ||
        (r = load(kClassListFile,
                  [&](const std::string& p) { return classes_.LoadOrCreate(p); })) != 0 ||
        (r = load(kCurrenciesListFile,
                  [&](const std::string& p) { return currencies_.LoadOrCreate(p); })) != 0 ||
        (r = load(kTransTypesFile, [&](const std::string& p) { return types_.LoadOrCreate(p); })) !=
            0 ||
        (r = load(kScheduledTransListFile,
                  [&](const std::string& p) { return scheduled_.LoadOrCreate(p); })) != 0)
        return r;
    // The institution list exists only when the caller supplies a factory. If the factory returns
    // null, the list is skipped without error.
    if (options.makeInstitutionList) {
        institutions_ = options.makeInstitutionList();
        if (institutions_ && (r = load(kFiListFile, [&](const std::string& p) {
                                  return institutions_->LoadOrCreate(p);
                              })) != 0)
            return r;
    }
    // Payee lookup is read last, after the optional institution list.
    if ((r = load(kPayeeLookupListFile,
                  [&](const std::string& p) { return payeeLookup_.LoadOrCreate(p); })) != 0)
        return r;

    // A row whose amount was turned round on reading has another type, one
    // of the sort keys; the lists it is sorted by are read now.
    for (const auto& account : accounts_) {
        // Only accounts that had amounts turned and are now out of order are re-sorted; all others
        // keep the order they were read in.
        if (account->AmountsTurnedOnLoad() > 0 && !account->IsInOrder())
            account->SortTransactions();
    }

    // folder_ is set only once everything is read, so after an early failure it stays empty from
    // Clear.
    folder_ = folder;
    // Skipped entirely with writeNothing or when the folder already carries the mark. An unclear
    // layout matches neither branch, so its read-only lists get neither a mark nor a gate.
    if (!options.writeNothing && !marked) {
        if (layout == CategoryLayout::kCurrent) {
            // Without the mark the next load judges again, as this one did.
            WriteListLayoutMark(folder_);
        } else if (layout == CategoryLayout::kIdFirst) {
            // The files on disk still hold the id first: the first list
            // written rewrites them all, with the mark, so that the folder
            // never holds both layouts.
            for (CPalmFileList* list : ConvertedLists())
                list->SetSaveGate([this] { return RewriteConvertedLists(); });
        }
    }
    if (options.afterLoad)
        options.afterLoad(folder_);
    return 0;
}

std::vector<CPalmFileList*> CAccounts::AllLists() {
    // The seven lists that Load configures and Clear resets; the institution list is not among
    // them.
    return {&categories_, &payees_, &classes_, &types_, &payeeLookup_, &currencies_, &scheduled_};
}

std::vector<CPalmFileList*> CAccounts::ConvertedLists() {
    // The five lists whose files depend on the layout. Currencies and scheduled transactions are
    // not part of the rewrite.
    return {&categories_, &payees_, &classes_, &types_, &payeeLookup_};
}

int CAccounts::RewriteConvertedLists() {
    const ListFileToWrite lists[] = {
        {kPayeesListFile, &payees_},         {kClassListFile, &classes_},
        {kTransTypesFile, &types_},          {kPayeeLookupListFile, &payeeLookup_},
        {kCategoriesListFile, &categories_},
    };
    // All five lists are written together with the mark, categories last. On failure the error is
    // reported, the gates stay set, and the code is returned.
    const int r = WriteListsWithMark(folder_, lists);
    if (r != 0) {
        try {
            ReportError(kStringSaveError, {static_cast<std::int64_t>(r)});
        } catch (...) {
            // The caller still learns of the failure from the result.
        }
        return r;
    }
    // The gates are cleared only after a successful rewrite.
    for (CPalmFileList* list : ConvertedLists())
        list->SetSaveGate(nullptr);
    return 0;
}

int CAccounts::LoadAccountFiles(const std::string& folder, bool includePlaceholders) {
    std::vector<std::string> names;
    std::error_code ec;
    // Errors come back through ec instead of exceptions. Any failure other than a missing folder
    // is mapped to the system's code by WinErrorFromErrno.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        // A folder not made yet holds no accounts; the defaults make it.
        if (ec == std::errc::no_such_file_or_directory)
            return 0;
        return Fail(platform::WinErrorFromErrno(ec.value()), folder);
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // Folders and other non-regular entries are skipped, and so is an entry whose type cannot
        // be read.
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        // Placeholder files are listed only when the caller asks for them.
        if (IsAccountFileName(name) && (includePlaceholders || !IsPlaceholderFileName(name)))
            names.push_back(std::move(name));
    }
    if (ec)
        return Fail(platform::WinErrorFromErrno(ec.value()), folder);
    // The folder's order is arbitrary; a fixed one reports the same failure
    // every time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = JoinPath(folder, name);
        // The first file that fails stops the load, and its path is recorded. Accounts read before
        // it stay in accounts_ until the next Clear.
        const int r = LoadAccountFile(path);
        if (r != 0)
            return Fail(r, path);
    }
    return 0;
}

int CAccounts::CreateDefaultAccounts(const std::string& folder, bool write) {
    // Only a writing call creates the folder.
    int r = write ? CreateDirectoryPath(folder) : 0;
    if (r != 0)
        return Fail(r, folder);
    for (const DefaultAccount& d : kDefaultAccounts) {
        // Each default takes a fixed id derived from its code, so the defaults get the same ids in
        // every folder they are made in.
        auto made = std::make_unique<CAccount>(this);
        CAccount& account = *made;
        account.SetCipher(cipher_);
        AccountHeader& h = account.Header();
        h.SetId(RecordId::Fixed(d.code));
        const std::string name = LoadString1252(d.stringId);
        h.SetName(name);
        h.SetType(d.type);
        h.SetIconIndex(d.icon);
        account.SetColor(d.color);
        // A name already taken in the folder stops the defaults, and the failure is recorded with
        // the attempted path.
        r = account.MakeFilePath(folder, name);
        // In memory only, the account is inserted and never saved. When writing, the saved account
        // is dropped at the end of this iteration, and Load reads it back from disk.
        if (r == 0 && !write) {
            InsertAccount(std::move(made));
            continue;
        }
        if (r == 0)
            r = account.Save();
        if (r != 0)
            return Fail(r, account.GetPath());
    }
    return 0;
}

int CAccounts::LoadAccountFile(const std::string& path) {
    // The account is kept only if its load succeeds. Otherwise the unique_ptr discards it and the
    // error goes back to the caller.
    auto account = std::make_unique<CAccount>(this);
    account->SetCipher(cipher_);
    const int r = account->Load(path);
    if (r != 0)
        return r;
    InsertAccount(std::move(account));
    return 0;
}

CAccount* CAccounts::InsertAccount(std::unique_ptr<CAccount> account) {
    // A null account is ignored and null is returned.
    if (!account)
        return nullptr;
    account->SetOwner(this);
    account->SetCipher(cipher_);
    const std::string name = account->GetName();
    // Keeps accounts_ sorted by name in byte order, inserting the new account before the first one
    // whose name is equal or greater. For example, "Cash" goes between "Bank" and "Savings", and
    // ahead of an existing "Cash".
    const auto at = std::find_if(accounts_.begin(), accounts_.end(), [&](const auto& a) {
        return platform::CompareBytes(a->GetName(), name) >= 0;
    });
    return accounts_.insert(at, std::move(account))->get();
}

std::unique_ptr<CAccount> CAccounts::TakeAccount(const CAccount* account) {
    const auto at = std::find_if(accounts_.begin(), accounts_.end(),
                                 [&](const auto& a) { return a.get() == account; });
    if (at == accounts_.end())
        return nullptr;
    // Ownership passes to the caller; nothing else about the account changes here.
    std::unique_ptr<CAccount> taken = std::move(*at);
    accounts_.erase(at);
    return taken;
}

void CAccounts::Clear() {
    accounts_.clear();
    posted_.clear();
    // The gates capture this and belong to the old folder, so they are dropped before the lists
    // are emptied.
    for (CPalmFileList* list : AllLists())
        list->SetSaveGate(nullptr);
    listsReadOnly_ = false;
    payees_.DeleteAll();
    categories_.DeleteAll();
    classes_.DeleteAll();
    currencies_.DeleteAll();
    types_.DeleteAll();
    scheduled_.DeleteAll();
    payeeLookup_.DeleteAll();
    institutions_.reset();
    folder_.clear();
}

int CAccounts::Save() {
    // Every account and every list is saved, even after a failure, and the first nonzero result is
    // returned.
    int first = 0;
    const auto note = [&first](int r) {
        if (first == 0)
            first = r;
    };
    for (const auto& account : accounts_)
        note(account->Save());
    for (CPalmFileList* list : std::initializer_list<CPalmFileList*>{
             &categories_, &classes_, &currencies_, &payees_, &payeeLookup_, &scheduled_, &types_})
        note(list->Save());
    return first;
}

void CAccounts::SetCipher(HeaderCipher cipher) {
    cipher_ = std::move(cipher);
    // Accounts inserted later get the same cipher through InsertAccount.
    for (const auto& account : accounts_)
        account->SetCipher(cipher_);
}

// ---------------------------------------------------------------- lookups

CAccount* CAccounts::GetAccountAt(std::size_t index) const {
    // An index out of range gives null, not an error.
    return index < accounts_.size() ? accounts_[index].get() : nullptr;
}

int CAccounts::IndexOfAccount(const CAccount* account) const {
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        if (accounts_[i].get() == account)
            return static_cast<int>(i);
    }
    return -1;
}

CAccount* CAccounts::FindAccountById(const RecordId& id) {
    return const_cast<CAccount*>(std::as_const(*this).FindAccountById(id));
}

const CAccount* CAccounts::FindAccountById(const RecordId& id) const {
    for (const auto& account : accounts_) {
        if (account->Header().GetId() == id)
            return account.get();
    }
    return nullptr;
}

CAccount* CAccounts::FindAccountByName(std::string_view name) const {
    for (const auto& account : accounts_) {
        // Names are compared ignoring case in 1252, so among case variants the first in sorted
        // order wins.
        if (platform::CompareNoCase1252(account->GetName(), name) == 0)
            return account.get();
    }
    return nullptr;
}

CAccount* CAccounts::FindAccountByFilePath(std::string_view path) const {
    for (const auto& account : accounts_) {
        if (platform::SameNameNoCase(account->GetPath(), std::string(path)))
            return account.get();
    }
    return nullptr;
}

bool CAccounts::IsAccountId(const RecordId& id) const {
    return FindAccountById(id) != nullptr;
}

bool CAccounts::HasAccountWithBankIds(std::string_view routingNumber,
                                      std::string_view accountNumber) const {
    return std::any_of(accounts_.begin(), accounts_.end(), [&](const auto& a) {
        // Both numbers must match exactly; differences in case or spacing are not ignored.
        return a->Header().GetRoutingNumber() == routingNumber &&
               a->Header().GetAccountNumber() == accountNumber;
    });
}

bool CAccounts::HasOnlineAccounts() const {
    return CountOnlineAccounts() > 0;
}

int CAccounts::CountOnlineAccounts() const {
    return static_cast<int>(std::count_if(accounts_.begin(), accounts_.end(), [](const auto& a) {
        return a->Header().GetOnlineEnabled();
    }));
}

// n counts only online-enabled accounts, starting from 0. For example, with [A off, B on, C on], n
// = 1 returns C and sets position to 2. When n is past the last one, the result is null and
// position is -1.
CAccount* CAccounts::GetOnlineAccountAt(int n, int* position) const {
    int seen = 0;
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        if (!accounts_[i]->Header().GetOnlineEnabled())
            continue;
        if (seen++ == n) {
            if (position)
                *position = static_cast<int>(i);
            return accounts_[i].get();
        }
    }
    if (position)
        *position = -1;
    return nullptr;
}

bool CAccounts::HasAccount(const RecordId& accountId) const {
    return IsAccountId(accountId);
}

// ---------------------------------------------------------------- texts

std::string CAccounts::GetTransferLabelById(const RecordId& id) const {
    const CAccount* account = FindAccountById(id);
    return account ? account->GetTransferLabel() : std::string();
}

std::string CAccounts::GetCategoryDisplayText(const RecordId& id) const {
    // The split marker is tested first, then account ids; anything else is treated as a category.
    if (id == SplitMarkerId)
        return LoadString1252(kStringSplit);
    if (const CAccount* account = FindAccountById(id))
        return account->GetTransferLabel();
    return categories_.GetFullNameById(id);
}

bool CAccounts::ParseCategoryText(std::string_view text, RecordId& id) const {
    RecordId::Clear(id);
    // Empty text is accepted as no category, leaving the id cleared.
    if (text.empty())
        return true;
    if (text.front() == '[')
        return ResolveTransferText(text, id);
    // Returns true even when no category matches; the id then holds whatever the lookup returned.
    id = FindCategoryByPath(categories_, text);
    return true;
}

bool CAccounts::ResolveTransferText(std::string_view text, RecordId& id) const {
    RecordId::Clear(id);
    // One bracket at each end is stripped if present, so "[Savings]" and "Savings" both look up
    // "Savings".
    if (!text.empty() && text.front() == '[')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == ']')
        text.remove_suffix(1);
    const CAccount* account = FindAccountByName(text);
    if (!account)
        return false;
    id = account->Header().GetId();
    return true;
}

std::uint16_t CAccounts::GetIconForId(const RecordId& id) const {
    // Categories are searched before accounts and the split marker, so an id found among both uses
    // the category's icon.
    if (const CCategoryItem* category = categories_.FindById(id))
        return category->GetIcon();
    if (const CAccount* account = FindAccountById(id))
        return account->Header().GetIconIndex();
    if (id == SplitMarkerId)
        return kSplitIcon;
    return 0;
}

std::uint16_t CAccounts::GetIconForCategoryText(std::string_view text) const {
    text = platform::TrimAsciiSpace(text);
    if (text.empty())
        return 0;
    // The class part after "/" does not choose the icon.
    const std::size_t slash = text.find('/');
    // A "/" at position 0 is not cut; otherwise "Food/Work" becomes "Food".
    if (slash != std::string_view::npos && slash > 0)
        text = text.substr(0, slash);
    RecordId id;
    if (text.front() == '[') {
        if (!ResolveTransferText(text, id))
            return 0;
        const CAccount* account = FindAccountById(id);
        return account ? account->Header().GetIconIndex() : 0;
    }
    id = FindCategoryByPath(categories_, text);
    return id.IsNull() ? 0 : GetIconForId(id);
}

// ---------------------------------------------------------------- currency

std::string CAccounts::GetHomeCurrencySymbol() const {
    return GetCurrencySymbolById(currencies_.GetHomeCurrencyId());
}

std::string CAccounts::GetCurrencySymbolById(std::uint8_t currency) const {
    const CCurrencyItem* item = currencies_.FindById(currency);
    // An unknown currency shows as "$".
    return item ? item->GetSymbol() : std::string("$");
}

std::uint8_t CAccounts::GetHomeCurrencyId() const {
    return currencies_.GetHomeCurrencyId();
}

std::optional<double> CAccounts::GetCurrencyRate(std::uint8_t currency) const {
    const CCurrencyItem* item = currencies_.FindById(currency);
    if (!item)
        return std::nullopt;
    return item->GetRate();
}

std::string CAccounts::GetClassNameById(const RecordId& id) const {
    return classes_.GetNameById(id);
}

Cents CAccounts::ConvertToHomeCurrency(Cents amount, std::uint8_t currency) const {
    return currencies_.ConvertToHomeCurrency(amount, currency);
}

int CAccounts::ReplaceCurrency(std::uint8_t currency) {
    // Every account in the given currency moves to home and is saved, even after an earlier
    // failure; the first error is returned. If the given currency is home, its accounts are saved
    // unchanged.
    const std::uint8_t home = GetHomeCurrencyId();
    int first = 0;
    for (const auto& account : accounts_) {
        if (account->Header().GetCurrencyId() != currency)
            continue;
        account->Header().SetCurrencyId(home);
        const int r = account->Save();
        if (first == 0)
            first = r;
    }
    return first;
}

Cents CAccounts::GetNetWorth(int kind) const {
    const std::uint8_t home = GetHomeCurrencyId();
    // Balances are summed as doubles and rounded once at the end, so conversion fractions are not
    // rounded account by account.
    double sum = 0;
    for (const auto& account : accounts_) {
        if (!account->Header().GetIncludeInTotals())
            continue;
        double value = static_cast<double>(account->GetBalanceExcludingTransfers(kind));
        const std::uint8_t currency = account->Header().GetCurrencyId();
        if (currency != home) {
            // An unlisted currency or an unusable rate counts as it stands.
            const CCurrencyItem* item = currencies_.FindById(currency);
            // The balance is divided by the rate, so 10000 cents in a currency with rate 2.0
            // counts as 5000.
            if (item && IsUsableRate(item->GetRate()))
                value /= item->GetRate();
        }
        sum += value;
    }
    return RoundToCents(sum);
}

}  // namespace tallowmere
