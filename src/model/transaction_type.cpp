/*
 * Implements transaction types and their list. A type's 41-byte record holds the name in bytes
 * 0-32 and the id from byte 33, and byte 6 of the id carries the outflow and numbered flags.
 * Constructors and setters write into that record and mark the item modified. Names from the
 * string table are converted from UTF-8 to Windows-1252. The list keeps insertion order, so adding
 * or replacing an item only places it before the deleted items, reindexes and saves.
 */
#include "model/transaction_type.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/archive.h"
#include "model/old_format.h"
#include "model/string_table.h"
#include "platform/text_1252.h"

namespace tallowmere {
namespace {

constexpr int kStringDepShort = 257;  // "Dep"
constexpr int kStringWdShort = 258;   // "W/D"
constexpr int kStringOutflow = 261;   // "Withdrawal"
constexpr int kStringInflow = 262;    // "Deposit"

}  // namespace

std::string CTransactionType::StoredName(std::string_view text) {
    // find gives npos when there is no NUL, so min caps the text at 32 characters; a 40-character
    // name keeps its first 32.
    text = text.substr(0, std::min(text.find('\0'), kTypeNameFieldSize - 1));
    return std::string(text);
}

CTransactionType::CTransactionType(std::string_view name, bool debit, bool numbered) {
    RecordId id;
    NewRecordId(id);
    // Both flag bits are cleared first so that random bits of the new id cannot give a direction
    // or numbering the caller did not ask for.
    id.bytes[6] = static_cast<std::uint8_t>(id.bytes[6] & ~(kTypeIdOutflow | kTypeIdNumbered));
    if (debit)
        id.bytes[6] |= kTypeIdOutflow;
    if (numbered)
        id.bytes[6] |= kTypeIdNumbered;
    id.ToBytes(&record_[kIdOffset]);
    SetName(name);
    // Plain assignment leaves modified as the only attribute bit, whatever SetName added.
    attribute_ = kModified;
}

CTransactionType::CTransactionType(std::string_view name, const RecordId& id) {
    id.ToBytes(&record_[kIdOffset]);
    SetName(name);
    // Reset after SetName, which sets modified, so that a built-in or loaded type does not count
    // as changed.
    attribute_ = 0;
}

void CTransactionType::Serialize(CArchive& ar) {
    CPalmListItem::Serialize(ar);
    // A flag byte and an int32, both unused.
    SerializeNamedRecord(ar, record_, 1 + 4);
}

void CTransactionType::SetFlag(std::uint8_t bit, bool on) {
    // Byte 6 of the id, which is record byte 39.
    std::uint8_t& flags = record_[kIdOffset + 6];
    flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
    attribute_ |= kModified;
}

void CTransactionType::SetId(const RecordId& id) {
    id.ToBytes(&record_[kIdOffset]);
    attribute_ |= kModified;
}

std::string CTransactionType::GetName() const {
    // Bounded by the field: a record read from a file need not hold a NUL.
    const char* p = reinterpret_cast<const char*>(record_.data());
    return std::string(p, strnlen(p, kTypeNameFieldSize - 1));
}

void CTransactionType::SetName(std::string_view name) {
    // The whole field is cleared so no tail of a longer name survives.
    const std::string stored = StoredName(name);
    std::memset(record_.data(), 0, kTypeNameFieldSize);
    std::memcpy(record_.data(), stored.data(), stored.size());
    attribute_ |= kModified;
}

bool CTransactionType::IsBuiltIn() const {
    const RecordId id = GetId();
    // Built-in ids such as CheckTypeId (0xC001) have bytes 0-5 zero and flags or code in bytes
    // 6-7.
    for (std::size_t i = 0; i < 6; ++i) {
        if (id.bytes[i] != 0)
            return false;
    }
    // An id that is null is not built-in, even though its low bytes are zero.
    return !id.IsNull();
}

std::string CTransactionType::GetShortName() const {
    const RecordId id = GetId();
    // Compared by id, not by name, so a renamed default still shows its short name.
    if (id == DepositTypeId)
        return platform::Utf8ToCp1252(LoadString(kStringDepShort));
    if (id == WithdrawalTypeId)
        return platform::Utf8ToCp1252(LoadString(kStringWdShort));
    return GetName();
}

std::string BuiltInTypeName(const RecordId& id) {
    for (const auto& def : kDefaultTransactionTypes) {
        if (def.id == id)
            return platform::Utf8ToCp1252(LoadString(def.stringId));
    }
    return {};
}

std::string MissingTypeEntryName(const RecordId& id) {
    if (id.IsNull())
        return {};
    const std::string builtIn = BuiltInTypeName(id);
    if (!builtIn.empty())
        return builtIn;
    // A user type with the outflow flag set that the list lacks is shown as "Withdrawal".
    return platform::Utf8ToCp1252(LoadString(IsOutflowTypeId(id) ? kStringOutflow : kStringInflow));
}

// --- the list ---

bool CTransactionTypesList::AcceptsItem(const CObject& obj) const {
    return dynamic_cast<const CTransactionType*>(&obj) != nullptr;
}

std::size_t CTransactionTypesList::LiveInsertIndex(const CPalmListItem& /*item*/) const {
    // A live item goes just before the first deleted item, at the end of the live ones.
    return FirstDeletedIndex();
}

void CTransactionTypesList::CreateDefaults() {
    for (const auto& def : kDefaultTransactionTypes) {
        // The string table is UTF-8 text; records hold Windows-1252.
        const std::string name = platform::Utf8ToCp1252(LoadString(def.stringId));
        AddItem(std::make_unique<CTransactionType>(name, def.id));
    }
}

int CTransactionTypesList::AddSorted(std::unique_ptr<CCommonListItem> item) {
    if (!item || !AcceptsItem(*item))
        return -1;
    return AddAndSave(std::move(item));
}

int CTransactionTypesList::MoveItem(std::size_t index, CCommonListItem* item, int* saveResult) {
    if (item == nullptr || index >= items_.size() || items_[index].get() != item)
        return -1;
    // Only the index is rebuilt; the item keeps its position.
    Reindex();  // the name may have changed; the id should not have
    const int saved = Save();
    if (saveResult)
        *saveResult = saved;
    return static_cast<int>(index);
}

int CTransactionTypesList::MoveItem(std::size_t index, std::unique_ptr<CCommonListItem> item,
                                    int* saveResult) {
    if (!item || index >= items_.size() || !AcceptsItem(*item))
        return -1;
    const int already = IndexOf(item.get());
    // When item is already in the list, the unique_ptr is released so the list's existing
    // ownership is not doubled. A match at a different index fails with -1.
    if (already >= 0) {
        // The list owns it already: never own it twice.
        CCommonListItem* raw = item.release();
        return static_cast<std::size_t>(already) == index ? MoveItem(index, raw, saveResult) : -1;
    }
    // The old item is removed first, so FirstDeletedIndex below counts positions without it.
    TakeAt(index);  // the replaced item is destroyed here
    std::size_t at = items_.size();
    if (!item->IsDeleted())
        at = std::min(index, FirstDeletedIndex());
    InsertAt(at, std::move(item));
    Reindex();
    const int saved = Save();
    if (saveResult)
        *saveResult = saved;
    return static_cast<int>(at);
}

CTransactionType* CTransactionTypesList::FindType(const RecordId& id) const {
    // The list holds only types (AcceptsItem), but a base reference could
    // have added anything.
    return dynamic_cast<CTransactionType*>(FindLiveById(id));
}

std::string CTransactionTypesList::GetNameById(const RecordId& id) const {
    const CTransactionType* type = FindType(id);
    return type ? type->GetShortName() : std::string();
}

std::string CTransactionTypesList::GetShownNameById(const RecordId& id) const {
    if (const CTransactionType* type = FindType(id))
        return type->GetShortName();
    const std::string builtIn = BuiltInTypeName(id);
    // A temporary type reuses GetShortName, so a missing default Deposit still shows "Dep". An id
    // that is not built-in gives empty.
    return builtIn.empty() ? builtIn : CTransactionType(builtIn, id).GetShortName();
}

}  // namespace tallowmere
