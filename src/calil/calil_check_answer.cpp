/*
 * Turns Calil's /check answer into a state for each book and library system. ParseCalilCheckAnswer
 * reads the session and the continue flag. It then passes each book's entry for each system to
 * PairStateOf, with the buildings' order taken from the raw text, because QJsonObject keeps its
 * keys sorted rather than as written. PairStateOf maps Calil's status to running, failed or done.
 * A held book gets a record page, its best lending status and each building's status.
 */
#include "calil/calil_check_answer.h"

#include "calil/calil_error.h"
#include "calil/calil_json.h"
#include "calil/calil_links.h"
#include "results/lending_status.h"
#include "util/control_characters.h"
#include "util/json_key_order.h"

#include <QJsonObject>
#include <QSet>

namespace {

// Text from the answer as it may be shown: one line, bounded.
QString Shown(const QString& text)
{
    constexpr qsizetype kMaxShown = 40;
    QString shown = ReplaceControlCharacters(text.left(kMaxShown));
    // A status 50 characters long is shown as its first 40 and an ellipsis.
    return text.size() > kMaxShown ? shown + u'…' : shown;
}

bool IsOn(const QJsonValue& value)
{
    // The flag may come as a number, a string or a bool: 1, "1" and true are on, while 0, " 0 ",
    // "" and null are off.
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString())
        return value.toString().trimmed() != u"0" && !value.toString().trimmed().isEmpty();
    return value.toBool();
}

// Not running: a failure is a finished state.
TCalilPairState Failed(const QString& message) { return {false, TLibraryAnswer::Failure(message)}; }

// The buildings in the order written, then any the order misses (a text
// the order reader gave up on), each once; no system has more than a few
// dozen, so a list beyond kMaxBranches is cut.
QList<TBranchStatus> BranchesOf(const QJsonObject& buildings, const QStringList& writtenOrder)
{
    constexpr qsizetype kMaxBranches = 200;
    QList<TBranchStatus> branches;
    QSet<QString> taken;
    const auto take = [&](const QString& name) {
        // A name is taken once, and only if the answer has that building, so repeated or stray
        // names in the order are skipped. The list stops at kMaxBranches.
        if (branches.size() < kMaxBranches && buildings.contains(name) && !taken.contains(name)) {
            taken.insert(name);
            branches.append({Shown(name), Shown(buildings.value(name).toString())});
        }
    };
    for (const QString& name : writtenOrder)
        take(name);
    // Buildings the order missed follow in QJsonObject's sorted key order.
    for (auto building = buildings.begin(); building != buildings.end(); ++building)
        take(building.key());
    return branches;
}

// books → ISBN → system → libkey.
constexpr int kBuildingDepth = 4;

} // namespace

const TCalilPairState* TCalilCheckAnswer::Find(const QString& isbn, const QString& systemId) const
{
    const auto book = books.constFind(isbn);
    if (book == books.cend())
        return nullptr;
    const auto pair = book->constFind(systemId);
    // Points into the answer's hash: it is valid only while the answer lives unchanged.
    return pair != book->cend() ? &pair.value() : nullptr;
}

TCalilCheckAnswer ParseCalilCheckAnswer(const QByteArray& body)
{
    const QJsonDocument document = ParseCalilJson(body);
    if (!document.isObject())
        throw CalilError(QStringLiteral("カーリルの応答の形式が違います"));
    const QJsonObject root = document.object();
    TCalilCheckAnswer answer;
    const QJsonValue session = root.value(QStringLiteral("session"));
    // A numeric session becomes its digits (123 gives "123"), so either form is sent back as text.
    answer.session = session.isDouble() ? QString::number(session.toInteger()) : session.toString();
    answer.more = IsOn(root.value(QStringLiteral("continue")));
    const QJsonObject books = root.value(QStringLiteral("books")).toObject();
    // An answer without books returns at once, without scanning the text for key order.
    if (books.isEmpty())
        return answer;
    const TJsonKeyOrders orders = JsonKeyOrders(CalilJsonText(body), kBuildingDepth);
    const QString booksKey = QStringLiteral("books");
    const QString buildingsKey = QStringLiteral("libkey");
    for (auto book = books.begin(); book != books.end(); ++book) {
        const QJsonObject systems = book.value().toObject();
        // The book is listed even when it has no systems.
        auto& states = answer.books[book.key()];
        for (auto system = systems.begin(); system != systems.end(); ++system) {
            // The order for the path books / ISBN / system / libkey. When the reader gave none,
            // this is empty and BranchesOf falls back to key order.
            const QStringList order = orders.value({booksKey, book.key(), system.key(), buildingsKey});
            states.insert(system.key(), PairStateOf(system.value(), book.key(), order));
        }
    }
    return answer;
}

TCalilPairState PairStateOf(const QJsonValue& entry, const QString& isbn, const QStringList& buildingOrder)
{
    const QJsonObject object = entry.toObject();
    const QString status = object.value(QStringLiteral("status")).toString();
    // A running pair is the default state, with running set.
    if (status == u"Running")
        return {};
    if (status == u"Error")
        return Failed(QStringLiteral("カーリル: この図書館の蔵書を確認できませんでした（Error）"));
    if (status != u"OK" && status != u"Cache")
        return Failed(QStringLiteral("カーリル: 知らない状態「%1」が返されました").arg(Shown(status)));

    QStringList statuses;
    const QJsonObject buildings = object.value(QStringLiteral("libkey")).toObject();
    for (auto building = buildings.begin(); building != buildings.end(); ++building)
        statuses.append(Shown(building.value().toString()));
    const QString best = BestLendingStatus(statuses);
    QString url = object.value(QStringLiteral("reserveurl")).toString().trimmed();
    // No record page and no best status: done, with a default answer.
    if (url.isEmpty() && best.isEmpty())
        return {false, TLibraryAnswer{}};
    if (url.isEmpty())
        url = CalilBookUrl(isbn);
    // The best status comes from every building in key order. The branch list follows the written
    // order.
    return {false, TLibraryAnswer{TLibraryAnswer::TKind::Found, url, best, {}, {}, BranchesOf(buildings, buildingOrder)}};
}
