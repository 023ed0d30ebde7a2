#pragma once

#include "watch/watch_news.h"

#include <QFrame>

class QLabel;
class QPushButton;

// The bar above the results that tells of what watch runs found while the
// window was closed, with a button that brings those books up first. Once
// the reader has shown them or closed the bar, the news count as seen.
class TWatchBar final : public QFrame
{
    Q_OBJECT

public:
    TWatchBar(QString recordPath, QString watchListPath, QWidget* parent = nullptr);

    // Reads the record; shows the bar when there is news, hides it otherwise.
    void Refresh();

    QLabel* LabelNews;
    QPushButton* BtnShow;
    QPushButton* BtnClose;

Q_SIGNALS:
    // The reader asked to see the books: these ISBNs, the changed first.
    void ShowBooks(const QStringList& isbns);

private:
    void MarkSeen();

    QString recordPath_;
    QString watchListPath_;
    TWatchNews news_;
};
