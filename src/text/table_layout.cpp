/*
 * Solves the column widths of a table and turns its rows into lines of rule, space and cell
 * markup. Layout gathers what single columns and spans need, fits the columns to the target width,
 * then sets each element to its cell's width and takes the row heights from the result. Generate
 * uses those widths and heights, so it must come after Layout, and it gives the elements away, so
 * it can run only once per Read. Both depend on the rules and overheads that Read has merged
 * beforehand.
 */
#include "text/table.h"

#include "text/text_builder.h"

#include <algorithm>

namespace {

// Shares an amount among count parts differing by at most one, the larger first.
i32 EvenShare(i64 amount, i64 count, i64 index) {
    // Sharing 11 among 3 gives a base of 3 and a rest of 2, so the parts are 4, 4 and 3 and add up
    // to exactly 11. The count must not be zero.
    const i64 base = amount / count, rest = amount % count;
    return static_cast<i32>(base + (index < rest ? 1 : 0));
}

i32 ClampWidth(i64 v) {
    return static_cast<i32>(std::clamp<i64>(v, 0, INT32_MAX));
}

void Number(std::string& markup, i64 n) {
    markup += std::to_string(n);
}

// "\[r\|" width "\|" height "\|" depth "\]".
void Rule(std::string& markup, i64 width, i64 height, i64 depth) {
    markup += "\\[r\\|";
    Number(markup, width);
    markup += "\\|";
    Number(markup, height);
    markup += "\\|";
    Number(markup, depth);
    markup += "\\]";
}

void Space(std::string& markup, i64 width) {
    markup += "\\[hsp\\|";
    Number(markup, width);
    markup += "\\]";
}

} // namespace

i32 QVCTableLayout::Layout(i32 width, i32 available) {
    // The table has as many columns as its widest row has spans. No columns, or more than
    // kMaxColumns, leaves the widths empty and answers 0 before any matrix is allocated. Capping
    // m_Columns at one past the limit keeps it within u16.
    i64 columns = 0;
    for (const QVCTableRow& row : m_Rows) {
        i64 spans = 0;
        for (const QVCTableCell& cell : row.m_Cells)
            spans += cell.m_Attributes.m_Span;
        columns = std::max(columns, spans);
    }
    m_Widths.clear();
    m_Width = 0;
    m_Columns = static_cast<u16>(std::min<i64>(columns, kMaxColumns + 1));
    if (columns < 1 || columns > kMaxColumns) return 0;
    const std::size_t n = static_cast<std::size_t>(columns);

    // What the cells covering columns i to j need, with and without their rules and padding.
    std::vector<i32> need(n * n, 0), content(n * n, 0);
    for (const QVCTableRow& row : m_Rows) {
        std::size_t i = 0;
        for (const QVCTableCell& cell : row.m_Cells) {
            // Entry i * n + j holds the largest need of the cells that start at column i and end
            // at column j, so single columns lie on the diagonal.
            const std::size_t j = i + cell.m_Attributes.m_Span - 1;
            const i32 natural = cell.m_Element ? std::max(0, cell.m_Element->Width()) : 0;
            i32& needed = need[i * n + j];
            needed = std::max(needed, ClampWidth(static_cast<i64>(cell.m_Overhead) + natural));
            content[i * n + j] = std::max(content[i * n + j], natural);
            i = j + 1;
        }
    }
    // A spanning cell's need beyond its first columns passes on to the later ones.
    std::vector<i32> widths(n), contents(n);
    for (std::size_t k = 0; k < n; ++k) {
        // By the time column k is reached, the earlier columns have passed on all they could not
        // hold, so its diagonal entry is final. If column 0 needs 30 and a cell over columns 0 and
        // 1 needs 50, column 1 is asked for at least 20. A negative remainder is dropped by the
        // max.
        widths[k] = need[k * n + k];
        contents[k] = content[k * n + k];
        if (k + 1 == n) break;
        for (std::size_t j = k + 1; j < n; ++j) {
            i32& nextNeed = need[(k + 1) * n + j];
            nextNeed = std::max(nextNeed, need[k * n + j] - widths[k]);
            i32& nextContent = content[(k + 1) * n + j];
            nextContent = std::max(nextContent, content[k * n + j] - contents[k]);
        }
    }

    i64 total = 0;
    for (i32 w : widths)
        total += w;
    i64 target = width > 0 ? width : total;
    if (available >= 1 && target > available) target = available;
    if (total > target) {
        // Only the columns wider than the average give way.
        const i64 average = target / static_cast<i64>(n);
        i64 others = 0, wide = 0;
        for (i32 w : widths) {
            if (w > average)
                ++wide;
            else
                others += w;
        }
        i64 k = 0;
        for (i32& w : widths)
            if (w > average) w = EvenShare(target - others, wide, k++);
    } else if (total < target) {
        // The columns with content take the room left.
        i64 filled = 0;
        for (i32 c : contents)
            filled += c > 0;
        i64 k = 0;
        if (filled)
            for (std::size_t c = 0; c < n; ++c)
                if (contents[c] > 0) widths[c] = ClampWidth(widths[c] + i64(EvenShare(target - total, filled, k++)));
    }

    for (QVCTableRow& row : m_Rows) {
        std::size_t i = 0;
        row.m_Height = row.m_Depth = 0;
        for (QVCTableCell& cell : row.m_Cells) {
            i64 sum = 0;
            for (std::size_t c = i; c < i + cell.m_Attributes.m_Span; ++c)
                sum += widths[c];
            i += cell.m_Attributes.m_Span;
            // The overhead is taken off again, so the element gets only the room inside rules and
            // padding. At least one pixel is kept when the columns are narrower than their
            // overhead.
            cell.m_ContentWidth = ClampWidth(std::max<i64>(1, sum - cell.m_Overhead));
            if (!cell.m_Element) continue;
            // The width is set before height and depth are read, since breaking the cell's text
            // into lines at that width decides both.
            cell.m_Element->SetColumnWidth(cell.m_ContentWidth);
            row.m_Height = std::max(row.m_Height, cell.m_Element->Height());
            row.m_Depth = std::max(row.m_Depth, cell.m_Element->Depth());
        }
    }
    m_Widths = std::move(widths);
    m_Width = ClampWidth(target);
    return m_Width;
}

// Segments of the cells' own rules above or below the row; nothing when no cell has one.
void QVCTableLayout::PartialRule(std::string& markup, const QVCTableRow& row, bool above) const {
    // Neighbouring cells with the same thickness are joined into one rule. With extents 40, 30 and
    // 50 and rules 0, 2 and 2, this gives a space of 40 and a rule of 80 by 2. A gap is written
    // only when a segment follows it, so none trails at the end of the line.
    std::string line;
    i64 gap = 0, segment = 0;
    i32 thickness = 0;
    auto flush = [&] {
        if (segment) Rule(line, segment, thickness, 0);
        segment = 0;
        thickness = 0;
    };
    for (const QVCTableCell& cell : row.m_Cells) {
        const i32 rule = above ? cell.m_Attributes.m_Above : cell.m_Attributes.m_Below;
        const i64 extent = static_cast<i64>(cell.m_ContentWidth) + cell.m_Overhead;
        if (rule == 0) {
            flush();
            gap += extent;
        } else if (segment && rule == thickness) {
            segment += extent;
        } else {
            flush();
            if (gap) Space(line, gap);
            gap = 0;
            thickness = rule;
            segment = extent;
        }
    }
    flush();
    if (line.empty()) return;
    // The line break lies between the rule and the row. Returning early for an empty line avoids
    // leaving a blank line there.
    markup += above ? line + "\n" : "\n" + line;
}

void QVCTableLayout::Generate(std::string& markup, QVCSharedGlyphLoan& loan, i32 width) {
    bool fullBelow = false;
    for (std::size_t r = 0; r < m_Rows.size(); ++r) {
        QVCTableRow& row = m_Rows[r];
        if (r == 0 && row.m_AboveRule) {
            Rule(markup, width, row.m_AboveRule, 0);
            markup += '\n';
        } else if (r == 0 || !fullBelow) {
            PartialRule(markup, row, true);
        }
        std::vector<QVCTableCell>& cells = row.m_Cells;
        if (!cells.empty() && cells.front().m_LeftRule) Rule(markup, cells.front().m_LeftRule, row.m_Height, row.m_Depth);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            QVCTableCell& cell = cells[k];
            if (cell.m_Element && cell.m_LeftRule) Space(markup, m_Padding);
            if (cell.m_Element) {
                // The cell no longer holds its element after this, so the code below looks only at
                // rules and position.
                loan.Lend(cell.m_Element.release(), markup);
                if (cell.m_RightRule || k + 1 < cells.size()) Space(markup, m_Padding);
            } else {
                // An empty cell has no padding in its overhead, so a space of its full content
                // width fills the column.
                Space(markup, cell.m_ContentWidth);
            }
            if (cell.m_RightRule) Rule(markup, cell.m_RightRule, row.m_Height, row.m_Depth);
        }
        fullBelow = row.m_BelowRule != 0;
        if (fullBelow) {
            markup += '\n';
            Rule(markup, width, row.m_BelowRule, 0);
        } else {
            PartialRule(markup, row, false);
        }
        if (r + 1 < m_Rows.size()) markup += '\n';
    }
}
