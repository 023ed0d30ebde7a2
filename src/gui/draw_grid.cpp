/*
 * A scroll area that paints a grid itself, with one row height for all rows and a width per
 * column. Row 0 and column 0 stay fixed, and the rest scroll by whole cells. The scroll bar values
 * are the top row and the left column, copied into topRow_ and leftCol_, and every pixel position
 * is computed from them. Cells are drawn through DrawCell, and a finished column drag is reported
 * through ColumnSizedByUser. The current cell never lies in the fixed row or column. Changed cells
 * are collected by InvalidateCells and painted together when a frame timer fires.
 */
#include "gui/draw_grid.h"

#include "gui/layout_scale.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Each row and each column is followed by one line, so a row band is rowHeight_ + kLine pixels
// high.
constexpr int kLine = 1;
// A narrower column could no longer be told apart from its separator.
constexpr int kMinColumnWidth = 3;
// How near a separator the pointer must be to grab it.
constexpr int kSizingZone = 2;
// One paint a frame at most, however many cells change meanwhile.
constexpr int kFrameMs = 16;

} // namespace

TDrawGrid::TDrawGrid(QWidget* parent)
    : QAbstractScrollArea(parent), colWidths_(2, defaultColWidth_), frameTimer_(new QTimer(this))
{
    frameTimer_->setSingleShot(true);
    frameTimer_->setInterval(kFrameMs);
    connect(frameTimer_, &QTimer::timeout, this, &TDrawGrid::PaintPendingCells);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The grid scrolls by whole cells, so its bars count rows and columns.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    UpdateRowHeight();
    UpdateScrollBars();
}

void TDrawGrid::SetColCount(int count)
{
    // At least two columns are kept. The current column is clamped to the new last column, and the
    // signal is sent only when it moved.
    colWidths_.resize(size_t(std::max(count, 2)), defaultColWidth_);
    const int column = std::exchange(col_, std::min(col_, ColCount() - 1));
    UpdateScrollBars();
    viewport()->update();
    if (column != col_)
        Q_EMIT CurrentCellChanged(col_, row_);
}

void TDrawGrid::SetRowCount(int count)
{
    // At least two rows: the caption row and one data row.
    const int before = std::exchange(rowCount_, std::max(count, 2));
    const int row = std::exchange(row_, std::min(row_, rowCount_ - 1));
    const int top = topRow_;
    UpdateScrollBars();
    // Only the rows that came or went look other, down to the grid's end:
    // rows that come in below the screen, as a filtered search brings
    // them, cost no paint.
    const int changed = std::min(before, rowCount_);
    // A moved current row, a moved scroll position, or rows gained or lost at or above the top row
    // shift what is on screen, so everything is repainted.
    if (row != row_ || topRow_ != top || (before != rowCount_ && changed <= topRow_)) {
        viewport()->update();
    } else if (before != rowCount_) {
        // Only from the first row that came or went down to the bottom. For example, with
        // rowHeight_ 24, topRow_ 1 and 10 rows growing to 30, changed is 10 and painting starts at
        // y = 25 × 10 = 250.
        const int from = (rowHeight_ + kLine) * (1 + changed - topRow_);
        if (from < viewport()->height())
            viewport()->update(QRect(0, from, viewport()->width(), viewport()->height() - from));
    }
    if (row != row_)
        Q_EMIT CurrentCellChanged(col_, row_);
}

int TDrawGrid::ColWidth(int column) const
{
    return column >= 0 && column < ColCount() ? colWidths_[size_t(column)] : 0;
}

void TDrawGrid::SetColWidth(int column, int width)
{
    if (column < 0 || column >= ColCount())
        return;
    colWidths_[size_t(column)] = std::max(width, kMinColumnWidth);
    UpdateScrollBars();
    viewport()->update();
}

bool TDrawGrid::SetCurrentCell(int column, int row)
{
    if (column < 1 || row < 1 || column >= ColCount() || row >= rowCount_)
        return false;
    const bool moved = column != col_ || row != row_;
    col_ = column;
    row_ = row;
    ScrollIntoView(column, row);
    viewport()->update();
    if (moved)
        Q_EMIT CurrentCellChanged(column, row);
    return true;
}

void TDrawGrid::InvalidateCells(int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    // The fixed row and column, then the scrolled part of each range.
    std::vector<std::pair<int, int>> rowSpans;
    if (firstRow == 0)
        rowSpans.emplace_back(0, 0);
    // The range is clipped to the rows on screen; a range wholly off screen adds nothing.
    if (const int from = std::max({firstRow, topRow_, 1}), to = std::min(lastRow, LastVisibleRow()); from <= to)
        rowSpans.emplace_back(from, to);
    std::vector<std::pair<int, int>> columnSpans;
    if (firstColumn == 0)
        columnSpans.emplace_back(0, 0);
    if (const int from = std::max({firstColumn, leftCol_, 1}), to = std::min(lastColumn, LastVisibleColumn());
        from <= to)
        columnSpans.emplace_back(from, to);

    QRegion changed;
    for (const auto& [fromRow, toRow] : rowSpans) {
        for (const auto& [fromColumn, toColumn] : columnSpans) {
            const int left = ColumnLeft(fromColumn);
            // The trailing grid line is included, and the fixed column spans 0 to 0.
            const int right = ColumnLeft(toColumn) + ColWidth(toColumn) + kLine;
            const int top = RowTop(fromRow);
            const int bottom = RowTop(toRow) + rowHeight_ + kLine;
            // QRect(QPoint, QPoint) includes both corners, hence the minus one.
            changed += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
    }
    if (changed.isEmpty())
        return;
    pendingCells_ += changed;
    // A running timer is not restarted, so any number of calls within 16 ms cost one paint, and
    // the first change waits at most one frame.
    if (!frameTimer_->isActive())
        frameTimer_->start();
}

void TDrawGrid::PaintPendingCells()
{
    viewport()->update(pendingCells_);
    pendingCells_ = QRegion();
}

int TDrawGrid::LastVisibleColumn() const
{
    // Stays leftCol_ - 1 when no scrolled column starts inside the viewport.
    int last = leftCol_ - 1;
    for (int c = leftCol_, left = ColWidth(0) + kLine; c < ColCount() && left < viewport()->width(); ++c) {
        last = c;
        left += ColWidth(c) + kLine;
    }
    return last;
}

int TDrawGrid::LastVisibleRow() const
{
    // Counts the caption band and every band that starts inside the viewport, partly shown ones
    // included. For example, a height of 110 with rowHeight_ 24 gives (110 + 24) / 25 = 5 bands,
    // so the last row is topRow_ + 3, which starts at y 100.
    const int bands = (viewport()->height() + rowHeight_) / (rowHeight_ + kLine);
    return std::min(rowCount_ - 1, topRow_ + bands - 2);
}

void TDrawGrid::SetTopRow(int row) { verticalScrollBar()->setValue(row); }

int TDrawGrid::ColumnLeft(int column) const
{
    if (column == 0)
        return 0;
    // Columns scrolled out to the left, and columns past the count, have no position. A column
    // beyond the right edge still gets one, which CellRect checks.
    if (column < leftCol_ || column >= ColCount())
        return -1;
    int left = ColWidth(0) + kLine;
    for (int k = leftCol_; k < column; ++k)
        left += ColWidth(k) + kLine;
    return left;
}

int TDrawGrid::RowTop(int row) const
{
    if (row == 0)
        return 0;
    if (row < topRow_ || row >= rowCount_)
        return -1;
    // The caption band comes first: with rowHeight_ 24 and topRow_ 5, row 7 starts at 25 × 3 = 75.
    return (rowHeight_ + kLine) * (1 + row - topRow_);
}

QRect TDrawGrid::CellRect(int column, int row) const
{
    const int left = ColumnLeft(column);
    const int top = RowTop(row);
    // An empty rect means the cell is not on screen at all.
    if (left < 0 || top < 0 || left >= viewport()->width() || top >= viewport()->height())
        return {};
    return {left, top, ColWidth(column), rowHeight_};
}

QPoint TDrawGrid::MouseCoord(const QPoint& at) const
{
    int column = -1;
    if (at.x() >= 0 && at.x() < viewport()->width()) {
        int right = ColWidth(0) + kLine;
        if (at.x() < right)
            column = 0;
        for (int c = leftCol_; column < 0 && c < ColCount(); ++c) {
            right += ColWidth(c) + kLine;
            if (at.x() < right)
                column = c;
        }
    }
    int row = -1;
    if (at.y() >= 0 && at.y() < viewport()->height()) {
        const int band = at.y() / (rowHeight_ + kLine);
        // Band 0 is the caption row; band n shows row topRow_ + n - 1. Outside the viewport or
        // past the last row, -1 is returned, which SetCurrentCell rejects.
        const int candidate = band == 0 ? 0 : topRow_ + band - 1;
        if (candidate < rowCount_)
            row = candidate;
    }
    return {column, row};
}

int TDrawGrid::SizingColumnAt(const QPoint& at) const
{
    // Columns are sized only from the caption row.
    if (at.y() < 0 || at.y() >= rowHeight_ + kLine)
        return -1;
    int found = -1;
    // Starting one past the zone means only separators within kSizingZone pixels can be found.
    int nearest = kSizingZone + 1;
    const auto consider = [&](int column, int left) {
        // On a tie the later column wins, so a column dragged very narrow can
        // still be widened again.
        const int distance = std::abs(at.x() - (left + ColWidth(column)));
        if (distance <= nearest) {
            nearest = distance;
            found = column;
        }
    };
    consider(0, 0);
    int left = ColWidth(0) + kLine;
    // The separator of the fixed column and of every scrolled column starting inside the viewport
    // is considered.
    for (int c = leftCol_; c < ColCount() && left <= viewport()->width(); ++c) {
        consider(c, left);
        left += ColWidth(c) + kLine;
    }
    return found;
}

int TDrawGrid::FullyVisibleRows() const
{
    // The caption band is not counted, and the result is at least 1, so paging always moves.
    const int area = viewport()->height() - (rowHeight_ + kLine);
    return std::max(1, area / (rowHeight_ + kLine));
}

void TDrawGrid::UpdateRowHeight()
{
    const LayoutScale scale(this);
    // The row is at least scale(24) high, taller when the font needs it plus scale(8) of room.
    rowHeight_ = std::max(scale(24), fontMetrics().height() + scale(8));
}

void TDrawGrid::UpdateScrollBars()
{
    const int rows = FullyVisibleRows();
    // The top row runs from 1 to the row after which one page of rows remains, so the last page is
    // full.
    verticalScrollBar()->setRange(1, std::max(1, rowCount_ - rows));
    verticalScrollBar()->setPageStep(rows);

    // The leftmost first column from which all remaining columns fit.
    const int available = viewport()->width() - (ColWidth(0) + kLine);
    // For example, a viewport 500 wide with column 0 at 50 leaves 449 pixels. With four columns of
    // 100, each adding 101, maxLeft falls from 4 to 1, because 404 ≤ 449, and the bar cannot move.
    int maxLeft = ColCount() - 1;
    int used = ColWidth(maxLeft) + kLine;
    while (maxLeft > 1 && used + ColWidth(maxLeft - 1) + kLine <= available) {
        --maxLeft;
        used += ColWidth(maxLeft) + kLine;
    }
    horizontalScrollBar()->setRange(1, maxLeft);
    horizontalScrollBar()->setPageStep(std::max(1, ColCount() - maxLeft));

    // Read back after setRange, which may have clamped the values.
    topRow_ = verticalScrollBar()->value();
    leftCol_ = horizontalScrollBar()->value();
}

void TDrawGrid::ScrollIntoView(int column, int row)
{
    const int rows = FullyVisibleRows();
    // Scrolls just enough that the row is among the fully visible ones: to the top when above,
    // otherwise to the bottom.
    if (row < topRow_)
        verticalScrollBar()->setValue(row);
    else if (row >= topRow_ + rows)
        verticalScrollBar()->setValue(row - rows + 1);

    if (column < leftCol_) {
        horizontalScrollBar()->setValue(column);
    } else {
        const int available = viewport()->width() - (ColWidth(0) + kLine);
        // Adds the widths from the left column through the target, then drops columns from the
        // left until the target fits or becomes the left column itself.
        int right = 0;
        for (int c = leftCol_; c <= column; ++c)
            right += ColWidth(c) + kLine;
        int left = leftCol_;
        for (; right > available && left < column; ++left)
            right -= ColWidth(left) + kLine;
        horizontalScrollBar()->setValue(left);
    }
}

void TDrawGrid::MoveCurrentBy(int columns, int rows)
{
    // Clamping keeps moves in the scrolled part: Up on row 1, or PageDown near the end, stops at
    // the edge.
    SetCurrentCell(std::clamp(col_ + columns, 1, ColCount() - 1), std::clamp(row_ + rows, 1, rowCount_ - 1));
}

// Does nothing in this class; a double click reaches it only off the separators.
void TDrawGrid::DblClick(const QPoint&) {}

void TDrawGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int width = viewport()->width();
    const int height = viewport()->height();
    painter.fillRect(dirty, palette().color(QPalette::Base));

    // Each entry pairs a column with its left pixel; columns are listed until one starts past the
    // right edge.
    std::vector<std::pair<int, int>> columns{{0, 0}};
    for (int c = leftCol_, left = ColWidth(0) + kLine; c < ColCount() && left < width; ++c) {
        columns.emplace_back(c, left);
        left += ColWidth(c) + kLine;
    }
    std::vector<std::pair<int, int>> rows{{0, 0}};
    for (int r = topRow_, top = rowHeight_ + kLine; r < rowCount_ && top < height; ++r) {
        rows.emplace_back(r, top);
        top += rowHeight_ + kLine;
    }
    const int gridRight = columns.back().second + ColWidth(columns.back().first) + kLine;
    const int gridBottom = rows.back().second + rowHeight_ + kLine;

    for (const auto& [row, top] : rows) {
        for (const auto& [column, left] : columns) {
            const QRect rect(left, top, ColWidth(column), rowHeight_);
            // Cells outside the dirty region are skipped, which keeps the frame timer's partial
            // updates cheap.
            if (!rect.intersects(dirty))
                continue;
            TCellState state;
            state.fixed = row == 0 || column == 0;
            state.selected = column == col_ && row == row_;
            state.focused = state.selected && hasFocus();
            // The clip keeps DrawCell inside its cell, and save/restore keeps its painter changes
            // from reaching the next cell.
            painter.save();
            painter.setClipRect(rect);
            DrawCell(painter, column, row, rect, state);
            painter.restore();
            // The focus frame is drawn after the restore, so it is not clipped away.
            if (state.focused) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = rect;
                focus.backgroundColor = palette().color(QPalette::Highlight);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
            }
        }
    }

    QStyleOption option;
    option.initFrom(this);
    const QColor lineColor =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    // The lines end at the last drawn column and row, so the area beyond them keeps the base
    // colour.
    for (const auto& [column, left] : columns)
        painter.fillRect(QRect(left + ColWidth(column), 0, kLine, gridBottom), lineColor);
    for (const auto& [row, top] : rows)
        painter.fillRect(QRect(0, top + rowHeight_, gridRight, kLine), lineColor);
}

void TDrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TDrawGrid::scrollContentsBy(int, int)
{
    // Only the bar values matter, because the whole viewport is repainted rather than shifted by
    // pixels.
    topRow_ = verticalScrollBar()->value();
    leftCol_ = horizontalScrollBar()->value();
    viewport()->update();
}

void TDrawGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // A press on a separator starts a drag and leaves the current cell as it was.
    sizingColumn_ = SizingColumnAt(at);
    if (sizingColumn_ < 0) {
        const QPoint cell = MouseCoord(at);
        SetCurrentCell(cell.x(), cell.y());
    }
    event->accept();
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (sizingColumn_ >= 0) {
        // The new width is the pointer's distance from the column's left edge, with SetColWidth's
        // minimum of 3.
        SetColWidth(sizingColumn_, at.x() - ColumnLeft(sizingColumn_));
        ColumnSizedByUser(sizingColumn_);
    } else if (event->buttons() & Qt::LeftButton) {
        const QPoint cell = MouseCoord(at);
        SetCurrentCell(cell.x(), cell.y());
    } else if (SizingColumnAt(at) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
    } else {
        viewport()->unsetCursor();
    }
    event->accept();
}

void TDrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends a drag, whichever button it was.
    sizingColumn_ = -1;
    event->accept();
}

void TDrawGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A double click on a separator is not passed on.
    if (event->button() == Qt::LeftButton && SizingColumnAt(at) < 0)
        DblClick(at);
    event->accept();
}

void TDrawGrid::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up: MoveCurrentBy(0, -1); break;
    case Qt::Key_Down: MoveCurrentBy(0, 1); break;
    case Qt::Key_Left: MoveCurrentBy(-1, 0); break;
    case Qt::Key_Right: MoveCurrentBy(1, 0); break;
    case Qt::Key_PageUp: MoveCurrentBy(0, -FullyVisibleRows()); break;
    case Qt::Key_PageDown: MoveCurrentBy(0, FullyVisibleRows()); break;
    // Home and End go to the first or last column, and with Ctrl also to the first or last row.
    case Qt::Key_Home: SetCurrentCell(1, control ? 1 : row_); break;
    case Qt::Key_End: SetCurrentCell(ColCount() - 1, control ? rowCount_ - 1 : row_); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TDrawGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // Ignored without a menu, so the event can go to the parent.
    if (popupMenu_ == nullptr) {
        event->ignore();
        return;
    }
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The menu's commands act on the current cell: make it the one the
        // user clicked.
        const QPoint cell = MouseCoord(viewport()->mapFromGlobal(at));
        SetCurrentCell(cell.x(), cell.y());
    } else {
        const QRect rect = CellRect(col_, row_);
        // Opened from the keyboard, the menu appears at the centre of the current cell, or at the
        // viewport's corner when the cell is scrolled out.
        at = viewport()->mapToGlobal(rect.isEmpty() ? QPoint() : rect.center());
    }
    popupMenu_->popup(at);
    event->accept();
}

void TDrawGrid::focusInEvent(QFocusEvent* event)
{
    // Repainted so the focus frame of the current cell appears.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TDrawGrid::focusOutEvent(QFocusEvent* event)
{
    // Repainted so the focus frame goes away.
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TDrawGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the row height, and with it how many rows fit.
    if (event->type() == QEvent::FontChange) {
        UpdateRowHeight();
        UpdateScrollBars();
    }
    viewport()->update();
}
