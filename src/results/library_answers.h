#pragma once

#include "results/library_answer.h"

#include <QString>

#include <memory>
#include <optional>

// What the libraries said about one book, by library name: the answers of
// a results row, for tens of thousands of rows. The texts many rows share
// (library names, statuses, buildings, failure reasons, the start of the
// record addresses) are numbers into SharedTexts; the answers' own facts
// and the rest of their texts lie in one block per row. An answer goes in and comes out as a
// TLibraryAnswer, equal to what went in (a time it was fetched comes out in
// UTC, the same instant).
class TLibraryAnswers final
{
public:
    // The few facts a row's summary needs, without building the answer.
    struct TGlance
    {
        TLibraryAnswer::TKind Kind = TLibraryAnswer::TKind::NotHeld;
        QStringView Status;
    };

    bool isEmpty() const { return CellCount() == 0; }
    qsizetype size() const { return CellCount(); }
    bool contains(QStringView library) const { return FindCell(library).has_value(); }
    // The library's answer; an empty one (not held) when it has none.
    TLibraryAnswer value(QStringView library) const { return Find(library).value_or(TLibraryAnswer()); }
    std::optional<TLibraryAnswer> Find(QStringView library) const;
    std::optional<TGlance> Glance(QStringView library) const;
    // Replaces the library's answer where it has one.
    void insert(const QString& library, const TLibraryAnswer& answer);

    // The same libraries with equal answers, in whatever order they came.
    friend bool operator==(const TLibraryAnswers& x, const TLibraryAnswers& y);

    TLibraryAnswers() = default;
    TLibraryAnswers(const TLibraryAnswers& other);
    TLibraryAnswers(TLibraryAnswers&&) noexcept = default;
    TLibraryAnswers& operator=(const TLibraryAnswers& other);
    TLibraryAnswers& operator=(TLibraryAnswers&&) noexcept = default;
    ~TLibraryAnswers() = default;

private:
    // A text: 0 the empty text, kShared | n SharedTexts' text n, else the
    // place + 1 of a text among the row's texts (two units of length, then
    // the text).
    using TText = quint32;
    static constexpr TText kShared = 0x8000'0000u;
    static constexpr quint32 kNoTime = 0xFFFF'FFFFu;

    struct TCell
    {
        TText Library = 0;
        TText Status = 0;
        TText UrlHead = 0;
        TText UrlRest = 0;
        // The place + 1 among the row's texts of what few answers have: a
        // failure's reason, buildings, a time not in whole seconds; 0 for none.
        quint32 Extras = 0;
        // Seconds since kEpoch, or kNoTime.
        quint32 Fetched = kNoTime;
        TLibraryAnswer::TKind Kind = TLibraryAnswer::TKind::NotHeld;
    };
    // A cell as the block keeps it: the kind in the top bits of UrlRest,
    // which is never shared.
    static constexpr qsizetype kCellUnits = 12;
    static constexpr qsizetype kHeaderUnits = 4;

    qsizetype CellCount() const;
    qsizetype TextUnits() const;
    TCell CellAt(qsizetype at) const;
    const char16_t* Texts() const { return block_.get() + kHeaderUnits + kCellUnits * CellCount(); }
    std::optional<TCell> FindCell(QStringView library) const;
    QStringView ViewOf(TText text) const;
    QString StringOf(TText text) const;
    TLibraryAnswer AnswerOf(const TCell& cell) const;
    void Append(const QString& library, const TLibraryAnswer& answer);

    // One allocation per row: the number of cells and of text units (two
    // units each), the cells, then the texts; null while empty.
    std::unique_ptr<char16_t[]> block_;
};
