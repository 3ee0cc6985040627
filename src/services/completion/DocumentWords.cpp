// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/DocumentWords.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cstdlib>

namespace wexly {

namespace {

// Indexes the words of a document on a pool thread and answers completion requests from whatever
// index is in place. A request first starts a build if one is due; the result comes back through
// the main event loop, where it replaces the word list and its buckets, keyed by the first two
// lower-cased characters. A lookup reads only the bucket of what is typed, so it finds nothing
// until the first build has come back.
bool isWordStart(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

bool isWordRest(char16_t c)
{
    return isWordStart(c) || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

DocumentWords::DocumentWords(QObject* parent) : QObject(parent)
{
    clock = [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
}

DocumentWords::~DocumentWords() = default;

QList<DocumentWords::Entry> DocumentWords::build(QStringView snapshot)
{
    QList<Entry> entries;
    QSet<QStringView> seen;
    const qsizetype n = snapshot.size();
    qsizetype i = 0;
    while (i < n && entries.size() < wordLimit) {
        if (!isWordStart(snapshot[i].unicode())) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isWordRest(snapshot[j].unicode()))
            ++j;
        if (j - i >= 3) {
            const QStringView word = snapshot.mid(i, j - i);
            // Compared with case, so "Foo" and "foo" are two entries. The set holds views into the
            // snapshot, which outlives it.
            if (!seen.contains(word)) {
                seen.insert(word);
                entries.append({word.toString(), word.toString().toLower().toUtf8(), i});
            }
            i = j;
        } else {
            // Every later start inside this run is shorter still.
            i = j;
        }
    }
    return entries;
}

void DocumentWords::scheduleBuildIfNeeded(const QString& text)
{
    // Counted from the end of the last build: built at 1000, a request at 2400 starts nothing and
    // one at 2500 does. Before the first build there is no wait.
    if (m_builtAt && clock() - *m_builtAt < rebuildAfterMs)
        return;
    if (m_building)
        return;
    m_building = true;
    const QString snapshot = text.left(snapshotLimit);
    const qsizetype length = text.size();
    QPointer<DocumentWords> self(this);
    QThreadPool::globalInstance()->start([self, snapshot, length] {
        QList<Entry> index = build(snapshot);
        // Back on the main thread; a closed document drops the result.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, index = std::move(index), length]() mutable {
                // Tested here on the main thread, not in the worker, which only carries the
                // pointer along.
                if (self)
                    self->apply(std::move(index), length);
            },
            Qt::QueuedConnection);
    });
}

void DocumentWords::apply(QList<Entry> index, qsizetype length)
{
    // The buckets hold positions in m_index, so both must be replaced together.
    m_index = std::move(index);
    m_buckets.clear();
    for (qsizetype i = 0; i < m_index.size(); ++i)
        m_buckets[QString::fromLatin1(m_index[i].loweredBytes.left(2))].append(i);
    m_builtForLength = length;
    m_builtAt = clock();
    m_building = false;
    ++m_builds;
    // Sent last, so a slot that asks for items at once gets the new index.
    emit built();
}

QList<LocalCompletions::Item> DocumentWords::items(const QString& text, qsizetype location, const TextRange& replacing)
{
    scheduleBuildIfNeeded(text);
    if (replacing.length <= 0 || replacing.location < 0 || replacing.end() > text.size())
        return {};
    const QString typed = text.mid(replacing.location, replacing.length);
    const QString lowered = typed.toLower();
    if (lowered.isEmpty())
        return {};
    // Keys are two characters long, so a single typed letter finds no bucket.
    const auto bucket = m_buckets.constFind(lowered.left(2));
    if (bucket == m_buckets.constEnd())
        return {};
    const QByteArray prefix = lowered.toUtf8();
    struct Kept {
        qsizetype position;
        qsizetype distance;
    };
    QList<Kept> kept;
    const QList<qsizetype>& positions = *bucket;
    // Both caps count in order of first occurrence, before the sort by distance.
    for (qsizetype i = 0; i < positions.size() && i < 1500 && kept.size() < 256; ++i) {
        const Entry& entry = m_index[positions[i]];
        // Leaves out the word exactly as typed; another casing of it is still offered.
        if (entry.loweredBytes.size() < prefix.size() || entry.word == typed)
            continue;
        if (entry.loweredBytes.startsWith(prefix))
            kept.append({positions[i], std::abs(entry.location - location)});
    }
    // Words equally far away keep document order. The distance is to a word's first place only.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.distance < b.distance; });
    QList<LocalCompletions::Item> out;
    for (qsizetype i = 0; i < kept.size() && i < 60; ++i) {
        const QString& word = m_index[kept[i].position].word;
        out.append({word, std::nullopt, std::nullopt, word, replacing, word.size(), LocalCompletions::Item::Kind::word});
    }
    return out;
}

} // namespace wexly
