#include "ui/register_list_ctrl.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

#include "model/account.h"
#include "model/report.h"

namespace tallowmere::ui {

namespace {

constexpr int kReconcileFilter = 2;
// The report rows' icon and name columns.
constexpr std::uint16_t kIconColumn = 20;
constexpr std::uint16_t kNameColumn = 21;

// Texts that gain from room: payee, category, class, memo and report names.
bool IsTextColumn(std::uint16_t id) {
    return (id >= 4 && id <= 7) || id == kNameColumn;
}

// The shown column that takes the room the others leave: the one the set
// gives the rest width, else the widest text column, else the last one.
std::uint16_t RoomColumn(const CShowColumns& set, const std::vector<PageColumn>& shown) {
    if (shown.empty())
        return kNoColumnId;
    for (const PageColumn& c : shown) {
        const int index = set.IndexOfId(c.id);
        if (index >= 0 && set.GetWidth(index) == kColumnWidthRest)
            return c.id;
    }
    const PageColumn* widest = nullptr;
    for (const PageColumn& c : shown) {
        if (IsTextColumn(c.id) && (widest == nullptr || c.width > widest->width))
            widest = &c;
    }
    return widest != nullptr ? widest->id : shown.back().id;
}

}  // namespace

CRegisterListCtrl::CRegisterListCtrl(CAccounts* data, QWidget* parent)
    : CTransactionListCtrl(data, parent) {
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (filling_ || GetColumnId(section) != roomColumn_)
            return;
        // The user's own width for it; the room still fills the list.
        roomColumnWidth_ = size;
    });
    connect(
        header(), &QHeaderView::sectionResized, this, [this] { FillRoom(); }, Qt::QueuedConnection);
}

CRegisterListCtrl::~CRegisterListCtrl() = default;

void CRegisterListCtrl::ForgetRows() {
    rows_.Clear();
    viewport()->update();
}

void CRegisterListCtrl::SetDataSet(CAccounts* data) {
    account_ = nullptr;
    ForgetRows();
    CTransactionListCtrl::SetDataSet(data);
}

void CRegisterListCtrl::SetMode(int mode) {
    ForgetRows();
    CTransactionListCtrl::SetMode(mode);
}

void CRegisterListCtrl::SetAccount(CAccount* account) {
    account_ = account;
    ForgetRows();
}

void CRegisterListCtrl::SetFilter(int filter) {
    filter_ = filter;
    ForgetRows();
}

void CRegisterListCtrl::ResetItemCount() {
    if (IsRegisterMode()) {
        rows_.Build(account_, GetMode() == kModeReconcile ? kReconcileFilter : filter_);
        SetItemCount(static_cast<int>(rows_.Count()));
        return;
    }
    rows_.Clear();
    const CReport* report = GetReport();
    SetItemCount(report != nullptr ? static_cast<int>(report->GetItemCount()) : 0);
}

void* CRegisterListCtrl::GetItemObject(int row) const {
    if (IsRegisterMode())
        return row < 0 ? nullptr : rows_.At(static_cast<std::size_t>(row));
    // A count not yet reset after a recompute reads past the rows: none.
    const CReport* report = GetReport();
    if (report == nullptr || row < 0)
        return nullptr;
    return report->GetItem(static_cast<std::size_t>(row));
}

CTransaction* CRegisterListCtrl::GetTransactionAt(int row) const {
    return IsRegisterMode() ? static_cast<CTransaction*>(GetItemObject(row)) : nullptr;
}

int CRegisterListCtrl::FindTransactionRow(const RecordId& id) const {
    return IsRegisterMode() ? rows_.IndexOfId(id) : -1;
}

CReportItem* CRegisterListCtrl::GetReportRowAt(int row) const {
    return IsRegisterMode() ? nullptr : static_cast<CReportItem*>(GetItemObject(row));
}

const CAccount* CRegisterListCtrl::RowAccount(int) const {
    return account_;
}

Cents CRegisterListCtrl::RowBalance(int row) const {
    return row < 0 ? 0 : rows_.BalanceAt(static_cast<std::size_t>(row));
}

std::vector<PageColumn> CRegisterListCtrl::SetPageColumns(ListPage page, const CShowColumns& stored,
                                                          int groupBy) {
    const CShowColumns set = ValidPageColumns(page, stored);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The rest width is worked out with the icon column in place, so that a
    // width the view stores from it fits every grouping.
    const std::vector<PageColumn> columns = VisiblePageColumns(set, GetClientWidth() - scrollBar);
    std::vector<PageColumn> shown = columns;
    if (!IsPageColumnId(page, 0) && groupBy != kGroupByCategory) {
        const auto icon = std::find_if(shown.begin(), shown.end(),
                                       [](const PageColumn& c) { return c.id == kIconColumn; });
        if (icon != shown.end()) {
            const int room = icon->width;
            shown.erase(icon);
            // The name column takes the icon's room: the row still fills the list.
            const auto name = std::find_if(shown.begin(), shown.end(),
                                           [](const PageColumn& c) { return c.id == kNameColumn; });
            if (name != shown.end())
                name->width += room;
        }
    }
    roomColumn_ = kNoColumnId;
    DeleteAllColumns();
    int position = 0;
    for (const PageColumn& column : shown) {
        InsertColumnById(position, column.id, ColumnTitleStringId(page, column.id, groupBy),
                         column.width);
        ++position;
    }
    roomColumn_ = RoomColumn(set, shown);
    for (const PageColumn& column : shown) {
        if (column.id == roomColumn_)
            roomColumnWidth_ = column.width;
    }
    FillRoom();
    return columns;
}

void CRegisterListCtrl::FillRoom() {
    int section = -1;
    int others = 0;
    for (int s = 0; s < header()->count(); ++s) {
        if (header()->isSectionHidden(s))
            continue;
        if (GetColumnId(s) == roomColumn_)
            section = s;
        else
            others += header()->sectionSize(s);
    }
    if (section < 0)
        return;
    const int width = std::max(roomColumnWidth_, GetClientWidth() - others);
    if (header()->sectionSize(section) == width)
        return;
    filling_ = true;
    header()->resizeSection(section, width);
    filling_ = false;
}

int CRegisterListCtrl::StoredColumnWidth(int section) const {
    return GetColumnId(section) == roomColumn_ ? roomColumnWidth_ : header()->sectionSize(section);
}

bool CRegisterListCtrl::viewportEvent(QEvent* event) {
    const bool handled = CTransactionListCtrl::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        FillRoom();
    return handled;
}

void CRegisterListCtrl::OnContextMenu(const QPoint& globalPos) {
    if (GetOwnerView() != nullptr)
        GetOwnerView()->ShowRegisterPopupMenu(globalPos);
}

void CRegisterListCtrl::OnItemDoubleClicked(int row) {
    emit rowDoubleClicked(row);
}

void CRegisterListCtrl::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The column under the click counts the sideways scroll, so a click on a
    // payee is never read as one on the status cell.
    if (event->button() == Qt::LeftButton && IsRegisterMode() && GetOwnerView() != nullptr &&
        GetColumnAtX(at.x()) == 0) {
        const int row = HitTestRow(at);
        CTransaction* t = GetTransactionAt(row);
        const RecordId id = t != nullptr ? t->GetId() : kNoneId;
        if (t != nullptr && GetOwnerView()->ToggleTransactionStatus(GetMode(), *t)) {
            // The toggle may have sorted or filtered the rows again: the
            // transaction's row now, none when the filter hides it.
            SetSelection(FindTransactionRow(id), true);
            viewport()->update();
            event->accept();
            return;
        }
    }
    CTransactionListCtrl::mousePressEvent(event);
}

}  // namespace tallowmere::ui
