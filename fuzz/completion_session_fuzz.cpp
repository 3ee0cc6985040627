// SPDX-License-Identifier: GPL-3.0-or-later
// Item lists and key streams played on a completion session: the selection is always a
// visible row or, with none visible, 0; at most 300 rows show, each a matching item, the same
// rows as a fresh ranking of the items gives.

#include "domain/completion/FuzzyMatch.h"
#include "services/completion/CompletionSession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace completion_session_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    CompletionSession session(0, 0);
    QList<Suggestion> items;
    QString query;
    size_t i = 0;
    while (i < size) {
        const uint8_t op = data[i++];
        switch (op % 6) {
        case 0: { // an item: a label of up to 7 bytes
            const size_t length = std::min<size_t>(op / 6 % 8, size - i);
            Suggestion s;
            s.id = qint64(items.size());
            s.label = QString::fromUtf8(reinterpret_cast<const char*>(data + i), qsizetype(length));
            s.filterText = s.label;
            s.source = Suggestion::Source(op % 5);
            s.preselect = op & 0x80;
            i += length;
            items.append(s);
            break;
        }
        case 1:
            session.replace(items, Suggestion::Source(op / 6 % 5), op & 0x40);
            break;
        case 2:
            if (i < size) {
                // Mostly letters; some that lowercase to a letter, join the one before or
                // are not ASCII.
                static const char16_t typed[] = {u'a', u'b', u'c', u'd', u'A', u'\u212A', u'\u0301', u'\u00e9'};
                query += QChar(typed[data[i++] % 8]);
            }
            session.update(query.size(), query);
            break;
        case 3:
            query.chop(1);
            session.update(query.size(), query);
            break;
        case 4:
            session.move(qsizetype(int8_t(op)));
            break;
        case 5:
            session.replaceLocal({}, items, {}, {});
            break;
        }
        const qsizetype n = session.visible().size();
        check(n <= CompletionSession::visibleLimit);
        check(n == 0 ? session.selection() == 0 : session.selection() >= 0 && session.selection() < n);
        for (const Suggestion& s : session.visible())
            check(FuzzyMatch::score(session.query(), s.filterText).has_value());
        const QList<Suggestion> fresh = CompletionSession::filtered(session.items(), session.query());
        check(fresh.size() == n);
        for (qsizetype row = 0; row < n; ++row)
            check(fresh[row].id == session.visible()[row].id);
    }
    return 0;
}

} // namespace completion_session_fuzz
