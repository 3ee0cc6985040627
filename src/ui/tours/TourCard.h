// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stop card of a playing tour and its folded form. They keep nothing of their own: they
// draw the board's tour player and call its operations, and hand the card's actions to the
// project model through TourCardActions. Everything from the tour is plain text, cut to the
// TourText limits; file chips show only paths that stay inside the project.

#include "domain/core/Geometry.h"
#include "domain/tours/Tour.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wexly {

class BoardModel;
class Button;
class TourPlayer;
class TourTextView;
class Timer;
class Transition;
struct Board;

// What the card's actions and file chips do; the overlay fills them from the project model.
struct TourCardActions {
    std::function<void(const TourStop& stop, const QString& subject)> keepNextSteps;
    std::function<void(const TourStop& stop)> askAI;
    std::function<void(const TourStop& stop)> comment;
    // Receives the absolute path of a file chip, already contained in the project.
    std::function<void(const QString& path)> openFile;
};

namespace TourCardText {
// "まとめ" for a summary stop, else "i / n", with "…" while more stops are written.
QString position(const TourStop& stop, qsizetype index, qsizetype count, bool stillWriting);
// "ボード外の補足" for a narration stop, else the names of the first two targets joined by "・".
QString subtitle(const TourStop& stop, const Board& board);
// The titles of the action buttons shown for a stop of a tour, in order.
QStringList actions(const TourStop& stop, const std::optional<Tour>& tour);
// The compact card's second line: the latest revealed sentence, else the first, else nothing.
QString compactSentence(const QStringList& sentences, qsizetype shown);
// The underlines of the beats of sentence i (first occurrence of each phrase) and the marked
// background of the running beat.
QList<QTextLayout::FormatRange> marks(const TourStop& stop, qsizetype sentence, const QString& text,
                                      std::optional<qsizetype> beatIndex, bool dark);
// What a screen reader hears for the card, its children in one: the position, the subtitle,
// the title, the sentences and the points.
QString spoken(const QString& position, const QString& subtitle, const QString& title, const QStringList& sentences,
               const QStringList& points);
// The paths of the stop's chips that stay inside the project root, in order, each once.
QStringList chips(const QStringList& files, const QString& root);
// The opacity of a sentence row, a point row and the action row.
inline double sentenceOpacity(qsizetype i, qsizetype shown) { return i < shown ? 0.92 : 0.14; }
inline double pointOpacity(bool allShown) { return allShown ? 1 : 0.14; }
inline double actionOpacity(bool allShown) { return allShown ? 1 : 0.5; }
// When point row j starts fading in once the last sentence is revealed.
inline constexpr double pointStepSeconds = 0.08;
inline double pointDelay(qsizetype j) { return double(j) * pointStepSeconds; }
} // namespace TourCardText

class TourCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr double placeWidth = 440;
    static constexpr double wideWidth = 540;
    // The most sentence rows and point rows a card lays out.
    static constexpr qsizetype rowLimit = 40;

    TourCard(BoardModel& board, TourStop stop, bool away, Point center, TourCardActions actions,
             QString root, QWidget* parent = nullptr);
    ~TourCard() override;

    const TourStop& stop() const { return m_stop; }
    static double widthFor(const TourStop& stop);
    void setAway(bool away);
    bool away() const { return m_away; }
    void setCenter(Point center) { m_center = center; }
    // The card's height at its width, at most `limit`.
    int naturalHeight(int width) const;
    void setHeightLimit(int limit);

    // What tests read.
    QString positionText() const;
    QString subtitleText() const;
    // The card's accessible name.
    QString spokenText() const;
    QStringList actionTitles() const;
    QStringList chipPaths() const;
    QList<TourTextView*> sentenceRows() const { return m_sentences; }
    QList<TourTextView*> pointRows() const { return m_points; }
    double actionRowOpacity() const;
    QWidget* header() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Header;
    Button* action(const QString& title, const QString& symbol, bool primary, const QString& hint,
                   const QString& objectName, std::function<void()> run);
    void refresh();
    void revealChanged();
    int place(int width, bool apply);
    TourPlayer& player() const;

    QPointer<BoardModel> m_board;
    TourStop m_stop;
    bool m_away;
    Point m_center;
    TourCardActions m_actions;
    QString m_root;
    int m_heightLimit = 100000;
    QStringList m_sentenceTexts;
    Header* m_header = nullptr;
    Button* m_awayButton = nullptr;
    Button* m_fold = nullptr;
    TourTextView* m_title = nullptr;
    QList<TourTextView*> m_sentences;
    QList<TourTextView*> m_points;
    QList<Button*> m_chips;
    QStringList m_chipPaths;
    QList<Button*> m_actionButtons;
    QStringList m_actionTitles;
    QWidget* m_actionRow = nullptr;
    std::vector<std::unique_ptr<Transition>> m_sentenceFade;
    std::vector<std::unique_ptr<Transition>> m_pointFade;
    std::unique_ptr<Transition> m_actionFade;
    std::vector<std::unique_ptr<Timer>> m_pointTimers;
    int m_ruleY = -1;
    bool m_allShown = false;
};

class TourCompactCard final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double cardWidth = 340;

    TourCompactCard(BoardModel& board, TourStop stop, QWidget* parent = nullptr);
    const TourStop& stop() const { return m_stop; }
    int naturalHeight() const;
    QString positionText() const;
    QString sentenceText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    QPointer<BoardModel> m_board;
    TourStop m_stop;
    TourTextView* m_line = nullptr;
};

} // namespace wexly
