/*
 * Computes the pixel rectangles of the main view's children from measured metrics and the page
 * number, without touching any widget. The tab band sits on top, the left column (pane header over
 * pane) and the list share the middle, and the bottom band holds the page's buttons. Each page
 * then adds its own parts: the filter combo and balance read-outs on Register, stacked definition
 * controls on Reports and Budgets, and statement lines, instructions and Done on Reconcile. Widths
 * are floored at 0, so a tiny window yields empty rectangles rather than negative ones.
 * FindControlRect reads a finished layout by control id.
 */
#include "ui/logic/view_layout.h"

#include <algorithm>

#include "ui/logic/view_pages.h"

namespace tallowmere::ui {
namespace {

// A label of 0 means no label is drawn, as for the ShowEmpty check box.
struct Definition {
    int id;
    int label;
};

constexpr Definition kReportDefinitions[] = {
    {view_id::kReportAccount, 520}, {view_id::kGroupBy, 521}, {view_id::kPeriod, 522},
    {view_id::kStartDate, 523},     {view_id::kEndDate, 524}, {view_id::kDisplay, 357},
    {view_id::kAmountType, 360},    {view_id::kShowEmpty, 0},
};
constexpr Definition kBudgetDefinitions[] = {
    {view_id::kGroupBy, 521},
    {view_id::kPeriod, 522},
    {view_id::kShowEmpty, 0},
};
// Each string id serves as both the line's control id and its label.
constexpr int kReconcileLines[] = {235, 236, 237, 238};
// The instructions take this many lines of text, wrapped in their box.
constexpr int kInstructionLines = 5;

template <typename Range>
int PlaceDefinitions(const ViewMetrics& m, const ViewRect& column, const Range& definitions,
                     std::vector<ViewControlRect>& out) {
    // With default metrics and a pane at x 8, controls start at 8+80+5=93 and are 8+250-93=165
    // wide.
    const int controlX = column.x + m.labelWidth + kViewLabelGap;
    const int controlWidth = std::max(0, column.Right() - controlX);
    // Rows step by 22+10=32 pixels. The returned bottom is not used by this file's callers.
    int y = column.y + kViewDefinitionGap;
    for (const Definition& d : definitions) {
        out.push_back({d.id, ViewRect{controlX, y, controlWidth, m.controlHeight}, d.label});
        y += m.controlHeight + kViewDefinitionGap;
    }
    return y;
}

}  // namespace

ViewLayout LayoutView(const ViewMetrics& m, int page) {
    ViewLayout l;
    const int innerWidth = std::max(0, m.width - 2 * kViewMargin);
    l.tabs = ViewRect{kViewMargin, kViewTabTop, innerWidth, m.tabBandHeight};
    const int top = l.tabs.Bottom();
    // The band never starts above the tabs' bottom. With a height of 300: top=5+24=29,
    // bandTop=262.
    const int bandTop = std::max(top, m.height - kViewBottomBand);
    l.bottomBand = ViewRect{0, bandTop, m.width, m.height - bandTop};

    const int paneWidth = std::min(m.paneWidth, innerWidth);
    l.paneHeader = ViewRect{kViewMargin, top, paneWidth, m.headerHeight};
    const int paneTop = std::min(l.paneHeader.Bottom(), bandTop);
    l.pane = ViewRect{kViewMargin, paneTop, paneWidth, bandTop - paneTop};
    const int listX = kViewMargin + paneWidth + kViewColumnGap;
    // With the default pane the list starts at 8+250+5=263 and reaches width-8.
    l.list = ViewRect{listX, top, std::max(0, m.width - kViewMargin - listX), bandTop - top};

    const int buttonY = bandTop + kViewButtonTop;
    int x = listX;
    for (const ViewButton& b : PageButtons(page)) {
        l.buttons.push_back({b.id, ViewRect{x, buttonY, kViewButtonWidth, kViewButtonHeight}, 0});
        x += kViewButtonWidth + kViewButtonGap;
    }
    // Centers a control line in the button row. With 20 and 22, (20-22)/2 is -1, so the line
    // starts one pixel above the buttons.
    const int lineY = buttonY + (kViewButtonHeight - m.controlHeight) / 2;

    switch (page) {
        case 0: {
            const int readoutX = x + kViewDefinitionGap;
            // In a narrow window the combo gives up width before the
            // account's read-out is squeezed.
            const int shared = m.width - kViewMargin - kViewDefinitionGap - readoutX;
            // With readoutX at 372 and a width of 800, shared is 410 and 410-170=240 clamps to
            // 170. With a width of 600, shared is 210, and 40 clamps up to 130.
            const int comboWidth = std::clamp(shared - kViewReadoutWidth, kViewFilterComboMinWidth,
                                              kViewFilterComboWidth);
            // The combo never starts left of the last button's end; the read-out then shrinks,
            // possibly to 0.
            const int comboX = std::max(x, m.width - kViewMargin - comboWidth);
            l.filterCombo = ViewRect{comboX, lineY, std::max(0, m.width - kViewMargin - comboX),
                                     m.controlHeight};
            l.netWorthReadout = ViewRect{kViewMargin, buttonY, paneWidth, kViewButtonHeight};
            l.accountReadout =
                ViewRect{readoutX, buttonY, std::max(0, comboX - kViewDefinitionGap - readoutX),
                         kViewButtonHeight};
            break;
        }
        case 1:
            PlaceDefinitions(m, l.pane, kReportDefinitions, l.definitions);
            break;
        case 2:
            PlaceDefinitions(m, l.pane, kBudgetDefinitions, l.definitions);
            break;
        case 3: {
            // Lines step by 14+5=19 pixels, a half gap apart.
            int y = l.pane.y + kViewDefinitionGap;
            for (const int label : kReconcileLines) {
                l.reconcileLines.push_back(
                    {label, ViewRect{l.pane.x + 4, y, std::max(0, paneWidth - 8), m.textHeight},
                     label});
                y += m.textHeight + kViewDefinitionGap / 2;
            }
            y += kViewDefinitionGap;
            // The instructions' box is 5*14+12=82 pixels high with the default text height.
            l.instructions = ViewRect{l.pane.x + 4, y, std::max(0, paneWidth - 8),
                                      kInstructionLines * m.textHeight + 12};
            // Done is centered in the pane: (250-80)/2=85 pixels in.
            l.done = ViewRect{l.pane.x + (paneWidth - kViewDoneWidth) / 2,
                              l.instructions.Bottom() + kViewDefinitionGap, kViewDoneWidth,
                              m.controlHeight + 2};
            break;
        }
        default:
            break;
    }
    return l;
}

std::optional<ViewRect> FindControlRect(const ViewLayout& layout, int id) {
    // The placed buttons and definitions are searched first, so their ids win over the fixed
    // rectangles below.
    for (const auto* group : {&layout.buttons, &layout.definitions}) {
        for (const ViewControlRect& c : *group) {
            if (c.id == id)
                return c.rect;
        }
    }
    switch (id) {
        case view_id::kTabs:
            return layout.tabs;
        case view_id::kPaneHeader:
            return layout.paneHeader;
        case view_id::kAccountsPane:
            return layout.pane;
        case view_id::kRegisterList:
            return layout.list;
        case view_id::kFilterCombo:
            return layout.filterCombo;
        case view_id::kDone:
            return layout.done;
        default:
            return std::nullopt;
    }
}

}  // namespace tallowmere::ui
