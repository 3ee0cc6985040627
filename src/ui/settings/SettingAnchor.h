// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings search's targets. The window holds one SettingsHighlight (the key to light up,
// or none); a page marks each searchable row with an anchor of its key. An anchor glows when
// the highlight takes its key, at once when its row is shown, else when the row appears;
// the glow holds 1.6 s and fades out over 0.6 s. Showing the row again (scrolling, another
// layout) never lights it a second time for the same highlight.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QWidget;

namespace wexly {

class Timer;

class SettingsHighlight : public QObject {
    Q_OBJECT
public:
    explicit SettingsHighlight(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QString>& key() const { return m_key; }
    // Every assignment of a key counts as a new highlight, even of the same key.
    void setKey(const std::optional<QString>& key);
    int generation() const { return m_generation; }

    // The highlight held by the nearest ancestor (or the widget itself) that has one.
    static SettingsHighlight* of(const QWidget* widget);

signals:
    void changed();

private:
    std::optional<QString> m_key;
    int m_generation = 0;
};

class SettingAnchor : public QObject {
    Q_OBJECT
public:
    static constexpr int holdMs = 1600;
    static constexpr int fadeMs = 600;

    ~SettingAnchor() override;

    // Marks `target` as the row of `key`; the anchor lives as long as the target.
    static SettingAnchor* attach(QWidget* target, const QString& key);
    // The anchor of a widget, if it has one.
    static SettingAnchor* of(const QWidget* widget);
    // The anchored widget under `root` with this key, or nullptr.
    static QWidget* find(const QWidget* root, const QString& key);

    const QString& key() const { return m_key; }
    QWidget* target() const;
    // How strongly the row glows now: 1 while held, falling to 0 over the fade.
    double glow() const;
    bool isGlowing() const { return glow() > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingAnchor(QWidget* target, QString key);
    void connectHighlight();
    void check();
    void startGlow();
    void tick();

    QString m_key;
    QPointer<SettingsHighlight> m_highlight;
    int m_usedGeneration = 0;
    // Monotonic time the glow started, or -1.
    qint64 m_glowStart = -1;
    std::unique_ptr<Timer> m_timer;
};

} // namespace wexly
