// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/FrameLayout.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct ProjectFacts;

// The shape of board a starter makes, shown on its tile.
enum class StarterForm { map, flow, tree, lanes, timeline, notes, deck };

// A quick start: a ready-made request for one kind of board that the AI builds from the
// project. The catalogue is StarterRegistry::all().
struct Starter {
    // The goal tab a starter sits under; the raw values are the Japanese tab names.
    enum class Goal { develop, design, research, think, plan, present };
    // When a starter is offered.
    enum class When { always, code, docs, codeOrDocs, ui, database, research, git, dirty, notes };
    // An empty frame placed before the AI starts, for the AI to fill.
    struct Skeleton {
        QString title;
        FrameLayout layout = FrameLayout::lanes;
        QStringList lanes; // row labels, top to bottom
        QStringList steps; // column labels, left to right

        friend bool operator==(const Skeleton&, const Skeleton&) = default;
    };

    QString id; // lower-case ASCII key
    QString name;
    QString badge; // short name of the result; also the title the AI starts from
    Goal goal = Goal::develop;
    QString symbol; // icon name, kept as the key of our icon set
    QString summary;
    When when = When::always;
    QString look;    // where the AI should look
    QString shape;   // the structure to start from
    QString missing; // what to do when material is missing
    QString hint;    // an example of the note a person may add
    std::optional<Skeleton> skeleton;

    bool isShown(const ProjectFacts& facts) const;
    StarterForm form() const;
    // What the AI reads first, as a short interface label.
    QString readsLabel() const;
    // Name, badge and summary in the interface language.
    QString displayName() const;
    QString displayBadge() const;
    QString displaySummary() const;
    // The instructions that go with a request started from this starter: seven lines.
    QString playbook(const QString& note, const std::optional<QUuid>& skeletonID = std::nullopt) const;

    friend bool operator==(const Starter&, const Starter&) = default;
};
size_t qHash(const Starter::Skeleton& skeleton, size_t seed = 0) noexcept;
size_t qHash(const Starter& starter, size_t seed = 0) noexcept;

// Raw values: the goal's Japanese name, the form's lower-case name.
QString toString(Starter::Goal goal);
bool fromString(QStringView text, Starter::Goal& out);
QString label(Starter::Goal goal);
QString toString(StarterForm form);
bool fromString(QStringView text, StarterForm& out);
QString label(StarterForm form);

template <typename E>
QList<E> allCases();
template <>
QList<Starter::Goal> allCases<Starter::Goal>();
template <>
QList<StarterForm> allCases<StarterForm>();

namespace StarterRegistry {

// The 35 starters, in catalogue order; built once.
const QList<Starter>& all();
// The starter with exactly this id.
std::optional<Starter> starter(const QString& id);
// Recommendations: starters that fit what the scan found, then general ones, at most
// `total` of them; the fact-based ones leave at least two places for general ones.
QList<Starter> pick(const ProjectFacts& facts, qint64 total);
// Starters matching every word of the query (split at spaces and ideographic spaces), best
// first, ties in catalogue order.
QList<Starter> search(const QString& query);

} // namespace StarterRegistry

} // namespace wexly
