/*
 * Builds the filter bar's row of a kind combo box, a text edit and a count label, and turns the
 * reader's choices into a TRowFilter for the followed grid. Each change to the combo box or the
 * text calls ApplyFilter, which does nothing until Follow has set the grid. Follow applies the
 * current choice at once and listens to the grid's filtered rows, so ShowCounts rewrites the label
 * whenever their counts change.
 */
#include "gui/filter_bar.h"

#include "gui/grid_books.h"
#include "gui/layout_scale.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TFilterBar::TFilterBar(QWidget* parent) : QWidget(parent)
{
    const LayoutScale scale(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scale(6));

    ComboKind = new QComboBox(this);
    // The 「すべて」 item carries no data, so Filter() gets an invalid QVariant for it and leaves the
    // kind unset; each kind item stores its enum as an int.
    ComboKind->addItem(kAllKinds);
    for (const TRowKind kind : kRowKinds)
        ComboKind->addItem(RowKindCaption(kind), int(kind));
    ComboKind->setToolTip(QStringLiteral("表示する行の種類"));
    EditText = new QLineEdit(this);
    EditText->setPlaceholderText(QStringLiteral("書名・著者・ISBNで絞り込む"));
    EditText->setClearButtonEnabled(true);
    LabelCount = new QLabel(this);
    LabelCount->setTextFormat(Qt::PlainText);
    row->addWidget(ComboKind);
    row->addWidget(EditText, 1);
    row->addWidget(LabelCount);

    // Before Follow these fire with grid_ still null and are ignored.
    connect(ComboKind, &QComboBox::currentIndexChanged, this, &TFilterBar::ApplyFilter);
    connect(EditText, &QLineEdit::textChanged, this, &TFilterBar::ApplyFilter);
}

void TFilterBar::Follow(TGridBooks& grid)
{
    grid_ = &grid;
    connect(&grid.FilteredRows(), &TFilteredRows::CountsChanged, this, &TFilterBar::ShowCounts);
    ApplyFilter();
}

TRowFilter TFilterBar::Filter() const
{
    TRowFilter filter;
    const QVariant kind = ComboKind->currentData();
    if (kind.isValid())
        filter.kind = TRowKind(kind.toInt());
    filter.text = EditText->text();
    return filter;
}

void TFilterBar::ApplyFilter()
{
    if (grid_ != nullptr)
        grid_->SetRowFilter(Filter());
}

void TFilterBar::ShowCounts()
{
    // Only connected in Follow, so grid_ is set by the time this runs.
    const TFilteredRows& rows = grid_->FilteredRows();
    // The kind is read back from the filter the rows hold, not from the combo box.
    const std::optional<TRowKind> kind = rows.Filter().kind;
    // With a kind chosen the label counts only that kind; with 「すべて」 it counts all matching rows.
    const qsizetype shown = kind ? rows.Counts().Of(*kind) : rows.Counts().matching;
    LabelCount->setText(QStringLiteral("%1 %2 / %3 冊")
                            .arg(kind ? RowKindCaption(*kind) : kAllKinds)
                            .arg(shown)
                            .arg(rows.Total()));
}
