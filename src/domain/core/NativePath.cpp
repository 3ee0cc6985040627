// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/NativePath.h"

namespace wexly::NativePath {

namespace {

// Converts file names between system bytes and UTF-16 without losing bytes that are not UTF-8.
// decode adds each such byte to strayBase, and encode subtracts it again; isStray is the one test
// by which encode, holdsStrayBytes and shown recognise a kept byte.
constexpr char16_t strayBase = 0xDC00;

bool isStray(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0xDC80 || c > 0xDCFF)
        return false;
    // The low half of a pair is a character, not a kept byte.
    return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
}

// The length of the well-formed UTF-8 sequence at `i`, or 0.
qsizetype sequenceAt(QByteArrayView bytes, qsizetype i)
{
    const auto b = [&](qsizetype k) { return uchar(bytes[k]); };
    const uchar lead = b(i);
    const auto tail = [&](qsizetype k) { return k < bytes.size() && (b(k) & 0xC0) == 0x80; };
    if (lead < 0x80)
        return 1;
    // Leads 0xC0 and 0xC1 could only start overlong forms, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return tail(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!tail(i + 1) || !tail(i + 2))
            return 0;
        const uchar second = b(i + 1);
        // Refusing written-out surrogates keeps the mapping reversible: the bytes ED B3 A9 become
        // three kept bytes, not U+DCE9, which stands for the single byte E9.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0))
            return 0; // overlong, or a surrogate written out
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!tail(i + 1) || !tail(i + 2) || !tail(i + 3))
            return 0;
        const uchar second = b(i + 1);
        // Below 0x90 after F0 is overlong; from 0x90 after F4 lies beyond U+10FFFF.
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    // Start of the well-formed stretch not yet copied to the output.
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = sequenceAt(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        out += QString::fromUtf8(bytes.sliced(run, i - run));
        // Byte 0xE9 becomes U+DCE9. Bytes below 0x80 are valid by themselves, so kept ones fall
        // within U+DC80 to U+DCFF.
        out += QChar(char16_t(strayBase + uchar(bytes[i])));
        run = ++i;
    }
    out += QString::fromUtf8(bytes.sliced(run));
    return out;
}

QByteArray encode(QStringView path)
{
    QByteArray out;
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isStray(path, i))
            continue;
        out += path.sliced(run, i - run).toUtf8();
        out += char(path[i].unicode() - strayBase);
        run = i + 1;
    }
    // A kept byte sets run to at least 1, so 0 means there was none.
    if (run == 0)
        return path.toUtf8();
    out += path.sliced(run).toUtf8();
    return out;
}

bool holdsStrayBytes(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isStray(path, i))
            return true;
    return false;
}

QString shown(QStringView path)
{
    QString out = path.toString();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isStray(out, i))
            out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

} // namespace wexly::NativePath
