#pragma once

#include "results/book_data.h"
#include "results/book_order.h"
#include "results/isbn_row_index.h"
#include "results/row_standing.h"
#include "results/row_text.h"

#include <vector>

// The results table's records with what it keeps per record, and the order
// they are shown in. Each record lives in a slot it keeps until the records
// are settled; a sort only rearranges the order, so that tens of thousands
// of records need not move on every sort command. Whoever needs the records
// themselves lined up in their order (Settle) gets them moved once.
//
// Positions count in the current order, slots in the storage; the ISBN
// index finds slots.
class TRecordStore final
{
public:
    // One record per book, in this order; the index is built anew.
    void Assign(std::vector<TBookData> books, std::vector<TRowStanding> standings, std::vector<TRowText> texts);

    qsizetype Size() const { return qsizetype(books_.size()); }

    qsizetype SlotAt(qsizetype position) const { return order_[size_t(position)]; }
    qsizetype PositionOf(qsizetype slot) const { return position_[size_t(slot)]; }

    const TBookData& BookAt(qsizetype position) const { return books_[size_t(SlotAt(position))]; }
    const TRowStanding& StandingAt(qsizetype position) const { return standings_[size_t(SlotAt(position))]; }
    // The ISBN forms of a row are made when the text filter first reads
    // them: setting a long list up must not wait for what a reader may
    // never type.
    const TRowText& TextAt(qsizetype position) const
    {
        MakeIsbnForms();
        return texts_[size_t(SlotAt(position))];
    }
    void LeaveIsbnFormsForLater() { isbnFormsLater_ = true; }
    void MakeIsbnForms() const;

    TBookData& BookIn(qsizetype slot) { return books_[size_t(slot)]; }
    const TBookData& BookIn(qsizetype slot) const { return books_[size_t(slot)]; }
    TRowStanding& StandingIn(qsizetype slot) { return standings_[size_t(slot)]; }
    const TRowStanding& StandingIn(qsizetype slot) const { return standings_[size_t(slot)]; }
    TRowText& TextIn(qsizetype slot) { return texts_[size_t(slot)]; }
    // The numbers the sorts by price and rank compare, read once from the
    // record's texts: call BookChanged after changing them.
    const TBookSortValues& SortValuesIn(qsizetype slot) const { return sortValues_[size_t(slot)]; }
    void BookChanged(qsizetype slot) { sortValues_[size_t(slot)] = SortValuesOf(books_[size_t(slot)]); }

    const TIsbnRowIndex& Index() const { return index_; }
    // The slot of the key that stands highest in the current order, or -1.
    qsizetype TopSlotOf(TIsbnRowIndex::Key key) const;

    // The new order: the record at position p comes from the slot
    // `slots[p]`; every slot once.
    void Reorder(std::vector<quint32> slots);

    // Moves the records into their slots in the current order, so that
    // slot and position agree and the vectors below read in that order.
    void Settle();
    const std::vector<TBookData>& Books() const { return books_; }
    const std::vector<TRowStanding>& Standings() const { return standings_; }
    const std::vector<TRowText>& Texts() const
    {
        MakeIsbnForms();
        return texts_;
    }

private:

    std::vector<TBookData> books_;
    std::vector<TRowStanding> standings_;
    mutable std::vector<TRowText> texts_;
    mutable bool isbnFormsLater_ = false;
    std::vector<TBookSortValues> sortValues_;
    TIsbnRowIndex index_;
    std::vector<quint32> order_;
    std::vector<quint32> position_;
    // Whether slot and position agree.
    bool settled_ = true;
};
