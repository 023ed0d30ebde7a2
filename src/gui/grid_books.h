#pragma once

#include "gui/draw_grid.h"
#include "results/filtered_rows.h"
#include "results/lending_status.h"
#include "results/results_table.h"

#include <span>
#include <vector>

class TAppConfig;
class TRecordChoiceMenu;

// The results grid: the results table on screen. Row 0 shows the column
// titles, column 0 the ISBNs; a cell without an answer is gray. A double
// click opens the URL behind a cell. A failed lookup, of a library or of the
// book data, is drawn apart from "not held" and tells its reason as the
// cell's tooltip; a library that told its lending status shows it, coloured
// by whether a copy is on the shelf. The table's operations are offered
// here under their own names and go to the table unchanged; the grid
// repaints whenever the table changes. Columns are fitted to their captions
// whenever these change, and to what they show when told (after a search).
//
// A row filter may hide rows (see TFilteredRows): grid row r then shows the
// r-th record the filter lets through, and everything that takes a grid row
// (the cell texts, opening, copying, colours, tooltips, the book's pane)
// means the record shown there. Without a filter grid row r shows record
// r - 1, as the table counts.
//
// Where another edition of the book does better in a library than the book
// itself, the cell shows it beside the book's own answer, is coloured by
// what can be had of it, names it in the tooltip and offers its record
// beside the book's when opened.
class TGridBooks final : public TDrawGrid
{
    Q_OBJECT

public:
    // The background of a cell that has received no answer yet.
    static inline const QColor kEmptyCellColor{128, 128, 128};
    // A lookup that failed: it must not look like "not held".
    static inline const QColor kFailedCellColor{255, 222, 222};
    static inline const QColor kFailedTextColor{176, 0, 0};
    // The corner mark of an answer remembered from an earlier search.
    static inline const QColor kCachedMarkColor{120, 120, 120};
    static constexpr int kCachedMarkSize = 6;
    // The widest a fitted column grows, at 96 dpi; by what it shows, not
    // beyond a third of the grid either.
    static constexpr int kMaxFittedWidth = 320;
    // A lending status at a glance: a copy on the shelf, or all out.
    static inline const QColor kOnShelfCellColor{222, 245, 222};
    static inline const QColor kOnShelfTextColor{0, 110, 0};
    static inline const QColor kOutCellColor{255, 236, 204};
    static inline const QColor kOutTextColor{150, 75, 0};

    explicit TGridBooks(QWidget* parent = nullptr);

    TResultsTable& Table() { return table_; }
    const TResultsTable& Table() const { return table_; }

    void SetConfig(const TAppConfig& config) { table_.SetConfig(config); }
    void UpdateColumns() { table_.UpdateColumns(); }
    void SetIsbnList(const QStringList& isbns) { table_.SetIsbnList(isbns); }
    void SetAmazonData(std::span<const TBookData> batch) { table_.SetAmazonData(batch); }
    void SetLibraryResult(const QString& isbn, const QString& result, const QString& libraryName)
    {
        table_.SetLibraryResult(isbn, result, libraryName);
    }
    QString GetCellText(int column, int row) const { return table_.GetCellText(column, TableRowOf(row)); }
    QString GetHeaderText(int column) const { return table_.GetHeaderText(column); }

    // Each reorders the records and has the new order on screen before it
    // returns.
    void SortByAmount() { table_.SortByAmount(); }
    void SortByPublicationDate() { table_.SortByPublicationDate(); }
    void SortBySalesRank() { table_.SortBySalesRank(); }
    void SortByAvailability() { table_.SortByAvailability(); }

    // Which rows show: those the filter lets through, in the table's order.
    void SetRowFilter(const TRowFilter& filter) { filteredRows_.SetFilter(filter); }
    const TFilteredRows& FilteredRows() const { return filteredRows_; }
    // The record a grid row shows (an index into Table().Books()); -1 for
    // the header and a row without a record.
    qsizetype RecordAt(int row) const { return filteredRows_.RecordAt(row); }

    // Raises FileError when the file cannot be written. Every row, shown or not.
    void SaveToCsv(const QString& fileName) const;
    // The rows shown, in their order; every row while nothing is filtered.
    void SaveShownToCsv(const QString& fileName) const;

    // Opens the URL behind a cell in the browser: the bookseller's detail
    // page from the four bookseller columns, the catalogue record from a
    // library column. The header row, the ISBN column, "×", empty cells and
    // addresses that are not http or https open nothing. A library cell
    // where another edition does better, with a record of its own, offers
    // both records instead (see TRecordChoiceMenu) and returns at once.
    void OpenUrl(int row, int column) const;

    // What a cell shows: its text, but the lending status where a library
    // told one (the address stays what opening and copying use), and a
    // better edition beside the book's own answer.
    QString GetCellDisplayText(int column, int row) const;
    // Each column as wide as its caption and what it shows, measured on a
    // sample of rows (RowsToMeasure), never narrower than the layout has it
    // (see kMaxFittedWidth for the widest). A column the reader has dragged
    // keeps its width until it stands for something else: its caption changes.
    void FitColumns();

    // Calil's page of the row's book, for a cell of a library asked through
    // Calil; empty for every other cell.
    QString CalilPageOf(int column, int row) const;
    // 「カーリルで見る」: opens that page in the browser.
    void OpenCalilPage(int row, int column) const;

Q_SIGNALS:
    // Other records show in the grid's rows: the filter, or the rows it
    // lets through, changed.
    void ShownRowsChanged();

protected:
    void DrawCell(QPainter& painter, int column, int row, const QRect& rect, TCellState state) override;
    void DblClick(const QPoint& at) override;
    void ColumnSizedByUser(int column) override;
    // Tooltips: why a lookup failed.
    bool viewportEvent(QEvent* event) override;

private:
    // How a cell is coloured: a failed lookup, or whether a copy can be had.
    struct TCellLook
    {
        bool failed = false;
        TShelfState shelf = TShelfState::Unknown;
    };
    TCellLook LookOf(int column, int row) const;
    static TCellLook LookOfAnswer(const TLibraryAnswer& answer);
    // A cell with a better edition looks like what can be had of that
    // edition; a failed lookup still looks failed.
    static TCellLook LookWithEdition(const TCellLook& own, const std::optional<TEditionAnswer>& better);
    // What a library cell shows of its answer (see GetCellDisplayText).
    static QString DisplayTextOf(const TLibraryAnswer& answer, const std::optional<TEditionAnswer>& better);
    void FollowTableShape();
    void FollowFilteredRows();
    // The table's row for a grid row: header 0, -1 where no record shows.
    int TableRowOf(int row) const;
    // Repaints the cells of these records over these columns, where shown.
    void InvalidateRecords(qsizetype first, qsizetype last, int firstColumn, int lastColumn);
    // Columns that stand for something else now are fitted anew.
    void FollowCaptions();
    // The width the window's layout gives the column.
    int LayoutWidth(int column) const;
    int FittedWidth(int column, const std::vector<int>& rows) const;

public:
    // The tooltip of a cell: why a lookup failed, where a status is from
    // (every building's status where Calil told them), the better edition,
    // and when an answer not asked this time was fetched.
    QString CellTip(int column, int row) const;
    // "2026-12-09 取得"
    static QString FetchedNote(const QDateTime& fetched);

private:
    TResultsTable table_;
    // After the table: it follows the table's changes before the grid does.
    TFilteredRows filteredRows_{table_};
    // Each column's caption when the columns were last fitted, and whether
    // the reader has dragged it since.
    QStringList fittedCaptions_;
    std::vector<bool> dragged_;
    // Owned by the grid; see OpenUrl.
    TRecordChoiceMenu* recordChoice_;
};
