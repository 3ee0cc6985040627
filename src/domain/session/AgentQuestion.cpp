// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/AgentQuestion.h"

#include "domain/core/TextTrimming.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {

// Filters a question's options by their opening characters, so that the ones standing for a free
// answer get no button, and hashes whole questions.
bool isFreeAnswer(const QString& option)
{
    const QString trimmed = trimmedBlanks(option);
    // A lone 他 must match in full: as a prefix it would also drop a real option such as 他社製品.
    return trimmed.startsWith(u"その他") || trimmed.startsWith(u"他（") || trimmed == u"他" ||
           trimmed.startsWith(u"ほか（") || trimmed.startsWith(u"それ以外");
}

} // namespace

QStringList AgentQuestion::choices() const
{
    QStringList kept;
    for (const QString& option : options) {
        if (!isFreeAnswer(option))
            kept.append(option);
    }
    return kept;
}

size_t qHash(const AgentQuestion& question, size_t seed) noexcept
{
    return qHashMulti(seed, question.text, question.options, question.answer.has_value(),
                      question.answer.value_or(QString()));
}

} // namespace wexly
