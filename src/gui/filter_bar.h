#pragma once

#include "results/row_filter.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class TGridBooks;

// Above the results grid: which rows it shows. A kind (「すべて」 or one of
// the row kinds) and a text matched against title, author and ISBN as it is
// typed, with the rows shown against all rows (「今借りられる 12 / 48 冊」).
// A view only: the grid's filtered rows do the filtering and the counting.
class TFilterBar final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kAllKinds = QStringLiteral("すべて");

    explicit TFilterBar(QWidget* parent = nullptr);

    // The grid filtered from now on; not owned, outlives the bar.
    void Follow(TGridBooks& grid);

    // What the reader chose.
    TRowFilter Filter() const;

    // 「すべて」 first, then the kinds in the order of kRowKinds.
    QComboBox* ComboKind;
    QLineEdit* EditText;
    QLabel* LabelCount;

private:
    void ApplyFilter();
    void ShowCounts();

    TGridBooks* grid_ = nullptr;
};
