/*
 * Stores a grid of texts in two forms: single cells in an ordered map, and layers that work out a
 * whole block of digits or markers from the row number, so a table of 2^30 rows needs no memory
 * per cell. A read tries the map first and then the layers from newest to oldest, which is right
 * only because laying a new layer erases the single cells beneath it. The row search and the
 * report helpers work from the layers' rules instead of reading cell by cell, and fall back to
 * plain reads where those rules do not settle the text.
 */
#include "core/cellstore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <queue>

namespace core {

namespace {

constexpr std::string_view kZero = "0";
constexpr std::string_view kOne = "1";

std::int64_t Rows(int n) { return std::int64_t(1) << n; }

// Ascending rows below `limit` with a given property; `Next` gives -1 when done.
struct RowSource {
    enum class Kind { Explicit, Bit, Ones } kind = Kind::Explicit;
    std::int64_t row = -1;
    std::int64_t limit = 0;
    int bit = 0;    // Bit: the bit tested
    int value = 0;  // Bit: the bit's wanted value
    int ones = 0;   // Ones: the number of one bits
    std::vector<int> rows;  // Explicit: the rows, ascending
    // Explicit: the position in `rows`; the other kinds step from `row` itself.
    std::size_t at = 0;

    std::int64_t First()
    {
        switch (kind) {
        case Kind::Explicit:
            row = at < rows.size() ? rows[at] : -1;
            break;
        case Kind::Bit:
            row = value ? Rows(bit) : 0;
            break;
        case Kind::Ones:
            // The smallest number with that many one bits: three ones give 7.
            row = ones == 0 ? 0 : (std::int64_t(1) << ones) - 1;
            break;
        }
        // Rows only ascend, so the first one at or past the limit ends the source.
        if (row >= limit)
            row = -1;
        return row;
    }

    std::int64_t Next()
    {
        switch (kind) {
        case Kind::Explicit:
            ++at;
            row = at < rows.size() ? rows[at] : -1;
            break;
        case Kind::Bit:
            ++row;
            // Past the end of a run, jump to the start of the next one. With bit 1 wanted set, 3
            // is followed by 4, which fails, and ((4 >> 1) + 1) << 1 gives 6.
            if (((row >> bit) & 1) != value)
                row = ((row >> bit) + 1) << bit;
            break;
        case Kind::Ones:
            // Row 0 is the only number without one bits, and the step below would divide by a
            // `low` of 0.
            if (ones == 0) {
                row = -1;
            } else {
                // The next larger number with as many one bits.
                const std::int64_t low = row & -row;
                // For row 6 (0110), low is 2 and ripple 8; 6 ^ 8 is 14, which shifted by 2 and
                // divided by 2 leaves 1, so the next row is 9 (1001).
                const std::int64_t ripple = row + low;
                row = (((ripple ^ row) >> 2) / low) | ripple;
            }
            break;
        }
        if (row >= limit)
            row = -1;
        return row;
    }
};

}  // namespace

// A marker layer lies in the single column n, just right of the digits, and only on rows with k
// one bits; a digit layer fills columns fromCol to n-1 on all its 2^n rows.
bool CellStore::Layer::Covers(int col, std::int64_t row) const
{
    if (row < 0 || row >= Rows(n))
        return false;
    if (marker)
        return col == n && std::popcount(std::uint64_t(row)) == k;
    return col >= fromCol && col < n;
}

// Does not test the position, so Covers must hold first. Column 0 is the highest bit: with n = 3,
// row 4 reads 1, 0, 0.
std::string_view CellStore::Layer::Value(int col, std::int64_t row) const
{
    if (marker)
        return text;
    return ((row >> (n - 1 - col)) & 1) ? kOne : kZero;
}

const CellStore::Layer* CellStore::TopLayer(int col, std::int64_t row) const
{
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (it->Covers(col, row))
            return &*it;
    return nullptr;
}

// The view points into the stored cell or layer text, so it must be used before the store changes;
// Cell returns a copy.
std::string_view CellStore::Peek(int col, int row) const
{
    if (!cells_.empty()) {
        const auto it = cells_.find(Key(col, row));
        if (it != cells_.end())
            return it->second;
    }
    if (const Layer* layer = TopLayer(col, row))
        return layer->Value(col, row);
    return {};
}

// Keys sort by column, then row, so the first key from row 0 on tells whether the column has a
// cell at all.
bool CellStore::HasExplicitIn(int col) const
{
    const auto it = cells_.lower_bound(Key(col, 0));
    return it != cells_.end() && (it->first >> 32) == std::uint32_t(col);
}

std::string CellStore::Cell(int col, int row) const
{
    if (col < 0 || row < 0)
        return {};
    return std::string(Peek(col, row));
}

void CellStore::SetCell(int col, int row, std::string text)
{
    if (col < 0 || row < 0)
        return;
    // An empty text over a layer has to be stored, or the layer's digit or marker would show
    // through again.
    if (text.empty() && !TopLayer(col, row)) {
        cells_.erase(Key(col, row));  // reads empty anyway
        return;
    }
    cells_[Key(col, row)] = std::move(text);
}

int CellStore::ColWidth(int col) const
{
    const auto it = widths_.find(col);
    return it == widths_.end() ? defaultWidth_ : it->second;
}

void CellStore::SetColWidth(int col, int width)
{
    if (col >= 0)
        widths_[col] = width;
}

void CellStore::SetDefaultColWidth(int width)
{
    defaultWidth_ = width;
    // Widths set one by one are forgotten, so the new default applies to all columns.
    widths_.clear();
}

// Drops only layers that the new one hides completely, which keeps the list short. Markers with
// another k stay, since their rows are different ones. Call it before adding the new layer, which
// would match its own test.
void CellStore::DropCoveredBy(const Layer& layer)
{
    std::erase_if(layers_, [&](const Layer& old) {
        if (layer.marker)
            return old.marker && old.n == layer.n && old.k == layer.k;
        if (old.marker)
            return old.n >= layer.fromCol && old.n < layer.n;
        return old.n <= layer.n && (old.fromCol >= layer.fromCol || old.fromCol >= old.n);
    });
}

void CellStore::SetWordDigits(int n, int fromCol)
{
    if (n < 1 || n > kMaxWordBits)
        return;
    // A fromCol of n gives an empty band that covers nothing.
    fromCol = std::clamp(fromCol, 0, n);
    // Only rows below 2^n lose their single cells; those further down stay.
    for (int col = fromCol; col < n; ++col)
        cells_.erase(cells_.lower_bound(Key(col, 0)), cells_.lower_bound(Key(col, 0) + Rows(n)));
    Layer layer{false, n, fromCol, 0, {}};
    DropCoveredBy(layer);
    layers_.push_back(std::move(layer));
}

// True only if columns 0 to n-1 read as the plain digits of an n-bit word. MarkWordRows then lays
// a single marker layer and computes the count instead of testing rows.
bool CellStore::HoldsWordTable(int n) const
{
    if (n < 1 || n > kMaxWordBits)
        return false;
    for (int col = 0; col < n; ++col) {
        const auto it = cells_.lower_bound(Key(col, 0));
        if (it != cells_.end() && it->first < Key(col, 0) + Rows(n))
            return false;
        const Layer* newest = nullptr;
        for (auto layer = layers_.rbegin(); layer != layers_.rend() && !newest; ++layer)
            if (layer->marker ? layer->n == col : col >= layer->fromCol && col < layer->n)
                newest = &*layer;
        // A newest layer of another length puts a different bit in this column: column 0 is bit 2
        // for n = 3 but bit 3 for n = 4.
        if (!newest || newest->marker || newest->n != n)
            return false;
    }
    return true;
}

void CellStore::SetWordMarker(int n, int k, std::string text)
{
    if (n < 1 || n > kMaxWordBits || k < 0 || k > n)
        return;  // no row has k ones
    auto it = cells_.lower_bound(Key(n, 0));
    const auto end = cells_.lower_bound(Key(n, 0) + Rows(n));
    while (it != end) {
        // The low 32 bits of the key are the row. Cells on rows with another number of ones are
        // not covered by this marker and keep their text.
        if (std::popcount(std::uint32_t(it->first)) == k)
            it = cells_.erase(it);
        else
            ++it;
    }
    Layer layer{true, n, n, k, std::move(text)};
    DropCoveredBy(layer);
    layers_.push_back(std::move(layer));
}

// Visits matching rows in ascending order, each once, until `visit` returns false. An empty text
// finds nothing. `visit` must not change the layers, because the walk holds pointers to them.
void CellStore::ForEachRowWith(int col, const std::string& text, int rowLimit,
                               const std::function<bool(int row)>& visit) const
{
    if (col < 0 || rowLimit <= 0 || text.empty())
        return;
    // Every place where the text can come from, as an ascending source of rows;
    // a candidate is listed when the cell really reads the text there.
    std::vector<RowSource> sources;
    {
        RowSource own;
        own.limit = rowLimit;
        for (auto it = cells_.lower_bound(Key(col, 0));
             it != cells_.end() && (it->first >> 32) == std::uint32_t(col); ++it)
            if (it->second == text)
                own.rows.push_back(int(std::uint32_t(it->first)));
        if (!own.rows.empty())
            sources.push_back(std::move(own));
    }
    std::vector<const Layer*> columnLayers;  // newest first
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        const Layer& layer = *it;
        const bool inColumn = layer.marker ? layer.n == col : col >= layer.fromCol && col < layer.n;
        if (!inColumn)
            continue;
        columnLayers.push_back(&layer);
        const std::int64_t limit = std::min<std::int64_t>(rowLimit, Rows(layer.n));
        if (layer.marker && layer.text == text) {
            RowSource s;
            s.kind = RowSource::Kind::Ones;
            s.ones = layer.k;
            s.limit = limit;
            sources.push_back(s);
        } else if (!layer.marker && (text == kZero || text == kOne)) {
            RowSource s;
            s.kind = RowSource::Kind::Bit;
            s.bit = layer.n - 1 - col;
            s.value = text == kOne;
            s.limit = limit;
            sources.push_back(s);
        }
    }
    const bool anyExplicit = HasExplicitIn(col);
    // A source knows only its own layer, so each candidate is checked against the single cells and
    // newer layers that may hide it.
    auto reads = [&](std::int64_t row) {
        if (anyExplicit) {
            const auto it = cells_.find(Key(col, int(row)));
            if (it != cells_.end())
                return it->second == text;
        }
        for (const Layer* layer : columnLayers)
            if (layer->Covers(col, row))
                return layer->Value(col, row) == text;
        return false;
    };

    // One source is already in order and needs no merging.
    if (sources.size() == 1) {
        for (std::int64_t row = sources[0].First(); row >= 0; row = sources[0].Next())
            if (reads(row) && !visit(int(row)))
                return;
        return;
    }
    using Entry = std::pair<std::int64_t, std::size_t>;
    // Merges the sources with the smallest row on top; each source has at most one entry waiting.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> next;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (const auto row = sources[i].First(); row >= 0)
            next.push({row, i});
    std::int64_t last = -1;
    while (!next.empty()) {
        const auto [row, i] = next.top();
        next.pop();
        if (const auto following = sources[i].Next(); following >= 0)
            next.push({following, i});
        // Two sources can offer the same row, for example a stored "1" above a digit layer that
        // also gives 1.
        if (row == last)
            continue;
        last = row;
        if (reads(row) && !visit(int(row)))
            return;
    }
}

// Returns k when the rows below rowLimit reading `text` in column n are exactly those with k one
// bits, so that WriteWordReport can generate its lines directly; -1 sends it to the row search.
int CellStore::WordMarkerRule(int n, const std::string& text, int rowLimit) const
{
    if (n < 1 || n > kMaxWordBits || rowLimit > Rows(n) || text.empty() || HasExplicitIn(n) || !HoldsWordTable(n))
        return -1;
    // The newest layer of column n decides the rows it covers; any older layer
    // there shows through in the others and must never read the text.
    const Layer* newest = nullptr;
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        const Layer& layer = *it;
        const bool inColumn = layer.marker ? layer.n == n : n >= layer.fromCol && n < layer.n;
        if (!inColumn)
            continue;
        if (!newest) {
            if (!layer.marker || layer.n != n || layer.text != text)
                return -1;
            // Older layers are still checked: a marker for another k with the same text would add
            // rows that k does not describe.
            newest = &layer;
        } else if (layer.marker ? layer.text == text : (text == kZero || text == kOne)) {
            return -1;
        }
    }
    return newest ? newest->k : -1;
}

// Finds once which word bit each column shows; -1 leaves the column to Peek. Later changes to the
// store are not picked up here, and Append expects rows below rowLimit.
CellStore::RowTexts::RowTexts(const CellStore& store, int colCount, int rowLimit)
    : store_(store), bit_(std::max(colCount, 0), -1)
{
    for (int col = 0; col < colCount; ++col) {
        if (store.HasExplicitIn(col))
            continue;
        // A column reads as one word bit when its newest layer is a digit band
        // over every row asked for.
        for (auto it = store.layers_.rbegin(); it != store.layers_.rend(); ++it) {
            const Layer& layer = *it;
            const bool inColumn = layer.marker ? layer.n == col : col >= layer.fromCol && col < layer.n;
            if (!inColumn)
                continue;
            if (!layer.marker && Rows(layer.n) >= rowLimit)
                bit_[col] = layer.n - 1 - col;
            // Only the newest layer in the column counts; if it is a marker or too short, the
            // column stays at -1.
            break;
        }
    }
    bool plain = colCount > 0;
    for (int col = 0; col < colCount && plain; ++col)
        plain = bit_[col] >= 0 && bit_[col] == bit_[0] - col;
    // With bits falling by one per column, the digits are one slice of the row number, and the
    // shift is the last column's bit: three columns of a 4-bit table show bits 3, 2, 1 and shift
    // by 1.
    if (plain)
        plainShift_ = bit_[0] - colCount + 1;
}

namespace {

// The eight digits of every byte value.
struct ByteDigits {
    char digits[256][8];
    ByteDigits()
    {
        for (int value = 0; value < 256; ++value)
            for (int bit = 0; bit < 8; ++bit)
                digits[value][bit] = char('0' + ((value >> (7 - bit)) & 1));
    }
};
const ByteDigits kByteDigits;

}  // namespace

// Adds to `out` without clearing it.
void CellStore::RowTexts::Append(int row, std::string& out) const
{
    const int count = int(bit_.size());
    if (plainShift_ >= 0) {
        // A report of a whole word table spends its time here: eight digits at once.
        const std::size_t at = out.size();
        out.resize(at + std::size_t(count));
        char* digits = out.data() + at;
        std::uint32_t word = std::uint32_t(row) >> plainShift_;
        // Filled from the right. With 12 columns and row 2748, the low byte 188 gives the last
        // eight digits, 10111100, and the remaining 10 gives 00001010, of which the last four,
        // 1010, go in front.
        int left = count;
        for (; left >= 8; left -= 8, word >>= 8)
            std::memcpy(digits + left - 8, kByteDigits.digits[word & 255], 8);
        if (left > 0)
            std::memcpy(digits, kByteDigits.digits[word & 255] + 8 - left, std::size_t(left));
        return;
    }
    for (int col = 0; col < count; ++col) {
        if (bit_[col] >= 0)
            out.push_back(char('0' + ((row >> bit_[col]) & 1)));
        else
            out.append(store_.Peek(col, row));
    }
}

}  // namespace core
