/*
 * Checks that CellStore reads like a plain grid of texts although it keeps word tables as layers,
 * that is, as rules covering many cells, next to the cells written one by one. The first tests fix
 * single rules with small tables: what survives a smaller count, and which of edit, digit layer
 * and marker wins. The long random test then applies the same edits and runs to a store and to a
 * map holding every cell, and compares each way of reading the store with the map.
 */
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <random>

#include "core/cellstore.h"

namespace {

TEST(CellStore, SparseCellsSurviveShrinkingCounts)
{
    core::CellStore store;
    EXPECT_EQ(store.Cell(0, 0), "");
    EXPECT_EQ(store.Cell(1000, 1 << 29), "") << "a cell never written reads empty";

    store.SetColCount(9);
    store.SetRowCount(1);
    store.SetCell(12, 300, "far out");  // outside the counts
    store.SetCell(3, 0, "x");
    store.SetColCount(2);
    store.SetRowCount(0);
    EXPECT_EQ(store.Cell(3, 0), "x");
    EXPECT_EQ(store.Cell(12, 300), "far out");
    // Emptying the cell removes its entry, so only the one at column 12, row 300 is still counted.
    store.SetCell(3, 0, "");
    EXPECT_EQ(store.Cell(3, 0), "");
    EXPECT_EQ(store.ExplicitCellCount(), 1u) << "an emptied cell over nothing is not kept";
}

TEST(CellStore, ColumnWidthsPersistWithDefault20)
{
    core::CellStore store;
    EXPECT_EQ(store.ColWidth(0), 20);
    store.SetColWidth(8, 50);
    store.SetColCount(3);
    store.SetColCount(12);
    EXPECT_EQ(store.ColWidth(8), 50);
    EXPECT_EQ(store.ColWidth(9), 20);
    store.SetDefaultColWidth(24);
    EXPECT_EQ(store.ColWidth(8), 24) << "a new default width replaces the widths set before";
}

TEST(CellStore, WordLayersReadAsWrittenCells)
{
    core::CellStore store;
    store.SetCell(0, 1, "user");
    store.SetCell(3, 7, "kept");
    // A 3-digit table from column 0 covers columns 0 to 2 and rows 0 to 7. It hides the earlier
    // edit in row 1, while the cell in column 3 lies outside it.
    store.SetWordDigits(3, 0);
    store.SetWordMarker(3, 2, "2 z 3");
    EXPECT_EQ(store.Cell(0, 1), "0") << "the table overwrote the earlier edit";
    // Row 5 is 101: column 2 holds the lowest digit, 1, column 1 holds 0, and its two ones earn
    // the marker.
    EXPECT_EQ(store.Cell(2, 5), "1");
    EXPECT_EQ(store.Cell(1, 5), "0");
    EXPECT_EQ(store.Cell(3, 5), "2 z 3");
    EXPECT_EQ(store.Cell(3, 7), "kept") << "row 7 has three ones: not marked";
    EXPECT_EQ(store.Cell(3, 4), "");
    EXPECT_EQ(store.Cell(0, 8), "") << "below the table";

    store.SetCell(2, 5, "edit");
    EXPECT_EQ(store.Cell(2, 5), "edit") << "a later edit covers the table";
    // The 4-digit table covers columns 0 to 3 and rows 0 to 15, and so the whole of the old digits
    // and markers. Row 5 now reads 0101.
    store.SetWordDigits(4, 0);
    EXPECT_EQ(store.Cell(2, 5), "0");
    EXPECT_EQ(store.Cell(3, 5), "1") << "the old marker column is a digit column now";
    EXPECT_EQ(store.LayerCount(), 1u) << "covered layers are dropped";
}

TEST(CellStore, RowsWithTextFollowPrecedenceInAscendingOrder)
{
    core::CellStore store;
    store.SetWordDigits(4, 0);
    // Marks rows 1, 2, 4 and 8. Row 3 joins through its edit, row 8 drops out through its own, and
    // row 40 lies past the limit of 16.
    store.SetWordMarker(4, 1, "m");
    store.SetCell(4, 3, "m");   // user typed the marker
    store.SetCell(4, 8, "no");  // user replaced a marker
    store.SetCell(4, 40, "m");  // beyond the row limit
    std::vector<int> rows;
    store.ForEachRowWith(4, "m", 16, [&](int row) {
        rows.push_back(row);
        return true;
    });
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4}));
}

// A plain cell-by-cell store: what the layers must read like.
using Model = std::map<std::pair<int, int>, std::string>;

// Looks up without adding; a cell missing from the map reads empty, as in the store.
std::string Read(const Model& model, int col, int row)
{
    const auto it = model.find({col, row});
    return it == model.end() ? "" : it->second;
}

TEST(CellStore, MatchesCellByCellModelOverRandomRunsAndEdits)
{
    std::mt19937 random(20241214);
    const std::vector<std::string> texts{"", "0", "1", "a", "1 z 3", "2 z 3"};
    for (int round = 0; round < 200; ++round) {
        core::CellStore store;
        Model model;
        for (int step = 0; step < 12; ++step) {
            // 0 is an edit, 1 a run that may stop early, and 2 or 3 a full run.
            const int what = random() % 4;
            if (what == 0) {  // an edit
                const int col = random() % 8;
                const int row = random() % 40;
                const std::string text = texts[random() % texts.size()];
                store.SetCell(col, row, text);
                model[{col, row}] = text;
            } else {  // a run, maybe cut short after some columns
                const int n = 1 + random() % 5;
                const int k = int(random() % (n + 3)) - 1;
                const std::string marker = texts[random() % texts.size()];
                const int columns = what == 1 ? int(random() % (n + 1)) : n;
                for (int c = 0; c < columns; ++c) {
                    // Columns are filled from the lowest digit, at the right, towards the left.
                    // SetWordDigits(n, col) therefore stands for columns col to n - 1 being
                    // written, and is called again as each column is added.
                    const int col = n - 1 - c;
                    for (int row = 0; row < (1 << n); ++row)
                        model[{col, row}] = std::string(1, (row >> c) & 1 ? '1' : '0');
                    store.SetWordDigits(n, col);
                }
                // A run cut short sets no markers. It also skips the checks of this step, so its
                // leftovers are seen by the next step that gets that far.
                if (columns < n)
                    continue;
                for (int row = 0; row < (1 << n); ++row)
                    if (std::popcount(unsigned(row)) == k)
                        model[{n, row}] = marker;
                store.SetWordMarker(n, k, marker);
            }
            for (int col = 0; col < 8; ++col)
                for (int row = 0; row < 40; ++row)
                    ASSERT_EQ(store.Cell(col, row), Read(model, col, row))
                        << "round " << round << " step " << step << " cell " << col << "," << row;
            for (const std::string& text : texts) {
                // Cells never written read empty as well, so a search for the empty text is left
                // out.
                if (text.empty())
                    continue;
                const int col = random() % 8;
                std::vector<int> got, want;
                // The limit of 33 is one row past the largest table, so the search also has to
                // find an edit in row 32 and pass over edits further down.
                store.ForEachRowWith(col, text, 33, [&](int row) {
                    got.push_back(row);
                    return true;
                });
                for (int row = 0; row < 33; ++row)
                    if (Read(model, col, row) == text)
                        want.push_back(row);
                ASSERT_EQ(got, want) << "round " << round << " column " << col << " text " << text;
            }
            // Where the store answers with a rule, every row must read by it.
            for (int n = 1; n <= 5; ++n) {
                for (const std::string& text : texts) {
                    const int rowLimit = int(random() % ((1 << n) + 1));
                    // A negative answer means no rule applies. Otherwise the rule promises two
                    // things for the rows below the limit: the text stands exactly where the word
                    // has k ones, and the digit columns are unedited.
                    const int k = store.WordMarkerRule(n, text, rowLimit);
                    if (k < 0)
                        continue;
                    for (int row = 0; row < rowLimit; ++row) {
                        ASSERT_EQ(Read(model, n, row) == text, std::popcount(unsigned(row)) == k)
                            << "round " << round << " rule " << n << "/" << k << " row " << row;
                        for (int col = 0; col < n; ++col)
                            ASSERT_EQ(Read(model, col, row), (row >> (n - 1 - col)) & 1 ? "1" : "0");
                    }
                }
            }
            const int cols = random() % 8;
            // Made anew after each step's changes; Append must add the same text as reading the
            // first cols cells one by one.
            const core::CellStore::RowTexts rowTexts(store, cols, 32);
            for (int row = 0; row < 32; ++row) {
                std::string got, want;
                rowTexts.Append(row, got);
                for (int col = 0; col < cols; ++col)
                    want += Read(model, col, row);
                ASSERT_EQ(got, want) << "round " << round << " row " << row;
            }
        }
        // Twelve steps with up to five digit calls and one marker each could pile up 72 layers, so
        // staying within 40 requires that covered ones are dropped.
        EXPECT_LE(store.LayerCount(), 40u);
    }
}

}  // namespace
