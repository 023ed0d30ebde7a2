#pragma once

#include <QMenu>

class QAction;

// What "open" offers in a library cell where another edition does better
// than the book: the book's own record or the edition's. It pops up and
// returns at once, so a double click never holds the grid; the record picked
// opens in the browser. Only http and https addresses are offered: any other
// leaves its entry disabled.
class TRecordChoiceMenu final : public QMenu
{
    Q_OBJECT

public:
    explicit TRecordChoiceMenu(QWidget* parent = nullptr);

    // Offers the two records at a screen position; `editionLabel` tells the
    // reader which edition the second one is.
    void Offer(const QString& ownUrl, const QString& editionUrl, const QString& editionLabel, const QPoint& at);

    QAction* ActionOpenOwn;
    QAction* ActionOpenEdition;

private:
    static void Arm(QAction* action, const QString& url);
};
