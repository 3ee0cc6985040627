// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Questions and action buttons on the board: placing them, answering and pressing (the
// text is handed over first, then recorded), taking back, dismissing, and how a question shows.

#include "domain/asks/Asks.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Author.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// More than 0.35 seconds since the last scroll or zoom, so a click that ends one answers nothing.
bool acceptsPress(const BoardModel& model);
std::optional<QUuid> addQuestion(BoardModel& model, Point at, Asks::Form form);
// `author` is the button's own author (none: the person); the edit is always the person's.
std::optional<QUuid> addAction(BoardModel& model, const QString& label, const QString& prompt, Point at,
                               const std::optional<Author>& author = std::nullopt);
// Where the text went, even when the record could not be written; none when nothing was sent.
std::optional<Asks::Delivery> answerQuestion(BoardModel& model, const QUuid& id, const QString& answer);
std::optional<Asks::Delivery> pressAction(BoardModel& model, const QUuid& id);
std::optional<Asks::Retraction> retract(BoardModel& model, const QUuid& id);
void dismissAsk(BoardModel& model, const QUuid& id);
void setQuestionDisplay(BoardModel& model, const QUuid& id, bool comment);
// Newest first.
QList<BoardNode> waitingQuestions(BoardModel& model);
// How many `waitingQuestions` gives, from the kept index without copying a node.
qsizetype waitingQuestionCount(BoardModel& model);

} // namespace wexly
