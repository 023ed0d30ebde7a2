#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TBookData;
struct TBookEditions;

// What the book's pane says about one row, as text: the title, the facts
// beneath it (caption and value; a fact the row lacks is left out rather
// than shown empty), one line per library with what it answered, and one
// line per other edition found with what the libraries said of it.
struct TBookPaneText
{
    struct TFact
    {
        QString caption;
        QString value;
        friend bool operator==(const TFact&, const TFact&) = default;
    };
    struct THolding
    {
        QString library;
        // 「貸出可」, 「所蔵あり」, 「所蔵なし」, 「エラー」 or 「未回答」.
        QString state;
        // The record's address where the library holds the book.
        QString url;
        // Why the library could not be asked, for a failed lookup.
        QString failure;
        // The status of each of its buildings, where the source tells them
        // (「中央図書館: 貸出可 / 駅前分室: 貸出中」); empty otherwise.
        QString buildings;
        friend bool operator==(const THolding&, const THolding&) = default;
    };

    QString title;
    QList<TFact> facts;
    QList<THolding> holdings;
    // 「新潮文庫 2012 ISBN 9784101010014 — 三鷹市立図書館: 貸出可、福生市立図書館: 蔵書なし」,
    // newest edition first; the libraries that answered for it in the
    // order of the grid's columns.
    QStringList editions;
};

// The pane's text for the row's book, its libraries in the order of the
// grid's columns. Everything the pane shows in words comes from here, so a
// field the book record gains is shown by adding it here.
// `editions` is what is known of the book's other editions, null when none
// were found.
TBookPaneText BookPaneTextOf(const TBookData& book, const QStringList& libraryNames,
                             const TBookEditions* editions = nullptr);
