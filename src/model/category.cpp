/*
 * Keeps the list of categories, each a fixed-size byte record holding a name field, id, parent id,
 * little-endian budget and icon, and loads, saves and searches it as a two-level tree. Live items
 * are kept in tree order: top-level categories sorted by the bytes of their names, each followed
 * by its own children sorted the same way, with deleted items behind all live ones. A map from a
 * 64-bit key of each live id to its position speeds look-ups; the methods that move, add or drop
 * items rebuild it with Reindex, and a look-up falls back to walking the live items when the map
 * is missing or stale. Loading can detect records in an older layout and convert them in place,
 * and a trailer after the items carries a budget for the whole list.
 */
#include "model/category.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "model/archive.h"
#include "model/byte_order.h"
#include "model/error_sink.h"
#include "model/old_format.h"
#include "model/string_table.h"
#include "platform/text_1252.h"
#include "platform/win_error.h"

namespace tallowmere {
namespace {

constexpr int kStringSplit = 317;  // "-SPLIT-"
// Message reported by FinishDetecting when the layout of a loaded file could only be guessed.
constexpr int kStringLayoutGuessed = 3151;
// The name field keeps its last byte free, so a stored name has at most kNameMax bytes.
constexpr std::size_t kNameMax = kCategoryNameFieldSize - 1;
// Position returned by every look-up here that finds nothing.
constexpr CPalmFileList::Position kNone = CPalmFileList::kNoPosition;

// One part of a path as a look-up key and as the name of a new category:
// what SetName would store of the trimmed text, without a blank that the cut
// may have brought to its end.
std::string PathKey(std::string_view part) {
    // Only the text before a NUL counts. For example, " Food \0x" becomes " Food ", is trimmed to
    // "Food", is cut to at most kNameMax bytes and is trimmed again, so a cut that ends just after
    // a blank drops it.
    part = part.substr(0, part.find('\0'));
    const std::string stored = CCategoryItem::StoredName(platform::TrimAsciiSpace(part));
    return std::string(platform::TrimAsciiSpace(stored));
}

bool SameName(std::string_view a, std::string_view b) {
    // Names match without regard to case, by the 1252 code page, while tree order compares raw
    // bytes.
    return platform::CompareNoCase1252(a, b) == 0;
}

// The tree-order place of a live item among the live items at(0) ..
// at(liveEnd - 1); at(i) is nullptr for an item that is no category. Names
// are compared without copies so that the walk cannot fail.
template <class At>
std::size_t TreePlace(const At& at, std::size_t liveEnd, const CCategoryItem& item) {
    const std::string_view name = item.NameView();
    // A top-level item goes before the first top-level name that is equal or greater. Inserting at
    // a top-level item keeps the block of children above that place whole; a name greater than all
    // goes after the last block.
    if (item.IsTopLevel()) {
        for (std::size_t i = 0; i < liveEnd; ++i) {
            const CCategoryItem* c = at(i);
            if (c != nullptr && c->IsTopLevel() && platform::CompareBytes(c->NameView(), name) >= 0)
                return i;
        }
        return liveEnd;
    }
    const RecordId parentId = item.GetParentId();
    std::size_t i = 0;
    // Children sit right after their parent, so the parent is found first and the search goes on
    // from there.
    while (i < liveEnd && (at(i) == nullptr || at(i)->GetId() != parentId))
        ++i;
    if (i == liveEnd)
        return liveEnd;  // no parent: behind the live items
    // The parent's block ends at the next top-level item; children of other parents are passed
    // over by the parent-id check.
    for (++i; i < liveEnd; ++i) {
        const CCategoryItem* c = at(i);
        if (c == nullptr)
            continue;
        if (c->IsTopLevel())
            return i;
        if (c->GetParentId() == parentId && platform::CompareBytes(c->NameView(), name) >= 0)
            return i;
    }
    return liveEnd;
}

}  // namespace

// --- CCategoryItem ---

CCategoryItem::CCategoryItem(std::string_view name) {
    // A new category gets a fresh id from NewRecordId; setting attribute_ outright after SetName
    // leaves it holding exactly kModified.
    NewRecordId().ToBytes(&record_[kIdOffset]);
    SetName(name);
    attribute_ = kModified;
}

CCategoryItem::CCategoryItem(std::string_view name, const RecordId& parentId)
    : CCategoryItem(name) {
    // The parent bytes are written directly, so the attribute stays as the delegated constructor
    // set it.
    parentId.ToBytes(&record_[kParentOffset]);
}

void CCategoryItem::Serialize(CArchive& ar) {
    CPalmListItem::Serialize(ar);
    // The base fields are written or read first, then the raw record.
    SerializeNamedRecord(ar, record_, 4);
}

void CCategoryItem::SetId(const RecordId& id) {
    id.ToBytes(&record_[kIdOffset]);
    attribute_ |= kModified;
}

std::string_view CCategoryItem::NameView() const {
    // Bounded by the field: a record read from a file need not hold a NUL.
    const char* p = reinterpret_cast<const char*>(record_.data());
    return std::string_view(p, strnlen(p, kNameMax));
}

std::string CCategoryItem::GetName() const {
    return std::string(NameView());
}

std::string CCategoryItem::StoredName(std::string_view text) {
    // find gives npos when there is no NUL, so min then picks kNameMax.
    return std::string(text.substr(0, std::min(text.find('\0'), kNameMax)));
}

void CCategoryItem::SetName(std::string_view name) {
    // The whole field is cleared so no tail of a longer name survives.
    name = name.substr(0, std::min(name.find('\0'), kNameMax));
    std::memset(record_.data(), 0, kCategoryNameFieldSize);
    // An empty name leaves the field all zeros.
    if (!name.empty())
        std::memcpy(record_.data(), name.data(), name.size());
    attribute_ |= kModified;
}

void CCategoryItem::SetParentId(const RecordId& id) {
    id.ToBytes(&record_[kParentOffset]);
    attribute_ |= kModified;
}

Cents CCategoryItem::GetBudget() const {
    // The budget is kept as the two's-complement bits of a signed value, so negative budgets
    // survive the round trip.
    return static_cast<Cents>(LoadLE64(&record_[kBudgetOffset]));
}

void CCategoryItem::SetBudget(Cents amount) {
    StoreLE64(&record_[kBudgetOffset], static_cast<std::uint64_t>(amount));
    attribute_ |= kModified;
}

std::uint16_t CCategoryItem::GetIcon() const {
    return LoadLE16(&record_[kIconOffset]);
}

void CCategoryItem::SetIcon(std::uint16_t icon) {
    StoreLE16(&record_[kIconOffset], icon);
    attribute_ |= kModified;
}

// Gives "Parent:Child", for example "Car:Fuel"; it is empty when the parent is not among the live
// items.
std::string CCategoryItem::GetFullName(const CCategoryList& list) const {
    if (IsTopLevel())
        return GetName();
    const CCategoryItem* parent = list.FindById(GetParentId());
    if (parent == nullptr)
        return {};
    std::string full(parent->NameView());
    full += ':';
    full += NameView();
    return full;
}

bool IsValidCategoryName(std::string_view text) {
    // An empty name is accepted; the split marker's name is refused in any case of letters.
    if (text.empty())
        return true;
    if (SameName(text, LoadString1252(kStringSplit)))
        return false;
    if (text.back() == ':' || text.find('/') != std::string_view::npos)
        return false;
    // Only the first colon splits, and the text on each side must fit a name field. For "Car:Fuel"
    // the colon is at 3, so 3 bytes lie before it and 4 after.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return text.size() <= kNameMax;
    return colon <= kNameMax && text.size() - colon - 1 <= kNameMax;
}

// --- CCategoryList: storage ---

bool CCategoryList::AcceptsItem(const CObject& obj) const {
    // Only category items may join the list, which lets later code cast items to CCategoryItem.
    return dynamic_cast<const CCategoryItem*>(&obj) != nullptr;
}

void CCategoryList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CPalmFileList::Serialize(ar);
        // The trailer holds a version word of 1, the list budget, its changed flag and eight zero
        // bytes, which loading skips.
        ar.WriteWord(1);
        ar.WriteInt64(listBudget_);
        ar.WriteByte(listBudgetChanged_);
        ar.WriteInt32(0);
        ar.WriteInt32(0);
        return;
    }
    // The list mirrors the file it was loaded from, trailer or not.
    listBudget_ = 0;
    listBudgetChanged_ = 0;
    CPalmFileList::Serialize(ar);
    // A trailer is present only when bytes remain after the items. The values are read into locals
    // and stored only once all of them have been read.
    if (ar.Remaining() > 0) {
        ar.ReadWord();  // version, not checked
        const Cents budget = ar.ReadInt64();
        const std::uint8_t changed = ar.ReadByte();
        ar.Skip(8);
        listBudget_ = budget;
        listBudgetChanged_ = changed;
    }
    // Positions all changed with the load, so the index is rebuilt.
    Reindex();
}

void CCategoryList::CreateDefaults() {
    // Each table entry becomes one item. A child lands under its parent only if the parent was
    // inserted earlier in the table; otherwise it goes behind the live items.
    for (const DefaultCategory& d : kDefaultCategories) {
        auto item = std::make_unique<CCategoryItem>();
        item->SetName(LoadString1252(d.stringId));
        item->SetId(RecordId::Fixed(d.code));
        if (d.parentCode != 0)
            item->SetParentId(RecordId::Fixed(d.parentCode));
        item->SetIcon(d.icon);
        // Clearing the attribute drops the kModified bits that the setters added, so the defaults
        // are not marked changed.
        item->SetAttribute(0);
        InsertInTreeOrder(std::move(item));
    }
}

int CCategoryList::LoadDetectingLayout(const std::string& path, bool* idFirst,
                                       CategoryLayout* layout) {
    // The flag is cleared only for this load, so records are read as stored and the layout can be
    // judged afterwards; the caller's setting is restored.
    const bool keep = oldFormatRecords_;
    oldFormatRecords_ = false;
    const int r = Load(path);
    oldFormatRecords_ = keep;
    return FinishDetecting(r, idFirst, layout);
}

int CCategoryList::LoadDataDetectingLayout(std::span<const std::uint8_t> data, bool* idFirst,
                                           CategoryLayout* layout) {
    const bool keep = oldFormatRecords_;
    oldFormatRecords_ = false;
    const int r = LoadData(data);
    oldFormatRecords_ = keep;
    return FinishDetecting(r, idFirst, layout);
}

int CCategoryList::FinishDetecting(int loadResult, bool* idFirst, CategoryLayout* layout) {
    // The outputs are set to "current layout" first, so every failure path leaves them defined.
    if (idFirst != nullptr)
        *idFirst = false;
    if (layout != nullptr)
        *layout = CategoryLayout::kCurrent;
    // After a failed load, whatever was read is still indexed before the error is returned.
    if (loadResult != 0) {
        Reindex();
        return loadResult;
    }
    CategoryLayout judged;
    try {
        std::vector<CCategoryItem::Record> raw;
        raw.reserve(items_.size());
        for (const auto& item : items_)
            raw.push_back(static_cast<const CCategoryItem&>(*item).record_);
        judged = JudgeCategoryRecords(raw);
    } catch (const std::bad_alloc&) {
        DeleteAll();
        return platform::kErrorNotEnoughMemory;
    }
    // Records that tell nothing fall back on the built-in Auto: the file is
    // old when Auto is missing, and it is, or a record holding it in the
    // current place would have told. The user hears of the guess, which
    // nothing may be written back from.
    const bool old = judged != CategoryLayout::kCurrent;
    // An unclear verdict counts as old, so it is converted like a known old layout.
    if (judged == CategoryLayout::kUnclear) {
        try {
            ReportError(kStringLayoutGuessed, {path_});
        } catch (...) {
            // The guess stands without the message.
        }
    }
    if (old) {
        // The list accepts nothing but categories.
        for (auto& item : items_)
            ConvertIdFirstRecord(static_cast<CCategoryItem&>(*item).record_);
    }
    // Conversion moves the id inside each record, so the index is rebuilt only after it.
    Reindex();
    if (idFirst != nullptr)
        *idFirst = old;
    if (layout != nullptr)
        *layout = judged;
    return 0;
}

// --- CCategoryList: the id index ---

std::uint64_t CCategoryList::Key(const RecordId& id) {
    // The first eight id bytes are read as two big-endian halves, so equal ids give equal keys.
    // For example, bytes 00 00 00 01 00 00 00 02 give 0x0000000100000002.
    return (static_cast<std::uint64_t>(LoadBE32(id.bytes.data())) << 32) |
           LoadBE32(id.bytes.data() + 4);
}

void CCategoryList::Reindex() {
    // The count is set to all ones first and to the item count only once the map is built, so a
    // failed rebuild never leaves it matching the list.
    indexedCount_ = static_cast<std::size_t>(-1);
    try {
        byId_.clear();
        // Only the live prefix is indexed. try_emplace keeps the first position of a duplicate id,
        // the same item the linear walk finds.
        for (std::size_t i = 0; i < items_.size() && !items_[i]->IsDeleted(); ++i)
            byId_.try_emplace(Key(items_[i]->GetId()), i);
        indexedCount_ = items_.size();
    } catch (const std::bad_alloc&) {
        // Without an index every look-up walks the list.
        byId_.clear();
    }
}

std::size_t CCategoryList::LivePosition(const RecordId& id) const {
    // A null id never matches.
    if (id.IsNull())
        return kNone;
    if (IndexCurrent()) {
        const auto it = byId_.find(Key(id));
        if (it == byId_.end())
            return kNone;
        const std::size_t p = it->second;
        // A hit is checked against the list itself; a stale entry falls through to the walk.
        if (p < items_.size() && !items_[p]->IsDeleted() && items_[p]->GetId() == id)
            return p;
    }
    for (std::size_t i = 0; i < items_.size() && !items_[i]->IsDeleted(); ++i) {
        if (items_[i]->GetId() == id)
            return i;
    }
    return kNone;
}

CCategoryItem* CCategoryList::CategoryAt(std::size_t index) const {
    // Gives nullptr both out of range and for an item that is no category.
    return index < items_.size() ? dynamic_cast<CCategoryItem*>(items_[index].get()) : nullptr;
}

// --- CCategoryList: changes ---

std::size_t CCategoryList::LiveInsertIndex(const CPalmListItem& item) const {
    const auto* category = dynamic_cast<const CCategoryItem*>(&item);
    const std::size_t live = FirstDeletedIndex();
    // An item that is no category goes at the end of the live items.
    if (category == nullptr)
        return live;
    return TreePlace([this](std::size_t i) { return CategoryAt(i); }, live, *category);
}

CCategoryItem* CCategoryList::InsertInTreeOrder(std::unique_ptr<CCategoryItem> item) {
    // A deleted item goes behind everything, so the live prefix stays unbroken.
    const std::size_t at = item->IsDeleted() ? items_.size() : LiveInsertIndex(*item);
    // The list owns the item; the pointer stays valid while it remains in the list.
    CCategoryItem* raw = item.get();
    InsertAt(at, std::move(item));
    Reindex();
    return raw;
}

int CCategoryList::AddInTreeOrder(std::unique_ptr<CCategoryItem> item, bool /*atTail*/) {
    // A live item never goes behind deleted ones, tail flag or not.
    if (item)
        InsertInTreeOrder(std::move(item));
    return Save();
}

int CCategoryList::AddSorted(std::unique_ptr<CCommonListItem> item) {
    // An item that is no category is refused, and it is destroyed with the parameter.
    if (dynamic_cast<CCategoryItem*>(item.get()) == nullptr)
        return -1;
    return AddInTreeOrder(
        std::unique_ptr<CCategoryItem>(static_cast<CCategoryItem*>(item.release())));
}

// Moves the live children of a moved top-level item next to it again. It does not reindex, so
// callers must call Reindex afterwards.
void CCategoryList::RefileChildren(const RecordId& parentId) {
    if (parentId.IsNull())
        return;
    std::vector<std::size_t> children;
    for (std::size_t i = 0; i < items_.size() && !items_[i]->IsDeleted(); ++i) {
        const CCategoryItem* c = CategoryAt(i);
        if (c != nullptr && c->GetParentId() == parentId)
            children.push_back(i);
    }
    if (children.empty())
        return;
    std::vector<std::unique_ptr<CPalmListItem>> taken;
    taken.reserve(children.size());
    // Taking from the highest index down keeps the lower indexes in children valid.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        taken.push_back(TakeAt(*it));
    // taken runs from the last child to the first; putting them back in that
    // order keeps equal names in the order they had.
    for (auto& child : taken) {
        // Each child's place is found anew, so it lands in its parent's new block.
        const std::size_t at = LiveInsertIndex(*child);
        InsertAt(at, std::move(child));
    }
}

int CCategoryList::MoveItem(std::size_t index, CCommonListItem* item, int* saveResult) {
    // The item must be the one at index; any other pair returns -1 and nothing changes.
    if (item == nullptr || index >= items_.size() || items_[index].get() != item)
        return -1;
    // Taking the item out and putting it back sorts it again after its name or parent changed.
    std::unique_ptr<CPalmListItem> owned = TakeAt(index);
    const std::size_t at = owned->IsDeleted() ? items_.size() : LiveInsertIndex(*owned);
    InsertAt(at, std::move(owned));
    if (const auto* category = dynamic_cast<const CCategoryItem*>(item);
        category != nullptr && category->IsTopLevel() && !category->IsDeleted()) {
        RefileChildren(category->GetId());
    }
    Reindex();
    const int saved = Save();
    if (saveResult)
        *saveResult = saved;
    // The result is the item's new index.
    return IndexOf(item);
}

int CCategoryList::MoveItem(std::size_t index, std::unique_ptr<CCommonListItem> item,
                            int* saveResult) {
    if (!item || index >= items_.size())
        return -1;
    const int already = IndexOf(item.get());
    if (already >= 0) {
        // The list owns it already: never own it twice.
        CCommonListItem* raw = item.release();
        return static_cast<std::size_t>(already) == index ? MoveItem(index, raw, saveResult) : -1;
    }
    if (dynamic_cast<CCategoryItem*>(item.get()) == nullptr)
        return -1;
    // The item at index is replaced: it is taken out, and the newcomer is placed by its own tree
    // place rather than at index.
    TakeAt(index);  // the replaced item is destroyed here
    CCommonListItem* raw = item.get();
    const std::size_t at = item->IsDeleted() ? items_.size() : LiveInsertIndex(*item);
    InsertAt(at, std::move(item));
    const auto* category = static_cast<const CCategoryItem*>(raw);
    if (category->IsTopLevel() && !category->IsDeleted())
        RefileChildren(category->GetId());
    Reindex();
    const int saved = Save();
    if (saveResult)
        *saveResult = saved;
    return IndexOf(raw);
}

int CCategoryList::Resort() {
    // The new order is worked out on indexes first, so nothing that can fail
    // happens once an item moves.
    std::vector<std::size_t> order;
    order.reserve(items_.size());
    const std::size_t live = FirstDeletedIndex();
    const auto at = [&](std::size_t i) { return CategoryAt(order[i]); };
    // The first pass places top-level items and any item that is no category; the second places
    // children, whose parents are by then in order. For example, [Fuel (child of Car), Food, Car]
    // becomes [Car, Food] and then [Car, Fuel, Food].
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < live; ++i) {
            const CCategoryItem* c = CategoryAt(i);
            const bool topLevel = c == nullptr || c->IsTopLevel();
            if (topLevel != (pass == 0))
                continue;
            // at maps a slot of order to its item, so TreePlace works on the new order as it
            // grows. An item that is no category, or a child without a parent, goes at the current
            // end.
            const std::size_t place = c == nullptr ? order.size() : TreePlace(at, order.size(), *c);
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), i);
        }
    }
    // Deleted items keep their order behind the live ones.
    for (std::size_t i = live; i < items_.size(); ++i)
        order.push_back(i);
    std::vector<std::unique_ptr<CPalmListItem>> sorted;
    sorted.reserve(items_.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(items_[i]));
    items_ = std::move(sorted);
    Reindex();
    return Save();
}

int CCategoryList::DeleteItem(CPalmListItem* item) {
    // Deletion can move an item into the deleted tail, so positions are indexed again.
    const int r = CCommonList::DeleteItem(item);
    Reindex();
    return r;
}

int CCategoryList::ReplaceItem(CPalmListItem* item) {
    // Changed in memory first and saved once: the file never lacks the item.
    const int index = IndexOf(item);
    if (index >= 0) {
        auto owned = TakeAt(static_cast<std::size_t>(index));
        // Clearing the deleted flag brings a deleted item back among the live ones, at its tree
        // place.
        owned->SetAttribute(owned->GetAttribute() & ~CPalmListItem::kDeleted);
        const std::size_t at = LiveInsertIndex(*owned);
        InsertAt(at, std::move(owned));
        if (const auto* category = dynamic_cast<const CCategoryItem*>(item);
            category != nullptr && category->IsTopLevel()) {
            RefileChildren(category->GetId());
        }
        Reindex();
    }
    // An item not in the list changes nothing, but the list is still saved.
    return Save();
}

CPalmFileList::Removed CCategoryList::RemoveItem(const CPalmListItem* item) {
    Removed removed = CCommonList::RemoveItem(item);
    Reindex();
    return removed;
}

CPalmListItem* CCategoryList::AddItem(std::unique_ptr<CPalmListItem> item, bool atTail) {
    // The base list places the item without tree order, and the index is rebuilt for it.
    CPalmListItem* raw = CPalmFileList::AddItem(std::move(item), atTail);
    Reindex();
    return raw;
}

int CCategoryList::AddAndSave(std::unique_ptr<CPalmListItem> item) {
    AddItem(std::move(item), false);
    return Save();
}

void CCategoryList::DeleteAll() {
    CPalmFileList::DeleteAll();
    Reindex();
}

// --- CCategoryList: look-ups ---

CCategoryItem* CCategoryList::FindById(const RecordId& id) const {
    const std::size_t p = LivePosition(id);
    return p == kNone ? nullptr : CategoryAt(p);
}

CPalmListItem* CCategoryList::FindById(const RecordId& id, bool all) const {
    // With all set, deleted items are searched too, by the base list; otherwise only live ones
    // are.
    if (all)
        return CPalmFileList::FindById(id, true);
    const std::size_t p = LivePosition(id);
    return p == kNone ? nullptr : items_[p].get();
}

CPalmFileList::Position CCategoryList::FindPositionById(const RecordId& id) const {
    return LivePosition(id);
}

int CCategoryList::IndexOfId(const RecordId& id) const {
    const std::size_t p = LivePosition(id);
    return p == kNone ? -1 : static_cast<int>(p);
}

// Found ids come before missing ones. Equal positions give -1, and when both are missing the
// result is 0.
int CCategoryList::CompareIdOrder(const RecordId& a, const RecordId& b) const {
    const std::size_t pa = LivePosition(a);
    const std::size_t pb = LivePosition(b);
    if (pa == kNone && pb == kNone)
        return 0;
    if (pa != kNone && (pb == kNone || pa <= pb))
        return -1;
    return 1;
}

CPalmFileList::Position CCategoryList::FindTopLevelByName(std::string_view text) const {
    // The text is cut as a stored name would be but not trimmed, and the first live top-level
    // match wins.
    const std::string key = CCategoryItem::StoredName(text);
    for (std::size_t i = 0; i < items_.size() && !items_[i]->IsDeleted(); ++i) {
        const CCategoryItem* c = CategoryAt(i);
        if (c != nullptr && c->IsTopLevel() && SameName(c->NameView(), key))
            return i;
    }
    return kNone;
}

bool CCategoryList::NameExists(const CCategoryItem* parent, std::string_view text) const {
    if (parent == nullptr)
        return FindTopLevelByName(text) != kNone;
    // The parent is matched by the name of its first top-level match, not by id. Its block is then
    // scanned, which relies on tree order keeping children right after it.
    const std::size_t p = FindTopLevelByName(parent->NameView());
    if (p == kNone)
        return false;
    const std::string key = CCategoryItem::StoredName(text);
    for (std::size_t i = p + 1; i < items_.size() && !items_[i]->IsDeleted(); ++i) {
        const CCategoryItem* c = CategoryAt(i);
        if (c == nullptr)
            continue;
        if (c->IsTopLevel())
            break;
        if (SameName(c->NameView(), key))
            return true;
    }
    return false;
}

bool CCategoryList::HasChildren(const RecordId& id) const {
    if (id.IsNull())
        return false;
    for (std::size_t i = 0; i < items_.size() && !items_[i]->IsDeleted(); ++i) {
        const CCategoryItem* c = CategoryAt(i);
        if (c != nullptr && c->GetParentId() == id)
            return true;
    }
    return false;
}

bool CCategoryList::DeleteLeaf(CCategoryItem* item) {
    // Items outside the list and items with live children are refused; true only when the delete
    // returned 0.
    if (IndexOf(item) < 0 || HasChildren(item->GetId()))
        return false;
    return DeleteItem(item) == 0;
}

CCategoryItem* CCategoryList::FindAndMarkModified(const RecordId& id) {
    CCategoryItem* c = FindById(id);
    // The flag is set in memory only; nothing is saved here.
    if (c != nullptr)
        c->SetAttribute(c->GetAttribute() | CPalmListItem::kModified);
    return c;
}

std::string CCategoryList::GetFullNameById(const RecordId& id) const {
    const CCategoryItem* c = FindById(id);
    return c == nullptr ? std::string() : c->GetFullName(*this);
}

std::string CCategoryList::GetIndentedNameById(const RecordId& id) const {
    const CCategoryItem* c = FindById(id);
    if (c == nullptr)
        return {};
    // A child is indented by four spaces.
    return c->IsTopLevel() ? c->GetName() : "    " + c->GetName();
}

RecordId CCategoryList::FindOrCreateByPath(std::string_view text, bool create, int* saveResult) {
    if (saveResult)
        *saveResult = 0;
    // Only the first colon splits; any later colon stays in the child's name. For example, "Car :
    // Fuel" gives the keys "Car" and "Fuel".
    const std::size_t colon = text.find(':');
    const std::string parentKey = PathKey(text.substr(0, colon));
    const std::string childKey =
        colon == std::string_view::npos ? std::string() : PathKey(text.substr(colon + 1));
    // A blank parent part, as in ":Fuel", finds and creates nothing.
    if (parentKey.empty())
        return kNoneId;

    RecordId parentId;
    const std::size_t p = FindTopLevelByName(parentKey);
    if (p != kNone) {
        parentId = items_[p]->GetId();
        // An existing parent with no child part is returned without a save.
        if (childKey.empty())
            return parentId;
        for (std::size_t i = p + 1; i < items_.size() && !items_[i]->IsDeleted(); ++i) {
            const CCategoryItem* c = CategoryAt(i);
            if (c == nullptr)
                continue;
            if (c->IsTopLevel())
                break;
            if (c->GetParentId() == parentId && SameName(c->NameView(), childKey))
                return c->GetId();
        }
        if (!create)
            return kNoneId;
    } else {
        if (!create)
            return kNoneId;
        // The keys are already what SetName would store, so a later search by the same path finds
        // the new items.
        parentId = InsertInTreeOrder(std::make_unique<CCategoryItem>(parentKey))->GetId();
    }
    RecordId result = parentId;
    if (!childKey.empty())
        result = InsertInTreeOrder(std::make_unique<CCategoryItem>(childKey, parentId))->GetId();
    // All inserts are saved at once; saveResult stays 0 when nothing was saved.
    const int saved = Save();
    if (saveResult)
        *saveResult = saved;
    return result;
}

Cents CCategoryList::GetBudgetAmount(const RecordId& id) const {
    // The split marker's id stands for the budget of the whole list; an unknown id gives 0.
    if (id == SplitMarkerId)
        return listBudget_;
    const CCategoryItem* c = FindById(id);
    return c == nullptr ? 0 : c->GetBudget();
}

int CCategoryList::SetBudgetAmount(const RecordId& id, Cents amount) {
    if (id == SplitMarkerId) {
        // The changed flag is raised only when the value really changes.
        if (amount != listBudget_) {
            listBudget_ = amount;
            listBudgetChanged_ = 1;
        }
    } else if (CCategoryItem* c = FindById(id)) {
        c->SetBudget(amount);
    }
    // The list is saved even when the id matched nothing.
    return Save();
}

}  // namespace tallowmere
