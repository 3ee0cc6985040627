// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading aloud in the launcher: the row that sums up the voice and speed with its switch,
// and the page that chooses the engine's voice, plays a sample of any voice, says how to add
// voices and sets the speed. Both read the board's tour player and hand every change to it.

#include "services/speech/TourVoice.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace wexly {

class TourPlayer;

// A small on/off switch drawn in the accent colour.
class TourSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TourSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class VoiceRow final : public QWidget {
    Q_OBJECT
public:
    VoiceRow(TourPlayer& player, std::function<void()> open, QWidget* parent = nullptr);

    // The detail shown now: the voice and the speed, or "オフ".
    QString detail() const;
    QString symbol() const;
    QAbstractButton* openButton() const { return m_open; }
    TourSwitch* voiceSwitch() const { return m_switch; }
    void refresh();

private:
    QPointer<TourPlayer> m_player;
    QAbstractButton* m_open = nullptr;
    TourSwitch* m_switch = nullptr;
};

class VoiceSettings final : public QWidget {
    Q_OBJECT
public:
    // The speed as shown: exactly 1 is "1×", any other "%g×".
    static QString speedLabel(double speed);
    // The sign-in link under the premium heading: whether it is needed now and the link
    // itself (the account views come later in the stack; the window's parts fill these in).
    static void setSignInLink(std::function<bool()> needed, std::function<QWidget*(const QFont&, QWidget*)> make);

    VoiceSettings(TourPlayer& player, std::function<void()> back, QWidget* parent = nullptr);
    ~VoiceSettings() override;

    // The row under the pointer ("p:" or "s:" and the voice's id); empty at first.
    const QString& hovered() const { return m_hovered; }
    void setHovered(const QString& id);
    // The ids of the rows that carry the checkmark now.
    QStringList selectedRows() const;
    // The voices block and the speed line: dimmed and inert while reading aloud is off.
    QWidget* voicesBlock() const { return m_voices; }
    QWidget* speedLine() const { return m_speed; }
    double contentOpacity() const;
    TourSwitch* voiceSwitch() const { return m_switch; }
    // Our short help on adding voices, shown by "声を追加…".
    QWidget* addVoicesHelp() const { return m_help; }
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    class Row;
    void rebuildRows();

    QPointer<TourPlayer> m_player;
    std::function<void()> m_back;
    QString m_hovered;
    TourSwitch* m_switch = nullptr;
    QWidget* m_voices = nullptr;
    QVBoxLayout* m_premiumRows = nullptr;
    QVBoxLayout* m_systemRows = nullptr;
    QWidget* m_speed = nullptr;
    QList<QAbstractButton*> m_segments;
    QList<Row*> m_rows;
    QWidget* m_help = nullptr;
    QWidget* m_signIn = nullptr;
};

} // namespace wexly
