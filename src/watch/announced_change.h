#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// A change the reader is told of: a book of the watch list that a library
// has bought, or that is back on its shelf.
struct TAnnouncedChange
{
    QDateTime seen; // when the later answer was fetched
    QString library;
    QString before; // as HoldingStateOf gives it
    QString after;
    QString isbn;
    QString title;
    QString address; // the library's record of the book, where there is one

    friend bool operator==(const TAnnouncedChange&, const TAnnouncedChange&) = default;
};

// One line of the watch's output, tab-separated for scripts:
// <date>\t<library>\t<before>→<after>\t<ISBN>\t<title>\t<address>, the date
// local as YYYY-MM-DD HH:MM; tabs and line breaks inside a field become spaces.
QString ChangeLine(const TAnnouncedChange& change);

// What a desktop notification says.
struct TNoticeText
{
    QString summary;
    QString body;

    friend bool operator==(const TNoticeText&, const TNoticeText&) = default;
};

// Above this many changes one notice tells of them all, not one each.
inline constexpr std::size_t kMaxSeparateNotices = 3;

// The notices for the changes of one run: one a change naming the book, the
// library and the new status; grouped into one past kMaxSeparateNotices.
std::vector<TNoticeText> NoticesFor(const std::vector<TAnnouncedChange>& changes);
