// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/Expected.h"
#include "domain/json/JSONCoding.h"
#include "domain/session/ChatTurn.h"
#include "domain/session/PermissionCategory.h"
#include "domain/session/Session.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

// Records of the per-project local store. Tours are kept as the JSON objects their own coding
// gives; sessions and their turns are read and written as typed records.
namespace wexly {

// One saved conversation: the session record and its agent loop's turns.
struct SavedSession {
    Session session;
    QList<ChatTurn> turns;
    friend bool operator==(const SavedSession&, const SavedSession&) = default;
};

struct SessionsFile {
    int format = 1;
    std::optional<QUuid> currentSessionID;
    QList<SavedSession> sessions;
    friend bool operator==(const SessionsFile&, const SessionsFile&) = default;
};

struct SavedTour {
    QString key;
    Date date;
    JSONObject tour;
};

bool decode(JSONDecoder& d, const JSONValue& json, SavedSession& out);
bool decode(JSONDecoder& d, const JSONValue& json, SessionsFile& out);
bool decode(JSONDecoder& d, const JSONValue& json, SavedTour& out);

// Compact texts with keys in field order, dates as seconds since 2001, "/" escaped.
std::optional<QByteArray> sessionsFileText(const SessionsFile& file);
std::optional<QByteArray> savedToursText(const QList<SavedTour>& tours);
std::optional<QByteArray> permissionsText(const QList<PermissionCategory>& categories);

Expected<SessionsFile, DecodingError> readSessionsFile(QByteArrayView utf8);
// What a sessions file gives when each session and message is read on its own: those that read,
// and how many were set aside. It fails only when the file is no JSON object with a list of
// sessions.
struct SessionsFileParts {
    SessionsFile file;
    qsizetype setAside = 0; // sessions and messages that did not read
};
Expected<SessionsFileParts, DecodingError> readSessionsFileParts(QByteArrayView utf8);
Expected<QList<SavedTour>, DecodingError> readSavedTours(QByteArrayView utf8);
// One unknown category fails the whole list.
Expected<QList<PermissionCategory>, DecodingError> readPermissions(QByteArrayView utf8);

} // namespace wexly
