// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace wexly {

// What one git run left behind.
struct GitOutput {
    int status = -1;  // git's exit status; -1 when it could not be started or did not exit
    QByteArray data;  // standard output, unchanged
    QString error;    // standard error as UTF-8 (or why git could not start)
    bool cut = false; // standard output passed the run's byte limit and git was ended there

    friend bool operator==(const GitOutput&, const GitOutput&) = default;
};

// A failed git command: the sentence shown and git's own text under it.
struct GitError {
    QString message;
    QString detail;

    // From a failed run: its standard error (else its standard output), trimmed.
    static GitError from(const GitOutput& output);
    // The sentence for git's error text: the first row of the table that matches, else the
    // first line without its "fatal: " and "error: ", else "git が失敗しました。".
    static QString humanize(const QString& text);

    friend bool operator==(const GitError&, const GitError&) = default;
};

} // namespace wexly
