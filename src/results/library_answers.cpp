/*
 * Packs the answers of one results row into a single char16_t block that TLibraryAnswers owns, and
 * unpacks them again as TLibraryAnswer values. The block holds a header with the cell count and
 * the text-unit count, then one fixed-size cell per library, then the row's own texts. A cell
 * names each of its texts by a number: 0 for empty, a SharedTexts index with the top bit set, or a
 * place in the row's texts. A rarely used part of an answer (message, buildings, previous state, a
 * time in milliseconds) lives in an extras record among those texts. Append writes that record in
 * the order AnswerOf reads it.
 */
#include "results/library_answers.h"

#include "results/shared_texts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QVarLengthArray>

namespace {

// Times fetched count in seconds from here, in 32 bits: until 2136.
constexpr qint64 kEpoch = 946'684'800; // 2000-01-01T00:00:00Z

// Bits of the flags unit that starts an extras record; each bit says that its field follows.
enum TExtra : char16_t { kMessage = 1, kBranches = 2, kExactTime = 4, kPrevious = 8 };

// A cell's fourth number carries the kind in its top two bits and the UrlRest place in the low 30.
constexpr quint32 kKindShift = 30;
constexpr quint32 kPlaceMask = (1u << kKindShift) - 1;

// Reads a 32-bit number stored as two units, low half first, which is the order PutNumber writes.
quint32 NumberAt(const char16_t* units) { return quint32(units[0]) | quint32(units[1]) << 16; }

using TUnits = QVarLengthArray<char16_t, 256>;

void PutNumber(TUnits& units, quint32 number)
{
    units.push_back(char16_t(number & 0xFFFF));
    units.push_back(char16_t(number >> 16));
}

bool IsDelimiter(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'/' || u == u'?' || u == u'=' || u == u'&' || u == u'#' || u == u';' || u == u':';
}

// How much of a record's address its catalogue writes alike for every
// record: up to the delimiter before the last run of four or more digits
// (the record's number), else up to the query, else up to the last slash.
// Keeping that part shared costs nothing per record; a part that is not
// alike only costs a place in the shared stock.
qsizetype UrlHeadLength(QStringView url)
{
    // Works backwards through runs of ASCII digits. Digits in other scripts count as letters here,
    // so they never end the head.
    qsizetype runEnd = url.size();
    while (runEnd > 0) {
        qsizetype runStart = runEnd;
        while (runStart > 0 && url[runStart - 1].isDigit() && url[runStart - 1].unicode() < 0x80)
            --runStart;
        // Example: for "a/b?id=12345" the run 12345 has five digits and the '=' before it is a
        // delimiter, so the head is "a/b?id=", 7 units. A long run with no delimiter before it
        // gives 0, meaning no head.
        if (runEnd - runStart >= 4) {
            for (qsizetype at = runStart; at > 0; --at) {
                if (IsDelimiter(url[at - 1]))
                    return at;
            }
            return 0;
        }
        // Steps over the non-digit in front of the run, then skips back to the end of the previous
        // run, if there is one.
        runEnd = runStart - 1;
        while (runEnd > 0 && !(url[runEnd - 1].isDigit() && url[runEnd - 1].unicode() < 0x80))
            --runEnd;
    }
    const qsizetype query = url.indexOf(u'?');
    if (query >= 0)
        return query + 1;
    // With no slash either, lastIndexOf gives -1, so the head is empty. Example: "a/b12" has no
    // four-digit run and no query, so the head is "a/", 2 units.
    return url.lastIndexOf(u'/') + 1;
}

} // namespace

TLibraryAnswers::TLibraryAnswers(const TLibraryAnswers& other)
{
    if (other.block_) {
        // The header gives the block's exact size, so a copy is as compact as the original.
        const qsizetype units = kHeaderUnits + kCellUnits * other.CellCount() + other.TextUnits();
        block_ = std::make_unique_for_overwrite<char16_t[]>(size_t(units));
        std::copy_n(other.block_.get(), units, block_.get());
    }
}

TLibraryAnswers& TLibraryAnswers::operator=(const TLibraryAnswers& other)
{
    if (this != &other) {
        // Copies first and only then replaces the block, so a failed allocation leaves this object
        // as it was.
        TLibraryAnswers copy(other);
        block_ = std::move(copy.block_);
    }
    return *this;
}

qsizetype TLibraryAnswers::CellCount() const { return block_ ? qsizetype(NumberAt(block_.get())) : 0; }

qsizetype TLibraryAnswers::TextUnits() const { return block_ ? qsizetype(NumberAt(block_.get() + 2)) : 0; }

TLibraryAnswers::TCell TLibraryAnswers::CellAt(qsizetype at) const
{
    quint32 numbers[kCellUnits / 2];
    // Six 32-bit numbers, in the order Append lays them out.
    std::memcpy(numbers, block_.get() + kHeaderUnits + kCellUnits * at, sizeof numbers);
    TCell cell;
    cell.Library = numbers[0];
    cell.Status = numbers[1];
    cell.UrlHead = numbers[2];
    cell.UrlRest = numbers[3] & kPlaceMask;
    cell.Kind = TLibraryAnswer::TKind(numbers[3] >> kKindShift);
    cell.Extras = numbers[4];
    cell.Fetched = numbers[5];
    return cell;
}

std::optional<TLibraryAnswers::TCell> TLibraryAnswers::FindCell(QStringView library) const
{
    // A linear scan that returns the first match. Names are unique because insert replaces a
    // library's answer instead of adding a second one.
    for (qsizetype at = 0; at < CellCount(); ++at) {
        const TCell cell = CellAt(at);
        if (ViewOf(cell.Library) == library)
            return cell;
    }
    return std::nullopt;
}

QStringView TLibraryAnswers::ViewOf(TText text) const
{
    if (text == 0)
        return {};
    if (text & kShared)
        return SharedTexts::At(text & ~kShared);
    // A place is relative to the start of the text area, not of the block. That is why places stay
    // valid when a new cell pushes the texts further back.
    const char16_t* place = Texts() + (text - 1);
    return QStringView(place + 2, qsizetype(NumberAt(place)));
}

QString TLibraryAnswers::StringOf(TText text) const
{
    // A shared text comes out as a copy of the kept string, which costs no
    // allocation.
    if (text & kShared)
        return SharedTexts::At(text & ~kShared);
    return ViewOf(text).toString();
}

std::optional<TLibraryAnswer> TLibraryAnswers::Find(QStringView library) const
{
    const std::optional<TCell> cell = FindCell(library);
    return cell ? std::optional(AnswerOf(*cell)) : std::nullopt;
}

std::optional<TLibraryAnswers::TGlance> TLibraryAnswers::Glance(QStringView library) const
{
    const std::optional<TCell> cell = FindCell(library);
    if (!cell)
        return std::nullopt;
    // The status view points into the block or into the shared stock, so it is good only until the
    // next insert replaces the block.
    return TGlance{cell->Kind, ViewOf(cell->Status)};
}

TLibraryAnswer TLibraryAnswers::AnswerOf(const TCell& cell) const
{
    TLibraryAnswer answer;
    answer.Kind = cell.Kind;
    answer.Status = StringOf(cell.Status);
    // A zero head means Append found no shared head, and the whole address is in UrlRest.
    if (cell.UrlHead == 0) {
        answer.Url = StringOf(cell.UrlRest);
    } else {
        const QStringView head = ViewOf(cell.UrlHead);
        const QStringView rest = ViewOf(cell.UrlRest);
        answer.Url.reserve(head.size() + rest.size());
        answer.Url.append(head).append(rest);
    }
    if (cell.Fetched != kNoTime)
        answer.Fetched = QDateTime::fromSecsSinceEpoch(kEpoch + qint64(cell.Fetched), Qt::UTC);
    if (cell.Extras == 0)
        return answer;
    // The fields must be read in the order Append wrote them: flags, message, branch count and
    // pairs, previous state, exact time.
    const char16_t* place = Texts() + (cell.Extras - 1);
    const auto number = [&] {
        const quint32 value = NumberAt(place);
        place += 2;
        return value;
    };
    const char16_t extras = *place++;
    if (extras & kMessage)
        answer.Message = StringOf(number());
    if (extras & kBranches) {
        const quint32 count = number();
        answer.Branches.reserve(count);
        for (quint32 branch = 0; branch < count; ++branch) {
            const TText building = number();
            const TText status = number();
            answer.Branches.append({StringOf(building), StringOf(status)});
        }
    }
    if (extras & kPrevious)
        answer.Previous = StringOf(number());
    if (extras & kExactTime) {
        const quint64 low = number();
        const quint64 high = number();
        // An exact time replaces the seconds value; Append leaves Fetched at kNoTime whenever it
        // sets this flag.
        answer.Fetched = QDateTime::fromMSecsSinceEpoch(qint64(high << 32 | low), Qt::UTC);
    }
    return answer;
}

void TLibraryAnswers::insert(const QString& library, const TLibraryAnswer& answer)
{
    if (!contains(library)) {
        Append(library, answer);
        return;
    }
    // A library answering again is rare: the row's block is written anew
    // rather than left with the old texts in it.
    std::vector<std::pair<QString, TLibraryAnswer>> answers;
    for (qsizetype at = 0; at < CellCount(); ++at) {
        const TCell cell = CellAt(at);
        const QString name = StringOf(cell.Library);
        answers.emplace_back(name, name == library ? answer : AnswerOf(cell));
    }
    // With the block reset, the first Append starts from an empty header and texts are laid out
    // again from place 0.
    block_.reset();
    for (const auto& [name, kept] : answers)
        Append(name, kept);
}

void TLibraryAnswers::Append(const QString& library, const TLibraryAnswer& answer)
{
    // The new answer's texts go after the row's texts.
    const qsizetype oldTexts = TextUnits();
    TUnits added;
    const auto put = [&](QStringView text, bool share) -> TText {
        // Returning 0 for an empty text keeps 0 free to mean "none" in every cell field.
        if (text.isEmpty())
            return 0;
        if (share) {
            // When the shared stock does not keep the text, it falls through and is stored among
            // the row's own texts.
            if (const std::optional<quint32> number = SharedTexts::Keep(text))
                return kShared | *number;
        }
        const size_t at = size_t(oldTexts) + added.size();
        PutNumber(added, quint32(text.size()));
        added.append(text.utf16(), text.size());
        // Place plus one, so a text at place 0 is still told apart from the empty text.
        return TText(at + 1);
    };

    TCell cell;
    cell.Kind = answer.Kind;
    cell.Library = put(library, true);
    cell.Status = put(answer.Status, true);
    const qsizetype head = UrlHeadLength(answer.Url);
    if (head > 0) {
        cell.UrlHead = put(QStringView(answer.Url).first(head), true);
        // The rest of an address is never shared. Its number then always fits under the kind bits,
        // which relies on a row's texts staying below 2^30 units.
        cell.UrlRest = put(QStringView(answer.Url).sliced(head), false);
    } else {
        cell.UrlRest = put(answer.Url, false);
    }
    char16_t extras = 0;
    if (answer.Fetched.isValid()) {
        const qint64 ms = answer.Fetched.toMSecsSinceEpoch();
        const qint64 seconds = ms / 1000 - kEpoch;
        // Only whole seconds from kEpoch up to kNoTime - 1 fit the cell; kNoTime itself stays the
        // marker for no time. A time with milliseconds, or a time before kEpoch, goes into the
        // extras record instead.
        if (ms % 1000 == 0 && seconds >= 0 && seconds < qint64(kNoTime))
            cell.Fetched = quint32(seconds);
        else
            extras |= kExactTime;
    }
    extras |= answer.Message.isEmpty() ? 0 : kMessage;
    extras |= answer.Branches.isEmpty() ? 0 : kBranches;
    extras |= answer.Previous.isEmpty() ? 0 : kPrevious;
    if (extras != 0) {
        // The texts first, then the record that names them.
        const TText message = put(answer.Message, true);
        const TText previous = put(answer.Previous, true);
        QVarLengthArray<TText, 16> branches;
        for (const TBranchStatus& branch : answer.Branches) {
            branches.push_back(put(branch.Building, true));
            branches.push_back(put(branch.Status, true));
        }
        // Computed after the texts are put, so that the record's place is right behind the texts
        // it names.
        cell.Extras = quint32(oldTexts) + quint32(added.size()) + 1;
        added.push_back(extras);
        if (extras & kMessage)
            PutNumber(added, message);
        if (extras & kBranches) {
            PutNumber(added, quint32(answer.Branches.size()));
            for (const TText text : branches)
                PutNumber(added, text);
        }
        if (extras & kPrevious)
            PutNumber(added, previous);
        if (extras & kExactTime) {
            const quint64 ms = quint64(answer.Fetched.toMSecsSinceEpoch());
            // The milliseconds are stored low half first, matching how AnswerOf reassembles them.
            PutNumber(added, quint32(ms & 0xFFFF'FFFFu));
            PutNumber(added, quint32(ms >> 32));
        }
    }

    // The row's block anew, exactly as large as it needs: tens of thousands
    // of rows hold one.
    const qsizetype oldCells = CellCount();
    const qsizetype texts = oldTexts + qsizetype(added.size());
    auto block = std::make_unique_for_overwrite<char16_t[]>(size_t(kHeaderUnits + kCellUnits * (oldCells + 1) + texts));
    const quint32 numbers[kCellUnits / 2] = {cell.Library, cell.Status, cell.UrlHead,
                                             cell.UrlRest | quint32(cell.Kind) << kKindShift, cell.Extras, cell.Fetched};
    // The header is the new cell count at unit 0 and the total text units at unit 2, each split as
    // NumberAt reads it.
    for (const auto& [at, number] : {std::pair{0, quint32(oldCells + 1)}, std::pair{2, quint32(texts)}}) {
        block[size_t(at)] = char16_t(number & 0xFFFF);
        block[size_t(at) + 1] = char16_t(number >> 16);
    }
    char16_t* cells = block.get() + kHeaderUnits;
    if (block_)
        std::copy_n(block_.get() + kHeaderUnits, kCellUnits * oldCells, cells);
    std::memcpy(cells + kCellUnits * oldCells, numbers, sizeof numbers);
    char16_t* textsAt = cells + kCellUnits * (oldCells + 1);
    // Texts() still reads the old block and its old cell count here, so it points at the old
    // texts, which keep their relative places.
    if (block_)
        std::copy_n(Texts(), oldTexts, textsAt);
    std::copy(added.cbegin(), added.cend(), textsAt + oldTexts);
    block_ = std::move(block);
}

bool operator==(const TLibraryAnswers& x, const TLibraryAnswers& y)
{
    // Different sizes settle the result at once. Otherwise every library of x must be in y with an
    // equal answer, which makes order irrelevant.
    if (x.size() != y.size())
        return false;
    for (qsizetype at = 0; at < x.CellCount(); ++at) {
        const TLibraryAnswers::TCell cell = x.CellAt(at);
        const std::optional<TLibraryAnswer> other = y.Find(x.ViewOf(cell.Library));
        if (!other || !(*other == x.AnswerOf(cell)))
            return false;
    }
    return true;
}
