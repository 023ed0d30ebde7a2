#include "editions/work_key.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Words a title ends with that name the edition, not the work; the longer
// ones first, so that 「改訂新版」 goes whole.
constexpr std::array kEditionWords = {
    u"増補改訂版", u"改訂新版", u"新装改訂版", u"新装版", u"改訂版", u"増補版", u"決定版", u"完全版", u"愛蔵版",
    u"普及版",     u"文庫版",   u"新書版",     u"新訂版", u"新版",   u"改版",   u"新訳",   u"全訳",   u"完訳",
};

// What a creator text adds to a name to say what the person did.
constexpr std::array kRoleWords = {
    u"作絵", u"文絵", u"原作", u"監修", u"監訳", u"編著", u"編集", u"著者", u"共著", u"翻訳", u"作画",
    u"著",     u"作",     u"文",   u"絵",   u"画",   u"訳",   u"編",   u"撰",   u"述",   u"選",
};

QString Unified(const QString& text)
{
    // NFKC makes full-width letters and half-width kana the usual ones.
    QString unified = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar& c : unified) {
        // Katakana as hiragana: 「こころ」 and 「ココロ」 are one title.
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    }
    return unified;
}

bool IsDropped(QChar c) { return c.isSpace() || c.isPunct() || c.isSymbol(); }

// The text without spaces and punctuation, or with each replaced.
QString WithoutDropped(const QString& text, std::optional<QChar> replacement = std::nullopt)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!IsDropped(c))
            kept.append(c);
        else if (replacement)
            kept.append(*replacement);
    }
    return kept;
}

QString WithoutTrailingWord(QString text, const auto& words)
{
    for (bool removed = true; removed;) {
        removed = false;
        for (const char16_t* word : words) {
            const QString suffix = QString::fromUtf16(word);
            if (text.size() > suffix.size() && text.endsWith(suffix)) {
                text.chop(suffix.size());
                removed = true;
            }
        }
    }
    return text;
}

// 「第2版」「改訂第3版」「2版」 at the end.
QString WithoutNumberedEdition(const QString& text)
{
    static const QRegularExpression numbered(QStringLiteral("(改訂|増補|新訂)?第?[0-9一二三四五六七八九十]+(版|刷)$"));
    const QRegularExpressionMatch match = numbered.match(text);
    if (match.hasMatch() && match.capturedStart() > 0)
        return text.left(match.capturedStart());
    return text;
}

QStringList CreatorNames(const QString& creators, bool compared)
{
    // NDL writes 「乃南アサ 著」 and 「A 著 ; B 訳」, openBD 「A／著 B／監修 C／翻訳」.
    static const QRegularExpression separators(QStringLiteral("[、;；]|／[^\\s、;；]*\\s*|\\s/\\s"));
    // Years of life in the authority form: 「1867-1916」, 「1960-」.
    static const QRegularExpression years(QStringLiteral("[0-9]{3,4}\\s*-\\s*([0-9]{3,4})?"));
    QStringList names;
    for (const QString& part : creators.split(separators, Qt::SkipEmptyParts)) {
        // Brackets and the 「・」 of 「作・絵」 go with the spaces and commas;
        // a name searched keeps its words apart (「Austen Jane」).
        QString name = compared ? WithoutDropped(Unified(part).remove(years))
                                : WithoutDropped(part.normalized(QString::NormalizationForm_KC).remove(years), u' ')
                                      .simplified();
        name = WithoutTrailingWord(name, kRoleWords).trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

namespace WorkKey {

QString SearchTitle(const QString& title, const QString& volume)
{
    QString work = title.trimmed();
    // The series a bookseller adds: 「こころ (新潮文庫)」, 「こころ（新潮文庫）」.
    static const QRegularExpression bracketed(QStringLiteral("\\s*[(（\\[［【〔][^()（）\\[\\]［］【】〔〕]*[)）\\]］】〕]\\s*$"));
    for (;;) {
        const QString shorter = QString(work).remove(bracketed);
        if (shorter.isEmpty() || shorter == work)
            break;
        work = shorter;
    }
    // The subtitle: NDL writes 「題 : 副題」, booksellers 「題―副題―」 and 「題 〜副題〜」.
    static const QRegularExpression subtitle(QStringLiteral("\\s+[:：]\\s|\\s*[―〜～]|\\s+-\\s"));
    if (const qsizetype at = work.indexOf(subtitle); at > 0)
        work.truncate(at);
    // The volume joined to the title: 「地のはてから. 上」, 「天地明察 下」, also
    // when the volume is written 「上巻」 apart.
    for (const QString& vol : {volume.trimmed(), ComparedVolume(volume)}) {
        if (!vol.isEmpty() && work.endsWith(vol) && work.size() > vol.size()) {
            const QString before = work.left(work.size() - vol.size());
            if (!before.back().isLetterOrNumber()) {
                work = before;
                break;
            }
        }
    }
    while (!work.isEmpty() && (work.back().isSpace() || work.back() == u'.' || work.back() == u','))
        work.chop(1);
    return work;
}

QString ComparedTitle(const QString& title, const QString& volume)
{
    const QString compared = WithoutDropped(Unified(SearchTitle(title, volume)));
    return WithoutTrailingWord(WithoutNumberedEdition(compared), kEditionWords);
}

QString ComparedVolume(const QString& volume)
{
    QString compared = WithoutDropped(Unified(volume));
    if (compared.startsWith(u'第'))
        compared.remove(0, 1);
    for (const QString& word : {QStringLiteral("巻"), QStringLiteral("冊"), QStringLiteral("部"), QStringLiteral("編")}) {
        if (compared.size() > word.size() && compared.endsWith(word))
            compared.chop(word.size());
    }
    // Leading zeros say nothing: 「01」 is the first volume.
    while (compared.size() > 1 && compared.front() == u'0' && compared[1].isDigit())
        compared.remove(0, 1);
    return compared;
}

QString SearchCreator(const QString& creators)
{
    const QStringList names = CreatorNames(creators, false);
    return names.isEmpty() ? QString() : names.front();
}

QStringList ComparedCreators(const QString& creators) { return CreatorNames(creators, true); }

bool ShareCreator(const QString& one, const QString& other)
{
    const QStringList ours = ComparedCreators(one);
    const QStringList theirs = ComparedCreators(other);
    return std::any_of(ours.begin(), ours.end(), [&](const QString& name) { return theirs.contains(name); });
}

} // namespace WorkKey
