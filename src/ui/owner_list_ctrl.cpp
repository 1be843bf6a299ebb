/*
 * A QTreeView shows an owner-drawn list whose rows are only a count in COwnerListModel plus one
 * void* object per row, and whose columns carry 16-bit ids. Painting goes through drawRow, which
 * fills the row with alternating or highlight colours and hands it to DrawRow; DrawRow walks the
 * shown columns in visual order and calls DrawCell with each column's id. The base versions of the
 * hooks (GetItemText, OnItemSelected, OnItemDoubleClicked, OnBeginDrag, OnContextMenu,
 * GetSortColumn, GetCreateStyle) do nothing or return empty values. Selection changes reach
 * OnItemSelected row by row, and typed text selects the first row whose sort-column text starts
 * with it.
 */
#include "ui/owner_list_ctrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "model/string_table.h"
#include "platform/clock.h"
#include "ui/list_selection.h"
#include "ui/logic/list_geometry.h"
#include "ui/logic/type_ahead.h"
#include "ui/owner_list_model.h"

namespace tallowmere::ui {

namespace {

// Gives every row the list's height; rows are never painted through it.
class RowHeightDelegate final : public QStyledItemDelegate {
  public:
    // The list is the delegate's parent, so Qt deletes the delegate with the list, and the list_
    // reference never outlives it.
    explicit RowHeightDelegate(COwnerListCtrl& list) : QStyledItemDelegate(&list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Width 0 leaves widths to the header. The height is read from the font on each call, so a
        // later relayout picks up a new font.
        return {0, list_.GetRowHeightPixels()};
    }

  private:
    COwnerListCtrl& list_;
};

bool IsTypedText(const QKeyEvent& event) {
    // Ctrl, Alt or Meta combinations are shortcuts, not typing; Ctrl+A, for example, never reaches
    // the search.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    // Arrow and function keys give empty text, and Return gives a control character, so those fall
    // through to the key handling.
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

// The colours are taken from the palette once, here; a later palette change only reaches them
// through the setters.
COwnerListCtrl::COwnerListCtrl(QWidget* parent)
    : QTreeView(parent),
      model_(new COwnerListModel(this)),
      evenRow_(Qt::white),
      oddRow_(palette().color(QPalette::Active, QPalette::Base)),
      highlight_(palette().color(QPalette::Active, QPalette::Highlight)),
      highlightText_(palette().color(QPalette::Active, QPalette::HighlightedText)) {
    setModel(model_);
    setItemDelegate(new RowHeightDelegate(*this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    // Scrolling per item makes the vertical scroll bar's value a row index, which GetTopIndex and
    // SetTopIndex rely on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // The selection model exists only after setModel, so this connect must follow it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &COwnerListCtrl::ReportSelection);
    ApplyStyle(style_);
}

COwnerListCtrl::~COwnerListCtrl() = default;

// GetCreateStyle is virtual, so it is asked here and not in the constructor, where a subclass's
// override would not be called. A control id of 42 gives the object name "id_42".
void COwnerListCtrl::Create(const QRect& rect, QWidget* parent, int controlId) {
    setParent(parent);
    setGeometry(rect);
    setObjectName(QStringLiteral("id_%1").arg(controlId));
    ApplyStyle(GetCreateStyle());
    scheduleDelayedItemsLayout();
}

void COwnerListCtrl::ApplyStyle(const ListStyle& style) {
    style_ = style;
    setSelectionMode(style.singleSelection ? SingleSelection : ExtendedSelection);
    setHeaderHidden(!style.headerShown);
}

// ------------------------------------------------------------ columns

int COwnerListCtrl::InsertColumnById(int position, std::uint16_t columnId, int titleStringId,
                                     int width) {
    // A string id of 0 means a column with no title.
    const QString title =
        titleStringId != 0 ? QString::fromStdString(LoadString(titleStringId)) : QString();
    return InsertColumnWithId(position, columnId, title, width);
}

int COwnerListCtrl::InsertColumnWithId(int position, std::uint16_t columnId, const QString& title,
                                       int width) {
    const int at = model_->InsertColumn(position, {columnId, title, -1});
    // A negative width becomes 0; the model's own position is used, not the one asked for.
    header()->resizeSection(at, std::max(width, 0));
    return at;
}

void COwnerListCtrl::SetColumnImage(int section, int image) {
    model_->SetColumnImage(section, image);
}

std::uint16_t COwnerListCtrl::GetColumnId(int section) const {
    return model_->ColumnId(section);
}

int COwnerListCtrl::GetColumnCount() const {
    return model_->ColumnCount();
}

void COwnerListCtrl::DeleteAllColumns() {
    model_->RemoveAllColumns();
}

std::uint16_t COwnerListCtrl::GetColumnAtX(int x) const {
    // With no columns, or an x beyond the last column (logicalIndexAt gives -1), the answer is
    // kNoColumnId.
    if (model_->ColumnCount() == 0)
        return kNoColumnId;
    const int section = header()->logicalIndexAt(x);
    return section < 0 ? kNoColumnId : model_->ColumnId(section);
}

void COwnerListCtrl::FitColumnsToWidth() {
    const int count = header()->count();
    std::vector<int> widths;
    // Widths are gathered and written back in visual order, so the fitting sees the columns as
    // they appear on screen.
    for (int visual = 0; visual < count; ++visual)
        widths.push_back(header()->sectionSize(header()->logicalIndex(visual)));
    std::vector<int> fitted =
        ui::FitColumnsToWidth(widths, GetClientWidth(), header()->minimumSectionSize());
    // The even spread leaves what the division cut off: the last column takes
    // it, so that the columns end at the client's edge and nothing scrolls.
    if (!fitted.empty()) {
        int sum = 0;
        for (const int w : fitted)
            sum += w;
        // Example: client width 301 and three fitted widths of 100 give a sum of 300, so the last
        // column becomes 101. The clamp keeps it from going below the header's minimum when the
        // sum exceeds the client width.
        fitted.back() =
            std::max(header()->minimumSectionSize(), fitted.back() + GetClientWidth() - sum);
    }
    for (int visual = 0; visual < count; ++visual)
        header()->resizeSection(header()->logicalIndex(visual),
                                fitted[static_cast<std::size_t>(visual)]);
}

// ------------------------------------------------------------ rows

int COwnerListCtrl::GetItemCount() const {
    return model_->RowCount();
}

void COwnerListCtrl::SetItemCount(int count) {
    model_->SetRowCount(count);
    viewport()->update();
}

void COwnerListCtrl::SetItemData(int row, void* data) {
    model_->SetItemData(row, data);
}

QModelIndex COwnerListCtrl::RowIndex(int row) const {
    return model_->index(row, 0);
}

double COwnerListCtrl::GetRowHeight(int fontHeight) const {
    // Four pixels are added to the font height: a 16-pixel font gives 20-pixel rows.
    return fontHeight + 4;
}

int COwnerListCtrl::GetRowHeightPixels() const {
    const QFontMetrics metrics(font());
    // A negative leading is ignored rather than subtracted.
    const int fontHeight = metrics.height() + std::max(0, metrics.leading());
    // At least 1, so GetRowsPerPage never divides by zero.
    return std::max(1, static_cast<int>(GetRowHeight(fontHeight)));
}

int COwnerListCtrl::GetTopIndex() const {
    return GetItemCount() == 0 ? 0 : verticalScrollBar()->value();
}

void COwnerListCtrl::SetTopIndex(int row) {
    // The scroll range follows the count only once the rows are laid out.
    executeDelayedItemsLayout();
    // Negative rows become 0; the scroll bar clamps values past its maximum.
    verticalScrollBar()->setValue(std::max(row, 0));
}

int COwnerListCtrl::GetRowsPerPage() const {
    // Integer division counts only whole rows: a 95-pixel viewport with 20-pixel rows gives 4.
    return viewport()->height() / GetRowHeightPixels();
}

int COwnerListCtrl::GetFirstSelectedItem() const {
    return ui::GetFirstSelectedItem(*this);
}

int COwnerListCtrl::HitTestRow(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

QRect COwnerListCtrl::GetRowsRect() const {
    // Only rows from the top one down are counted; the height is capped at the viewport, and the
    // width is the columns' length less the horizontal scroll.
    const int shown = GetItemCount() - GetTopIndex();
    if (shown <= 0)
        return {};
    const int height = std::min(viewport()->height(), shown * GetRowHeightPixels());
    return {0, 0, std::max(0, header()->length() - horizontalOffset()), height};
}

int COwnerListCtrl::GetClientWidth() const {
    return viewport()->width();
}

void COwnerListCtrl::SelectAll(bool select) {
    SelectAllItems(*this, select);
    // Deselecting everything also drops the current row, so no focus frame is drawn on it.
    if (!select)
        selectionModel()->clearCurrentIndex();
}

void COwnerListCtrl::EnsureVisible(int row) {
    executeDelayedItemsLayout();
    const int target = EnsureVisibleTarget(row, GetTopIndex(), GetRowsPerPage(), GetItemCount());
    // A negative target leaves the view where it is.
    if (target >= 0)
        ScrollRowIntoView(target);
}

void COwnerListCtrl::ScrollRowIntoView(int row) {
    executeDelayedItemsLayout();
    const int top = GetTopIndex();
    // A page of at least 1 makes a viewport shorter than one row still scroll. Example: top 10,
    // page 5, row 17 gives a new top of 13, so row 17 is the last one shown.
    const int page = std::max(GetRowsPerPage(), 1);
    if (row < top)
        SetTopIndex(row);
    else if (row >= top + page)
        SetTopIndex(row - page + 1);
}

void COwnerListCtrl::SetSelection(int row, bool clearOthers) {
    // An out-of-range row selects nothing; it clears the selection only when clearOthers asks for
    // it.
    if (row < 0 || row >= GetItemCount()) {
        if (clearOthers)
            clearSelection();
        return;
    }
    SelectListItem(*this, row, clearOthers);
}

void COwnerListCtrl::SetEvenRowColor(const QColor& color) {
    evenRow_ = color;
    viewport()->update();
}

void COwnerListCtrl::SetOddRowColor(const QColor& color) {
    oddRow_ = color;
    viewport()->update();
}

void COwnerListCtrl::SetHighlightColors(const QColor& fill, const QColor& text) {
    highlight_ = fill;
    highlightText_ = text;
    viewport()->update();
}

// ------------------------------------------------------------ hooks

std::uint16_t COwnerListCtrl::GetSortColumn() const {
    return 0;
}

ListStyle COwnerListCtrl::GetCreateStyle() const {
    return {};
}

void* COwnerListCtrl::GetItemObject(int row) const {
    return model_->ItemData(row);
}

void COwnerListCtrl::OnItemSelected(int, bool) {}

QString COwnerListCtrl::GetItemText(void*, std::uint16_t) const {
    return {};
}

void COwnerListCtrl::OnItemDoubleClicked(int) {}

void COwnerListCtrl::OnBeginDrag() {}

void COwnerListCtrl::OnContextMenu(const QPoint&) {}

// ------------------------------------------------------------ painting

void COwnerListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int row = index.row();
    if (row < 0)
        return;
    const bool selected = selectionModel()->isRowSelected(row, {});
    // The row as wide as the columns, where the first column starts; the
    // room beyond the columns keeps the window colour.
    const int left = -horizontalOffset();
    const QRect rowRect(left, option.rect.top(), header()->length(), option.rect.height());
    painter->save();
    // Nothing a cell draws leaves its row.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    // The whole cell area gets the base colour first, so room to the right of the columns keeps
    // it; the row colour then covers only the columns' width.
    painter->fillRect(option.rect, palette().color(QPalette::Base));
    // Row 0 takes the even colour, row 1 the odd one, and so on; selection overrides both.
    const QColor fill = selected ? highlight_ : (row % 2 != 0 ? oddRow_ : evenRow_);
    painter->fillRect(rowRect, fill);
    // The text background, as cells choose their colours by it.
    painter->setBackground(fill);
    painter->setPen(selected ? highlightText_ : palette().color(QPalette::Active, QPalette::Text));
    painter->setFont(font());
    // The object may be null when no data was set for the row.
    DrawRow(*painter, rowRect, selected, GetItemObject(row), row);
    painter->restore();
    // The focus frame is drawn after restore, so the row's clip no longer limits it.
    if (hasFocus() && currentIndex().row() == row) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rowRect;
        focus.backgroundColor = selected ? highlight_ : evenRow_;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
}

void COwnerListCtrl::DrawRow(QPainter& painter, const QRect& rowRect, bool, void* object,
                             int row) const {
    int x = rowRect.left();
    // x advances only by the widths of shown sections, so cells stay under their headers when a
    // column is hidden.
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int section = header()->logicalIndex(visual);
        if (header()->isSectionHidden(section))
            continue;
        const int width = header()->sectionSize(section);
        DrawCell(painter, QRect(x, rowRect.top(), width, rowRect.height()), GetColumnId(section),
                 object, row);
        x += width;
    }
}

// ------------------------------------------------------------ events

bool COwnerListCtrl::SearchTyped(const QString& typed) {
    TypeAheadSearch& search = SharedTypeAhead();
    // Each character goes to the type-ahead with the current tick and the double-click interval;
    // the accumulated Text is what gets matched.
    const std::uint32_t now = platform::CurrentClock().TickCount();
    const auto interval = static_cast<std::uint32_t>(std::max(0, qApp->doubleClickInterval()));
    for (const char32_t c : typed.toUcs4())
        search.Type(c, now, interval);
    const std::u32string& text = search.Text();
    const QString wanted = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    const std::uint16_t column = GetSortColumn();
    // The scan always starts at row 0 and stops at the first case-insensitive prefix match: "ab"
    // matches "Abbey". Rows with no object or empty text are skipped.
    for (int row = 0; row < GetItemCount(); ++row) {
        void* object = GetItemObject(row);
        if (object == nullptr)
            continue;
        const QString candidate = GetItemText(object, column);
        if (candidate.isEmpty() || !candidate.startsWith(wanted, Qt::CaseInsensitive))
            continue;
        SetSelection(row, true);
        ScrollRowIntoView(row);
        return true;
    }
    return false;
}

void COwnerListCtrl::keyPressEvent(QKeyEvent* event) {
    if (IsTypedText(*event)) {
        // No match: the key goes on to whoever else wants it.
        if (!SearchTyped(event->text()))
            event->ignore();
        return;
    }
    const int key = event->key();
    const bool move = key == Qt::Key_Up || key == Qt::Key_Down;
    if ((move || key == Qt::Key_Return || key == Qt::Key_Enter) && GetFirstSelectedItem() < 0) {
        // Nothing selected: the arrows turn pages; Return does nothing here
        // and goes on to the dialog's default button.
        if (!move) {
            event->ignore();
            return;
        }
        const int page = GetRowsPerPage();
        // Paging happens only when the rows outnumber a page: with a page of 10 and top 0, Down
        // moves the top to 10, and Up's negative top is clamped to 0 by SetTopIndex.
        if (page < GetItemCount())
            SetTopIndex(GetTopIndex() + (key == Qt::Key_Down ? page : -page));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void COwnerListCtrl::keyReleaseEvent(QKeyEvent* event) {
    // Key releases are accepted here and never passed on to the parent.
    event->accept();
}

void COwnerListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = HitTestRow(event->position().toPoint());
    // A double click on empty space is swallowed: neither the hook nor QTreeView sees it.
    if (row < 0) {
        event->accept();
        return;
    }
    OnItemDoubleClicked(row);
    QTreeView::mouseDoubleClickEvent(event);
}

void COwnerListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QPoint global = event->globalPos();
    const QModelIndex current = currentIndex();
    // From the keyboard, the menu opens at the centre of the current row rather than at the
    // pointer.
    if (event->reason() == QContextMenuEvent::Keyboard && current.isValid())
        global = viewport()->mapToGlobal(visualRect(current).center());
    OnContextMenu(global);
    event->accept();
}

void COwnerListCtrl::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    // A new font asks for the row height again.
    if (event->type() == QEvent::FontChange)
        scheduleDelayedItemsLayout();
}

void COwnerListCtrl::startDrag(Qt::DropActions) {
    // No Qt drag starts; the hook alone decides what happens.
    OnBeginDrag();
}

void COwnerListCtrl::ReportSelection(const QItemSelection& selected,
                                     const QItemSelection& deselected) {
    const auto report = [this](const QItemSelection& ranges, bool on) {
        for (const QItemSelectionRange& range : ranges) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (row >= 0)
                    OnItemSelected(row, on);
            }
        }
    };
    // Deselections are reported before selections, so a subclass sees the old row go off before
    // the new one comes on.
    report(deselected, false);
    report(selected, true);
}

}  // namespace tallowmere::ui
