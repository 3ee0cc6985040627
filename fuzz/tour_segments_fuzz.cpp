// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a sentence of the premium voice: its segments join back to it, none is empty,
// and each holds at most 140 characters.
#include "domain/slides/Graphemes.h"
#include "services/speech/TourVoice.h"

#include <QtCore/QString>

#include <cstdio>
#include <cstdlib>

namespace tour_segments_fuzz {

using namespace wexly;

namespace {

void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
#define require(condition) requireAt((condition), __LINE__)

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    // Bytes of 0x01 stand for "、", so short inputs reach the splitting.
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    text.replace(QChar(0x01), QStringLiteral("、"));
    const QStringList segments = TourVoice::chunks(text);
    if (text.isEmpty())
        return 0;
    require(segments.join(QString()) == text);
    for (const QString& segment : segments) {
        require(!segment.isEmpty());
        require(Graphemes(segment).size() <= TourVoice::wholeStretch + 1);
    }
    return 0;
}

} // namespace tour_segments_fuzz
// The targets share compiles: the next file may use the name.
#undef require
