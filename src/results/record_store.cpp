/*
 * Keeps the table's records in stable slots and a separate order that maps each position to a
 * slot. position_ is that order's inverse, and settled_ records whether the two agree. Reorder
 * changes only the order; Settle moves the records to match it and rebuilds through Assign. Assign
 * recomputes sort values and the ISBN index.
 */
#include "results/record_store.h"

#include <numeric>

void TRecordStore::Assign(std::vector<TBookData> books, std::vector<TRowStanding> standings,
                          std::vector<TRowText> texts)
{
    books_ = std::move(books);
    standings_ = std::move(standings);
    texts_ = std::move(texts);
    isbnFormsLater_ = false;
    sortValues_.resize(books_.size());
    for (size_t slot = 0; slot < books_.size(); ++slot)
        sortValues_[slot] = SortValuesOf(books_[slot]);
    order_.resize(books_.size());
    std::iota(order_.begin(), order_.end(), quint32(0));
    // After Assign every slot sits at its own position, so the inverse order is the same identity.
    position_ = order_;
    settled_ = true;
    index_.Rebuild(books_);
}

qsizetype TRecordStore::TopSlotOf(TIsbnRowIndex::Key key) const
{
    qsizetype top = -1;
    for (qsizetype slot = index_.FirstRowOf(key); slot >= 0; slot = index_.NextRowOf(slot)) {
        // Walks every slot of the key through the index chain and keeps the one with the smallest
        // position.
        if (top < 0 || PositionOf(slot) < PositionOf(top))
            top = slot;
    }
    return top;
}

void TRecordStore::Reorder(std::vector<quint32> slots)
{
    order_ = std::move(slots);
    bool settled = true;
    for (size_t position = 0; position < order_.size(); ++position) {
        position_[order_[position]] = quint32(position);
        // Settled only when the new order is the identity, which lets Settle skip a move.
        settled = settled && order_[position] == position;
    }
    settled_ = settled;
}

void TRecordStore::Settle()
{
    if (settled_)
        return;
    std::vector<TBookData> books;
    std::vector<TRowStanding> standings;
    std::vector<TRowText> texts;
    books.reserve(order_.size());
    standings.reserve(order_.size());
    texts.reserve(order_.size());
    for (const quint32 slot : order_) {
        // Records are moved out of their old slots; Assign then replaces those vectors whole.
        books.push_back(std::move(books_[slot]));
        standings.push_back(standings_[slot]);
        texts.push_back(std::move(texts_[slot]));
    }
    Assign(std::move(books), std::move(standings), std::move(texts));
}

void TRecordStore::MakeIsbnForms() const
{
    if (!isbnFormsLater_)
        return;
    isbnFormsLater_ = false;
    for (size_t slot = 0; slot < texts_.size(); ++slot) {
        if (texts_[slot].Isbns.isEmpty())
            texts_[slot].Isbns = IsbnFormsOf(books_[slot].Isbn);
    }
}
