// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded line diff over any two texts: every index once and in order, the new lines
// rebuilt, never more edits than the bound, and no script only when the bound is too small.

#include "domain/diff/LineDiff.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace line_diff_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QList<QStringView> lines(QStringView text)
{
    QList<QStringView> out;
    if (!text.isEmpty())
        for (const QStringView line : text.split(u'\n'))
            out.append(line);
    return out;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte is the bound; the rest is the old text, a zero byte, the new text.
    const qsizetype bound = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QString oldText = QString::fromLatin1(split < 0 ? rest : rest.left(split));
    const QString newText = split < 0 ? QString() : QString::fromLatin1(rest.mid(split + 1));
    const QList<QStringView> old = lines(oldText), new_ = lines(newText);

    const auto script = LineDiff::ops(old, new_, bound);
    const auto unbounded = LineDiff::ops(old, new_, old.size() + new_.size());
    check(unbounded.has_value());
    if (!script) {
        qsizetype edits = 0;
        for (const LineDiff::Op& op : *unbounded)
            edits += op.kind != LineDiff::Op::Kind::equal;
        check(edits > bound);
        return 0;
    }
    check(*script == *unbounded);
    qsizetype nextOld = 0, nextNew = 0, edits = 0;
    for (const LineDiff::Op& op : *script) {
        switch (op.kind) {
        case LineDiff::Op::Kind::equal:
            check(op.old == nextOld++ && op.new_ == nextNew++);
            check(old[op.old] == new_[op.new_]);
            break;
        case LineDiff::Op::Kind::delete_:
            check(op.old == nextOld++);
            ++edits;
            break;
        case LineDiff::Op::Kind::insert:
            check(op.new_ == nextNew++);
            ++edits;
            break;
        }
    }
    check(nextOld == old.size() && nextNew == new_.size());
    check(edits <= bound);
    return 0;
}

} // namespace line_diff_fuzz
