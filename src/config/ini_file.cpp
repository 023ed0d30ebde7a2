/*
 * Reads, edits and writes an INI settings file, keeping the encoding it was read in. FromFile
 * reads at most kLargestSettingsFile bytes and hands them to FromBytes. FromBytes picks the
 * encoding from a byte-order mark or from UTF-8 validity, then splits the text into sections of
 * entries. Blank lines, ';' lines and lines before the first section are dropped, while lines in a
 * section without '=' are kept and written back but never found by a lookup. Names match
 * case-insensitively and the first match wins. ToBytes writes CR LF lines in the stored encoding,
 * and SaveToFile replaces the file with owner-only access.
 */
#include "config/ini_file.h"

#include "config/settings_file_refused.h"
#include "util/atomic_file.h"
#include "util/code_page.h"
#include "util/error.h"
#include "util/integer_text.h"
#include "util/text_trim.h"
#include "util/utf8_check.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

// Case-insensitive, so "proxy", "Proxy" and "PROXY" all name the same section or key.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Takes the bytes two at a time from 'from', low byte second when bigEndian; for example 41 00
// read little-endian gives 'A'. A last odd byte is ignored, and surrogate pairs pass through as
// two units.
QString DecodeUtf16(const QByteArray& bytes, qsizetype from, bool bigEndian)
{
    QString text;
    text.reserve((bytes.size() - from) / 2);
    for (qsizetype i = from; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        text += QChar(static_cast<char16_t>(hi << 8 | lo));
    }
    return text;
}

// Always begins with the mark 0xFEFF, so the next DecodeFile finds the same byte order again.
QByteArray EncodeUtf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2 + 2);
    auto put = [&](char16_t unit) {
        const char lo = static_cast<char>(unit & 0xFF);
        const char hi = static_cast<char>(unit >> 8);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    };
    put(0xFEFF);
    for (const QChar c : text)
        put(c.unicode());
    return bytes;
}

// Tries the UTF-8 mark, then FF FE, then FE FF, and only then guesses. The encoding it sets is
// what ToBytes writes back, so a file starting EF BB BF is decoded from its fourth byte and saved
// again with the mark.
QString DecodeFile(const QByteArray& bytes, TIniEncoding& encoding)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        encoding = TIniEncoding::Utf8Bom;
        return DecodeCodePage(QByteArrayView(bytes).sliced(3), kCodePageUtf8);
    }
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        encoding = TIniEncoding::Utf16LeBom;
        return DecodeUtf16(bytes, 2, false);
    }
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        encoding = TIniEncoding::Utf16BeBom;
        return DecodeUtf16(bytes, 2, true);
    }
    // Not a byte-order mark in sight: a file that is UTF-8 through and
    // through is one, since Shift_JIS text is almost never valid UTF-8.
    // Plain ASCII is the same in both and stays with the ANSI code page.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    // An all-ASCII file stays Ansi, and is written in the code page unless some value needs more
    // (see ToBytes).
    if (!ascii && IsWellFormedUtf8(bytes)) {
        encoding = TIniEncoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    encoding = TIniEncoding::Ansi;
    return DecodeCodePage(bytes, kCodePageAnsi);
}

// Splits at CR LF, LF or CR.
QStringList SplitLines(const QString& text)
{
    // Each break ends a line. A final line without a break is kept, and text ending in a break
    // adds no empty last line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF is one break: "a\r\nb" gives "a" and "b", with no empty line between them.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Accepts one to eight hex digits in either case; anything else gives nullopt, and ReadInteger
// then uses its default.
std::optional<qint32> ParseHex32(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        // At most eight digits, so the value never passes 32 bits.
        value = value << 4 | static_cast<quint32>(digit);
    }
    // Eight digits wrap into the negative range, as 0xFFFFFFFF reads -1.
    return static_cast<qint32>(value);
}

} // namespace

// hasText_ records whether anything but blanks is present, so that FromFile can tell an empty file
// from text with no section.
TIniFile TIniFile::FromBytes(const QByteArray& bytes)
{
    TIniFile ini;
    const QString text = DecodeFile(bytes, ini.encoding_);
    ini.hasText_ = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
    });
    const QStringList lines = SplitLines(text);
    Section* current = nullptr;
    for (const QString& raw : lines) {
        const QString line = TrimBlanks(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // "[ Proxy ]" gives the section name "Proxy". A repeated header opens a second section of
        // that name, which lookups never reach.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            ini.sections_.append(Section{TrimBlanks(line.mid(1, line.size() - 2)), {}});
            // Retaken after each append, since appending to sections_ may move the sections
            // already in it.
            current = &ini.sections_.last();
            continue;
        }
        if (current == nullptr)
            continue; // lines before the first section
        // Split at the first '=', so the value may hold more: "Password=a=b" gives the key
        // Password and the value "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            current->entries.append(Entry{line, QString(), false});
        else
            current->entries.append(
                Entry{TrimBlanks(line.left(equals)), TrimBlanks(line.mid(equals + 1)), true});
    }
    return ini;
}

// A missing file yields an empty object, with no sections, so every Read returns its default.
TIniFile TIniFile::FromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return TIniFile();
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's number tells the window why in the user's language;
        // Qt refuses a folder itself, without one.
        const int errorNumber = QFileInfo(fileName).isDir() ? EISDIR : errno;
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()),
                        FileError::TAction::Open, fileName, file.errorString(), errorNumber);
    }
    // One byte past the limit tells a file that is too large, also a device
    // that never ends (/dev/zero).
    QByteArray bytes;
    // Each read asks only for what is left up to one byte past the limit. Holding limit+1 bytes
    // ends the loop and marks the file as too large.
    while (bytes.size() <= kLargestSettingsFile) {
        const QByteArray chunk = file.read(kLargestSettingsFile + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()),
                        FileError::TAction::Read, fileName, file.errorString(), errno);
    if (bytes.size() > kLargestSettingsFile)
        throw SettingsFileRefused(fileName, SettingsFileRefused::Reason::TooLarge);
    TIniFile ini = FromBytes(bytes);
    // A file that is empty or only blanks is accepted with no sections; text without any header is
    // refused.
    if (ini.sections_.isEmpty() && ini.hasText_)
        throw SettingsFileRefused(fileName, SettingsFileRefused::Reason::NoSection);
    return ini;
}

// Every section ends with an empty line and every line with CR LF, whatever the line ends were
// when it was read.
QByteArray TIniFile::ToBytes() const
{
    QString text;
    for (const Section& section : sections_) {
        text += u'[' + section.name + QStringLiteral("]\r\n");
        for (const Entry& entry : section.entries) {
            text += entry.key;
            if (entry.hasSeparator)
                text += u'=' + entry.value;
            text += QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }
    switch (encoding_) {
    case TIniEncoding::Utf8: return text.toUtf8();
    case TIniEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TIniEncoding::Utf16LeBom: return EncodeUtf16(text, false);
    case TIniEncoding::Utf16BeBom: return EncodeUtf16(text, true);
    case TIniEncoding::Ansi: break;
    }
    // A value the code page cannot hold (a password with an emoji) would be
    // written as "?" and lost: such a file is written in UTF-8 with a mark
    // instead, which the next read keeps.
    QByteArray ansi = EncodeCodePage(text, kCodePageAnsi);
    // Decoding what was encoded shows whether the code page lost a character.
    if (DecodeCodePage(ansi, kCodePageAnsi) != text)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return ansi;
}

void TIniFile::SaveToFile(const QString& fileName) const
{
    // The file holds access keys and a proxy password.
    WriteFileAtomically(fileName, ToBytes(), TNewFileAccess::OwnerOnly);
}

// Returns the first section whose name matches; later ones of the same name are never seen.
const TIniFile::Section* TIniFile::FindSection(const QString& name) const
{
    for (const Section& section : sections_) {
        if (SameName(section.name, name))
            return &section;
    }
    return nullptr;
}

// Lines kept without '=' never match, even when their text equals the key.
const TIniFile::Entry* TIniFile::FindEntry(const QString& section, const QString& key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return nullptr;
    for (const Entry& entry : found->entries) {
        if (entry.hasSeparator && SameName(entry.key, key))
            return &entry;
    }
    return nullptr;
}

bool TIniFile::HasValue(const QString& section, const QString& key) const
{
    return FindEntry(section, key) != nullptr;
}

// An entry that is present but empty gives the empty value, not the default.
QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* entry = FindEntry(section, key);
    return entry != nullptr ? entry->value : defaultValue;
}

// "0x1F" reads 31 and "0xFFFFFFFF" reads -1. A bare "0x" goes to ParseInt32, and text that parses
// neither way gives the default.
qint32 TIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    std::optional<qint32> value;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        value = ParseHex32(QStringView(text).mid(2));
    else
        value = ParseInt32(text);
    return value.value_or(defaultValue);
}

// Any nonzero number is true, so "2" reads true; "yes" is no number and gives the default.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// The const_cast is sound because this object is not const. A missing section is appended at the
// end of the file.
void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* target = const_cast<Section*>(FindSection(section));
    if (target == nullptr) {
        sections_.append(Section{section, {}});
        target = &sections_.last();
    }
    // Only the first matching entry changes, and its key takes the spelling given: writing "Use"
    // over "use=0" leaves "Use=1".
    for (Entry& entry : target->entries) {
        if (entry.hasSeparator && SameName(entry.key, key)) {
            entry.key = key;
            entry.value = value;
            return;
        }
    }
    target->entries.append(Entry{key, value, true});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Only the first section of that name is searched, and every matching entry in it is removed. A
// section left with nothing, not even a line without '=', is dropped, so no bare header is
// written.
void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        Section& target = sections_[i];
        if (!SameName(target.name, section))
            continue;
        target.entries.removeIf([&](const Entry& entry) { return entry.hasSeparator && SameName(entry.key, key); });
        if (target.entries.isEmpty())
            sections_.removeAt(i);
        return;
    }
}

QStringList TIniFile::SectionNames() const
{
    QStringList names;
    for (const Section& section : sections_)
        names.append(section.name);
    return names;
}

// Also lists the text of lines without '=', which FindEntry never finds.
QStringList TIniFile::KeyNames(const QString& section) const
{
    QStringList keys;
    if (const Section* found = FindSection(section)) {
        for (const Entry& entry : found->entries)
            keys.append(entry.key);
    }
    return keys;
}
