// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace wexly {

// The three indentation settings, as the settings hold them.
struct IndentSettings {
    bool usesTabs = false;
    int tabWidth = 4;
    bool detectIndentation = true;
};

// A document's indentation: tabs or spaces, and the width of one level.
struct IndentStyle {
    bool usesTabs = false;
    int width = 4;

    // Lines a document is read for its indentation.
    static constexpr int detectionLimit = 600;

    int tabSize() const { return width < 1 ? 1 : width; }
    bool insertSpaces() const { return !usesTabs; }
    // The text of one level.
    QString unit() const;
    // The localisation key of description(), the number standing as %lld.
    QString descriptionKey() const;
    // "タブ（幅 4）" or "2 スペース".
    QString description() const;

    // The detected style when detection is on and the text shows one, else the settings'.
    static IndentStyle resolve(QStringView text, const IndentSettings& settings);
    // From the steps between neighbouring space-indented lines among the first limit lines;
    // none when no line is indented.
    static std::optional<IndentStyle> detected(QStringView text, int limit);

    friend bool operator==(const IndentStyle&, const IndentStyle&) = default;
};

} // namespace wexly
