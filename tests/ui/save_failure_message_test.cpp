// A save that fails because the disk is full, from the view's commands with
// the program's error sink: the window shows one message, and it names the
// cause.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <functional>

#include "model/error_sink.h"
#include "platform/atomic_file.h"
#include "ui/ui_error_sink.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

// "Error saving file - insufficient disk space."
constexpr int kDiskFull = 184;

// Installs a UiErrorSink for each test, so save errors go through it. TearDown clears any write
// fault before removing the sink, so a fault left by a failed case can't reach the next test.
class SaveFailureMessageTest : public test::ViewTest {
  protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        SetErrorSink(&sink_);
    }
    void TearDown() override {
        platform::SetWriteFault(nullptr);
        SetErrorSink(nullptr);
        test::ViewTest::TearDown();
    }

    // Makes each later write fail, setting err to ENOSPC and returning false whatever the size,
    // until SetWriteFault(nullptr) is called.
    static void DiskFull() {
        platform::SetWriteFault([](std::size_t, int& err) {
            err = ENOSPC;
            return false;
        });
    }

    UiErrorSink sink_;
};

// Three commands that save along the way. Each arms the fault just before the step that saves, so
// the setup steps before it still write normally.
TEST_F(SaveFailureMessageTest, AFullDiskIsToldOnceByItsCause) {
    const struct {
        const char* name;
        std::function<void(CTallowmereView&, test::ScriptedServices&)> edit;
    } cases[] = {
        {"Mark as cleared on the selected rows",
         [](CTallowmereView& view, test::ScriptedServices& services) {
             view.RunCommand(32828);
             services.popupChoices.push_back(QStringLiteral("cmd_32815"));
             DiskFull();
             view.ShowRegisterPopupMenu(QPoint(10, 10));
         }},
        {"a new transaction",
         [](CTallowmereView& view, test::ScriptedServices& services) {
             services.dialogScripts.push_back([](QDialog& dialog) {
                 dialog.findChild<QLineEdit*>(QStringLiteral("id_1006"))
                     ->setText(QStringLiteral("12.34"));
                 DiskFull();
                 dialog.findChild<QPushButton*>(QStringLiteral("id_1"))->click();
                 return dialog.result();
             });
             view.RunCommand(32789);
         }},
        {"Set Password, which saves every account",
         [](CTallowmereView& view, test::ScriptedServices& services) {
             services.dialogScripts.push_back([](QDialog& dialog) {
                 for (const char* field : {"id_1042", "id_1043"})
                     dialog.findChild<QLineEdit*>(field)->setText(QStringLiteral("pw"));
                 DiskFull();
                 dialog.accept();
                 return dialog.result();
             });
             view.RunCommand(32782);
         }},
    };
    CTallowmereView& view = MakeView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one view and run in order. Messages are cleared per case so each is
        // counted alone.
        services_.messages.clear();
        c.edit(view, services_);
        // The fault is cleared before events are processed, so only the save made under the fault
        // can fail.
        platform::SetWriteFault(nullptr);
        QApplication::processEvents();
        ASSERT_EQ(1u, services_.messages.size()) << services_.messages.back().text;
        EXPECT_EQ(kDiskFull, services_.messages[0].stringId) << services_.messages[0].text;
    }
}

}  // namespace
}  // namespace tallowmere::ui
