#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The cells of a string grid, held sparsely. Cells are addressed (column, row)
// with both indices from 0. A cell never written reads empty; a write may go to
// any cell, inside the counts or not. The counts only say how much of the store
// a grid shows: shrinking them hides cells, it never drops them, and growing
// them again shows what was there. Column widths belong to the store too and
// persist the same way; a column never given a width has the default width.
//
// Besides the explicit cells, the store can hold whole tables by rule (layers):
//   - word digits: column j of row r holds the digit of bit n-1-j of r ("0" or
//     "1"), for the rows 0 .. 2^n-1 and a band of columns ending at n-1;
//   - word marker: column n holds a text in every row r < 2^n whose n-bit word
//     has exactly k ones.
// A layer reads exactly as if its cells had been written one by one at the time
// it was added: a later layer or a later write covers it, an earlier explicit
// cell under it is overwritten (and dropped), and a layer that a newer one
// covers completely is dropped. So a table of 2^30 rows costs a few bytes.
class CellStore {
public:
    static constexpr int kMaxWordBits = 30;

    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    void SetColCount(int count) { colCount_ = count < 0 ? 0 : count; }
    void SetRowCount(int count) { rowCount_ = count < 0 ? 0 : count; }

    // Width of a column in pixels. Setting the default width forgets every
    // width set before, as a classic grid does.
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int DefaultColWidth() const { return defaultWidth_; }
    void SetDefaultColWidth(int width);

    // Word digits of n bits (1 <= n <= kMaxWordBits) in columns fromCol .. n-1.
    // A table filled column by column widens the band by lowering fromCol.
    void SetWordDigits(int n, int fromCol);
    // Whether columns 0 .. n-1 read as the n-bit word digits in every row
    // below 2^n (no later write or layer covers any of them).
    bool HoldsWordTable(int n) const;
    // Marker `text` in column n of the rows whose n-bit word has k ones.
    void SetWordMarker(int n, int k, std::string text);

    // The rows r in [0, rowLimit) whose cell in column `col` reads exactly
    // `text`, in ascending order, at a cost that follows the rows found (plus
    // the explicit cells of that column), not the rows searched. `text` must
    // not be empty; the callback returns false to stop.
    void ForEachRowWith(int col, const std::string& text, int rowLimit,
                        const std::function<bool(int row)>& visit) const;

    // Whether the rows below rowLimit that read `text` in column n, and what
    // they read in columns 0 .. n-1, follow from two rules alone: the columns
    // before n are the plain n-bit word table, and column n reads `text`
    // exactly in the rows whose word has k ones. Then a report can make every
    // line from the row number; gives k, or -1 when any cell could differ.
    int WordMarkerRule(int n, const std::string& text, int rowLimit) const;

    // Reads rows of columns 0 .. colCount-1 as one joined text each, for rows
    // below rowLimit. Plans once per column, so that a column that is a plain
    // word table costs one bit test a row. The store must not change meanwhile.
    class RowTexts {
    public:
        RowTexts(const CellStore& store, int colCount, int rowLimit);
        void Append(int row, std::string& out) const;  // appends the row's text

    private:
        const CellStore& store_;
        std::vector<int> bit_;  // per column: the word bit it shows, or -1 (read the cell)
        int plainShift_ = -1;   // all columns are one word's bits: the lowest bit's number
    };

    std::size_t ExplicitCellCount() const { return cells_.size(); }
    std::size_t LayerCount() const { return layers_.size(); }

private:
    friend class RowTexts;
    struct Layer {
        bool marker;  // false: word digits
        int n;
        int fromCol;  // digits: first column of the band; marker: n
        int k;        // marker only
        std::string text;

        bool Covers(int col, std::int64_t row) const;
        std::string_view Value(int col, std::int64_t row) const;
    };

    static std::uint64_t Key(int col, int row)
    {
        return (std::uint64_t(std::uint32_t(col)) << 32) | std::uint32_t(row);
    }
    const Layer* TopLayer(int col, std::int64_t row) const;
    std::string_view Peek(int col, int row) const;
    bool HasExplicitIn(int col) const;
    void DropCoveredBy(const Layer& layer);

    std::map<std::uint64_t, std::string> cells_;  // ordered by column, then row
    std::vector<Layer> layers_;                   // oldest first
    std::map<int, int> widths_;
    int defaultWidth_ = 20;
    int colCount_ = 0;
    int rowCount_ = 0;
};

}  // namespace core
