// The main view's list over a real data set: rows by mode and filter, the
// cells as painted (red negatives, the colour given back on a selected row,
// the row colours and the flat header), columns by id after the page's set
// changes order, the status-cell click also when scrolled sideways, the
// double-click and the pop-up going to the right places, a stale report
// count, and column widths fitted to their texts.
#include "ui/register_list_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "model/preferences.h"
#include "model/report.h"
#include "platform/text_1252.h"
#include "ui/cell_painter.h"
#include "ui/color_ref.h"
#include "ui/icon_painter.h"
#include "ui/ledger_fixture.h"
#include "ui/list_test_support.h"
#include "ui/owner_header_ctrl.h"
#include "ui/owner_list_model.h"
#include "ui/report_detail_ctrl.h"

namespace tallowmere::ui {
namespace {

using test::CountPixels;
using test::Dark;
using test::Reddish;

// Records every call the list makes to its owner view, so the tests can check which transaction a
// click reached, in which mode, and where a pop-up menu was asked for. The answer field lets a
// test make a status toggle be refused.
class FakeView final : public CTransactionListCtrl::MOwnerView {
  public:
    // Stores the mode and the transaction's address in call order, then returns answer. The tests
    // show that when false comes back, the click goes on as a plain click that selects the row.
    bool ToggleTransactionStatus(int mode, CTransaction& t) override {
        toggles.emplace_back(mode, &t);
        return answer;
    }
    void ShowRegisterPopupMenu(const QPoint& at) override { menus.push_back(at); }
    void OnSetBudgetAmount() override { ++budgetEdits; }

    bool answer = true;
    // Kept in call order, so toggles[2] is the third status click that reached the view.
    std::vector<std::pair<int, CTransaction*>> toggles;
    std::vector<QPoint> menus;
    int budgetEdits = 0;
};

// Each test starts from the checking account's register, with no filter, in a 900 by 420 list that
// is already shown on screen. The tests then read pixels from grabs of that window.
class RegisterListTest : public ::testing::Test {
  protected:
    // The date format is installed before the list is filled, and TearDown clears it again. The
    // data set is given before ShowRegister, because the account passed in belongs to that set.
    void SetUp() override {
        test::InstallFixedDateFormat();
        list_.Create(QRect(0, 0, 900, 420), nullptr, 5003);
        list_.setFont(test::ListTestFont());
        list_.SetOwnerView(&view_);
        list_.SetIconPainter(&icons_);
        list_.SetDataSet(f_.data.get());
        ShowRegister(*f_.checking, 0);
        list_.show();
        // The grabs and mouse clicks below need a window that is exposed. A failed ASSERT here
        // ends the test before any of them run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list_));
    }
    void TearDown() override { SetDateFormatter(nullptr); }

    // As the view shows the register page.
    void ShowRegister(CAccount& account, int filter) {
        list_.SetMode(CTransactionListCtrl::kModeRegister);
        list_.SetAccount(&account);
        list_.SetFilter(filter);
        list_.SetPageColumns(ListPage::kRegister, CShowColumns(kRegisterColumns), 0);
        // The account's stored sort mode and direction are passed as they are, with ascending
        // given as 1 and descending as 0.
        list_.SetSort(static_cast<std::uint16_t>(account.GetSortMode()),
                      account.GetSortAscending() ? 1 : 0);
        list_.SetEvenRowColor(FromColorRef(account.GetColor()));
        list_.ResetItemCount();
    }

    // Builds a report page in the same order as ShowRegister. It uses the page's default column
    // set, grouped by category, sorted on column id 21 with the flag 1, and ends with
    // ResetItemCount.
    void ShowReport(CReport& report, int mode, ListPage page, std::uint32_t rowColor) {
        list_.SetMode(mode);
        list_.SetReport(&report);
        const auto defaults = DefaultPageColumns(page);
        list_.SetPageColumns(page, CShowColumns(defaults), kGroupByCategory);
        list_.SetSort(21, 1);
        list_.SetEvenRowColor(FromColorRef(rowColor));
        list_.ResetItemCount();
    }

    // Builds a report by category over the whole of 2024, as a budget when asked. EXPECT is used
    // rather than ASSERT because gtest's ASSERT macros only work in functions that return void.
    std::unique_ptr<CReport> ComputedReport(bool budget) {
        auto report = std::make_unique<CReport>(*f_.data);
        report->SetBudgetMode(budget ? 1 : 0);
        report->SetGroupBy(kReportByCategory);
        report->SetPeriodKind(kReportCustomRange);
        report->SetRange(test::FixtureDay(2024, 1, 1), test::FixtureDay(2024, 12, 31));
        EXPECT_EQ(report->Compute(), 0);
        return report;
    }

    // The tests treat a negative result as a transaction that the list does not show.
    int RowOf(const RecordId& id) const { return list_.FindTransactionRow(id); }

    // Looks the section up by column id each time, because the section that holds an id depends on
    // the column set in use. The rectangle is in viewport coordinates, the same as the grab in
    // Picture.
    QRect Cell(int row, std::uint16_t columnId) const {
        const int section = list_.Model().SectionOfId(columnId);
        return list_.visualRect(list_.Model().index(row, section));
    }

    // Only the viewport is grabbed, so the header is left out and pixel positions match
    // visualRect.
    QImage Picture() const { return list_.viewport()->grab().toImage(); }

    // x is a viewport coordinate, so after a sideways scroll the same x falls in a different
    // column. y is the vertical centre of the row.
    void Click(int row, int x) {
        const QRect r = list_.visualRect(list_.Model().index(row, 0));
        QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    }

    test::LedgerFixture f_ = test::BuildLedgerFixture();
    FakeView view_;
    IconPainter icons_;
    // Declared last, so the list is destroyed first, while the view, icon painter and data it
    // points to still exist.
    CRegisterListCtrl list_{nullptr};
};

TEST_F(RegisterListTest, RowsComeFromTheAccountUnderTheFilterOrTheReconcileFilter) {
    const CAccount& checking = *f_.checking;
    struct Case {
        int mode;
        // The filter the account itself is asked with. In reconcile mode it is 2 whatever filter
        // the list was given; in register mode it is the list's own filter.
        int filter;
        int accountFilter;
    };
    const std::vector<Case> cases = {
        {CTransactionListCtrl::kModeRegister, 0, 0},  {CTransactionListCtrl::kModeRegister, 3, 3},
        {CTransactionListCtrl::kModeRegister, 5, 5},  {CTransactionListCtrl::kModeReconcile, 0, 2},
        {CTransactionListCtrl::kModeReconcile, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " filter " << c.filter);
        list_.SetMode(c.mode);
        list_.SetAccount(f_.checking);
        list_.SetFilter(c.filter);
        // Until the rows are counted again, none is drawn.
        EXPECT_EQ(list_.GetItemObject(0), nullptr);
        list_.ResetItemCount();
        // The count must match the account's count under that filter, and each row must be the
        // same object the account holds at that index.
        ASSERT_EQ(list_.GetItemCount(), checking.CountTransactions(c.accountFilter));
        for (int n = 0; n < list_.GetItemCount(); ++n)
            ASSERT_EQ(list_.GetTransactionAt(n), checking.GetTransactionAt(c.accountFilter, n));
        // The index one past the last row gives no object.
        EXPECT_EQ(list_.GetItemObject(list_.GetItemCount()), nullptr);
    }
    // After the last case, reconcile mode with filter 3, rows are numbered as the account numbers
    // them under filter 2.
    EXPECT_EQ(RowOf(f_.memoId), checking.IndexOfTransactionId(2, f_.memoId));
    // With no account, the recount gives zero rows.
    list_.SetAccount(nullptr);
    list_.ResetItemCount();
    EXPECT_EQ(list_.GetItemCount(), 0);
}

TEST_F(RegisterListTest, NegativeAmountsAreRedAndTheRowsColourStaysForTheRest) {
    const int memo = RowOf(f_.memoId);  // -31.50, balance positive
    // Takes the first transaction in the account's order whose amount is 185000. If there is none,
    // it returns an empty id, and the ASSERT below fails on the row that is not found.
    const int salary = RowOf([&] {      // a deposit
        for (const auto& t : f_.checking->Transactions())
            if (t->GetAmount() == 185000)
                return t->GetId();
        return RecordId();
    }());
    ASSERT_GE(memo, 0);
    ASSERT_GE(salary, 0);
    // The memo row is selected and then the deposit row is scrolled into view. If that pushes the
    // memo's amount cell out of the picture, the memo is scrolled back and the list grabbed again.
    list_.EnsureVisible(memo);
    list_.SetSelection(memo, true);
    list_.EnsureVisible(salary);
    QImage image = Picture();
    if (!Cell(memo, 8).intersects(image.rect())) {
        list_.EnsureVisible(memo);
        image = Picture();
    }
    // Column ids 8 and 4 carry the titles Amount and Payee, as the column test shows.
    const QRect amount = Cell(memo, 8);
    const QRect balance = Cell(memo, 9);
    const QRect payee = Cell(memo, 4);
    ASSERT_TRUE(image.rect().contains(amount));
    // On the highlight the red is made light enough to read.
    const QColor red =
        ui::NegativeAmountColorOn(list_.palette().color(QPalette::Active, QPalette::Highlight));
    // More than 10 matching pixels counts as red text, which leaves room for antialiased edges.
    EXPECT_GT(CountPixels(image, amount, [&red](const QColor& c) { return test::Near(c, red); }),
              10);
    // The balance after the red amount is in the highlight's text colour,
    // not black, and the payee too.
    EXPECT_EQ(CountPixels(image, balance, Dark), 0);
    EXPECT_EQ(CountPixels(image, balance, Reddish), 0);
    EXPECT_EQ(CountPixels(image, payee, Dark), 0);
    const QColor highlight = list_.palette().color(QPalette::Active, QPalette::Highlight);
    // The pixel just inside the cell's top-left corner is background. Finding the highlight there
    // shows the selected row is filled with it.
    EXPECT_EQ(image.pixelColor(balance.left() + 2, balance.top() + 1), highlight);

    // Passing -1 clears the selection, so the rows below are painted with their own colours.
    list_.SetSelection(-1, true);
    list_.EnsureVisible(salary);
    image = Picture();
    EXPECT_EQ(CountPixels(image, Cell(salary, 8), Reddish), 0);
    EXPECT_GT(CountPixels(image, Cell(salary, 8), Dark), 10);
    // Even rows take the account's colour, odd ones the window's.
    const int top = list_.GetTopIndex();
    const auto fill = [&](int row) {
        const QRect r = Cell(row, 1);
        return image.pixelColor(r.left(), r.top());
    };
    const QColor account = FromColorRef(f_.checking->GetColor());
    EXPECT_EQ(fill(top % 2 == 0 ? top : top + 1), account);
    EXPECT_EQ(fill(top % 2 == 0 ? top + 1 : top), list_.palette().color(QPalette::Base));
    test::SaveRender(list_, QStringLiteral("register"));
}

TEST_F(RegisterListTest, TheHeaderIsFlatWithTheSortArrow) {
    QHeaderView& header = *list_.header();
    const QImage image = header.grab().toImage();
    const int payee = list_.Model().SectionOfId(4);
    // A point 20 pixels left of the payee section's right end, clear of the divider and of where a
    // sort arrow would sit.
    const int x = header.sectionViewportPosition(payee) + header.sectionSize(payee) - 20;
    EXPECT_EQ(image.pixelColor(x, 3), QColor(249, 250, 250));
    const int bottom = header.height() - 1;
    // The three lowest rows of pixels step from dark at the bottom edge to lighter going up.
    EXPECT_EQ(image.pixelColor(x, bottom), QColor(189, 190, 206));
    EXPECT_EQ(image.pixelColor(x, bottom - 1), QColor(209, 210, 222));
    EXPECT_EQ(image.pixelColor(x, bottom - 2), QColor(230, 231, 239));
    // The last pixel column of the section is the divider between sections.
    const int right = header.sectionViewportPosition(payee) + header.sectionSize(payee) - 1;
    EXPECT_EQ(image.pixelColor(right, header.height() / 2), QColor(181, 182, 200));
    // The sort arrow sits in the last 16 pixels of the date column only.
    const auto arrow = [&](std::uint16_t id) {
        const int s = list_.Model().SectionOfId(id);
        const int end = header.sectionViewportPosition(s) + header.sectionSize(s);
        return CountPixels(image, QRect(end - 16, 3, 14, header.height() - 7),
                           [](const QColor& c) { return c != QColor(249, 250, 250); });
    };
    // Column id 2 is the date column, and the account's sort puts the arrow there; the payee
    // column has none.
    EXPECT_GT(arrow(2), 5);
    EXPECT_EQ(arrow(4), 0);
    EXPECT_TRUE(list_.GetHeaderCtrl() != nullptr);
    EXPECT_EQ(list_.GetHeaderCtrl()->GetSortColumn(), 2);

    // A section with an image shows it centred in place of a title.
    const int status = list_.Model().SectionOfId(0);
    list_.SetColumnImage(status, kStatusImageReconciled);
    const QImage withImage = header.grab().toImage();
    const QRect section(header.sectionViewportPosition(status), 0, header.sectionSize(status),
                        header.height());
    const QPoint centre = section.center();
    EXPECT_GT(CountPixels(withImage, QRect(centre.x() - 4, centre.y() - 4, 8, 8),
                          [](const QColor& c) { return c != QColor(249, 250, 250); }),
              10);
}

TEST_F(RegisterListTest, ColumnsFollowTheSetByIdWhateverTheirOrder) {
    // A stored set in another order, with a foreign id, a repeat and a
    // hidden column.
    const std::vector<ShowColumnEntry> stored = {{8, 85, 1, 0},  {4, kColumnWidthRest, 1, 0},
                                                 {21, 50, 1, 0}, {2, 70, 1, 0},
                                                 {4, 90, 1, 0},  {7, 100, 0, 0},
                                                 {0, 26, 1, 0}};
    const std::vector<PageColumn> inserted =
        list_.SetPageColumns(ListPage::kRegister, CShowColumns(stored), 0);
    ASSERT_EQ(list_.GetColumnCount(), 4);
    std::vector<std::uint16_t> ids;
    std::vector<QString> titles;
    for (int s = 0; s < list_.GetColumnCount(); ++s) {
        ids.push_back(list_.GetColumnId(s));
        titles.push_back(list_.Model().headerData(s, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{8, 4, 2, 0}));
    // Only the set orders the columns: the user cannot drag them.
    EXPECT_FALSE(list_.header()->sectionsMovable());
    EXPECT_EQ(titles, (std::vector<QString>{"Amount", "Payee", "Date", ""}));
    const int scrollBar = list_.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The width returned for the rest column leaves room for a vertical scroll bar. For example,
    // with a client width of 880 and a 16-pixel bar, it is 880 − 16 − 85 − 70 − 26 = 683.
    EXPECT_EQ(inserted[1].width, list_.GetClientWidth() - scrollBar - 85 - 70 - 26);
    // Shown, it also takes the room a scroll bar would need while none is
    // there: the columns reach the list's edge.
    EXPECT_EQ(list_.header()->sectionSize(1), list_.GetClientWidth() - 85 - 70 - 26);

    // Each cell is still drawn by its id: the amount, now first, is red on
    // a negative row, and the payee's x finds the payee.
    const int memo = RowOf(f_.memoId);
    list_.EnsureVisible(memo);
    const QImage image = Picture();
    // Section 0 now holds the amount, id 8, so a red amount must show in the first cell.
    const QRect first = list_.visualRect(list_.Model().index(memo, 0));
    EXPECT_GT(CountPixels(image, first, Reddish), 10);
    // GetColumnAtX answers with a column id. A point 5 pixels past the first cell lies in the
    // payee column.
    EXPECT_EQ(list_.GetColumnAtX(first.right() + 5), 4);

    // Nothing visible left: the page's own set.
    list_.SetPageColumns(ListPage::kRegister,
                         CShowColumns(std::vector<ShowColumnEntry>{{22, 9, 1, 0}}), 0);
    EXPECT_EQ(list_.GetColumnCount(), 10);
}

TEST_F(RegisterListTest, AStatusClickTogglesTheTransactionUnderItAlsoWhenScrolledSideways) {
    // Narrow enough that the columns overflow and the list can scroll more than 100 pixels
    // sideways.
    list_.resize(420, 300);
    QApplication::processEvents();
    ASSERT_GT(list_.horizontalScrollBar()->maximum(), 100);
    const int row = 1;
    CTransaction* t = list_.GetTransactionAt(row);

    // Without a view to ask, a status click is a plain click.
    list_.SetOwnerView(nullptr);
    Click(row + 1, 5);
    EXPECT_EQ(list_.GetFirstSelectedItem(), row + 1);
    list_.SetOwnerView(&view_);

    // Not scrolled: x = 5 is the status cell.
    Click(row, 5);
    ASSERT_EQ(view_.toggles.size(), 1u);
    EXPECT_EQ(view_.toggles[0], std::make_pair(CTransactionListCtrl::kModeRegister, t));
    EXPECT_EQ(list_.GetFirstSelectedItem(), row);
    EXPECT_EQ(list_.selectionModel()->selectedRows().size(), 1);

    // Scrolled by 100 pixels the same x lies in the date column: a plain
    // click that selects, and no status change.
    list_.horizontalScrollBar()->setValue(100);
    Click(row + 2, 5);
    EXPECT_EQ(view_.toggles.size(), 1u);
    EXPECT_EQ(list_.GetFirstSelectedItem(), row + 2);

    // A refused toggle (a reconciled row) is a plain click.
    list_.horizontalScrollBar()->setValue(0);
    // The view refuses the toggle. The call is still made, bringing the count to 2, and the row is
    // then selected as by a plain click.
    view_.answer = false;
    Click(row + 4, 5);
    EXPECT_EQ(view_.toggles.size(), 2u);
    EXPECT_EQ(list_.GetFirstSelectedItem(), row + 4);

    // Reconciling: the same click flips the mark, as mode 3.
    view_.answer = true;
    list_.SetMode(CTransactionListCtrl::kModeReconcile);
    list_.ResetItemCount();
    Click(0, 5);
    ASSERT_EQ(view_.toggles.size(), 3u);
    EXPECT_EQ(view_.toggles[2].first, CTransactionListCtrl::kModeReconcile);
    EXPECT_EQ(view_.toggles[2].second, list_.GetTransactionAt(0));
}

TEST_F(RegisterListTest, AStatusClickBelowTheRowsDoesNothing) {
    // The visa account has so few rows that they end more than 40 pixels above the viewport's
    // bottom. A click 10 pixels from the bottom therefore hits no row: nothing is toggled, and the
    // selection stays at -1.
    ShowRegister(*f_.visa, 0);
    ASSERT_LT(list_.GetItemCount() * list_.GetRowHeightPixels(), list_.viewport()->height() - 40);
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {},
                      QPoint(5, list_.viewport()->height() - 10));
    EXPECT_TRUE(view_.toggles.empty());
    EXPECT_EQ(list_.GetFirstSelectedItem(), -1);
}

TEST_F(RegisterListTest, TheReportDetailListNeverTogglesAStatus) {
    const auto report = ComputedReport(false);
    const CReportItem* row = nullptr;
    // The loop does not stop at the first match, so the last item with the groceries id is the one
    // used.
    for (std::size_t i = 0; i < report->GetItemCount(); ++i) {
        if (report->GetItem(i)->GetId() == test::kGroceriesId)
            row = report->GetItem(i);
    }
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->GetTransactions().empty());
    CReportDetailCtrl detail(f_.data.get());
    detail.Create(QRect(0, 0, 500, 200), nullptr, 1065);
    detail.SetOwnerView(&view_);
    // The status column, id 0, is placed in section 0. This puts the clicks at the centre of row
    // 0, section 0 on a status cell.
    detail.InsertColumnWithId(0, 0, QString(), 25);
    detail.InsertColumnWithId(1, 2, QStringLiteral("Date"), 75);
    detail.InsertColumnWithId(2, 8, QStringLiteral("Amount"), 85);
    detail.SetDetail(report.get(), &row->GetTransactions(),
                     {kReportByCategory, false, row->GetId()});
    detail.ResetItemCount();
    detail.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&detail));
    ASSERT_GT(detail.GetItemCount(), 0);
    const QRect first = detail.visualRect(detail.Model().index(0, 0));
    // A left click, a right click and a context-menu event on that cell must reach neither
    // ToggleTransactionStatus nor ShowRegisterPopupMenu.
    QTest::mouseClick(detail.viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseClick(detail.viewport(), Qt::RightButton, {}, first.center());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, first.center(),
                           detail.viewport()->mapToGlobal(first.center()));
    QApplication::sendEvent(detail.viewport(), &menu);
    EXPECT_TRUE(view_.toggles.empty());
    EXPECT_TRUE(view_.menus.empty());
    EXPECT_EQ(detail.GetItemObject(detail.GetItemCount()), nullptr);
}

TEST_F(RegisterListTest, ADoubleClickIsOneActionAndThePopUpGoesToTheView) {
    QSignalSpy parentSees(&list_, &QAbstractItemView::doubleClicked);
    const QRect payee = Cell(2, 4);
    // A single click comes first, then the double-click on the payee cell. The list's
    // doubleClicked signal is seen once.
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, payee.center());
    QTest::mouseDClick(list_.viewport(), Qt::LeftButton, {}, payee.center());
    EXPECT_EQ(parentSees.count(), 1);
    view_.answer = false;
    // A double-click on the status cell, with the toggle refused, does not emit doubleClicked; the
    // count stays at 1.
    QTest::mouseDClick(list_.viewport(), Qt::LeftButton, {}, Cell(2, 0).center());
    EXPECT_EQ(parentSees.count(), 1);

    QContextMenuEvent menu(QContextMenuEvent::Mouse, payee.center(),
                           list_.viewport()->mapToGlobal(payee.center()));
    QApplication::sendEvent(list_.viewport(), &menu);
    ASSERT_EQ(view_.menus.size(), 1u);
    // The view is given the menu's position in global screen coordinates, not viewport ones.
    EXPECT_EQ(view_.menus[0], list_.viewport()->mapToGlobal(payee.center()));

    // On the budgets page a double-click on a name or budget edits the budget.
    const auto report = ComputedReport(true);
    ShowReport(*report, CTransactionListCtrl::kModeBudget, ListPage::kBudgets, 0xD3F5FE);
    ASSERT_GT(list_.GetItemCount(), 1);
    // On the budgets page, a double-click on column 21 or 22 calls OnSetBudgetAmount once each. It
    // does not emit doubleClicked.
    for (const std::uint16_t id : {21, 22}) {
        const QRect cell = Cell(1, id);
        QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list_.viewport(), Qt::LeftButton, {}, cell.center());
    }
    EXPECT_EQ(view_.budgetEdits, 2);
    EXPECT_EQ(parentSees.count(), 1);
    // A double-click on column 23 does not edit the budget and is passed on through doubleClicked,
    // bringing the count to 2.
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, Cell(1, 23).center());
    QTest::mouseDClick(list_.viewport(), Qt::LeftButton, {}, Cell(1, 23).center());
    EXPECT_EQ(view_.budgetEdits, 2);
    EXPECT_EQ(parentSees.count(), 2);
}

TEST_F(RegisterListTest, AStaleReportCountDrawsNothingPastTheRows) {
    const auto report = ComputedReport(false);
    ShowReport(*report, CTransactionListCtrl::kModeReport, ListPage::kReports, 0xD3F5FE);
    const int rows = list_.GetItemCount();
    ASSERT_EQ(rows, static_cast<int>(report->GetItemCount()));
    EXPECT_EQ(list_.GetReportRowAt(0), report->GetItem(0));
    // A recompute that found fewer rows, before the count was reset.
    list_.SetItemCount(rows + 5);
    EXPECT_EQ(list_.GetItemObject(rows + 2), nullptr);
    const QImage image = Picture();
    const QRect past = Cell(rows + 2, 23);
    EXPECT_EQ(CountPixels(image, past, Dark), 0);
    // In report mode, rows hold report items, not transactions, so no transaction is found.
    EXPECT_EQ(list_.GetTransactionAt(0), nullptr);
}

TEST_F(RegisterListTest, ColumnWidthsFitTheirTexts) {
    const QFontMetrics metrics(test::ListTestFont());
    // The column with id 3 is sized to six X's in the list's font, plus 8 pixels.
    EXPECT_EQ(list_.CalcColumnWidth(3), metrics.horizontalAdvance(QStringLiteral("XXXXXX")) + 8);
    // Columns 0 and 1 come out at the 24-pixel minimum.
    EXPECT_EQ(list_.CalcColumnWidth(0), 24);
    EXPECT_EQ(list_.CalcColumnWidth(1), 24);
    int widest = 0;
    // The payee width is the widest payee name, converted from Windows-1252 to UTF-8, plus 8. For
    // example, a widest name of 120 pixels gives 128.
    for (int n = 0; n < list_.GetItemCount(); ++n)
        widest = std::max(widest,
                          metrics.horizontalAdvance(QString::fromStdString(
                              platform::Cp1252ToUtf8(list_.GetTransactionAt(n)->GetPayeeName()))));
    EXPECT_EQ(list_.CalcColumnWidth(4), widest + 8);
    // A column of empty texts still keeps the 24-pixel minimum.
    ShowRegister(*f_.visa, 0);
    EXPECT_EQ(list_.CalcColumnWidth(6), 24);

    // The divider's double-click fits the column.
    ShowRegister(*f_.checking, 0);
    const int type = list_.Model().SectionOfId(3);
    // The header's signal is emitted directly, as a double-click on a divider would do. The
    // section is then expected to take the width CalcColumnWidth gives.
    emit list_.header()->sectionHandleDoubleClicked(type);
    EXPECT_EQ(list_.header()->sectionSize(type), list_.CalcColumnWidth(3));
}

TEST_F(RegisterListTest, TypingSelectsNothingInTheRegister) {
    // In the register, typed letters do not search for or select a row.
    QTest::keyClicks(&list_, QStringLiteral("ci"));
    EXPECT_EQ(list_.GetFirstSelectedItem(), -1);
}

// Pictures of the four pages for a person to look at.
TEST_F(RegisterListTest, PicturesOfThePages) {
    // The view is scrolled to row 30 and row 33 is selected, so the saved picture shows a
    // highlighted row away from the top.
    list_.SetTopIndex(30);
    list_.SetSelection(33, true);
    test::SaveRender(list_, QStringLiteral("register-page"));

    list_.SetMode(CTransactionListCtrl::kModeReconcile);
    list_.SetPageColumns(ListPage::kReconcile, CShowColumns(kReconcileColumns), 0);
    // The reconcile page gets its own even-row colour, passed through FromColorRef like the
    // account colours.
    list_.SetEvenRowColor(FromColorRef(0xEEFFEC));
    list_.ResetItemCount();
    list_.SetSelection(-1, true);
    test::SaveRender(list_, QStringLiteral("reconcile-page"));

    const auto report = ComputedReport(false);
    ShowReport(*report, CTransactionListCtrl::kModeReport, ListPage::kReports, 0xD3F5FE);
    test::SaveRender(list_, QStringLiteral("reports-page"));

    // A budget report on the budgets page, saved last. The check below that the page has rows is
    // the only assertion in this test.
    const auto budget = ComputedReport(true);
    ShowReport(*budget, CTransactionListCtrl::kModeBudget, ListPage::kBudgets, 0xD3F5FE);
    test::SaveRender(list_, QStringLiteral("budgets-page"));
    EXPECT_GT(list_.GetItemCount(), 0);
}

}  // namespace
}  // namespace tallowmere::ui
