// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One row of the settings window: a title, an optional detail line, an optional storage tag
// and a trailing control; and the free block that puts its content under the same labels.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace wexly {

// Where a setting is kept.
enum class SettingsStorage { repository, thisMac };

// A small outlined capsule naming where a setting is kept.
class StorageTag : public QWidget {
    Q_OBJECT
public:
    explicit StorageTag(SettingsStorage storage, QWidget* parent = nullptr);
    // "この Mac だけ" or "リポジトリ（チームと共有）" in the interface language.
    static QString text(SettingsStorage storage);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
};

class SettingsRow : public QWidget {
    Q_OBJECT
public:
    // Title and detail are interface texts, looked up here.
    SettingsRow(const QString& title, const std::optional<QString>& detail,
                std::optional<SettingsStorage> storage, QWidget* control, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDetail(const std::optional<QString>& detail);
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    StorageTag* storageTag() const { return m_tag; }
    QWidget* control() const { return m_control; }
    // The control a row's title names: the control itself when it takes input, else the one
    // input control other than push buttons inside it; null when there is none or more than one.
    static QWidget* labelledControl(QWidget* control);

private:
    void nameControl();

    QLabel* m_title;
    QLabel* m_innerLabel = nullptr;
    QLabel* m_detail;
    StorageTag* m_tag = nullptr;
    QWidget* m_control;
};

// A row without storage tag whose anchor for the settings search is its title.
SettingsRow* anchoredSettingsRow(const QString& title, const std::optional<QString>& detail, QWidget* control);

// Content that is not one control, under an optional title and detail; without both there
// is no label column (and so no tag, whatever `storage` says).
class SettingsBlock : public QWidget {
    Q_OBJECT
public:
    SettingsBlock(const std::optional<QString>& title, const std::optional<QString>& detail,
                  std::optional<SettingsStorage> storage, QWidget* content, QWidget* parent = nullptr);

    QWidget* labels() const { return m_labels; }
    QWidget* content() const { return m_content; }

private:
    QWidget* m_labels = nullptr;
    QWidget* m_content;
};

} // namespace wexly
