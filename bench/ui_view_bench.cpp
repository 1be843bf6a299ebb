// The main view over a user of 100,000 transactions (offscreen): making the
// view (the load, the due scheduled items and the first paint), and choosing
// the big account in the pane from a small one whose top row did not change
// (so nothing is saved) and painting it; and the Reports page's recompute
// over every account and every date. Each figure is printed beside its goal.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_host.h"
#include "data_set_generator.h"
#include "exchange/desktop_load_options.h"
#include "model/accounts.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "model/report.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "ui/logic/report_page_choices.h"
#include "ui/logic/tallowmere_app.h"
#include "ui/register_list_ctrl.h"
#include "ui/tallowmere_view.h"

namespace tallowmere {
namespace {

constexpr int kBigAccountRows = 100000;
constexpr char kUserKeyPrefix[] = "Software\\Brackwater\\Tallowmere Desktop\\Bench - ";

struct Fixture {
    Fixture() {
        folder = bench::MakeBenchFolder("ui-view");
        if (folder.empty()) {
            std::printf("no bench folder\n");
            return;
        }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        platform::SetRegistryStorePath("");
        CreatePrefsKeys();
        bench::DataSetOptions options;
        options.accounts = 2;
        options.firstAccountPercent = 95;
        options.transactions = kBigAccountRows * 100 / 95 + 1;
        options.transferPercent = 0;
        options.splitTransferPercent = 0;
        options.scheduled = 0;
        data = folder + "/data";
        result = bench::GenerateDataSet(data, options);
        if (result != 0) {
            std::printf("data set failed: %d\n", result);
            return;
        }
        // Every file the desktop's load makes is there before the timing.
        std::unique_ptr<CAccounts> set;
        result = CAccounts::LoadInto(set, data, DesktopLoadOptions(HeaderCipher::None()));
        if (result != 0)
            return;
        PlatformUserRecord record;
        record.name[0] = 'B';
        record.folder[0] = 'b';
        user = std::make_unique<CUserItem>(record);
        user->SetKeyPath(kUserKeyPrefix);
        platform::RegStoreCreateKey(user->GetKeyPath());
        RegWriteString(RegRoot::kCurrentUser, user->GetKeyPath(), kUserDirectoryValue, data);
        SetPrefCurrentUser(user->GetFolderName());
        CreateUserPrefsKey();
        app.SetCurrentUser(user.get());
        std::printf("%s\n", bench::HostLine(data).c_str());
        std::fflush(stdout);
    }
    ~Fixture() {
        view.reset();
        app.SetCurrentUser(nullptr);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    void MakeView() {
        view = std::make_unique<ui::CTallowmereView>(app);
        view->resize(1000, 700);
        view->show();
        QApplication::processEvents();
        view->repaint();
    }

    std::string folder;
    std::string data;
    int result = -1;
    std::unique_ptr<CUserItem> user;
    ui::CTallowmereApp app;
    std::unique_ptr<ui::CTallowmereView> view;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_MakeTheViewAndPaint(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (f.result != 0) {
        state.SkipWithError("no data set");
        return;
    }
    for (auto _ : state) {
        f.MakeView();
        state.PauseTiming();
        f.view.reset();
        state.ResumeTiming();
    }
    state.SetLabel("goal: the core's load of this folder plus 300 ms");
}
BENCHMARK(BM_MakeTheViewAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The pane's choice of the big account: the small one's top row is stored
// (unchanged, so not saved), the big one shown and painted.
void BM_ChooseTheBigAccountAndPaint(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (f.result != 0) {
        state.SkipWithError("no data set");
        return;
    }
    f.MakeView();
    CAccounts& set = f.view->Data();
    CAccount* big = set.GetAccountAt(0);
    CAccount* small = set.GetAccountAt(1);
    if (small->Transactions().size() > big->Transactions().size())
        std::swap(big, small);
    for (auto _ : state) {
        state.PauseTiming();
        f.view->ShowAccount(small);
        f.view->repaint();
        state.ResumeTiming();
        f.view->SaveTopRow(small);
        f.view->ShowAccount(big);
        f.view->RefreshFilterCombo(f.view->Filter());
        f.view->RegisterList()->viewport()->repaint();
    }
    char label[120];
    std::snprintf(label, sizeof label, "%d rows; goal at most 100 ms",
                  f.view->RegisterList()->GetItemCount());
    state.SetLabel(label);
    f.view.reset();
}
BENCHMARK(BM_ChooseTheBigAccountAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Reports page over every account and every date (a custom range from
// the first second to the last), grouped by payee, category or class: the
// stored choices are set before the page is entered, since entering reads
// them. Each recompute stores the choices, computes, and asks for a repaint
// that is let happen outside the timing.
void BM_RecomputeTheReportOfAllAccounts(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (f.result != 0) {
        state.SkipWithError("no data set");
        return;
    }
    const auto groupBy = static_cast<std::uint32_t>(state.range(0));
    SetPrefLastReportAccount(RecordId{});
    SetPrefLastReportBy(groupBy);
    SetPrefLastReportPeriod(kReportCustomRange);
    SetPrefLastStartDate(0);
    SetPrefLastEndDate(kPalmTimeMax);
    SetPrefLastReportType(ui::kReportTextual);
    SetPrefLastAmountType(ui::kReportTextual, kReportAllAmounts);
    SetPrefShowEmptyItems(false);
    f.MakeView();
    // Entering the page computes once, untimed.
    if (!f.view->SelectPage(1)) {
        state.SkipWithError("the Reports page did not open");
        f.view.reset();
        return;
    }
    const CReport& report = f.view->Report();
    if (!report.GetAccountId().IsNull() || report.GetGroupBy() != groupBy ||
        report.GetStart() != 0 || report.GetEnd() != kPalmTimeMax) {
        state.SkipWithError("the page did not take the stored choices");
        f.view.reset();
        return;
    }
    QApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f.view->RecomputeReport();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    std::size_t scanned = 0;
    for (std::size_t i = 0; i < f.view->Data().GetAccountCount(); ++i)
        scanned += f.view->Data().GetAccountAt(i)->Transactions().size();
    state.counters["rows"] = static_cast<double>(report.GetItemCount());
    state.counters["transactions"] = static_cast<double>(scanned);
    state.counters["median_ms"] = median;
    char label[120];
    std::snprintf(label, sizeof label,
                  "by %s, all accounts, all dates; median %.1f ms; goal at most 200 ms",
                  groupBy == kReportByPayee      ? "payee"
                  : groupBy == kReportByCategory ? "category"
                                                 : "class",
                  median);
    state.SetLabel(label);
    f.view.reset();
}
BENCHMARK(BM_RecomputeTheReportOfAllAccounts)
    ->ArgName("by")
    ->Arg(kReportByPayee)
    ->Arg(kReportByCategory)
    ->Arg(kReportByClass)
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallowmere

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_COLLATE, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
