/*
 * Shows a bar of news that watch runs left in the record file, matched against the watch list.
 * Refresh loads both files, derives the news and shows the bar only when it counts at least one
 * book. Either button then calls MarkSeen, which hides the bar and clears the record's unseen
 * entries on disk. The show button also emits ShowBooks with the ISBNs taken from the news before
 * that clearing.
 */
#include "gui/watch_bar.h"

#include "util/error.h"
#include "watch/watch_list.h"
#include "watch/watch_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TWatchBar::TWatchBar(QString recordPath, QString watchListPath, QWidget* parent)
    : QFrame(parent), recordPath_(std::move(recordPath)), watchListPath_(std::move(watchListPath))
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, QColor(0xE6, 0xF4, 0xEA));
    setPalette(tinted);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    LabelNews = new QLabel(this);
    LabelNews->setTextFormat(Qt::PlainText);
    BtnShow = new QPushButton(QStringLiteral("見張りリストを表示"), this);
    BtnShow->setAutoDefault(false);
    BtnClose = new QPushButton(this);
    BtnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    BtnClose->setToolTip(QStringLiteral("閉じる"));
    BtnClose->setFlat(true);
    layout->addWidget(LabelNews, 1);
    layout->addWidget(BtnShow);
    layout->addWidget(BtnClose);
    connect(BtnShow, &QPushButton::clicked, this, [this] {
        const QStringList isbns = news_.isbns;
        // The record is cleared on disk before the signal is emitted.
        MarkSeen();
        Q_EMIT ShowBooks(isbns);
    });
    connect(BtnClose, &QPushButton::clicked, this, &TWatchBar::MarkSeen);
    Refresh();
}

void TWatchBar::Refresh()
{
    const TWatchRecord record = LoadWatchRecord(recordPath_);
    QStringList list;
    try {
        // An unreadable list leaves `list` empty, and NewsOf still gets the record's unseen books.
        list = ReadWatchList(watchListPath_);
    } catch (const QuillmoorError&) {
        // The changed books alone are still worth showing.
    }
    news_ = NewsOf(record.unseen, list);
    LabelNews->setText(NewsText(news_));
    setVisible(news_.books > 0);
}

void TWatchBar::MarkSeen()
{
    // Hidden first, so a failed save still removes the bar for now.
    hide();
    // Reloaded rather than reusing Refresh's copy, so every field but unseen keeps what the file
    // holds now.
    TWatchRecord record = LoadWatchRecord(recordPath_);
    record.unseen.clear();
    try {
        SaveWatchRecord(recordPath_, record);
    } catch (const QuillmoorError&) {
        // Not kept: the bar comes again at the next start, which is all.
    }
}
