// Return in a dialog's list with no row selected reaches the dialog's
// default button, as in any other field of the dialog: OK in Report Detail,
// Match in Match Transaction (which then asks for a row). Each dialog is
// opened the way the user opens it.
#include <gtest/gtest.h>

#include <QTabBar>

#include "model/preferences.h"
#include "ui/dialog_driving.h"
#include "ui/logic/view_pages.h"
#include "ui/match_transaction_dlg.h"
#include "ui/register_list_ctrl.h"
#include "ui/report_detail_ctrl.h"
#include "ui/report_details_dlg.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Activate;
using test::Click;
using test::Find;
using test::FocusOn;

constexpr int kStringSelectToMatch = 164;

// The list has the focus and no row is selected when Return is pressed.
void PressReturnWithNothingSelected(COwnerListCtrl& list) {
    list.SetSelection(-1, true);
    FocusOn(&list);
    ASSERT_EQ(-1, list.GetFirstSelectedItem());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

class ListReturnKeyTest : public test::ViewTest {};

TEST_F(ListReturnKeyTest, ReturnInReportDetailPressesOk) {
    SetPrefLastReportAccount(RecordId{});
    SetPrefLastReportPeriod(8);
    SetPrefLastStartDate(test::FixtureDay(2024, 1, 1));
    SetPrefLastEndDate(test::FixtureDay(2024, 12, 31));
    SetPrefLastReportBy(1);  // categories
    CTallowmereView& view = MakeView();
    QTabBar* tabs = view.Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(1, view.Page());
    const CReport& report = view.Report();
    int dining = -1;
    for (std::size_t i = 0; i < report.GetItemCount(); ++i) {
        if (report.GetItem(i)->GetLabel() == "Dining")
            dining = static_cast<int>(i);
    }
    ASSERT_GE(dining, 0);
    view.RegisterList()->SetSelection(dining, true);

    bool stillOpen = true;
    services_.dialogScripts.push_back([&stillOpen](QDialog& d) {
        EXPECT_EQ("id_144", d.objectName());
        EXPECT_TRUE(Activate(d));
        auto& details = static_cast<CReportDetailsDlg&>(d);
        EXPECT_GT(details.List().GetItemCount(), 0);
        PressReturnWithNothingSelected(details.List());
        stillOpen = d.isVisible();
        const int result = d.result();
        if (stillOpen)
            d.reject();
        return result;
    });
    Click(Find<QWidget>(view, view_id::kDetails));
    EXPECT_EQ(std::vector<QString>{"id_144"}, services_.dialogs);
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(ListReturnKeyTest, ReturnInMatchTransactionPressesMatch) {
    CTallowmereView& view = MakeView();
    CRegisterListCtrl& list = *view.RegisterList();
    const int row = list.FindTransactionRow(fixture_.downloadedId);
    ASSERT_GE(row, 0);
    list.SetSelection(row, true);
    // Edit of a downloaded entry reviews it; Change Match... opens the match.
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ("id_160", d.objectName());
        Click(Find<QPushButton>(d, 1117));
        return 2;
    });
    bool stillOpen = false;
    services_.dialogScripts.push_back([this, &stillOpen](QDialog& d) {
        EXPECT_EQ("id_1596", d.objectName());
        EXPECT_TRUE(Activate(d));
        auto& match = static_cast<CMatchTransactionDlg&>(d);
        EXPECT_GT(match.List().GetItemCount(), 0);
        PressReturnWithNothingSelected(match.List());
        // Match asked for a row and left the dialog open.
        stillOpen = d.isVisible() && d.result() == 0;
        EXPECT_EQ(1u, services_.messages.size());
        return 2;
    });
    view.RunCommand(32771);
    EXPECT_EQ((std::vector<QString>{"id_160", "id_1596"}), services_.dialogs);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(kStringSelectToMatch, services_.messages[0].stringId);
}

}  // namespace
}  // namespace tallowmere::ui
