/*
 * Builds the user list from the platform library's fixed-size records, adds the standalone user
 * after them, and creates phone users for new devices. PlatformUserRecord converts between the
 * library's byte layout and fixed NUL-terminated char fields. CUserItem wraps one record with a
 * key path, a menu id and a flag telling whether its data folder came from the registry. CUserList
 * owns the items through unique_ptr and hands out raw pointers that stay valid until Remove erases
 * that item or the list is destroyed. A phone user's registry keys are written before its folder
 * is made, and they are deleted again when the folder cannot be made.
 */
#include "model/users.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/byte_order.h"
#include "model/paths.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "platform/file_ops.h"
#include "platform/registry_store.h"
#include "platform/text_1252.h"

namespace tallowmere {
namespace {

namespace abi = platform;

// Stops at the first embedded NUL or at N - 1 bytes, whichever comes first, and zero-fills the
// rest, so the last byte is always NUL. With N = 4, "abcdef" becomes "abc\0" and "a\0b" becomes
// "a\0\0\0".
template <std::size_t N>
void CopyToField(std::array<char, N>& field, std::string_view text) {
    // Names come from the network (device names, serials): never more than fits.
    const std::size_t nul = text.find('\0');
    const std::size_t n = std::min({text.size(), nul, N - 1});
    field.fill('\0');
    std::copy_n(text.begin(), n, field.begin());
}

// Reads up to the first NUL; a field with no NUL is taken whole, since find then returns end.
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    return std::string(field.begin(), end);
}

// Copies exactly N raw bytes and then forces the last one to NUL, so a text that fills its whole
// field loses its final character.
template <std::size_t N>
void ReadField(std::array<char, N>& field, const std::uint8_t* p) {
    std::copy_n(p, N, field.begin());
    field[N - 1] = '\0';
}

// Views the string's chars as unsigned bytes without copying. The span lives only as long as s,
// which holds for a temporary such as Chars(GetName()) used within one call expression.
std::span<const std::uint8_t> Chars(std::string_view s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Copies the bytes, for places where they must outlive the source string, such as the value list
// in AddPhoneUser.
std::vector<std::uint8_t> Bytes(std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace

// Field offsets come from the platform ABI header; kind is read little-endian whatever the host
// order.
PlatformUserRecord PlatformUserRecord::FromBytes(
    std::span<const std::uint8_t, abi::kUserRecordSize> b) {
    PlatformUserRecord r;
    ReadField(r.name, b.data() + abi::kUserNameOffset);
    ReadField(r.folder, b.data() + abi::kUserFolderOffset);
    r.kind = LoadLE32(b.data() + abi::kUserKindOffset);
    ReadField(r.deviceType, b.data() + abi::kUserDeviceOffset);
    return r;
}

// Starts zeroed so the bytes between fields are zero; each field is copied whole, its trailing
// NULs included.
std::array<std::uint8_t, abi::kUserRecordSize> PlatformUserRecord::ToBytes() const {
    std::array<std::uint8_t, abi::kUserRecordSize> b{};
    std::copy(name.begin(), name.end(), b.begin() + abi::kUserNameOffset);
    std::copy(folder.begin(), folder.end(), b.begin() + abi::kUserFolderOffset);
    StoreLE32(b.data() + abi::kUserKindOffset, kind);
    std::copy(deviceType.begin(), deviceType.end(), b.begin() + abi::kUserDeviceOffset);
    return b;
}

// Terminates every field even when the caller filled the record by hand, so each field is a proper
// C string.
CUserItem::CUserItem(const PlatformUserRecord& record, bool standalone)
    : record_(record), standalone_(standalone) {
    record_.name.back() = '\0';
    record_.folder.back() = '\0';
    record_.deviceType.back() = '\0';
}

std::string CUserItem::GetName() const {
    return FieldText(record_.name);
}

std::string CUserItem::GetFolderName() const {
    return FieldText(record_.folder);
}

std::string CUserItem::GetDeviceType() const {
    return FieldText(record_.deviceType);
}

// An empty optional keeps any earlier key path; an empty prefix gives the bare folder name.
void CUserItem::SetKeyPath(std::optional<std::string_view> prefix) {
    if (prefix)
        keyPath_ = std::string(*prefix) + GetFolderName();
}

std::string PhoneUserKeyPath(std::string_view folderName) {
    return std::string(kProductKeyPath) + "\\IPhone - " + SafeKeyName(folderName);
}

std::string PhoneUserDataFolder(std::string_view folderName) {
    PlatformUserRecord record;
    CopyToField(record.folder, folderName);
    // The throwaway item has no key path, so the registry override is never consulted and the
    // platform's folder for the cleaned name is returned; the user name passed on is empty.
    return CUserItem(record).GetDataFolder(kProductWord);
}

std::string CUserItem::DisplayNameKey() const {
    return PhoneUserKeyPath(GetFolderName());
}

// Trailing ASCII blanks are dropped after cleaning, so "Phone  " gives "Phone". ownDirectory_ is
// set only when a key path exists, the value reads and it is non-empty; nothing here sets it back
// to false.
std::string CUserItem::GetDataFolder(const std::string& product) {
    std::string cleaned = SanitizeFileName(GetFolderName());
    while (!cleaned.empty() && platform::IsAsciiSpace(static_cast<unsigned char>(cleaned.back())))
        cleaned.pop_back();

    std::string folder;
    if (!keyPath_.empty()) {
        CRegistry reg(RegRoot::kCurrentUser, keyPath_);
        if (reg.Open() && reg.QueryString(kUserDirectoryValue, folder) && !folder.empty())
            ownDirectory_ = true;
    }
    // Reached when there is no key path, no value, or an empty value.
    if (folder.empty())
        Platform::GetRootDir2(product, GetName(), cleaned, folder);
    return folder;
}

// Nothing happens unless the product key already opens, so this call never makes the product key
// itself.
void CUserItem::SaveDisplayName() const {
    CRegistry product(RegRoot::kCurrentUser, kProductKeyPath);
    if (!product.Open())
        return;
    CRegistry key(RegRoot::kCurrentUser, DisplayNameKey());
    if (key.Create())
        key.SetValue(kUserDisplayNameValue, abi::kRegSz, Chars(GetName()));
}

// The name changes in memory even when the key is missing. GetName is read back after the copy, so
// the registry receives the cut text.
void CUserItem::Rename(std::string_view newName) {
    CopyToField(record_.name, newName);
    CRegistry key(RegRoot::kCurrentUser, DisplayNameKey());
    if (key.Open())
        key.SetValue(kUserDisplayNameValue, abi::kRegSz, Chars(GetName()));
}

// Asks index 0, 1, 2 and so on until the library reports no more users or -1. Any other code skips
// that index, and the loop ends at kMaxPlatformUsers. Users are appended to whatever the list
// already holds.
void CUserList::Enumerate(const std::string& product, std::optional<std::string_view> keyPrefix) {
    std::array<std::uint8_t, abi::kUserRecordSize> bytes{};
    for (int index = 0; index < kMaxPlatformUsers; ++index) {
        // Cleared before every call: a library that fills the record only in
        // part must not hand on the previous user's bytes.
        bytes.fill(0);
        const int rc = Platform::EnumerateUsers(index, product, bytes.data());
        if (rc == abi::kEnumUserFilled) {
            auto user = std::make_unique<CUserItem>(PlatformUserRecord::FromBytes(bytes));
            user->SetKeyPath(keyPrefix);
            users_.push_back(std::move(user));
        } else if (rc == abi::kEnumNoMoreUsers || rc == -1) {
            break;
        }
    }
    // The standalone user goes last with the standalone flag set, which FindDeviceUser skips and
    // AddPhoneUser inserts before.
    PlatformUserRecord standalone;
    CopyToField(standalone.name, kStandaloneUserName);
    CopyToField(standalone.folder, kStandaloneFolder);
    standalone.kind = abi::kPlatformStandalone;
    auto user = std::make_unique<CUserItem>(standalone, true);
    user->SetKeyPath(keyPrefix);
    users_.push_back(std::move(user));
}

CUserItem* CUserList::AddPhoneUser(std::string_view displayName, std::string_view folderName,
                                   bool firstSyncPending) {
    PlatformUserRecord record;
    CopyToField(record.name, displayName);
    CopyToField(record.folder, folderName);
    record.kind = abi::kPlatformPalm;
    CopyToField(record.deviceType, "iPhone");
    auto owned = std::make_unique<CUserItem>(record);
    // Read back from the cut field, so every check and key uses the text actually stored.
    const std::string name = owned->GetFolderName();
    for (const auto& user : users_) {
        if (platform::EqualsNoCaseAscii(user->GetFolderName(), name))
            return nullptr;
    }
    // The same cleaned name as every later look-up of the folder, so that the
    // sync and the program agree on it; the library keeps it below its root.
    const std::string folder = owned->GetDataFolder(kProductWord);
    // The parent is created first. A non-empty result from FindNameNoCase means an entry differing
    // only in case already exists, e.g. "abc" when "ABC" is there, and the user is refused.
    const std::string parent = GetPathFolder(folder, false);
    if (folder.empty() || parent.empty() || CreateDirectoryPath(parent) != 0 ||
        !platform::FindNameNoCase(parent, GetFileNamePart(folder)).empty())
        return nullptr;

    // The keys come first and in one write, so that a user who is still
    // pending is never without its mark.
    std::vector<platform::RegStoreValue> values = {
        {kUserDisplayNameValue, abi::kRegSz, Bytes(owned->GetName())}};
    // DWORD 1 as four little-endian bytes.
    if (firstSyncPending)
        values.push_back({kFirstSyncPendingValue, abi::kRegDword, {1, 0, 0, 0}});
    // Keys run parent before child: prefsKey up to its last backslash, then prefsKey itself. For
    // "A\\B\\C" they are "A\\B" then "A\\B\\C".
    const std::string prefsKey = GetUserPrefsKeyPath(name);
    const std::vector<platform::RegStoreKey> keys = {
        {PhoneUserKeyPath(name), std::move(values)},
        {prefsKey.substr(0, prefsKey.rfind('\\')), {}},
        {prefsKey, {}},
    };
    if (platform::RegStoreCreateNewKeys(keys) != 0)
        return nullptr;
    // Never a folder that exists: it would be another user's files.
    if (mkdir(folder.c_str(), 0700) != 0) {
        for (const platform::RegStoreKey& key : keys)
            platform::RegStoreDeleteKeyTree(key.path);
        return nullptr;
    }
    // Where the next start's enumeration will list it (the platform's users
    // by folder name, the standalone user last), so the list keeps one order
    // from run to run.
    const auto place = std::find_if(users_.begin(), users_.end(), [&name](const auto& user) {
        return user->IsStandalone() || user->GetFolderName() > name;
    });
    return users_.insert(place, std::move(owned))->get();
}

// Matches by address; erasing destroys the item, so the caller's pointer must not be used
// afterwards.
bool CUserList::Remove(const CUserItem* user) {
    const auto it = std::find_if(users_.begin(), users_.end(),
                                 [&](const auto& owned) { return owned.get() == user; });
    if (it == users_.end())
        return false;
    users_.erase(it);
    return true;
}

CUserItem* CUserList::FindDeviceUser(std::string_view serial) const {
    for (const auto& user : users_) {
        if (!user->IsStandalone() && platform::EqualsNoCaseAscii(user->GetFolderName(), serial))
            return user.get();
    }
    return nullptr;
}

// Sizes must be equal before the code-page 1252 comparison runs. Because of the fallback, a
// non-null result does not by itself mean a match.
CUserItem* CUserList::FindByFolder(std::string_view folder) const {
    for (const auto& user : users_) {
        const std::string own = user->GetFolderName();
        if (own.size() == folder.size() && platform::CompareNoCase1252(own, folder) == 0)
            return user.get();
    }
    return users_.empty() ? nullptr : users_.front().get();
}

// Byte-exact and case-sensitive, unlike FindByFolder.
CUserItem* CUserList::FindByFolderExact(std::string_view folder) const {
    for (const auto& user : users_) {
        if (user->GetFolderName() == folder)
            return user.get();
    }
    return nullptr;
}

// Ids come from BuildMenu. Until then every id is 0, and users past the menu get 0, so FindById(0)
// returns the first such user.
CUserItem* CUserList::FindById(int id) const {
    for (const auto& user : users_) {
        if (user->GetUserId() == id)
            return user.get();
    }
    return nullptr;
}

// Each combo item carries its CUserItem pointer. selected stays -1 when select is null or not in
// the list.
void CUserList::FillCombo(MCombo& combo, const CUserItem* select) const {
    combo.ResetContent();
    int selected = -1;
    for (const auto& user : users_) {
        const int index = combo.AddString(user->GetName(), user.get());
        if (user.get() == select)
            selected = index;
    }
    combo.SetCurSel(selected);
}

// The first pass finds whether current is among the shown items. Users past kMaxMenuUsers get id
// 0, so an id left from an earlier menu cannot reach them. With firstId 100 and 40 users, ids 100
// to 130 go to the first 31 and the other 9 get 0.
void CUserList::BuildMenu(MMenu& menu, int firstId, const CUserItem* current) {
    menu.RemoveAll();
    const std::size_t shown = std::min<std::size_t>(users_.size(), kMaxMenuUsers);
    bool currentShown = false;
    for (std::size_t i = 0; i < shown; ++i)
        currentShown = currentShown || users_[i].get() == current;
    for (std::size_t i = 0; i < users_.size(); ++i) {
        CUserItem& user = *users_[i];
        if (i >= shown) {
            user.SetUserId(0);
            continue;
        }
        const int id = firstId + static_cast<int>(i);
        user.SetUserId(id);
        // When current is null or beyond the menu, only item 0 is checked.
        const bool checked = currentShown ? &user == current : i == 0;
        menu.AppendItem(id, user.GetName(), checked);
    }
}

}  // namespace tallowmere
