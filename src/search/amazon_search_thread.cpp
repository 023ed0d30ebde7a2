#include "search/amazon_search_thread.h"

#include "amazon/item_lookup.h"
#include "search/main_thread_call.h"
#include "search/search_driver.h"
#include "util/comma_text.h"

namespace {

// The bookseller's item code of a paper book is its ISBN-10. A search key of
// 13 characters is a 979 ISBN, which has none: it is not asked (the ISBN-10
// rule would name another item), and its row keeps its empty cells.
QStringList ItemsTheBooksellerKnows(const QStringList& keys)
{
    QStringList items;
    for (const QString& key : keys) {
        if (key.size() != 13)
            items.append(key);
    }
    return items;
}

} // namespace

TAmazonSearchThread::TAmazonSearchThread(TSearchDriver& driver, const TProxySettings& proxy)
    : TSearchWorker(driver, proxy)
{
}

void TAmazonSearchThread::SetParameters(const QStringList& isbns, const TAppConfig& config)
{
    Isbns = isbns;
    Config = &config;
}

void TAmazonSearchThread::Search(THttpClient& client)
{
    const QString host = Config->GetEndpoints().AmazonHost();
    while (!Isbns.isEmpty()) {
        const QStringList batch = Isbns.mid(0, kBatchSize);
        Isbns.remove(0, batch.size());
        if (isInterruptionRequested())
            return;
        // Read before every batch: a key changed meanwhile reaches the next one.
        const TAwsKeys keys = Config->GetAwsKeys();
        Failure = TItemLookupFailure();
        const QStringList items = ItemsTheBooksellerKnows(batch);
        if (!items.isEmpty())
            Books = LookupItems(ToCommaText(items), client, keys.accessKeyId, keys.secretAccessKey, host, &Failure);
        if (isInterruptionRequested())
            return;
        BatchSize = batch.size();
        CallOnMainThread(&Driver(), [this] { UpdateResult(); });
        Books.clear();
    }
}

void TAmazonSearchThread::UpdateResult()
{
    if (isInterruptionRequested())
        return;
    Driver().DeliverAmazonData(Books, BatchSize);
    if (!Failure.message.isEmpty()) {
        Driver().NoteQuietFailure(*this, kSourceName, BatchSize, Failure.message,
                                  Failure.unreachable ? TLookupFailureKind::Unreachable : TLookupFailureKind::Other);
    }
}
