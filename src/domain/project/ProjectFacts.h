// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

// What a cheap walk over the project folder found, plus live flags the project model fills
// in. It steers which starters are recommended and nothing else.
struct ProjectFacts {
    QStringList languages; // at most three, most frequent first
    bool hasDocs = false;
    bool hasUI = false;
    bool hasDatabase = false;
    bool hasResearch = false;
    bool hasGit = false;
    bool isDirty = false;
    bool hasHumanNotes = false;
    bool hasSelection = false;
    // True unless told otherwise, so a caller that never learns about keys offers the AI.
    bool hasKey = true;
    qint64 codeFiles = 0;
    qint64 documentFiles = 0; // documents plus research files

    bool hasCode() const { return !languages.isEmpty(); }
    // Git, interface and database files alone do not make a project non-empty.
    bool isEmpty() const;
    bool notesHeavy() const;
    // Short display texts of what was found, in a fixed order; the caller joins them.
    QStringList seenSummary() const;

    friend bool operator==(const ProjectFacts&, const ProjectFacts&) = default;
};
size_t qHash(const ProjectFacts& facts, size_t seed = 0) noexcept;

// The classification tables: lower-case extensions without the dot, lower-case folder names.
namespace ProjectFactsTables {
const QHash<QString, QString>& codeLanguages(); // extension to language name
const QSet<QString>& docExtensions();
const QSet<QString>& uiExtensions();
const QSet<QString>& uiFolders();
const QSet<QString>& databaseExtensions();
const QSet<QString>& databaseFolders();
const QSet<QString>& researchExtensions();
} // namespace ProjectFactsTables

// The counters of one walk. The walk decides which entries are looked at; this decides what
// each one counts for. The tables overlap, so one file may raise several counters.
class ProjectFactsTally {
public:
    // A folder counts only as a database bundle ("Model.xcdatamodeld").
    void addFolder(const QString& name);
    // `folders`: the names of the folders between the root and the file.
    void addFile(const QString& name, const QStringList& folders);
    // The facts of what was counted; `hasGit` and the live flags keep their defaults.
    ProjectFacts facts() const;

private:
    QHash<QString, qint64> m_languageCounts;
    qint64 m_docCount = 0;
    qint64 m_uiCount = 0;
    qint64 m_databaseCount = 0;
    qint64 m_researchCount = 0;
};

} // namespace wexly
