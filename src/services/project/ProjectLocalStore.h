// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/BoardFingerprint.h"
#include "domain/project/LocalRecords.h"
#include "services/project/SafeFile.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

// What a project keeps for this user outside the project folder: one private folder per
// project root (0700, files 0600) in the store's base folder. Below the base no folder is
// passed as a link and no file written through one. Reads give the empty result for
// anything missing, damaged, too large or not a regular file; writes report nothing and
// leave the old file whole.
class ProjectLocalStore {
public:
    // Larger records are not read: sessions, undo files (written at most 8 MiB), and the
    // small records (permissions, tours).
    static constexpr qint64 maximumSessionsBytes = 256ll << 20;
    static constexpr qint64 maximumUndoBytes = 16ll << 20;
    static constexpr qint64 maximumRecordBytes = 16ll << 20;

    explicit ProjectLocalStore(const QString& projectRoot);

    QString directory() const { return m_base + u'/' + m_name; }
    // The base folder of every project's store, and this project's folder name in it.
    QString base() const { return m_base; }
    QString name() const { return m_name; }

    // Takes the place of the per-user data folder for every store made afterwards.
    static void setRootOverride(const std::optional<QString>& folder);
    static std::optional<QString> rootOverride();
    // A fresh private folder (mkdtemp) as the override; nothing when it cannot be made.
    static std::optional<QString> useFreshRootOverride();

    // Writes take a ticket with the snapshot they write (SafeFile::takeTicket); a write older
    // than one already landed for the same file is dropped.
    // The sessions that read. When a session or message did not read, or none did, the file is
    // moved aside first and `keptAside` names where it went; a missing file is no fault.
    std::optional<SessionsFile> loadSessions(std::optional<QString>* keptAside = nullptr) const;
    // Never more than the reader takes: past `maximumBytes`, the largest sessions are left out.
    // Answers how many were, or nothing when no text within the bound could be made (nothing
    // is written then).
    std::optional<qsizetype> saveSessions(const SessionsFile& file, quint64 ticket,
                                          qint64 maximumBytes = maximumSessionsBytes) const;
    // The text written for the sessions: within `maximumBytes`, the largest sessions left out
    // until it is; `leftOut` counts them.
    static std::optional<QByteArray> boundedSessionsText(const SessionsFile& file, qint64 maximumBytes, qsizetype* leftOut = nullptr);
    void saveSessions(const SessionsFile& file) const;
    void removeSessions() const;

    QList<PermissionCategory> loadAlwaysAllowed() const;
    // Whether the list landed.
    bool saveAlwaysAllowed(const QList<PermissionCategory>& categories) const;

    std::optional<SavedTour> savedTour(const QString& key, const QUuid& boardID) const;
    void saveTour(const JSONObject& tour, const QString& key, const QUuid& boardID, const Date& at) const;

    // Whether the bytes are kept under "unreadable": the same bytes already under the name
    // count as kept, other bytes take the next free name ("…-2.json").
    bool keepUnreadableCopy(const QString& file) const;

    std::optional<UndoFile> loadUndo(const QUuid& boardID) const;
    void saveUndo(const UndoFile& file, const QUuid& boardID, quint64 ticket) const;
    void saveUndo(const UndoFile& file, const QUuid& boardID) const;
    // The same with the history already trimmed (trimmedUndoFile); with `only`, the record
    // replaces that file and no other (SafeFile::Replaces).
    void saveUndo(const TrimmedUndo& trimmed, const QUuid& boardID, quint64 ticket,
                  const std::optional<SafeFile::Replaces>& only = std::nullopt) const;
    // The board's undo file as it is now (none when there is none); nothing when something
    // other than a file is there or it cannot be told.
    std::optional<SafeFile::Replaces> undoFileNow(const QUuid& boardID) const;
    void removeUndo(const QUuid& boardID) const;

    // The shared writer and reader of files below a base folder (`relative` to it): private
    // folders made as needed, atomic replacement, no link followed below the base.
    static bool write(const QByteArray& bytes, const QString& base, const QString& relative, quint64 ticket,
                      SafeFile::Sync sync = SafeFile::Sync::data, const std::optional<SafeFile::Replaces>& only = std::nullopt);
    // The same with the bytes streamed (SafeFile::writeStreamAt).
    static bool writeStreamed(const SafeFile::Fill& fill, const QString& base, const QString& relative, quint64 ticket,
                              SafeFile::Sync sync = SafeFile::Sync::data);
    // `seen`, when given, names the file read (none when there was none), or stays empty when
    // something else was there.
    static std::optional<QByteArray> read(const QString& base, const QString& relative, qint64 maxBytes,
                                          std::optional<SafeFile::Replaces>* seen = nullptr);
    // A record written from what it held: `change` makes the new text from the bytes there
    // (nothing when there were none or they did not read), or nothing to write nothing. The text
    // replaces the file read and no other, so a record that another instance of the app wrote
    // meanwhile is read and changed again. With `decodes`, a file that does not decode is kept
    // aside first. Whether a text landed.
    static bool update(const QString& base, const QString& relative, qint64 maxBytes, quint64 ticket,
                       const std::function<std::optional<QByteArray>(const std::optional<QByteArray>& now)>& change,
                       bool (*decodes)(const QByteArray&) = nullptr);
    // A file that exists but does not decode is moved aside before a save replaces it, under a
    // name no earlier kept copy has.
    static void moveAsideIfDamaged(const QString& base, const QString& relative, qint64 maxBytes,
                                   bool (*decodes)(const QByteArray&));

private:
    QString sessionsFile() const { return m_name + QStringLiteral("/sessions.json"); }
    QString permissionsFile() const { return m_name + QStringLiteral("/permissions.json"); }
    QString undoFile(const QUuid& boardID) const;
    QString toursFile(const QUuid& boardID) const;
    QList<SavedTour> loadTours(const QUuid& boardID) const;

    QString m_base;
    QString m_name;
};

} // namespace wexly
