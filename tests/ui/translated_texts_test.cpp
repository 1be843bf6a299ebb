// Texts of a translation file, read as the program reads
// "Tallowmere_Language.txt", shown as written: the string table is UTF-8,
// and a text taken from it is not converted from Windows-1252 again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <fstream>
#include <string>

#include "model/string_table.h"
#include "ui/dialog_driving.h"
#include "ui/logic/transaction_dialog_logic.h"
#include "ui/logic/view_pages.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

// String table id whose text begins the filter combo's first item, as the test below checks.
constexpr int kStringAll = 280;

class TranslatedTextsTest : public test::ViewTest {
  protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        // Keeps the current texts so TearDown can load them back as an override, leaving later
        // tests with the texts they had before.
        original_ = {{kStringAll, LoadString(kStringAll)}, {kStringOk, LoadString(kStringOk)}};
        // The literal is split after the escape because a hex escape would otherwise run on into
        // the hex digit 'b' of "bernehmen".
        Translate({{kStringAll, "Eintr\xC3\xA4ge"},
                   {kStringOk,
                    "\xC3\x9C"
                    "bernehmen"}});
    }
    void TearDown() override {
        Translate(original_);
        test::ViewTest::TearDown();
    }
    static void Translate(const std::vector<std::pair<int, std::string>>& texts) {
        const std::string path = test::MakeTempDir("language") + "/Tallowmere_Language.txt";
        // Binary mode keeps the UTF-8 bytes unchanged; each line is id, tab, text.
        std::ofstream out(path, std::ios::binary);
        for (const auto& [id, text] : texts)
            out << id << '\t' << text << '\n';
        out.close();
        // A failing load stops only this helper, not the calling test body.
        ASSERT_EQ(0, LoadStringTableOverride(path));
    }

    std::vector<std::pair<int, std::string>> original_;
};

TEST_F(TranslatedTextsTest, TheFilterComboAndTheTransactionDialogShowTheTranslation) {
    CTallowmereView& view = MakeView();
    auto* filter = test::Find<QComboBox>(view, view_id::kFilterCombo);
    ASSERT_NE(nullptr, filter);
    EXPECT_TRUE(filter->itemText(0).startsWith(QStringLiteral("Eintr\u00E4ge (")))
        << filter->itemText(0).toStdString();

    QString ok;
    // Reads the label of the button with id 1, then returns 2 so the dialog closes without adding
    // an entry.
    services_.dialogScripts.push_back([&ok](QDialog& d) {
        ok = test::Find<QPushButton>(d, 1)->text();
        return 2;
    });
    // 32789 is New transaction, whose dialog the script above answers.
    view.RunCommand(32789);
    EXPECT_EQ(QStringLiteral("\u00DCbernehmen"), ok);
}

}  // namespace
}  // namespace tallowmere::ui
