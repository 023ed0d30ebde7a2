/*
 * Puts a TResultsTable on screen as a grid, with TFilteredRows translating each grid row into a
 * table record. The constructor ties the table's model signals to the grid: data changes repaint
 * only the affected cells on screen, shape changes reset the row and column counts, and caption
 * changes refit the columns. Drawing, display text, colour and tooltip all follow the same lookup
 * chain: the grid row goes through TableRowOf, then to the cell's library answer and any better
 * edition. Widths start from the layout table, grow to fit the caption and a sample of shown text,
 * and a dragged width stays until its caption changes.
 */
#include "gui/grid_books.h"

#include "calil/calil_links.h"
#include "gui/column_fit.h"
#include "gui/layout_scale.h"
#include "gui/other_edition_cell.h"
#include "gui/record_choice_menu.h"
#include "gui/url_opener.h"
#include "results/csv_writer.h"
#include "results/result_columns.h"
#include "results/row_standing.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// Design widths of columns 0 to 4; any later column, such as a library's column 7, gets
// kLibraryColumnWidth, i.e. 100 before scaling.
constexpr int kColumnWidths[] = {80, 100, 50, 60, 45};
constexpr int kLibraryColumnWidth = 100;
// Applied on each side of a cell's text.
constexpr int kTextInset = 2;
// Between a fitted column's widest text and the grid line.
constexpr int kFitMargin = 4;

} // namespace

TGridBooks::TGridBooks(QWidget* parent) : TDrawGrid(parent), recordChoice_(new TRecordChoiceMenu(this))
{
    const LayoutScale scale(this);
    // The width new columns get when the table gains libraries.
    SetDefaultColWidth(scale(kLibraryColumnWidth));
    // Shape first, so the grid has the table's columns when the first five receive their widths.
    FollowTableShape();
    for (int column = 0; column < int(std::size(kColumnWidths)); ++column)
        SetColWidth(column, LayoutWidth(column));

    // A delivery repaints its own cells, and only where they are on screen:
    // a long search delivers tens of thousands of answers.
    connect(&table_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // Model rows are record indices (0-based); InvalidateRecords turns them into grid
                // rows.
                InvalidateRecords(topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column());
            });
    connect(&table_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation, int first, int last) {
        // Captions live in grid row 0, so a header change repaints that row over the changed
        // columns.
        InvalidateCells(first, 0, last, 0);
        FollowCaptions();
    });
    connect(&table_, &QAbstractItemModel::layoutChanged, this, [this] { viewport()->update(); });
    // Any change of shape resets both counts from the table and the filter.
    connect(&table_, &QAbstractItemModel::rowsInserted, this, &TGridBooks::FollowTableShape);
    connect(&table_, &QAbstractItemModel::rowsRemoved, this, &TGridBooks::FollowTableShape);
    connect(&table_, &QAbstractItemModel::columnsInserted, this, &TGridBooks::FollowTableShape);
    connect(&table_, &QAbstractItemModel::columnsRemoved, this, &TGridBooks::FollowTableShape);
    connect(&table_, &QAbstractItemModel::modelReset, this, &TGridBooks::FollowTableShape);
    // A sort is on screen before its command ends and the hourglass goes.
    connect(&table_, &TResultsTable::SortFinished, this, [this] { viewport()->repaint(); });
    connect(&filteredRows_, &TFilteredRows::RowsChanged, this, &TGridBooks::FollowFilteredRows);
}

void TGridBooks::FollowTableShape()
{
    // The row count comes from the filter, because hidden records take no row.
    SetColCount(table_.GridColumnCount());
    SetRowCount(filteredRows_.GridRowCount());
}

void TGridBooks::FollowFilteredRows()
{
    // The current book stays current where it still shows; after a sort the
    // current cell keeps its place, as without a filter.
    const int row = filteredRows_.RowAfterChange(Row());
    SetRowCount(filteredRows_.GridRowCount());
    if (row > 0 && row != Row())
        SetCurrentCell(Col(), row);
    // A new filter repaints everything; if only the rows it lets through changed, just the
    // differing visible rows are repainted.
    if (!filteredRows_.OnlyRowsChanged()) {
        viewport()->update();
    } else {
        // During a search rows mostly come in below the screen: only rows
        // on it that show another record now are painted again.
        QRegion changed;
        for (int shown = TopRow(); shown <= LastVisibleRow(); ++shown) {
            // A visible row whose record is unchanged needs no paint.
            if (filteredRows_.RecordBeforeChange(shown) != filteredRows_.RecordAt(shown)) {
                const QRect cell = CellRect(0, shown);
                // The strip spans the whole viewport width, so every column of that row is
                // repainted.
                changed += QRect(0, cell.top(), viewport()->width(), cell.height() + 1);
            }
        }
        viewport()->update(changed);
    }
    // Emitted on every change, whether the whole view or only some rows were repainted.
    Q_EMIT ShownRowsChanged();
}

int TGridBooks::TableRowOf(int row) const
{
    // The header (0) and negative rows pass through unchanged.
    if (row < 1)
        return row;
    const qsizetype record = filteredRows_.RecordAt(row);
    // Record r sits at table row r + 1: grid row 3 showing record 9 gives table row 10, and a row
    // without a record gives -1.
    return record < 0 ? -1 : int(record + 1);
}

void TGridBooks::InvalidateRecords(qsizetype first, qsizetype last, int firstColumn, int lastColumn)
{
    if (!filteredRows_.IsFiltering()) {
        // Unfiltered, record i is grid row i + 1, so records 4 to 6 repaint rows 5 to 7.
        InvalidateCells(firstColumn, int(first + 1), lastColumn, int(last + 1));
        return;
    }
    // The shown records lie anywhere among the changed ones; only the rows
    // on screen can need paint.
    for (int row = TopRow(); row <= LastVisibleRow(); ++row) {
        const qsizetype record = filteredRows_.RecordAt(row);
        if (record >= first && record <= last)
            InvalidateCells(firstColumn, row, lastColumn, row);
    }
}

int TGridBooks::LayoutWidth(int column) const
{
    const LayoutScale scale(this);
    // For example, column 2 gives scale(50) and column 6 gives scale(100).
    return scale(column < int(std::size(kColumnWidths)) ? kColumnWidths[column] : kLibraryColumnWidth);
}

void TGridBooks::FollowCaptions()
{
    for (int column = 0; column < ColCount(); ++column) {
        // Any caption differing from the last fit, or a column that is new since then, triggers a
        // full refit; FitColumns itself spares dragged columns that are unchanged.
        if (column >= fittedCaptions_.size() || fittedCaptions_[column] != GetHeaderText(column)) {
            FitColumns();
            return;
        }
    }
}

void TGridBooks::FitColumns()
{
    // Without records, only captions are measured. Otherwise RowsToMeasure picks the sample around
    // the visible rows.
    const std::vector<int> rows =
        table_.RecordCount() == 0 ? std::vector<int>() : RowsToMeasure(TopRow(), LastVisibleRow(), RowCount());
    // New columns start as not dragged.
    dragged_.resize(size_t(ColCount()), false);
    QStringList captions;
    for (int column = 0; column < ColCount(); ++column) {
        const QString caption = GetHeaderText(column);
        captions.append(caption);
        const bool sameColumn = column < fittedCaptions_.size() && fittedCaptions_[column] == caption;
        // A dragged column keeps its width only while its caption is the same.
        if (sameColumn && dragged_[size_t(column)])
            continue;
        // A changed caption forgets the drag, so the column is fitted anew.
        dragged_[size_t(column)] = false;
        SetColWidth(column, FittedWidth(column, rows));
    }
    fittedCaptions_ = captions;
}

int TGridBooks::FittedWidth(int column, const std::vector<int>& rows) const
{
    const LayoutScale scale(this);
    const int least = LayoutWidth(column);
    // most never falls below the layout width.
    const int most = std::max(least, scale(kMaxFittedWidth));
    // What a column shows may be a long address: it does not crowd out the rest.
    const int mostForContents = std::max(least, std::min(most, viewport()->width() / 3));
    // Inset on both sides plus the margin: at scale 1, that is 2 × 2 + 4 = 8.
    const int padding = 2 * scale(kTextInset) + scale(kFitMargin);
    const QFontMetrics metrics = viewport()->fontMetrics();
    // The caption is measured with mnemonics as DrawCell draws it, so "&" takes no width.
    const int flags = int(Qt::TextSingleLine) | int(Qt::TextShowMnemonic);
    int width = std::min(most, metrics.size(flags, GetHeaderText(column)).width() + padding);
    for (const int row : rows) {
        // Once the contents cap is reached, no other row can widen the column.
        if (width >= mostForContents)
            break;
        const int shown = metrics.size(Qt::TextSingleLine, GetCellDisplayText(column, row)).width() + padding;
        width = std::max(width, std::min(mostForContents, shown));
    }
    // Never narrower than the layout width, even for a short caption and empty cells.
    return std::max(width, least);
}

void TGridBooks::ColumnSizedByUser(int column)
{
    // May name a column past dragged_'s end, which grows to take it.
    dragged_.resize(size_t(std::max(ColCount(), column + 1)), false);
    dragged_[size_t(column)] = true;
}

// The leading :: selects the free function, not this member of the same name.
void TGridBooks::SaveToCsv(const QString& fileName) const { ::SaveToCsv(table_, fileName); }

void TGridBooks::SaveShownToCsv(const QString& fileName) const
{
    ::SaveToCsv(table_, fileName, TCsvEncoding::CodePage932, filteredRows_.ShownRecords());
}

void TGridBooks::OpenUrl(int row, int column) const
{
    // The header row, the ISBN column and an empty table open nothing.
    if (row < 1 || column < 1 || table_.RecordCount() == 0)
        return;
    const int tableRow = TableRowOf(row);
    const QString url = table_.GetCellUrl(column, tableRow);
    const std::optional<TEditionAnswer> better = table_.BetterEditionAt(column, tableRow);
    // Without a better edition, or if its record is not browsable, the cell's own address opens
    // directly.
    if (!better || !IsBrowsableUrl(better->Answer.Url)) {
        OpenUrlInBrowser(url);
        return;
    }
    // Beside the cell, whether the mouse or the keyboard asked.
    const QRect cell = CellRect(column, row);
    // Where the cell has no rectangle, the menu opens at the viewport's centre instead.
    const QPoint at = cell.isEmpty() ? viewport()->rect().center() : cell.bottomLeft();
    // The menu offers both the book's record and the better edition's record.
    recordChoice_->Offer(url, better->Answer.Url, EditionLabelOf(*better, table_.EditionsAt(RecordAt(row))),
                         viewport()->mapToGlobal(at));
}

QString TGridBooks::GetCellDisplayText(int column, int row) const
{
    const int tableRow = TableRowOf(row);
    const std::optional<TLibraryAnswer> answer = table_.LibraryAnswerAt(column, tableRow);
    // Library cells go through DisplayTextOf, and all other cells take the table's text.
    return answer ? DisplayTextOf(*answer, table_.BetterEditionAt(column, tableRow))
                  : table_.GetCellText(column, tableRow);
}

QString TGridBooks::DisplayTextOf(const TLibraryAnswer& answer, const std::optional<TEditionAnswer>& better)
{
    // A found answer with a status shows the status; any other answer shows its CellText.
    const QString own =
        answer.Kind == TLibraryAnswer::TKind::Found && !answer.Status.isEmpty() ? answer.Status : answer.CellText();
    return better ? CellTextWithEdition(own, *better) : own;
}

QString TGridBooks::CalilPageOf(int column, int row) const
{
    const int tableRow = TableRowOf(row);
    // A row without a record, or a column not asked through Calil, gives an empty address.
    if (tableRow < 1 || tableRow > table_.RecordCount() || !table_.HasLendingStatus(column))
        return QString();
    return CalilBookUrl(table_.GetCellText(kColumnIsbn, tableRow));
}

void TGridBooks::OpenCalilPage(int row, int column) const { OpenUrlInBrowser(CalilPageOf(column, row)); }

void TGridBooks::DblClick(const QPoint& at)
{
    // MouseCoord gives (column, row), while OpenUrl takes the row first.
    const QPoint cell = MouseCoord(at);
    OpenUrl(cell.y(), cell.x());
}

void TGridBooks::DrawCell(QPainter& painter, int column, int row, const QRect& rect, TCellState state)
{
    // A library cell's answer is unpacked once for all the cell shows.
    const int tableRow = TableRowOf(row);
    // The header row never has an answer.
    const std::optional<TLibraryAnswer> answer =
        row > 0 ? table_.LibraryAnswerAt(column, tableRow) : std::optional<TLibraryAnswer>();
    const std::optional<TEditionAnswer> better =
        answer ? table_.BetterEditionAt(column, tableRow) : std::optional<TEditionAnswer>();
    QString text;
    // With no records, the body cells stay empty.
    if (row == 0)
        text = GetHeaderText(column);
    else if (answer)
        text = DisplayTextOf(*answer, better);
    else if (table_.RecordCount() > 0)
        text = GetCellDisplayText(column, row);

    const TCellLook look =
        answer ? LookWithEdition(LookOfAnswer(*answer), better) : row > 0 ? LookOf(column, row) : TCellLook();
    const bool failed = look.failed;
    const TShelfState shelf = look.shelf;
    const QPalette& colors = palette();
    QColor background = colors.color(QPalette::Base);
    QColor foreground = colors.color(state.selected ? QPalette::HighlightedText : QPalette::Text);
    // Priority: fixed cells, then selection or focus, then waiting, then failure, then shelf
    // state.
    if (state.fixed)
        background = colors.color(QPalette::Button);
    else if (state.selected || state.focused)
        background = colors.color(QPalette::Highlight);
    else if (text.isEmpty() && !(filteredRows_.IsFiltering() && RecordAt(row) < 0))
        background = kEmptyCellColor; // waiting for an answer; a filter's empty row waits for none
    else if (failed)
        background = kFailedCellColor;
    else if (shelf == TShelfState::OnShelf)
        background = kOnShelfCellColor;
    else if (shelf == TShelfState::Out)
        background = kOutCellColor;
    // Selected and fixed cells keep the palette's text colour.
    if (!state.selected && !state.fixed) {
        if (failed)
            foreground = kFailedTextColor;
        else if (shelf == TShelfState::OnShelf)
            foreground = kOnShelfTextColor;
        else if (shelf == TShelfState::Out)
            foreground = kOutTextColor;
    }
    painter.fillRect(rect, background);

    const int inset = LayoutScale(this)(kTextInset);
    const QRect textRect = rect.adjusted(inset, inset, -inset, -inset);
    // Titles take "&" as the mark of a mnemonic; results show it as it is.
    const int flags = row == 0 ? int(Qt::TextSingleLine) | int(Qt::TextShowMnemonic) | int(Qt::AlignCenter)
                               : int(Qt::TextSingleLine) | int(Qt::AlignLeft | Qt::AlignVCenter);
    // An answer remembered from an earlier search: a small corner mark, its
    // date in the tooltip.
    const QDateTime fetched = answer ? answer->Fetched : row > 0 ? table_.GetCellFetched(column, tableRow) : QDateTime();
    // Only an answer with a fetch time was remembered from an earlier search.
    if (!state.fixed && fetched.isValid()) {
        const int size = LayoutScale(this)(kCachedMarkSize);
        const QPoint corner = rect.topRight();
        // A right triangle in the cell's top-right corner, with legs of kCachedMarkSize.
        const QPoint triangle[] = {corner, corner - QPoint(size, 0), corner + QPoint(0, size)};
        // Saved and restored so the antialiasing, pen and brush stay out of the text drawing.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kCachedMarkColor);
        painter.drawPolygon(triangle, 3);
        painter.restore();
    }
    painter.setPen(foreground);
    // Text is clipped to the inset rectangle so it never runs over the grid line.
    painter.setClipRect(textRect, Qt::IntersectClip);
    // An answer that says otherwise than the library's one before: an arrow
    // at the cell's end, the earlier answer in the tooltip.
    if (!state.fixed && answer && !answer->Previous.isEmpty()) {
        const QString arrow = QStringLiteral("↑");
        painter.drawText(textRect, int(Qt::TextSingleLine) | int(Qt::AlignRight | Qt::AlignVCenter), arrow);
        // The clip is narrowed by the arrow's width, so the text stops before the arrow.
        painter.setClipRect(textRect.adjusted(0, 0, -painter.fontMetrics().horizontalAdvance(arrow), 0),
                            Qt::IntersectClip);
    }
    painter.drawText(textRect, flags, text);
}

TGridBooks::TCellLook TGridBooks::LookOf(int column, int gridRow) const
{
    const int row = TableRowOf(gridRow);
    if (column == table_.AvailabilityColumn()) {
        // The availability column sums up the whole row; the header and rows without a record get
        // the plain look.
        if (row < 1 || row > table_.RecordCount())
            return {};
        // StandingAt counts from 0, one less than the table row.
        const TRowStanding& standing = table_.StandingAt(row - 1);
        if (!standing.IsHeld())
            return {standing.Failed > 0 && standing.Pending == 0, TShelfState::Unknown};
        const QStringList& order = LendingStatusOrder();
        // BestRank indexes LendingStatusOrder; a rank outside it gives Unknown.
        return {false, standing.BestRank < order.size() ? ShelfStateOf(order[standing.BestRank]) : TShelfState::Unknown};
    }
    const std::optional<TLibraryAnswer> answer = table_.LibraryAnswerAt(column, row);
    return answer ? LookWithEdition(LookOfAnswer(*answer), table_.BetterEditionAt(column, row))
                  : TCellLook{table_.GetCellFailure(column, row).has_value(), TShelfState::Unknown};
}

TGridBooks::TCellLook TGridBooks::LookOfAnswer(const TLibraryAnswer& answer)
{
    const TShelfState shelf =
        answer.Kind == TLibraryAnswer::TKind::Found ? ShelfStateOf(answer.Status) : TShelfState::Unknown;
    return {answer.IsFailure(), shelf};
}

TGridBooks::TCellLook TGridBooks::LookWithEdition(const TCellLook& own, const std::optional<TEditionAnswer>& better)
{
    // A failed lookup keeps its look even when a better edition exists.
    if (!better || own.failed)
        return own;
    return {false, ShelfStateOf(HoldingStatusOf(better->Answer))};
}

QString TGridBooks::CellTip(int column, int gridRow) const
{
    const int row = TableRowOf(gridRow);
    const std::optional<TEditionAnswer> better = table_.BetterEditionAt(column, row);
    const QStringList editionLines =
        better ? EditionTipLines(*better, table_.EditionsAt(RecordAt(gridRow))) : QStringList();
    // A failure leads the tip, followed only by the edition lines.
    if (const std::optional<QString> failure = table_.GetCellFailure(column, row))
        return (QStringList{*failure} + editionLines).join(u'\n');
    QStringList lines;
    // Where the status comes from, and where the cell leads.
    const std::optional<TLibraryAnswer> answer = table_.LibraryAnswerAt(column, row);
    // Status lines and the record's address, only for a found answer in a Calil column.
    if (answer && answer->Kind == TLibraryAnswer::TKind::Found && table_.HasLendingStatus(column)) {
        if (!answer->Branches.isEmpty())
            lines.append(BranchesLine(answer->Branches));
        else if (!answer->Status.isEmpty())
            lines.append(answer->Status);
        lines.append(answer->Url);
        lines.append(QStringLiteral("所蔵情報: カーリル"));
    }
    lines.append(editionLines);
    if (answer && !answer->Previous.isEmpty())
        lines.append(QStringLiteral("前回: %1").arg(answer->Previous));
    // How old an answer is that was not asked this time.
    if (const QDateTime fetched = table_.GetCellFetched(column, row); fetched.isValid())
        lines.append(FetchedNote(fetched));
    return lines.join(u'\n');
}

QString TGridBooks::FetchedNote(const QDateTime& fetched)
{
    // The date is shown in local time.
    return fetched.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 取得");
}

bool TGridBooks::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return TDrawGrid::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPoint cell = MouseCoord(help->pos());
    const QString text = CellTip(cell.x(), cell.y());
    // Hides any tip still shown from another cell.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The text comes from a server or the network: shown as it stands,
    // never as markup.
    const QString tip = QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
    // The cell rectangle lets Qt hide the tip once the mouse leaves that cell.
    QToolTip::showText(help->globalPos(), tip, viewport(), CellRect(cell.x(), cell.y()));
    return true;
}
