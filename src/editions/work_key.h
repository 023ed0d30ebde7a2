#pragma once

#include <QString>
#include <QStringList>

// What tells the editions of one work apart from other books: the work's
// title, its volume and who wrote it, each in a form where the ways sources
// write them no longer differ. The 単行本, the 文庫 and the 新装版 of a work
// share these; 上 and 下 do not.
namespace WorkKey {

// The title a work is searched by: without the series a bookseller adds in
// brackets (「こころ (新潮文庫)」), without its subtitle (「…: …」, 「…―…―」)
// and without its volume when the title holds it (「地のはてから. 上」).
QString SearchTitle(const QString& title, const QString& volume);

// The title compared: the search title with widths, kana and letter case
// unified, spaces and punctuation dropped, and a trailing edition word
// (新装版, 改訂第2版, 文庫版 …) removed.
QString ComparedTitle(const QString& title, const QString& volume);

// The volume compared: 「上巻」, 「上」 and 「(上)」 alike, 「第１巻」 and
// 「1」 alike. Empty for a book in one volume.
QString ComparedVolume(const QString& volume);

// The first person a creator text names, as NDL is asked for the work's
// books: 「夏目漱石」 of 「夏目漱石 著」, 「MatRyer」 of 「MatRyer／著 鵜飼文敏／監修」.
QString SearchCreator(const QString& creators);

// Each person a creator text names, compared: the role (著, 訳, 編 …), the
// years of life, spaces and commas dropped, so that 「夏目漱石 著」 and the
// authority form 「夏目, 漱石, 1867-1916」 meet. Several creators are
// separated by 「、」 or 「;」.
QStringList ComparedCreators(const QString& creators);

// Whether two creator texts name a person in common: an edition with a new
// commentary or translator still names the author.
bool ShareCreator(const QString& one, const QString& other);

} // namespace WorkKey
