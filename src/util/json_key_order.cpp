/*
 * Gives, for each object that object keys alone reach from the root of a JSON text, its keys in
 * written order. TKeyOrderReader walks the bytes once with one cursor, at_, by recursive descent:
 * Value looks at the next byte and hands off to Object, Array, String or Scalar. Each leaves at_
 * past what it read and returns false on malformed input. Object pushes each key onto a path
 * shared by the whole walk while that key's value is read. It records its keys on every exit, so
 * orders read before a failure stay in the result.
 */
#include "util/json_key_order.h"

#include <optional>

namespace {

// Holds the cursor and the collected orders. Each instance serves a single Read, since Read moves
// orders_ out.
class TKeyOrderReader final
{
public:
    TKeyOrderReader(QByteArrayView json, int maxDepth) : json_(json), maxDepth_(maxDepth) {}

    TJsonKeyOrders Read()
    {
        QStringList path;
        SkipBlanks();
        // The root path is empty and counts as reached by keys. Whether the text parsed is
        // ignored: orders_ holds whatever was recorded up to the point of failure.
        Value(path, true, 0);
        return std::move(orders_);
    }

private:
    bool AtEnd() const { return at_ >= json_.size(); }
    // Gives '\0' past the end. Value therefore treats both the end and a literal NUL byte as a
    // failure.
    char Peek() const { return AtEnd() ? '\0' : json_[at_]; }

    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++at_;
    }

    // Skips blanks itself, so callers need not skip before a delimiter.
    bool Take(char expected)
    {
        SkipBlanks();
        if (Peek() != expected)
            return false;
        ++at_;
        return true;
    }

    // `recorded`: the value is reached by object keys alone.
    bool Value(QStringList& path, bool recorded, int nesting)
    {
        // Bounds the recursion. Object and Array each add one level per value they read.
        if (nesting > kMaxJsonNesting)
            return false;
        SkipBlanks();
        switch (Peek()) {
        case '{': return Object(path, recorded, nesting);
        case '[': return Array(path, nesting);
        case '"': return String().has_value();
        case '\0': return false;
        default: return Scalar();
        }
    }

    bool Object(QStringList& path, bool recorded, int nesting)
    {
        ++at_;
        // The root has path size 0. With maxDepth 1, the root and objects one key deep, such as
        // under ["a"], are kept; objects under ["a","b"] are not.
        const bool keep = recorded && path.size() <= maxDepth_;
        QStringList keys;
        // Every return in Object goes through finish, so a partly read object still records the
        // keys seen so far.
        const auto finish = [&](bool complete) {
            if (keep)
                orders_.insert(path, keys);
            return complete;
        };
        if (Take('}'))
            return finish(true);
        do {
            SkipBlanks();
            std::optional<QString> key = String();
            if (!key || !Take(':'))
                return finish(false);
            if (keep)
                keys.append(*key);
            // The path is popped right after the value, whether or not it was read, so the path is
            // the same when the loop ends.
            path.append(*key);
            const bool read = Value(path, recorded, nesting + 1);
            path.removeLast();
            if (!read)
                return finish(false);
        } while (Take(','));
        return finish(Take('}'));
    }

    bool Array(QStringList& path, int nesting)
    {
        ++at_;
        if (Take(']'))
            return true;
        do {
            // Passing false stops anything inside the array from being recorded, at any depth.
            if (!Value(path, false, nesting + 1))
                return false;
        } while (Take(','));
        return Take(']');
    }

    // Numbers, true, false and null: read up to the next delimiter.
    bool Scalar()
    {
        const qsizetype start = at_;
        while (!AtEnd()) {
            const char c = Peek();
            if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r')
                break;
            ++at_;
        }
        // Fails only when nothing was consumed. In "[1,]", the value after the comma starts at
        // ']', so Scalar reads zero bytes and the array fails.
        return at_ > start;
    }

    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::optional<char16_t> HexUnit()
    {
        // Exactly four hex digits must remain. Fewer makes the string fail.
        if (json_.size() - at_ < 4)
            return std::nullopt;
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(json_[at_ + i]);
            if (digit < 0)
                return std::nullopt;
            // Example: "00e9" gives 0x0, 0x0, 0xE, 0x9, which shift in to 0x00E9.
            unit = char16_t(unit << 4 | digit);
        }
        at_ += 4;
        return unit;
    }

    // A string at the current position; raw runs are UTF-8 and decoded as
    // such, escapes as JSON writes them.
    std::optional<QString> String()
    {
        if (Peek() != '"')
            return std::nullopt;
        ++at_;
        QString text;
        // run marks where the raw bytes not yet decoded start. Flushing them only at an escape or
        // at the closing quote keeps multi-byte UTF-8 sequences whole.
        qsizetype run = at_;
        const auto flushRun = [&] { text += QString::fromUtf8(json_.sliced(run, at_ - run)); };
        while (!AtEnd()) {
            const char c = json_[at_];
            if (c == '"') {
                flushRun();
                ++at_;
                return text;
            }
            if (c != '\\') {
                ++at_;
                continue;
            }
            flushRun();
            ++at_;
            if (AtEnd())
                return std::nullopt;
            const char escaped = json_[at_++];
            switch (escaped) {
            case '"': text += u'"'; break;
            case '\\': text += u'\\'; break;
            case '/': text += u'/'; break;
            case 'b': text += u'\b'; break;
            case 'f': text += u'\f'; break;
            case 'n': text += u'\n'; break;
            case 'r': text += u'\r'; break;
            case 't': text += u'\t'; break;
            case 'u': {
                const std::optional<char16_t> unit = HexUnit();
                if (!unit)
                    return std::nullopt;
                text += QChar(*unit);
                break;
            }
            default: return std::nullopt;
            }
            run = at_;
        }
        // A string with no closing quote fails.
        return std::nullopt;
    }

    QByteArrayView json_;
    int maxDepth_;
    qsizetype at_ = 0;
    TJsonKeyOrders orders_;
};

} // namespace

TJsonKeyOrders JsonKeyOrders(QByteArrayView json, int maxDepth)
{
    return TKeyOrderReader(json, maxDepth).Read();
}
