/*
 * Tests the parsing and planning side of the Calil integration, with no network.
 * ParseCalilCheckAnswer turns a /check reply, either plain JSON or wrapped as callback(...), into
 * per-book, per-system pair states that Find looks up. BestLendingStatus and ShelfStateOf rank the
 * per-building statuses, and PlanCalilSessions and TakeWithin split book-by-system pairs into
 * blocks that fit a per-session limit or a leftover budget. ParseCalilLibraryList,
 * OfferableCalilSystems and TLibraryList::AddCalilLibrary turn a prefecture's library list into
 * named, checked systems, and TCalilLibraryCache stores those lists per prefecture on disk.
 * Replies that are not the expected JSON object must throw CalilError rather than yield an empty
 * result.
 */
#include "calil/calil_check_answer.h"
#include "calil/calil_error.h"
#include "calil/calil_library_directory.h"
#include "calil/calil_library_offer.h"
#include "calil/calil_session_plan.h"
#include "config/endpoints.h"
#include "libraries/library_list.h"
#include "results/lending_status.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

// Lets gtest print TCalilSystem values when an EXPECT_EQ on systems fails. Only systemId and name
// are printed, so two systems that differ only in systemName look alike in the failure text.
void PrintTo(const TCalilSystem& system, std::ostream* out)
{
    *out << system.systemId.toStdString() << '=' << system.name.toStdString();
}

namespace {

// The shapes of Calil's /check answers: a session still asking libraries,
// wrapped as JSONP, and a finished one.
const QByteArray kRunning = R"(callback({"session": "5f2c0a9d1e", "continue": 1,
 "books": {"4101010137": {
   "Tokyo_Mitaka": {"status": "OK", "libkey": {"本館": "貸出中", "三鷹駅前": "貸出可"},
                    "reserveurl": "https://opac.example.mitaka/detail?id=0001"},
   "Osaka_Pref":   {"status": "Running", "reserveurl": ""}}}});)";

// One entry per outcome a finished session can report: a "Cache" pair with no buildings, a held
// building, an unheld building, an "Error" status, and a status outside Calil's set that carries
// an escape sequence.
const QByteArray kFinal = R"({"session": "77aa01", "continue": 0,
 "books": {"4003101014": {
   "Tokyo_Mitaka": {"status": "Cache", "libkey": {}, "reserveurl": ""},
   "Tokyo_Fussa":  {"status": "OK", "libkey": {"中央": "館内のみ"}, "reserveurl": ""},
   "Tokyo_Inagi":  {"status": "OK", "libkey": {"中央": "蔵書なし"}, "reserveurl": ""},
   "Osaka_Pref":   {"status": "Error"},
   "Osaka_Osaka":  {"status": "Maintenance\u001b[2J"}}}})";

} // namespace

TEST(CalilCheckAnswer, ReadsRunningHeldNotHeldAndFailedPairs)
{
    // The running reply is JSONP, so the parser must strip the callback wrapper before reading the
    // JSON.
    const TCalilCheckAnswer running = ParseCalilCheckAnswer(kRunning);
    EXPECT_EQ(running.session, QStringLiteral("5f2c0a9d1e"));
    // "continue": 1 becomes more == true, which tells the caller to poll the session again.
    EXPECT_TRUE(running.more);
    const TCalilPairState* mitaka = running.Find(QStringLiteral("4101010137"), QStringLiteral("Tokyo_Mitaka"));
    ASSERT_NE(mitaka, nullptr);
    // A pair whose status is "OK" is finished even though the session as a whole still continues.
    // The per-pair state is independent of the session flag.
    EXPECT_FALSE(mitaka->running);
    EXPECT_EQ(mitaka->answer.Kind, TLibraryAnswer::TKind::Found);
    // A non-empty reserveurl is taken as the answer's Url.
    EXPECT_EQ(mitaka->answer.Url, QStringLiteral("https://opac.example.mitaka/detail?id=0001"));
    // The best of the buildings: one copy is on the shelf at the station.
    EXPECT_EQ(mitaka->answer.Status, QStringLiteral("貸出可"));
    // Dereferenced without a check because Osaka_Pref is present in kRunning, with status
    // "Running".
    EXPECT_TRUE(running.Find(QStringLiteral("4101010137"), QStringLiteral("Osaka_Pref"))->running);
    // The book's entry has no Tokyo_Fussa key, so Find returns null rather than a default state.
    EXPECT_EQ(running.Find(QStringLiteral("4101010137"), QStringLiteral("Tokyo_Fussa")), nullptr);

    const TCalilCheckAnswer done = ParseCalilCheckAnswer(kFinal);
    EXPECT_FALSE(done.more);
    const auto pair = [&](const char* system) {
        // The lambda dereferences Find without a null check, so every system it is called with
        // must appear in kFinal.
        return done.Find(QStringLiteral("4003101014"), QString::fromLatin1(system))->answer;
    };
    // "Cache" with an empty libkey counts as not held and shows as ×.
    EXPECT_EQ(pair("Tokyo_Mitaka").Kind, TLibraryAnswer::TKind::NotHeld);
    EXPECT_EQ(pair("Tokyo_Mitaka").CellText(), QStringLiteral("×"));
    // Held without a record page of its own: Calil's page of the book.
    EXPECT_EQ(pair("Tokyo_Fussa").Kind, TLibraryAnswer::TKind::Found);
    EXPECT_EQ(pair("Tokyo_Fussa").Status, QStringLiteral("館内のみ"));
    EXPECT_EQ(pair("Tokyo_Fussa").Url, QStringLiteral("https://calil.jp/book/4003101014"));
    // "OK" alone does not make a pair held. Its only building reports 蔵書なし, so the kind is
    // NotHeld.
    EXPECT_EQ(pair("Tokyo_Inagi").Kind, TLibraryAnswer::TKind::NotHeld);
    EXPECT_TRUE(pair("Osaka_Pref").IsFailure());
    // A status Calil does not have is a failure, and what it says is shown
    // without its control characters.
    EXPECT_TRUE(pair("Osaka_Osaka").IsFailure());
    // The failure message keeps the status text but has the ESC character (0x1b) removed.
    EXPECT_FALSE(pair("Osaka_Osaka").Message.contains(QChar(0x1b)));

    // A body that is not JSON at all throws.
    EXPECT_THROW(ParseCalilCheckAnswer("<html>503</html>"), CalilError);
    // Valid JSON whose top level is an array instead of an object also throws.
    EXPECT_THROW(ParseCalilCheckAnswer("[1,2]"), CalilError);
}

// The buildings must keep the order in which they appear in the reply text. A container that sorts
// keys, as QJsonObject does, would lose that order.
TEST(CalilCheckAnswer, KeepsTheBuildingsInTheOrderOfTheTextAlsoInJsonpAndThroughEscapes)
{
    // The answers are kept: Find points into them.
    const TCalilCheckAnswer running = ParseCalilCheckAnswer(kRunning);
    // ASSERT_NE stops the test before the pointer is dereferenced on the next line.
    const TCalilPairState* mitaka = running.Find(QStringLiteral("4101010137"), QStringLiteral("Tokyo_Mitaka"));
    ASSERT_NE(mitaka, nullptr);
    // Sorted by name 三鷹駅前 would come first.
    EXPECT_EQ(mitaka->answer.Branches, (QList<TBranchStatus>{{QStringLiteral("本館"), QStringLiteral("貸出中")},
                                                             {QStringLiteral("三鷹駅前"), QStringLiteral("貸出可")}}));

    const QByteArray escaped = R"({"session": "1", "continue": 0, "books": {"4003101014": {"Tokyo_Fussa": {"status": "OK",
        "reserveurl": "", "libkey": {"\u99c5\u524d": "\u8cb8\u51fa\u4e2d", "中央": "貸出可", "\"分室\"": "休館中"}}}}})";
    const TCalilCheckAnswer escapedAnswer = ParseCalilCheckAnswer(escaped);
    const TCalilPairState* fussa = escapedAnswer.Find(QStringLiteral("4003101014"), QStringLiteral("Tokyo_Fussa"));
    ASSERT_NE(fussa, nullptr);
    // The expected list shows the escaped key decoded and still first, and the quoted name keeping
    // its quote characters.
    EXPECT_EQ(fussa->answer.Branches, (QList<TBranchStatus>{{QStringLiteral("駅前"), QStringLiteral("貸出中")},
                                                            {QStringLiteral("中央"), QStringLiteral("貸出可")},
                                                            {QStringLiteral("\"分室\""), QStringLiteral("休館中")}}));
}

TEST(LendingStatus, BestOfTheBuildingsByTheFixedOrder)
{
    // LendingStatusOrder returns the ranking best first. The assertion pins all seven entries, so
    // the loops below cover every ordered pair of them.
    const QStringList order = LendingStatusOrder();
    ASSERT_EQ(order, QStringList({QStringLiteral("貸出可"), QStringLiteral("蔵書あり"), QStringLiteral("館内のみ"),
                                  QStringLiteral("貸出中"), QStringLiteral("予約中"), QStringLiteral("準備中"),
                                  QStringLiteral("休館中")}));
    // Each status beats every later one, whichever building comes first.
    for (qsizetype better = 0; better < order.size(); ++better) {
        for (qsizetype worse = better + 1; worse < order.size(); ++worse) {
            // Both argument orders are checked, so the result cannot depend on which building is
            // listed first.
            EXPECT_EQ(BestLendingStatus({order[worse], order[better]}), order[better]);
            EXPECT_EQ(BestLendingStatus({order[better], order[worse]}), order[better]);
        }
    }
    // Statuses outside the ranking: 蔵書なし next to an empty string yields the empty string.
    EXPECT_EQ(BestLendingStatus({QStringLiteral("蔵書なし"), QString()}), QString());
    // An unranked status other than 蔵書なし, here 移動中, wins over 蔵書なし.
    EXPECT_EQ(BestLendingStatus({QStringLiteral("蔵書なし"), QStringLiteral("移動中")}), QStringLiteral("移動中"));
    // Any ranked status, even the last one, 休館中, wins over an unranked one.
    EXPECT_EQ(BestLendingStatus({QStringLiteral("移動中"), QStringLiteral("休館中")}), QStringLiteral("休館中"));
    // 館内のみ counts as on the shelf even though it cannot be lent. 貸出中 counts as out, and an
    // unranked status is Unknown.
    EXPECT_EQ(ShelfStateOf(QStringLiteral("館内のみ")), TShelfState::OnShelf);
    EXPECT_EQ(ShelfStateOf(QStringLiteral("貸出中")), TShelfState::Out);
    EXPECT_EQ(ShelfStateOf(QStringLiteral("移動中")), TShelfState::Unknown);
}

TEST(CalilRecordedAnswers, ReadAsTheRealServiceMeantThem)
{
    const auto recorded = [](const char* name) {
        // QUILLMOOR_RECORDED_ANSWERS is a string literal macro joined with "/calil/" by literal
        // concatenation. A failed open is only an EXPECT, so the test goes on and the message
        // names the file.
        QFile file(QStringLiteral(QUILLMOOR_RECORDED_ANSWERS "/calil/") + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    // 19 buildings of one system, 13 with the book on the shelf, 6 lent out.
    const TCalilCheckAnswer check = ParseCalilCheckAnswer(recorded("jinco13_book2_final_4834000826_Setagaya.json"));
    EXPECT_FALSE(check.more);
    const TCalilPairState* setagaya = check.Find(QStringLiteral("4834000826"), QStringLiteral("Tokyo_Setagaya"));
    ASSERT_NE(setagaya, nullptr);
    EXPECT_FALSE(setagaya->running);
    EXPECT_EQ(setagaya->answer.Status, QStringLiteral("貸出可"));
    // Only the prefix of the recorded record URL is pinned.
    EXPECT_TRUE(setagaya->answer.Url.startsWith(QStringLiteral("http://libweb.city.setagaya.tokyo.jp/clis/detail?NUM=002380442")));
    // Every building in Calil's own order, which is not the order of their names.
    QStringList branches;
    // The building=status pairs are joined into one string, so a mismatch shows the whole order at
    // once.
    for (const TBranchStatus& branch : setagaya->answer.Branches)
        branches.append(branch.Building + u'=' + branch.Status);
    EXPECT_EQ(branches.join(u' '),
              QStringLiteral("玉川台=貸出可 世田谷=貸出可 経堂=貸出可 砧=貸出可 粕谷=貸出中 中央=貸出可 喜多見=貸出可 "
                             "桜丘=貸出中 奥沢=貸出可 尾山台=貸出中 野毛=貸出可 下馬=貸出可 梅丘=貸出可 鎌田=貸出中 "
                             "池尻=貸出中 上北沢=貸出可 代田=貸出中 烏山=貸出可 深沢=貸出可"));

    // Three buildings of one system and no "primary" among their fields.
    const std::vector<TCalilSystem> saitama =
        ParseCalilLibraryList(recorded("jinco13_library_saitama_ageo.json"), QStringLiteral("埼玉県"));
    // Three buildings of one systemid are folded into one system.
    ASSERT_EQ(saitama.size(), 1u);
    EXPECT_EQ(saitama[0].systemId, QStringLiteral("Saitama_Ageo"));
    EXPECT_EQ(saitama[0].systemName, QStringLiteral("埼玉県上尾市"));
    // With no building marked primary, the name falls back to the systemName.
    EXPECT_EQ(saitama[0].name, QStringLiteral("埼玉県上尾市")); // no primary library to be named after
}

TEST(CalilSessionPlan, PacksEveryPairOnceIntoTheFewestSessions)
{
    // Builds 10-character keys: "4" followed by the zero-padded index. For example, i = 7 gives
    // 4000000007.
    const auto keys = [](int count) {
        QStringList isbns;
        for (int i = 0; i < count; ++i)
            isbns.append(QStringLiteral("4%1").arg(i, 9, 10, QChar(u'0')));
        return isbns;
    };
    const QStringList eight{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                            QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H")};
    // Each tuple is (books, systems, expected sessions). With a hundred pairs per session the pair
    // counts are 800 → 8, 120 → 2, 8 → 1 and 101 → 2, the fewest that fit.
    for (const auto& [isbns, systems, sessions] :
         {std::tuple{100, 8, 8}, std::tuple{40, 3, 2}, std::tuple{1, 8, 1}, std::tuple{101, 1, 2}}) {
        // eight.mid(0, systems) takes the first n system ids.
        const std::vector<TCalilBlock> plan = PlanCalilSessions(keys(isbns), eight.mid(0, systems));
        EXPECT_EQ(int(plan.size()), sessions) << isbns << " x " << systems;
        QHash<QString, bool> pairs;
        for (const TCalilBlock& block : plan) {
            // Cost is books × systems of a block, as the TakeWithin numbers below show.
            EXPECT_LE(block.Cost(), kCalilPairsPerSession);
            for (const QString& isbn : block.isbns) {
                // std::exchange returns the previous flag, so a pair met a second time fails. The
                // key is isbn + system, which cannot collide because every key has the same
                // length.
                for (const QString& system : block.systemIds)
                    EXPECT_FALSE(std::exchange(pairs[isbn + system], true)) << "twice: " << isbn.toStdString();
            }
        }
        // The map's size equals books × systems only if every pair was placed.
        EXPECT_EQ(pairs.size(), isbns * systems);
    }

    // What the budget leaves: whole books first, one book in part only when
    // not one whole book fits; nothing is lost either way.
    std::vector<TCalilBlock> rest;
    // 33 books × 3 systems = 99 pairs with a budget of 50. 16 whole books cost 48 and a 17th would
    // make 51, so 48 are taken and the remaining 17 books (51 pairs) go to rest as one block.
    const TCalilBlock taken = TakeWithin({keys(33), eight.mid(0, 3)}, 50, rest);
    EXPECT_EQ(taken.Cost(), 48);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].Cost(), 51);
    rest.clear();
    // 2 books × 3 systems with a budget of 2: not even one whole book (3 pairs) fits, so a book is
    // split. The part costs 2 and the two rest blocks hold the other 4, which accounts for all 6
    // pairs.
    const TCalilBlock part = TakeWithin({keys(2), eight.mid(0, 3)}, 2, rest);
    EXPECT_EQ(part.Cost(), 2);
    EXPECT_EQ(rest[0].Cost() + rest[1].Cost(), 4);
}

TEST(CalilLibraryList, NamesSystemsByTheirPrimaryLibraryAndKeepsOnlyValidOnes)
{
    // Cases: a duplicate Tokyo_Mitaka row where only one is primary, Chofu's primary given as the
    // string "true", Nerima with no primary, two systems whose primaries share a formal name, an
    // id containing & and =, and a row of another prefecture.
    const QByteArray answer = R"(callback([
  {"systemid": "Tokyo_Mitaka", "systemname": "東京都三鷹市", "formal": "三鷹市立三鷹駅前図書館", "primary": false, "pref": "東京都"},
  {"systemid": "Tokyo_Mitaka", "systemname": "東京都三鷹市", "formal": "三鷹市立図書館", "primary": true, "pref": "東京都"},
  {"systemid": "Tokyo_Chofu", "systemname": "東京都調布市", "formal": "調布市立中央図書館", "primary": "true", "pref": "東京都"},
  {"systemid": "Tokyo_Nerima", "systemname": "東京都練馬区", "formal": "練馬区立光が丘図書館", "primary": false, "pref": "東京都"},
  {"systemid": "Tokyo_A", "systemname": "東京都甲", "formal": "中央図書館", "primary": true, "pref": "東京都"},
  {"systemid": "Tokyo_B", "systemname": "東京都乙", "formal": "中央図書館", "primary": true, "pref": "東京都"},
  {"systemid": "Tokyo_Bad&x=1", "systemname": "東京都悪", "formal": "悪い図書館", "primary": true, "pref": "東京都"},
  {"systemid": "Kanagawa_Yokohama", "systemname": "神奈川県横浜市", "formal": "横浜市中央図書館", "primary": true, "pref": "神奈川県"}
]);)";
    // Only rows whose pref matches 東京都 are kept.
    const std::vector<TCalilSystem> systems = ParseCalilLibraryList(answer, QStringLiteral("東京都"));
    // The result is in ascending order of the final names, which here is code-point order: 三, 中 (乙
    // before 甲), 東, 調. Equal formal names get the systemName added in full-width parentheses.
    // Tokyo_Bad&x=1 and the Kanagawa row are gone, and a "true" string counts as primary.
    EXPECT_EQ(systems, (std::vector<TCalilSystem>{
                           {QStringLiteral("Tokyo_Mitaka"), QStringLiteral("三鷹市立図書館"), QStringLiteral("東京都三鷹市")},
                           {QStringLiteral("Tokyo_B"), QStringLiteral("中央図書館（東京都乙）"), QStringLiteral("東京都乙")},
                           {QStringLiteral("Tokyo_A"), QStringLiteral("中央図書館（東京都甲）"), QStringLiteral("東京都甲")},
                           // No primary library: the system's own name.
                           {QStringLiteral("Tokyo_Nerima"), QStringLiteral("東京都練馬区"), QStringLiteral("東京都練馬区")},
                           {QStringLiteral("Tokyo_Chofu"), QStringLiteral("調布市立中央図書館"), QStringLiteral("東京都調布市")},
                       }));
    // An object reply carrying "error" instead of a list throws.
    EXPECT_THROW(ParseCalilLibraryList(R"({"error": "appkey"})", QStringLiteral("東京都")), CalilError);

    // Beside the libraries the program knows: the built-in is itself, never
    // listed twice; a name another library bears is told apart.
    const TEndpoints endpoints;
    // A list built from default endpoints already contains the built-in libraries, which the offer
    // below is checked against.
    TLibraryList libraries(endpoints);
    // Returns true when the system is added.
    ASSERT_TRUE(libraries.AddCalilLibrary(QStringLiteral("調布市立中央図書館"), QStringLiteral("東京都"),
                                          QStringLiteral("Tokyo_Chofu")));
    // Tokyo_Mitaka is left out because the built-in 三鷹市立図書館 already stands for it. Chofu, added
    // above, is still offered. 品川区立図書館 gets its systemName appended because that name is already
    // taken in the list.
    const std::vector<TCalilSystem> offered =
        OfferableCalilSystems(libraries, {{QStringLiteral("Tokyo_Mitaka"), QStringLiteral("三鷹市立図書館"), QString()},
                                          {QStringLiteral("Tokyo_Chofu"), QStringLiteral("調布市立中央図書館"), QString()},
                                          {QStringLiteral("Tokyo_X"), QStringLiteral("品川区立図書館"), QStringLiteral("東京都某")}});
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].name, QStringLiteral("調布市立中央図書館"));
    EXPECT_EQ(offered[1].name, QStringLiteral("品川区立図書館（東京都某）"));
    // The same system id is refused under another name.
    EXPECT_FALSE(libraries.AddCalilLibrary(QStringLiteral("調布"), QStringLiteral("東京都"), QStringLiteral("Tokyo_Chofu")));
    // An id containing a slash is refused.
    EXPECT_FALSE(libraries.AddCalilLibrary(QStringLiteral("x"), QStringLiteral("東京都"), QStringLiteral("a/b")));
    // A prefecture other than the full form used elsewhere (東京 instead of 東京都) is refused.
    EXPECT_FALSE(libraries.AddCalilLibrary(QStringLiteral("x"), QStringLiteral("東京"), QStringLiteral("Tokyo_Y")));
    // A name containing control characters is refused.
    EXPECT_FALSE(libraries.AddCalilLibrary(QStringLiteral("x\u001b[2J"), QStringLiteral("東京都"), QStringLiteral("Tokyo_Y")));
}

TEST(CalilLibraryCache, KeepsAListPerPrefectureAndDistrustsWhatItReadsBack)
{
    TempFolder folder;
    // Write is callable on a const cache, so the cache keeps no in-memory state that writing must
    // change.
    const TCalilLibraryCache cache(folder.path());
    // Before anything is written the result is nullopt, which is distinct from the empty list read
    // back below.
    EXPECT_FALSE(cache.Read(QStringLiteral("東京都")).has_value());
    const std::vector<TCalilSystem> tokyo{
        {QStringLiteral("Tokyo_Chofu"), QStringLiteral("調布市立中央図書館"), QStringLiteral("東京都調布市")}};
    cache.Write(QStringLiteral("東京都"), tokyo);
    // An empty list is stored too, so a prefecture with no systems is not fetched again.
    cache.Write(QStringLiteral("島根県"), {});
    EXPECT_EQ(cache.Read(QStringLiteral("東京都")), tokyo);
    EXPECT_EQ(cache.Read(QStringLiteral("島根県")), std::vector<TCalilSystem>());
    // Lists every prefecture with a stored file, including the one whose list is empty.
    EXPECT_EQ(cache.Prefectures(), QStringList({QStringLiteral("東京都"), QStringLiteral("島根県")}));

    // An id that could carry a query of its own, or half a file, reads as no list.
    QByteArray file = folder.read(QStringLiteral("calil-libraries/13.json"));
    // An id that could add its own query parameters makes the whole file unreadable, not just that
    // entry.
    folder.write(QStringLiteral("calil-libraries/13.json"), QByteArray(file).replace("Tokyo_Chofu", "Tokyo&x=1"));
    EXPECT_FALSE(cache.Read(QStringLiteral("東京都")).has_value());
    // A file cut in half is treated the same way: no list.
    folder.write(QStringLiteral("calil-libraries/13.json"), file.left(file.size() / 2));
    EXPECT_FALSE(cache.Read(QStringLiteral("東京都")).has_value());
}
